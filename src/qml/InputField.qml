import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Zelvo

// The theme's filled text input: rounded, no stroke until it has the focus.
TextField {
    id: control
    property string iconName

    leftPadding: iconName ? 48 : 16
    rightPadding: 16
    topPadding: 16
    bottomPadding: 16
    selectByMouse: true
    placeholderTextColor: Theme.textOnSurfaceVariant
    // Named by its hint, never by its text: that may be a password. Qt withholds a password
    // field's name from screen readers, which announce its description instead.
    Accessible.name: control.placeholderText
    Accessible.description: control.placeholderText
    Component.onCompleted: Theme.startHintAtText(this)
    background: Rectangle {
        implicitHeight: 56
        radius: Theme.inputRadius
        color: Theme.input
        border.width: control.activeFocus ? Theme.focusStrokeWidth : 0
        border.color: Theme.focusStroke
    }
    Icon {
        visible: control.iconName !== ""
        name: control.iconName
        color: Theme.textOnSurfaceVariant
        anchors.left: parent.left
        anchors.leftMargin: 14
        anchors.verticalCenter: parent.verticalCenter
    }
}
