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
    // Watching leaves the page for the player's: the details go at once. Closed with their
    // fade while the player page came in, they stayed open, faded out, and their modal shade
    // took the player page's first click.
    function leaveFor(action) {
        const fade = details.exit
        details.exit = null
        action()
        details.exit = fade
    }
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
        PlainLabel {
            objectName: "detailsRecordNotice"
            Layout.fillWidth: true
            visible: text !== ""
            text: details.guideState.recordNotice
            wrapMode: Text.Wrap
            color: Theme.primary
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }
        RowLayout {
            Layout.topMargin: 8
            spacing: 8
            Button {
                objectName: "detailsWatch"
                visible: details.guideState.canWatch
                text: "Watch"
                Accessible.name: "Watch live"
                onClicked: details.leaveFor(() => details.guideState.watch())
            }
            Button {
                objectName: "detailsCatchup"
                visible: details.guideState.canCatchup
                // The programme on now starts over; a past one plays as catch-up.
                text: details.guideState.canWatch ? "Start over" : "Catch-up"
                Accessible.name: details.guideState.canWatch ? "Start it over" : "Play from its start"
                onClicked: details.leaveFor(() => details.guideState.catchup())
            }
            Button {
                objectName: "detailsRecord"
                visible: details.guideState.canRecord
                text: "Record"
                Accessible.name: details.guideState.canWatch ? "Record it from now" : "Record it"
                onClicked: details.guideState.record()
            }
            Button {
                objectName: "detailsRemind"
                visible: details.guideState.canRemind
                text: "Remind me"
                Accessible.name: "Remind me before it starts"
                onClicked: details.guideState.remind()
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
