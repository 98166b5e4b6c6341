import QtQuick
import QtQuick.Controls

// The program's label: text shown as it stands, never as markup. Names, titles, track and
// subtitle lines come from the provider or the stream; read as styled text, `<img src=…>` in one
// would fetch from any host or show local files.
Label {
    textFormat: Text.PlainText
}
