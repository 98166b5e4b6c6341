import QtQuick
import Zelvo

// A Material icon by its ligature name ("live_tv", "settings", ...).
Text {
    property string name
    property int size: 24

    text: name
    font.family: Theme.iconFont
    font.pixelSize: size
    color: Theme.textOnSurface
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    renderType: Text.QtRendering
    Accessible.ignored: true
}
