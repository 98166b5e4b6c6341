import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvo

// The details of the programme the guide page opened: channel, date and times, description,
// and what it can be played as (live now, or from its start on a channel with an archive).
Dialog {
    id: details
    objectName: "guideDetails"
    required property GuideScreenState guideState

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    title: guideState.detailsTitle
    // The programme's title is the guide's text: drawn as it stands, never as markup (the
    // style's own header reads it as styled text).
    header: PlainLabel {
        objectName: "detailsTitle"
        text: details.title
        visible: text !== ""
        elide: Label.ElideRight
        padding: 24
        bottomPadding: 0
        font.bold: true
        font.pixelSize: 16
    }
    onClosed: if (guideState.detailsOpen) guideState.closeDetails()
    contentItem: ColumnLayout {
        spacing: 8
        PlainLabel {
            objectName: "detailsChannel"
            Layout.fillWidth: true
            text: details.guideState.detailsChannel
            font.weight: Font.DemiBold
        }
        PlainLabel {
            objectName: "detailsTimes"
            Layout.fillWidth: true
            text: details.guideState.detailsTimes
            color: Theme.textOnSurfaceVariant
        }
        PlainLabel {
            objectName: "detailsDescription"
            Layout.fillWidth: true
            Layout.maximumHeight: 240
            text: details.guideState.detailsDescription
            wrapMode: Text.Wrap
            elide: Text.ElideRight
        }
        RowLayout {
            Layout.topMargin: 8
            spacing: 8
            Button {
                objectName: "detailsWatch"
                visible: details.guideState.canWatch
                text: "Watch"
                Accessible.name: "Watch live"
                onClicked: details.guideState.watch()
            }
            Button {
                objectName: "detailsCatchup"
                visible: details.guideState.canCatchup
                text: "Catch-up"
                Accessible.name: "Play from its start"
                onClicked: details.guideState.catchup()
            }
            Item { Layout.fillWidth: true }
            Button {
                objectName: "detailsClose"
                text: "Close"
                Accessible.name: "Close the details"
                onClicked: details.close()
            }
        }
    }
}
