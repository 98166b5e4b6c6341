import QtQuick
import QtQuick.Controls
import Zelvo

// A destination whose page is not built yet: its title only.
Page {
    property string heading
    background: Rectangle { color: Theme.pageBackground }
    Label {
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: 28
        text: parent.heading
        font.pixelSize: Theme.headlineMedium
        font.weight: Font.Bold
    }
}
