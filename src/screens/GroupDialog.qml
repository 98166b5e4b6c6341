pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvo

// "Add to group…" of a channel: one of the user's groups, or a new one by its name. Up and Down
// walk the groups and the name field; Return takes the one with the keyboard; Escape leaves
// everything as it was. The keyboard goes back where it came from.
Dialog {
    id: dialog
    objectName: "groupDialog"
    required property LiveTvScreenState live
    property int row: -1
    property Item returnFocusTo: null

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(420, parent.width - 48)
    modal: true
    focus: true
    title: "Add to group"
    // The channel's name is the provider's text: drawn as it stands.
    property string channel
    header: ColumnLayout {
        spacing: 2
        PlainLabel {
            Layout.fillWidth: true
            Layout.margins: 24
            Layout.bottomMargin: 0
            text: dialog.title
            font.bold: true
            font.pixelSize: 16
        }
        PlainLabel {
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            text: dialog.channel
            elide: Text.ElideRight
            color: Theme.textOnSurfaceVariant
        }
    }

    function openFor(at: int, name: string, from: Item) {
        dialog.row = at
        dialog.channel = name
        dialog.returnFocusTo = from
        newName.text = ""
        dialog.open()
    }
    function choose(name: string) {
        if (name.trim() === "")
            return
        dialog.live.addToGroupAt(dialog.row, name)
        dialog.close()
    }
    onOpened: (groups.count > 0 ? groups.itemAt(0) : newName).forceActiveFocus(Qt.TabFocusReason)
    onClosed: if (dialog.returnFocusTo) dialog.returnFocusTo.forceActiveFocus(Qt.TabFocusReason)

    ColumnLayout {
        anchors.fill: parent
        spacing: 4
        Repeater {
            id: groups
            model: dialog.live.groups
            ItemDelegate {
                id: group
                required property int index
                required property var modelData
                objectName: "groupChoice" + index
                Layout.fillWidth: true
                Accessible.name: modelData.name
                Accessible.onPressAction: group.clicked()
                contentItem: RowLayout {
                    spacing: 12
                    Icon { name: "label"; size: 20; color: Theme.textOnSurfaceVariant }
                    PlainLabel {
                        Layout.fillWidth: true
                        text: group.modelData.name
                        elide: Text.ElideRight
                    }
                }
                background: Rectangle {
                    radius: 10
                    color: group.hovered || group.visualFocus ? Theme.surfaceContainerHighest
                                                              : "transparent"
                    border.width: group.visualFocus ? Theme.focusStrokeWidth : 0
                    border.color: Theme.focusStroke
                }
                onClicked: dialog.choose(modelData.name)
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
                Keys.onUpPressed: if (index > 0) groups.itemAt(index - 1).forceActiveFocus(Qt.TabFocusReason)
                Keys.onDownPressed: (index + 1 < groups.count ? groups.itemAt(index + 1) : newName)
                                    .forceActiveFocus(Qt.TabFocusReason)
            }
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 8
            spacing: 8
            InputField {
                id: newName
                objectName: "newGroupName"
                Layout.fillWidth: true
                placeholderText: "New group"
                onAccepted: dialog.choose(text)
                Keys.onUpPressed: if (groups.count > 0) groups.itemAt(groups.count - 1).forceActiveFocus(Qt.TabFocusReason)
            }
            Button {
                objectName: "addGroup"
                text: "Add"
                enabled: newName.text.trim() !== ""
                Accessible.name: "Add to a new group"
                onClicked: dialog.choose(newName.text)
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
            }
        }
    }
    footer: DialogButtonBox {
        standardButtons: Dialog.Cancel
    }
}
