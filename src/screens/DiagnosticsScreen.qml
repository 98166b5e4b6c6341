pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvo

// The account, the server, the stream playing now or last, and the program, as plain text;
// "Copy report" puts the same on the clipboard.
Page {
    id: page
    title: "Diagnostics"
    Accessible.name: title
    required property Navigator navigator
    required property zelvoSession session

    background: Rectangle { color: Theme.pageBackground }

    DiagnosticsScreenState {
        id: diagnosticsState
        objectName: "diagnosticsState"
        session: page.session
        navigator: page.navigator
    }

    header: ToolBar {
        background: Rectangle { color: Theme.surface }
        RowLayout {
            anchors.fill: parent
            spacing: 4
            ToolButton {
                objectName: "back"
                Accessible.name: "Back"
                contentItem: Icon { name: "arrow_back" }
                onClicked: page.navigator.pop()
            }
            PlainLabel {
                Layout.fillWidth: true
                text: page.title
                elide: Text.ElideRight
                font.pixelSize: Theme.headlineSmall - 4
                font.weight: Font.Bold
                Accessible.role: Accessible.Heading
            }
            Button {
                id: copyButton
                objectName: "copyReport"
                Layout.rightMargin: 12
                text: "Copy report"
                Accessible.name: text
                focus: true
                onClicked: diagnosticsState._copyReport()
                Keys.onReturnPressed: diagnosticsState._copyReport()
                Keys.onEnterPressed: diagnosticsState._copyReport()
            }
        }
    }
    Keys.onEscapePressed: page.navigator.pop()
    Keys.onBackPressed: page.navigator.pop()
    Component.onCompleted: copyButton.forceActiveFocus()

    ListView {
        id: list
        objectName: "diagnosticsRows"
        anchors.fill: parent
        anchors.margins: 28
        clip: true
        model: diagnosticsState._rows
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { Accessible.name: "Scroll diagnostics" }
        // Each section's first row carries its heading (a section delegate over a list of
        // values is not made on Qt 6.4).
        delegate: ColumnLayout {
            id: row
            required property var modelData
            width: ListView.view.width
            spacing: 0
            PlainLabel {
                visible: row.modelData.first
                topPadding: 16
                bottomPadding: 6
                text: row.modelData.section
                font.pixelSize: Theme.bodyLarge
                font.weight: Font.DemiBold
                color: Theme.primary
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 16
                Accessible.role: Accessible.StaticText
                Accessible.name: row.modelData.label + ": " + row.modelData.value
                PlainLabel {
                    Layout.preferredWidth: 200
                    text: row.modelData.label
                    color: Theme.textOnSurfaceVariant
                }
                PlainLabel {
                    Layout.fillWidth: true
                    text: row.modelData.value
                    wrapMode: Text.Wrap
                }
            }
        }
    }

    Rectangle {
        objectName: "notice"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        visible: diagnosticsState._notice !== ""
        width: noticeText.implicitWidth + 48
        height: 48
        radius: 8
        color: Theme.inverseSurface
        Accessible.role: Accessible.AlertMessage
        Accessible.name: diagnosticsState._notice
        PlainLabel {
            id: noticeText
            anchors.centerIn: parent
            text: diagnosticsState._notice
            color: Theme.surface
        }
    }
}
