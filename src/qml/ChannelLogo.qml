import QtQuick
import Zelvo

// A channel's logo in a square box; the TV icon when it has no logo or it fails to load.
Item {
    id: logo
    // A web address, or empty: the page decides what may be loaded.
    property string address
    property color iconColor: Theme.textOnSurfaceVariant
    implicitWidth: 42
    implicitHeight: 42
    Image {
        id: logoImage
        anchors.fill: parent
        source: logo.address
        sourceSize.width: logo.width * 2
        sourceSize.height: logo.height * 2
        fillMode: Image.PreserveAspectFit
        asynchronous: true
        visible: status === Image.Ready
    }
    Icon {
        anchors.centerIn: parent
        name: "tv"
        color: logo.iconColor
        visible: logo.address === "" || logoImage.status === Image.Error
    }
}
