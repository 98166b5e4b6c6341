import QtQuick
import QtQuick.Controls
import Zelvo

// A destination whose page is not built yet: its title only.
Page {
    id: page
    property string heading
    background: Rectangle { color: Theme.pageBackground }
    PlainLabel {
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: 28
        text: page.heading
        font.pixelSize: Theme.headlineMedium
        font.weight: Font.Bold
    }
}
