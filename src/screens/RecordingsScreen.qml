pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvo

// The account's recordings, the latest first: stop one being made or cancel one scheduled,
// play one made (Return), or delete it with its file (Delete), after a confirmation.
Page {
    id: page
    objectName: "recordingsPage"
    Accessible.name: title
    required property Navigator navigator
    required property zelvoSession session

    background: Rectangle { color: Theme.pageBackground }

    RecordingsScreenState {
        id: recordingsState
        objectName: "recordingsState"
        navigator: page.navigator
        session: page.session
    }
    // Opened again, it shows what the files say now (one deleted meanwhile is not playable).
    onVisibleChanged: if (visible) recordingsState.reload()

    // A button of a row; its tip and screen-reader name are `label` and the row's name.
    component RowButton: ToolButton {
        id: rowButton
        property string iconName
        property string label
        property string of
        contentItem: Icon { name: rowButton.iconName }
        focusPolicy: Qt.NoFocus // the row's keys do the same
        ToolTip.visible: hovered
        ToolTip.text: label
        Accessible.name: label + " " + of
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 28
        spacing: 16

        RowLayout {
            Layout.fillWidth: true
            PlainLabel {
                Layout.fillWidth: true
                text: page.title
                font.pixelSize: Theme.headlineSmall
                font.weight: Font.Bold
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Button {
                objectName: "showFolder"
                flat: true
                text: "Show folder"
                Accessible.name: "Show the recordings folder"
                onClicked: recordingsState.showFolder()
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
            }
        }

        PlainLabel {
            objectName: "noRecordings"
            visible: list.count === 0
            Layout.fillWidth: true
            text: "No recordings yet. Press R while a live channel plays full screen to record it."
            wrapMode: Text.Wrap
            color: Theme.textOnSurfaceVariant
        }

        ListView {
            id: list
            objectName: "recordingsList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            focus: true
            activeFocusOnTab: true
            keyNavigationEnabled: true
            boundsBehavior: Flickable.StopAtBounds
            model: recordingsState._recordings
            Accessible.name: page.title
            Accessible.role: Accessible.List
            ScrollBar.vertical: ScrollBar { Accessible.name: "Scroll recordings" }

            Keys.onReturnPressed: list.activate(list.currentIndex)
            Keys.onEnterPressed: list.activate(list.currentIndex)
            // Delete cancels a scheduled one (nothing is lost), and asks for a made one.
            Keys.onDeletePressed: {
                const entry = recordingsState._recordings[list.currentIndex]
                if (entry && entry.scheduled)
                    recordingsState.stop(list.currentIndex)
                else
                    recordingsState.askDelete(list.currentIndex)
            }
            function activate(row: int) {
                const entry = recordingsState._recordings[row]
                if (!entry)
                    return
                // A recording now stops only by its own button: Return elsewhere plays.
                if (entry.playable)
                    recordingsState.play(row)
            }

            delegate: ItemDelegate {
                id: row
                required property int index
                required property var modelData
                readonly property string name: modelData.title !== ""
                                               ? modelData.channel + " – " + modelData.title
                                               : modelData.channel
                objectName: "recording" + index
                width: ListView.view.width
                highlighted: ListView.isCurrentItem && list.activeFocus
                Accessible.role: Accessible.ListItem
                Accessible.name: name + ", " + modelData.when + ", " + modelData.status
                onClicked: {
                    list.currentIndex = index
                    list.forceActiveFocus()
                }
                onDoubleClicked: list.activate(index)
                contentItem: RowLayout {
                    spacing: 12
                    Icon {
                        name: row.modelData.recording ? "fiber_manual_record"
                                                      : row.modelData.scheduled ? "schedule" : "movie"
                        color: row.modelData.recording ? Theme.recording : Theme.textOnSurfaceVariant
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        PlainLabel {
                            Layout.fillWidth: true
                            text: row.name
                            elide: Text.ElideRight
                            font.pixelSize: Theme.bodyLarge
                        }
                        PlainLabel {
                            objectName: "status"
                            Layout.fillWidth: true
                            text: row.modelData.when + " · " + row.modelData.status
                            elide: Text.ElideRight
                            color: Theme.textOnSurfaceVariant
                        }
                    }
                    RowButton {
                        objectName: "stop"
                        visible: row.modelData.recording || row.modelData.scheduled
                        iconName: row.modelData.scheduled ? "cancel" : "stop"
                        label: row.modelData.scheduled ? "Cancel recording" : "Stop recording"
                        of: row.name
                        onClicked: recordingsState.stop(row.index)
                    }
                    RowButton {
                        objectName: "play"
                        visible: row.modelData.playable
                        iconName: "play_arrow"
                        label: "Play"
                        of: row.name
                        onClicked: recordingsState.play(row.index)
                    }
                    RowButton {
                        objectName: "delete"
                        visible: row.modelData.deletable
                        iconName: "delete"
                        label: "Delete"
                        of: row.name
                        onClicked: recordingsState.askDelete(row.index)
                    }
                }
            }
        }
    }

    Dialog {
        id: deleteDialog
        objectName: "deleteDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(440, page.width - 48)
        modal: true
        focus: true
        visible: recordingsState._deleting !== ""
        title: "Delete recording"
        contentItem: PlainLabel {
            text: "Delete " + recordingsState._deleting + " and its file?"
            wrapMode: Text.Wrap
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }
        footer: RowLayout {
            spacing: 8
            Item { Layout.fillWidth: true }
            Button {
                objectName: "confirmDelete"
                flat: true
                text: "Delete"
                onClicked: recordingsState.confirmDelete()
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
            }
            Button {
                id: keepButton
                objectName: "keepRecording"
                flat: true
                text: "Keep"
                Layout.rightMargin: 16
                onClicked: recordingsState.cancelDelete()
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
            }
        }
        // Keep first: Return on a second press of Delete does not delete.
        onOpened: keepButton.forceActiveFocus(Qt.TabFocusReason)
        onRejected: recordingsState.cancelDelete()
        onClosed: list.forceActiveFocus()
    }

    Rectangle {
        objectName: "notice"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        visible: recordingsState._notice !== ""
        width: noticeText.implicitWidth + 48
        height: 48
        radius: 8
        color: Theme.inverseSurface
        Accessible.role: Accessible.AlertMessage
        Accessible.name: recordingsState._notice
        PlainLabel {
            id: noticeText
            anchors.centerIn: parent
            text: recordingsState._notice
            color: Theme.surface
        }
    }
}
