pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvo

// The one search, over the shell's pages: a field and the answers grouped by kind. Down goes
// from the field to the answers and Up from the first back; Return opens the answer chosen (from
// the field, the first); Escape closes it, and the keyboard is back where it was.
Popup {
    id: popup
    objectName: "globalSearch"
    required property GlobalSearchState searchState
    // What had the keyboard before: it gets it back when the search closes without an answer.
    property Item returnFocusTo: null

    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    parent: Overlay.overlay
    x: Math.round((parent.width - width) / 2)
    y: Math.round(Math.min(96, parent.height / 10))
    width: Math.min(640, parent.width - 48)
    // As high as its answers, up to the window's foot.
    height: Math.min(parent.height - y - 24, implicitHeight)
    padding: 12
    // It goes at once: a fade would leave its modal shade over the page an answer opens, taking
    // that page's first click, and a search asked for again meanwhile would not open.
    exit: null

    // `from`: what has the keyboard now.
    function show(from: Item) {
        returnFocusTo = from
        open()
    }
    onOpened: {
        field.text = ""
        field.forceActiveFocus()
    }
    onClosed: {
        popup.searchState.query = "" // nothing is searched while it is closed
        if (popup.returnFocusTo)
            popup.returnFocusTo.forceActiveFocus()
        popup.returnFocusTo = null
    }
    // The page the answer opens takes the keyboard (its own list, the programme's details).
    function openAnswer(row) {
        if (row < 0)
            return
        popup.returnFocusTo = null
        popup.searchState.open(row) // before the close empties the answers
        popup.close()
    }

    background: Rectangle {
        radius: 16
        color: Theme.surfaceContainerHigh
        border.color: Theme.outlineVariant
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 8
        Accessible.role: Accessible.Dialog
        Accessible.name: "Search everything"
        SearchField {
            id: field
            objectName: "globalSearchField"
            Layout.fillWidth: true
            focus: true
            hint: "Search channels, the guide, movies and series"
            onQueryChanged: query => {
                popup.searchState.query = query
                answers.currentIndex = popup.searchState.nextAnswer(-1, 1)
                answers.positionViewAtBeginning()
            }
            Keys.onDownPressed: {
                if (answers.currentIndex < 0)
                    answers.currentIndex = popup.searchState.nextAnswer(-1, 1)
                if (answers.currentIndex >= 0)
                    answers.forceActiveFocus()
            }
            Keys.onReturnPressed: popup.openAnswer(popup.searchState.nextAnswer(-1, 1))
            Keys.onEnterPressed: popup.openAnswer(popup.searchState.nextAnswer(-1, 1))
        }
        PlainLabel {
            objectName: "globalSearchSummary"
            Layout.fillWidth: true
            text: popup.searchState.summary
            color: Theme.textOnSurfaceVariant
            font.pixelSize: Theme.bodySmall
            elide: Text.ElideRight
        }
        ListView {
            id: answers
            objectName: "globalSearchAnswers"
            Layout.fillWidth: true
            Layout.fillHeight: true
            implicitHeight: contentHeight
            clip: true
            model: popup.searchState.answers
            currentIndex: -1
            keyNavigationEnabled: false // the headings are passed over
            boundsBehavior: Flickable.StopAtBounds
            Accessible.role: Accessible.List
            Accessible.name: "Answers"
            Accessible.description: popup.searchState.summary
            // The rows change in place as the user types: the first answer stays the one chosen.
            Connections {
                target: popup.searchState
                function onAnswered() {
                    if (answers.currentIndex < 0 || answers.currentIndex >= answers.count
                            || !answers.activeFocus)
                        answers.currentIndex = popup.searchState.nextAnswer(-1, 1)
                }
            }
            Keys.onUpPressed: {
                const row = popup.searchState.nextAnswer(answers.currentIndex, -1)
                if (row < 0) {
                    field.forceActiveFocus()
                } else {
                    answers.currentIndex = row
                    answers.positionViewAtIndex(row, ListView.Contain)
                }
            }
            Keys.onDownPressed: {
                const row = popup.searchState.nextAnswer(answers.currentIndex, 1)
                if (row >= 0) {
                    answers.currentIndex = row
                    answers.positionViewAtIndex(row, ListView.Contain)
                }
            }
            Keys.onReturnPressed: popup.openAnswer(answers.currentIndex)
            Keys.onEnterPressed: popup.openAnswer(answers.currentIndex)
            // Typing in the answers goes on in the field.
            Keys.onPressed: event => {
                if (event.text !== "" && event.text.charCodeAt(0) >= 32) {
                    field.forceActiveFocus()
                    field.insert(field.cursorPosition, event.text)
                    event.accepted = true
                }
            }
            delegate: ItemDelegate {
                id: row
                required property int index
                required property string kind
                required property bool heading
                required property bool more
                required property string title
                required property string detail
                readonly property string glyph: more ? "chevron_right"
                                               : kind === "channel" ? "live_tv"
                                               : kind === "programme" ? "event_note"
                                               : kind === "movie" ? "movie" : "video_library"
                objectName: "answer" + index
                width: ListView.view.width
                enabled: !heading
                focusPolicy: Qt.NoFocus
                highlighted: !heading && ListView.isCurrentItem
                Accessible.role: heading ? Accessible.Heading : Accessible.ListItem
                Accessible.name: heading ? title + ", " + detail
                                         : title + (detail !== "" ? ", " + detail : "")
                Accessible.onPressAction: popup.openAnswer(row.index)
                topPadding: heading ? 14 : 8
                bottomPadding: heading ? 4 : 8
                contentItem: RowLayout {
                    spacing: 12
                    Icon {
                        visible: !row.heading
                        name: row.glyph
                        size: 20
                        color: Theme.textOnSurfaceVariant
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        PlainLabel {
                            Layout.fillWidth: true
                            text: row.heading ? row.title + "  ·  " + row.detail : row.title
                            elide: Text.ElideRight
                            font.pixelSize: row.heading ? Theme.bodySmall : Theme.bodyMedium
                            font.weight: row.heading ? Font.DemiBold : Font.Normal
                            color: row.heading || row.more ? Theme.primary : Theme.textOnSurface
                        }
                        PlainLabel {
                            Layout.fillWidth: true
                            visible: !row.heading && row.detail !== ""
                            text: row.detail
                            elide: Text.ElideRight
                            font.pixelSize: Theme.bodySmall
                            color: Theme.textOnSurfaceVariant
                        }
                    }
                }
                onClicked: popup.openAnswer(row.index)
            }
        }
    }
}
