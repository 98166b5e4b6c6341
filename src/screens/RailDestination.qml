import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvo

// One destination of the shell's navigation rail: icon, and the label when the rail is extended.
ItemDelegate {
    id: control
    // A screen reader presses it as a click would.
    Accessible.onPressAction: control.clicked()
    required property string iconName
    required property string label
    required property bool selected
    required property bool extended

    implicitHeight: 56
    focusPolicy: Qt.StrongFocus
    activeFocusOnTab: true
    // A page switcher, not a list entry: read as a tab, with which one is showing.
    Accessible.role: Accessible.PageTab
    Accessible.name: label
    Accessible.selected: control.selected
    ToolTip.visible: !extended && hovered
    ToolTip.text: label
    ToolTip.delay: 600

    background: Rectangle {
        radius: height / 2
        color: control.selected ? Theme.secondaryContainer
                                : control.hovered || control.visualFocus ? Theme.surfaceContainerHigh : "transparent"
        border.width: control.visualFocus ? Theme.focusStrokeWidth : 0
        border.color: Theme.focusStroke
    }
    contentItem: RowLayout {
        spacing: 12
        Item {
            visible: !control.extended
            Layout.fillWidth: true
        }
        Icon {
            name: control.iconName
            color: control.selected ? Theme.textOnSecondaryContainer : Theme.textOnSurfaceVariant
        }
        PlainLabel {
            visible: control.extended
            Layout.fillWidth: true
            text: control.label
            elide: Text.ElideRight
            font.pixelSize: Theme.bodyMedium
            font.weight: control.selected ? Font.DemiBold : Font.Normal
            color: control.selected ? Theme.textOnSecondaryContainer : Theme.textOnSurfaceVariant
        }
        Item {
            visible: !control.extended
            Layout.fillWidth: true
        }
    }
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
}
