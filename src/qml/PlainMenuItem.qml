import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

// A menu entry whose text is shown as it stands: track titles and subtitle labels come from the
// stream and the provider.
MenuItem {
    id: entry
    Accessible.name: entry.text
    contentItem: PlainLabel {
        text: entry.text
        font: entry.font
        color: entry.enabled ? entry.Material.foreground : entry.Material.hintTextColor
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
    }
}
