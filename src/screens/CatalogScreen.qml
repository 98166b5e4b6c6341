pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvo

// A catalogue (movies or series): the categories as chips, the chosen one's items as a grid of
// posters with a search over their names. `title` is the page's own property.
Page {
    id: page
    Accessible.name: title
    required property Navigator navigator
    required property zelvoSession session
    required property XtreamApi api
    required property int type
    required property string icon
    readonly property alias catalogState: catalogState

    background: Rectangle { color: Theme.pageBackground }

    CatalogScreenState {
        id: catalogState
        objectName: page.type === CatalogScreenState.Series ? "seriesCatalogState" : "movieCatalogState"
        navigator: page.navigator
        session: page.session
        api: page.api
        type: page.type
    }

    PinDialog { id: pinDialog }

    // A category chip's actions: the Menu key, Shift+F10 or a right click on it.
    Menu {
        id: categoryMenu
        objectName: "categoryMenu"
        title: "Category actions"
        property int row: -1
        property Item before // takes the keyboard: the chip leaves the row

        function openFor(anchor: Item, at: int) {
            categoryMenu.row = at
            categoryMenu.before = at === 0 ? chipAll : categoryChips.itemAt(at - 1)
            categoryMenu.popup(anchor, 0, anchor.height)
        }

        // The user's order of the chips, kept.
        MenuItem {
            objectName: "moveCategoryLeft"
            text: "Move left"
            enabled: categoryMenu.row > 0
            onTriggered: catalogState.moveCategoryAt(categoryMenu.row, -1)
        }
        MenuItem {
            objectName: "moveCategoryRight"
            text: "Move right"
            enabled: categoryMenu.row >= 0 && categoryMenu.row < categoryChips.count - 1
            onTriggered: catalogState.moveCategoryAt(categoryMenu.row, 1)
        }
        MenuItem {
            objectName: "hideCategory"
            text: "Hide category"
            onTriggered: {
                categoryMenu.before.forceActiveFocus(Qt.TabFocusReason)
                catalogState.hideCategoryAt(categoryMenu.row)
            }
        }
    }
    // The moved chip keeps the keyboard at its new place.
    Connections {
        target: catalogState
        function onCategoryMoved(row: int) {
            const moved = categoryChips.itemAt(row)
            if (moved)
                moved.forceActiveFocus(Qt.TabFocusReason)
        }
    }

    // A "Continue watching" movie the provider no longer offers: said so, with the offer to take
    // it off the row.
    Dialog {
        id: goneDialog
        objectName: "goneDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(440, page.width - 48)
        modal: true
        focus: true
        title: "No longer offered"
        contentItem: PlainLabel {
            objectName: "goneText"
            text: catalogState._goneTitle + " is no longer offered by the provider."
            wrapMode: Text.Wrap
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }
        footer: RowLayout {
            spacing: 8
            Item { Layout.fillWidth: true }
            Button {
                id: removeGoneButton
                objectName: "removeGone"
                flat: true
                text: "Remove from Continue watching"
                onClicked: goneDialog.accept()
            }
            Button {
                objectName: "keepGone"
                flat: true
                text: "Keep"
                Layout.rightMargin: 16
                onClicked: goneDialog.reject()
            }
        }
        onOpened: removeGoneButton.forceActiveFocus(Qt.TabFocusReason)
        onAccepted: catalogState.removeGone()
        onRejected: catalogState.keepGone()
    }
    Connections {
        target: catalogState
        function onGoneChanged() {
            if (catalogState._goneTitle !== "")
                goneDialog.open()
        }
    }

    // A dark box with a play-circle: a card without a poster, or whose poster failed.
    component ImageFallback: Rectangle {
        color: Theme.surfaceContainerLow
        Icon {
            anchors.centerIn: parent
            name: "play_circle"
            size: 50
            color: Theme.textOnSurfaceVariant
        }
    }

    // One item: its poster cut to cover the area above its name, clickable as a whole. Kept
    // light (a bare button, anchors instead of layouts): a grid makes a screenful of them at once.
    component CatalogCard: AbstractButton {
        id: card
        property string name
        property string poster
        property real progress: -1
        // The grid's current card while the grid has the keyboard.
        property bool current

        hoverEnabled: true
        Accessible.role: Accessible.Button
        Accessible.name: name
        background: Rectangle {
            radius: 12
            color: card.hovered || card.visualFocus || card.current ? Theme.surfaceContainerHigh
                                                                     : Theme.card
            border.width: card.visualFocus || card.current ? 2 : 0
            border.color: Theme.focusStroke
        }
        Item {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.bottom: nameText.top
            anchors.bottomMargin: 10
            clip: true
            Image {
                id: posterImage
                objectName: "poster"
                anchors.fill: parent
                source: card.poster
                // Decoded at the card's size: a grid of 100k posters never holds full images.
                sourceSize.width: Math.ceil(card.width * Screen.devicePixelRatio)
                sourceSize.height: Math.ceil(card.height * Screen.devicePixelRatio)
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
                visible: status === Image.Ready
            }
            ImageFallback {
                objectName: "fallback"
                anchors.fill: parent
                visible: card.poster === "" || posterImage.status === Image.Error
            }
            // How much of it was seen, when it was left part-seen.
            Rectangle {
                objectName: "progress"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: 4
                visible: card.progress >= 0
                color: Qt.rgba(0, 0, 0, 0.6)
                Rectangle {
                    width: parent.width * Math.min(1, Math.max(0, card.progress))
                    height: parent.height
                    color: Theme.primary
                }
            }
        }
        Text {
            id: nameText
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 10
            text: card.name
            textFormat: Text.PlainText
            color: Theme.textOnSurface
            font.pixelSize: Theme.bodyMedium
            font.weight: Font.Bold
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
    }

    // A choice chip of the category row.
    component Chip: AbstractButton {
        id: chip
        property bool selected

        focusPolicy: Qt.StrongFocus
        Accessible.name: text
        leftPadding: 16
        rightPadding: 16
        implicitHeight: 34
        implicitWidth: implicitContentWidth + leftPadding + rightPadding
        background: Rectangle {
            radius: 8
            color: chip.selected ? Theme.secondaryContainer
                                 : chip.hovered ? Theme.surfaceContainerHigh : "transparent"
            border.width: chip.visualFocus ? 2 : 1
            border.color: chip.visualFocus ? Theme.focusStroke
                                           : chip.selected ? Theme.secondaryContainer : Theme.outline
        }
        contentItem: PlainLabel {
            text: chip.text
            font.pixelSize: Theme.bodyMedium
            font.weight: chip.selected ? Font.DemiBold : Font.Normal
            color: chip.selected ? Theme.textOnSecondaryContainer : Theme.textOnSurfaceVariant
            verticalAlignment: Text.AlignVCenter
        }
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 16
            Layout.topMargin: 16
            spacing: 12
            Icon {
                name: page.icon
                size: 30
                color: Theme.primary
            }
            PlainLabel {
                objectName: "heading"
                Layout.fillWidth: true
                text: page.title
                elide: Text.ElideRight
                font.pixelSize: Theme.headlineSmall
            }
            SearchField {
                id: searchField
                objectName: "search"
                Layout.preferredWidth: 320
                // Set by the page (the one search's "Show all" puts its words here).
                Connections {
                    target: catalogState
                    function onSearchChanged() {
                        if (searchField.text !== catalogState._search)
                            searchField.text = catalogState._search
                    }
                }
                hint: "Pretraži…"
                // The answers are shown from their first.
                onQueryChanged: query => {
                    catalogState._search = query
                    grid.currentIndex = -1
                    grid.forceLayout() // the rows changed in place: laid out before it moves
                    grid.contentY = grid.originY - grid.topMargin
                }
                Keys.onDownPressed: grid.forceActiveFocus()
            }
            ToolButton {
                objectName: "refresh"
                Accessible.name: "Refresh"
                ToolTip.visible: hovered
                ToolTip.text: "Refresh"
                contentItem: Icon { name: "refresh" }
                onClicked: catalogState.refresh()
            }
        }

        Flickable {
            id: chips
            objectName: "chips"
            // Brings a chip that took the keyboard fully into view; the row scrolls sideways.
            function reveal(chip: Item) {
                const left = chipRow.x + chip.x - 24
                const right = chipRow.x + chip.x + chip.width + 24
                if (left < chips.contentX)
                    chips.contentX = Math.max(0, left)
                else if (right > chips.contentX + chips.width)
                    chips.contentX = Math.min(chips.contentWidth - chips.width, right - chips.width)
            }

            Layout.fillWidth: true
            Layout.preferredHeight: 54
            contentWidth: chipRow.width + 48
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ScrollBar.horizontal: ScrollBar { policy: ScrollBar.AsNeeded; Accessible.name: "Scroll categories" }
            Row {
                id: chipRow
                x: 24
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                Chip {
                    id: chipAll
                    objectName: "chipAll"
                    text: "Sve"
                    selected: catalogState.allSelected
                    onClicked: catalogState.chooseAll()
                    onActiveFocusChanged: if (activeFocus) chips.reveal(chipAll)
                }
                Repeater {
                    id: categoryChips
                    model: catalogState.categoryModel
                    Chip {
                        id: categoryChip
                        required property int index
                        required property string name
                        required property bool selected
                        objectName: "chip" + index
                        text: name
                        Accessible.description: "Menu key: move or hide"
                        onClicked: catalogState.chooseCategory(index)
                        onActiveFocusChanged: if (activeFocus) chips.reveal(categoryChip)
                        TapHandler {
                            acceptedButtons: Qt.RightButton
                            onTapped: categoryMenu.openFor(categoryChip, categoryChip.index)
                        }
                        Keys.onPressed: event => {
                            if (event.key === Qt.Key_Menu
                                    || (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier) !== 0)) {
                                event.accepted = true
                                categoryMenu.openFor(categoryChip, categoryChip.index)
                            }
                        }
                    }
                }
                // With a parental PIN set, adult categories are left out until it is entered.
                Chip {
                    id: showLocked
                    objectName: "showLocked"
                    visible: ParentalLock.locked
                    text: "Show locked categories"
                    onClicked: pinDialog.openFor("unlock")
                    onActiveFocusChanged: if (activeFocus) chips.reveal(showLocked)
                }
            }
        }

        // "Continue watching": what was left part-seen, above the grid.
        ColumnLayout {
            objectName: "continueRow"
            Layout.fillWidth: true
            Layout.leftMargin: 24
            spacing: 6
            visible: continueList.count > 0 && catalogState._search === ""
            PlainLabel {
                text: "Continue watching"
                font.pixelSize: Theme.bodyLarge
                font.weight: Font.DemiBold
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            ListView {
                id: continueList
                objectName: "continueList"
                Layout.fillWidth: true
                Layout.preferredHeight: 200
                orientation: ListView.Horizontal
                spacing: 12
                clip: true
                model: catalogState.continueModel
                activeFocusOnTab: true
                keyNavigationEnabled: true
                boundsBehavior: Flickable.StopAtBounds
                Accessible.role: Accessible.List
                Accessible.name: "Continue watching"
                Keys.onReturnPressed: catalogState.openContinueAt(currentIndex)
                Keys.onEnterPressed: catalogState.openContinueAt(currentIndex)
                delegate: CatalogCard {
                    required property int index
                    required name
                    required poster
                    required progress
                    objectName: "continue" + index
                    width: 130
                    height: 200
                    focusPolicy: Qt.NoFocus
                    current: ListView.isCurrentItem && continueList.activeFocus
                    onClicked: {
                        continueList.currentIndex = index
                        catalogState.openContinueAt(index)
                    }
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            LoadState {
                id: itemsLoad
                anchors.fill: parent
                page: catalogState
            }
            GridView {
                id: grid
                objectName: "grid"
                // The keys land on a row, never on nothing, also when the rows come after them.
                function keepCurrentRow() {
                    if (grid.activeFocus && grid.currentIndex < 0 && grid.count > 0)
                        grid.currentIndex = 0
                }
                onActiveFocusChanged: grid.keepCurrentRow()
                onCountChanged: grid.keepCurrentRow()
                readonly property int columns: catalogState.columnsFor(parent.width)
                // A cell is a tile and the spacing after it, so the last column's spacing falls
                // in the margin.
                readonly property real tileWidth: catalogState.tileWidthFor(parent.width)

                anchors.fill: parent
                anchors.leftMargin: catalogState._padding
                anchors.rightMargin: 10
                topMargin: 10
                bottomMargin: catalogState._padding
                visible: itemsLoad.ready
                clip: true
                // One stop for the whole grid; the arrows move through it.
                activeFocusOnTab: true
                Accessible.role: Accessible.List
                Accessible.name: page.title
                // Slightly under the exact share, so that the view never counts one column less.
                cellWidth: Math.floor((tileWidth + catalogState._spacing) * 1000) / 1000
                cellHeight: catalogState._tileHeight + catalogState._spacing
                model: catalogState.itemModel
                // Cards that scroll out are used again for those that scroll in.
                reuseItems: true
                keyNavigationEnabled: true
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar { Accessible.name: "Scroll " + page.title }
                Keys.onReturnPressed: catalogState.openItemAt(currentIndex)
                Keys.onEnterPressed: catalogState.openItemAt(currentIndex)
                delegate: CatalogCard {
                    required property int index
                    required name
                    required poster
                    required progress
                    objectName: "card" + index
                    width: grid.tileWidth
                    height: catalogState._tileHeight
                    focusPolicy: Qt.NoFocus
                    current: GridView.isCurrentItem && grid.activeFocus
                    onClicked: {
                        grid.currentIndex = index
                        catalogState.openItemAt(index)
                    }
                }
            }
        }
    }
}
