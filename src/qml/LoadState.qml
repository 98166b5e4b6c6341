import QtQuick
import QtQuick.Controls
import Zelvo

// What a page shows in place of its list while the list is not there: busy while the provider
// is asked, then the failure's text, or a note when the answer holds nothing to show.
Item {
    id: load
    required property ProviderPage page
    // The answer came and holds nothing to show: `emptyText` is shown.
    property bool empty: false
    property string emptyText
    // The list itself is shown.
    readonly property bool ready: !page._loading && page._error === "" && !empty

    BusyIndicator {
        objectName: "loadBusy"
        anchors.centerIn: parent
        visible: load.page._loading
        running: visible
    }
    PlainLabel {
        objectName: "loadFailure"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, parent.width - 48)
        visible: !load.page._loading && (load.page._error !== "" || load.empty)
        text: load.page._error !== "" ? load.page._error : load.emptyText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        color: load.page._error !== "" ? Theme.errorText : Theme.textOnSurfaceVariant
    }
}
