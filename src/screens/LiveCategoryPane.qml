pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvo

// The live page's first column: a search over the categories, All channels, Favorites, the
// user's groups, the provider's categories and, with a parental PIN set, the way to show the
// locked ones. Up and Down walk the entries; each is a Tab stop. The Menu key (or Shift+F10, or a
// right click) on a category offers to move it up or down (the user's order, kept) or to hide
// it, on a group to delete it.
ColumnLayout {
    id: pane
    required property LiveTvScreenState live
    spacing: 8
    // The entry above the first category.
    function lastOwnEntry() {
        return groupEntries.count > 0 ? groupEntries.itemAt(groupEntries.count - 1) : favorites
    }

    // A category dragged (its row) and where it would land; -1 while none is.
    property int dragFrom: -1
    property int dropTarget: -1
    // The row of the category under `y` (the scene's), the first or the last beyond them.
    function dropRow(y: real): int {
        for (let i = 0; i < categories.count; ++i) {
            const entry = categories.itemAt(i)
            if (y < entry.mapToItem(null, 0, entry.height).y)
                return i
        }
        return categories.count - 1
    }

    function focusBelowOwnLists() {
        if (categories.count > 0)
            categories.itemAt(0).forceActiveFocus(Qt.TabFocusReason)
        else if (showLocked.visible)
            showLocked.forceActiveFocus(Qt.TabFocusReason)
    }

    // One entry of the pane.
    component CategoryEntry: ItemDelegate {
        id: entry
        Accessible.onPressAction: entry.clicked()
        property string iconName
        property string label
        property string trailing
        property bool selected

        implicitHeight: 44
        focusPolicy: Qt.StrongFocus
        Accessible.name: label
        background: Rectangle {
            radius: 10
            color: entry.selected ? Theme.secondaryContainer
                                  : entry.hovered || entry.visualFocus ? Theme.surfaceContainerHigh : "transparent"
            border.width: entry.visualFocus ? Theme.focusStrokeWidth : 0
            border.color: Theme.focusStroke
        }
        contentItem: RowLayout {
            spacing: 12
            Icon {
                name: entry.iconName
                size: 20
                color: entry.selected ? Theme.textOnSecondaryContainer : Theme.textOnSurfaceVariant
            }
            PlainLabel {
                Layout.fillWidth: true
                text: entry.label
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: Theme.bodyMedium
                font.weight: entry.selected ? Font.DemiBold : Font.Normal
                color: entry.selected ? Theme.textOnSecondaryContainer : Theme.textOnSurface
            }
            PlainLabel {
                visible: entry.trailing !== ""
                text: entry.trailing
                font.pixelSize: Theme.bodySmall
                color: Theme.textOnSurfaceVariant
            }
        }
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
    }

    PinDialog { id: pinDialog }

    Menu {
        id: categoryMenu
        objectName: "categoryMenu"
        title: "Category actions"
        property int row: -1
        property Item above // takes the keyboard: the category leaves the list

        function openFor(anchor: Item, at: int) {
            categoryMenu.row = at
            categoryMenu.above = at === 0 ? pane.lastOwnEntry() : categories.itemAt(at - 1)
            categoryMenu.popup(anchor, 0, anchor.height)
        }

        // Not among a search's answers: there a place means nothing.
        MenuItem {
            objectName: "moveCategoryUp"
            text: "Move up"
            enabled: categoryMenu.row > 0 && pane.live._categoryQuery === ""
            onTriggered: pane.live.moveCategoryAt(categoryMenu.row, -1)
        }
        MenuItem {
            objectName: "moveCategoryDown"
            text: "Move down"
            enabled: categoryMenu.row >= 0 && categoryMenu.row < categories.count - 1
                     && pane.live._categoryQuery === ""
            onTriggered: pane.live.moveCategoryAt(categoryMenu.row, 1)
        }
        MenuItem {
            objectName: "hideCategory"
            text: "Hide category"
            onTriggered: {
                categoryMenu.above.forceActiveFocus(Qt.TabFocusReason)
                pane.live.hideCategoryAt(categoryMenu.row)
            }
        }
    }

    Menu {
        id: groupMenu
        objectName: "groupMenu"
        title: "Group actions"
        property string group

        function openFor(anchor: Item, name: string) {
            groupMenu.group = name
            groupMenu.popup(anchor, 0, anchor.height)
        }

        MenuItem {
            objectName: "deleteGroup"
            text: "Delete group"
            onTriggered: {
                favorites.forceActiveFocus(Qt.TabFocusReason) // the group leaves the list
                pane.live.deleteGroup(groupMenu.group)
            }
        }
    }

    // The moved category keeps the keyboard at its new place.
    Connections {
        target: pane.live
        function onCategoryMoved(row: int) {
            const moved = categories.itemAt(row)
            if (moved)
                moved.forceActiveFocus(Qt.TabFocusReason)
        }
    }

    SearchField {
        objectName: "categorySearch"
        Layout.fillWidth: true
        Layout.margins: 12
        Layout.bottomMargin: 0
        hint: "Search countries / categories"
        onQueryChanged: query => pane.live._categoryQuery = query
        Keys.onDownPressed: allChannels.forceActiveFocus(Qt.TabFocusReason)
    }
    ScrollView {
        id: categoryPane
        ScrollBar.vertical.Accessible.name: "Scroll categories"
        ScrollBar.horizontal.Accessible.name: "Scroll categories sideways"
        // Brings an entry that took the keyboard fully into view.
        function reveal(entry: Item) {
            const view = categoryPane.contentItem as Flickable
            if (!view)
                return
            const top = entry.mapToItem(view.contentItem, 0, 0).y
            if (top < view.contentY)
                view.contentY = top
            else if (top + entry.height > view.contentY + view.height)
                view.contentY = top + entry.height - view.height
        }

        Layout.fillWidth: true
        Layout.fillHeight: true
        contentWidth: availableWidth
        clip: true
        ColumnLayout {
            width: parent.width
            spacing: 2
            CategoryEntry {
                id: allChannels
                objectName: "allChannels"
                Layout.fillWidth: true
                Layout.leftMargin: 8
                Layout.rightMargin: 8
                iconName: "public"
                label: "All channels"
                selected: pane.live.allChannelsSelected
                onClicked: pane.live.chooseAllChannels()
                onActiveFocusChanged: if (activeFocus) categoryPane.reveal(allChannels)
                Keys.onDownPressed: favorites.forceActiveFocus(Qt.TabFocusReason)
            }
            CategoryEntry {
                id: favorites
                objectName: "favorites"
                Layout.fillWidth: true
                Layout.leftMargin: 8
                Layout.rightMargin: 8
                iconName: "favorite"
                label: "Favorites"
                trailing: String(pane.live.favoriteCount)
                selected: pane.live._showingFavorites
                onClicked: pane.live.chooseFavorites()
                onActiveFocusChanged: if (activeFocus) categoryPane.reveal(favorites)
                Keys.onUpPressed: allChannels.forceActiveFocus(Qt.TabFocusReason)
                Keys.onDownPressed: {
                    if (groupEntries.count > 0)
                        groupEntries.itemAt(0).forceActiveFocus(Qt.TabFocusReason)
                    else
                        pane.focusBelowOwnLists()
                }
            }
            Repeater {
                id: groupEntries
                model: pane.live.groups
                CategoryEntry {
                    id: group
                    required property int index
                    required property var modelData
                    objectName: "group" + index
                    Layout.fillWidth: true
                    Layout.leftMargin: 8
                    Layout.rightMargin: 8
                    iconName: "label"
                    label: modelData.name
                    trailing: String(modelData.count)
                    selected: pane.live.shownGroup === modelData.name
                    Accessible.description: "Group. Menu key: delete"
                    onClicked: pane.live.chooseGroup(modelData.name)
                    onActiveFocusChanged: if (activeFocus) categoryPane.reveal(group)
                    TapHandler {
                        acceptedButtons: Qt.RightButton
                        onTapped: groupMenu.openFor(group, group.modelData.name)
                    }
                    Keys.onPressed: event => {
                        if (event.key === Qt.Key_Menu
                                || (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier) !== 0)) {
                            event.accepted = true
                            groupMenu.openFor(group, group.modelData.name)
                        }
                    }
                    Keys.onUpPressed: {
                        const above = group.index === 0 ? favorites : groupEntries.itemAt(group.index - 1)
                        above.forceActiveFocus(Qt.TabFocusReason)
                    }
                    Keys.onDownPressed: {
                        const below = groupEntries.itemAt(group.index + 1)
                        if (below)
                            below.forceActiveFocus(Qt.TabFocusReason)
                        else
                            pane.focusBelowOwnLists()
                    }
                }
            }
            Repeater {
                id: categories
                model: pane.live.categoryModel
                CategoryEntry {
                    id: category
                    required property int index
                    required property string name
                    required property bool selected
                    objectName: "category" + index
                    Layout.fillWidth: true
                    Layout.leftMargin: 8
                    Layout.rightMargin: 8
                    iconName: "folder"
                    label: name
                    Accessible.description: "Menu key: move or hide"
                    TapHandler {
                        acceptedButtons: Qt.RightButton
                        onTapped: categoryMenu.openFor(category, category.index)
                    }
                    // Dragged up or down, it goes where it is dropped (not among a search's
                    // answers, where a place means nothing).
                    DragHandler {
                        id: drag
                        target: null
                        xAxis.enabled: false
                        enabled: pane.live._categoryQuery === ""
                        grabPermissions: PointerHandler.CanTakeOverFromAnything
                        onActiveChanged: {
                            if (active) {
                                pane.dragFrom = category.index
                                return
                            }
                            const to = pane.dropTarget
                            pane.dragFrom = -1
                            pane.dropTarget = -1
                            if (to >= 0 && to !== category.index)
                                pane.live.placeCategoryAt(category.index, to)
                        }
                        onCentroidChanged: {
                            if (active)
                                pane.dropTarget = pane.dropRow(centroid.scenePosition.y)
                        }
                    }
                    // Where the dragged one would land.
                    Rectangle {
                        visible: pane.dragFrom >= 0 && pane.dropTarget === category.index
                                 && pane.dragFrom !== category.index
                        anchors.left: parent.left
                        anchors.right: parent.right
                        y: pane.dragFrom > category.index ? 0 : parent.height - height
                        height: 2
                        color: Theme.focusStroke
                    }
                    Keys.onPressed: event => {
                        if (event.key === Qt.Key_Menu
                                || (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier) !== 0)) {
                            event.accepted = true
                            categoryMenu.openFor(category, category.index)
                        }
                    }
                    onClicked: pane.live.chooseCategory(index)
                    onActiveFocusChanged: if (activeFocus) categoryPane.reveal(category)
                    // A category chosen for the user (the page opened on the last channel's)
                    // comes into view; the list was laid out while its channels were asked for.
                    onSelectedChanged: if (selected) categoryPane.reveal(category)
                    Keys.onUpPressed: {
                        const above = category.index === 0 ? pane.lastOwnEntry() : categories.itemAt(category.index - 1)
                        above.forceActiveFocus(Qt.TabFocusReason)
                    }
                    Keys.onDownPressed: {
                        const below = categories.itemAt(category.index + 1)
                        if (below)
                            below.forceActiveFocus(Qt.TabFocusReason)
                        else if (showLocked.visible)
                            showLocked.forceActiveFocus(Qt.TabFocusReason)
                    }
                }
            }
            // With a parental PIN set, adult categories are left out until it is entered.
            CategoryEntry {
                id: showLocked
                objectName: "showLocked"
                visible: ParentalLock.locked
                Layout.fillWidth: true
                Layout.leftMargin: 8
                Layout.rightMargin: 8
                iconName: "lock"
                label: "Show locked categories"
                onClicked: pinDialog.openFor("unlock")
                onActiveFocusChanged: if (activeFocus) categoryPane.reveal(showLocked)
                Keys.onUpPressed: {
                    const above = categories.count > 0 ? categories.itemAt(categories.count - 1) : pane.lastOwnEntry()
                    above.forceActiveFocus(Qt.TabFocusReason)
                }
            }
        }
    }
}
