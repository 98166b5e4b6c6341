import QtQuick
import QtQuick.Controls
import Zelvo

// A dense search input with a magnifier: it keeps its own text (nothing clears it) and reports
// every change.
TextField {
    id: field
    property string hint
    signal queryChanged(string query)

    placeholderText: hint
    placeholderTextColor: Theme.textOnSurfaceVariant
    selectByMouse: true
    leftPadding: 40
    rightPadding: 12
    topPadding: 8
    bottomPadding: 8
    font.pixelSize: Theme.bodyMedium
    Accessible.name: hint
    Accessible.searchEdit: true
    Component.onCompleted: Theme.startHintAtText(this)
    background: Rectangle {
        implicitHeight: 40
        radius: 10
        color: Theme.input
        border.width: field.activeFocus ? Theme.focusStrokeWidth : 0
        border.color: Theme.focusStroke
    }
    onTextChanged: queryChanged(text)
    Icon {
        name: "search"
        size: 20
        color: Theme.textOnSurfaceVariant
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.verticalCenter: parent.verticalCenter
    }
}
