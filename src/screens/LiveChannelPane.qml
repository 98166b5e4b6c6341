pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvo

// The live page's second column: a search over the channels and the list of the category chosen
// (or all, the favourites or a group). Return previews a channel; the Menu key (or Shift+F10, or a
// right click) offers full screen, the favourite, the groups and hiding it.
ColumnLayout {
    id: pane
    required property LiveTvScreenState live
    spacing: 8

    // A channel's other actions for the keyboard; the mouse has the long press and the heart.
    Menu {
        id: channelMenu
        objectName: "channelMenu"
        title: "Channel actions" // what a screen reader names the open menu
        property int row: -1
        property bool favorite
        property string channel

        function openFor(anchor: Item, at: int, isFavorite: bool) {
            channelMenu.row = -1 // what the row can do is asked again
            channelMenu.row = at
            channelMenu.favorite = isFavorite
            channelMenu.channel = anchor.Accessible.name
            channelMenu.popup(anchor, 0, anchor.height)
        }

        MenuItem {
            text: "Full screen"
            onTriggered: pane.live.longPressChannel(channelMenu.row)
        }
        MenuItem {
            text: channelMenu.favorite ? "Remove from favorites" : "Add to favorites"
            onTriggered: pane.live.toggleFavoriteAt(channelMenu.row)
        }
        // In Favorites and a group, in their own order.
        MenuItem {
            objectName: "moveChannelUp"
            text: "Move up"
            visible: pane.live.ownListShown
            enabled: visible && pane.live.canMoveAt(channelMenu.row, -1)
            height: visible ? implicitHeight : 0
            onTriggered: pane.live.moveAt(channelMenu.row, -1)
        }
        MenuItem {
            objectName: "moveChannelDown"
            text: "Move down"
            visible: pane.live.ownListShown
            enabled: visible && pane.live.canMoveAt(channelMenu.row, 1)
            height: visible ? implicitHeight : 0
            onTriggered: pane.live.moveAt(channelMenu.row, 1)
        }
        MenuItem {
            objectName: "addToGroup"
            text: "Add to group…"
            onTriggered: groupDialog.openFor(channelMenu.row, channelMenu.channel, channelList)
        }
        // Only on a group's list.
        MenuItem {
            objectName: "removeFromGroup"
            text: "Remove from group"
            visible: pane.live.shownGroup !== ""
            enabled: visible // the keys pass over it
            height: visible ? implicitHeight : 0
            onTriggered: pane.live.removeFromGroupAt(channelMenu.row)
        }
        MenuItem {
            objectName: "hideChannel"
            text: "Hide channel"
            onTriggered: pane.live.hideChannelAt(channelMenu.row)
        }
    }
    GroupDialog {
        id: groupDialog
        live: pane.live
    }

    RowLayout {
        Layout.fillWidth: true
        Layout.margins: 12
        Layout.rightMargin: 4
        Layout.bottomMargin: 0
        spacing: 4
        SearchField {
            id: channelSearch
            objectName: "channelSearch"
            Layout.fillWidth: true
            hint: "Search live channels"
            // The answers are shown from their first.
            onQueryChanged: query => {
                pane.live._channelQuery = query
                channelList.currentIndex = -1
                channelList.forceLayout() // the rows changed in place: laid out before it moves
                channelList.contentY = channelList.originY - channelList.topMargin
            }
            Keys.onDownPressed: channelList.forceActiveFocus()
            // Emptied by the page (a channel opened from the one search that it left out).
            Connections {
                target: pane.live
                function onChannelQueryChanged() {
                    if (channelSearch.text !== pane.live._channelQuery)
                        channelSearch.text = pane.live._channelQuery
                }
            }
        }
        // The list's sort, kept for each list (all, Favorites, each category).
        ToolButton {
            id: sortButton
            objectName: "sortChannels"
            // As high as the search beside it, which keeps its place level with the categories'.
            Layout.preferredHeight: 40
            Layout.preferredWidth: 40
            Accessible.name: "Sort channels"
            Accessible.description: sortMenu.label(pane.live.channelSort)
            ToolTip.visible: hovered
            ToolTip.text: "Sort channels: " + sortMenu.label(pane.live.channelSort)
            contentItem: Icon { name: "sort" }
            onClicked: sortMenu.popup(sortButton, 0, sortButton.height)
            Keys.onReturnPressed: clicked()
        }
    }
    Menu {
        id: sortMenu
        objectName: "sortMenu"
        title: "Sort channels"
        function label(sort: string): string {
            return sort === "number" ? "By number" : sort === "name" ? "By name"
                 : sort === "own" ? "Your order" : "Provider's order"
        }
        MenuItem {
            objectName: "sort_provider"
            text: sortMenu.label("provider")
            checkable: true
            checked: pane.live.channelSort === "provider"
            onTriggered: pane.live.sortChannels("provider")
        }
        MenuItem {
            objectName: "sort_number"
            text: sortMenu.label("number")
            checkable: true
            checked: pane.live.channelSort === "number"
            onTriggered: pane.live.sortChannels("number")
        }
        MenuItem {
            objectName: "sort_name"
            text: sortMenu.label("name")
            checkable: true
            checked: pane.live.channelSort === "name"
            onTriggered: pane.live.sortChannels("name")
        }
        // Favorites' and a group's: as the user moved their channels.
        MenuItem {
            objectName: "sort_own"
            text: sortMenu.label("own")
            visible: pane.live.ownListShown
            enabled: visible
            height: visible ? implicitHeight : 0
            checkable: true
            checked: pane.live.channelSort === "own"
            onTriggered: pane.live.sortChannels("own")
        }
    }
    Item {
        Layout.fillWidth: true
        Layout.fillHeight: true

        // A failed load says why, in place of the list, until a load succeeds.
        LoadState {
            id: channelsLoad
            anchors.fill: parent
            page: pane.live
        }
        ListView {
            id: channelList
            objectName: "channelList"
            // The keys land on a row, never on nothing, also when the rows come after them.
            function keepCurrentRow() {
                if (channelList.activeFocus && channelList.currentIndex < 0 && channelList.count > 0)
                    channelList.currentIndex = 0
            }
            onActiveFocusChanged: channelList.keepCurrentRow()
            onCountChanged: channelList.keepCurrentRow()
            Connections {
                target: pane.live
                function onChannelMoved(row: int) {
                    channelList.currentIndex = row
                    channelList.positionViewAtIndex(row, ListView.Contain)
                }
                function onReturnedTo(row: int) {
                    if (row < 0)
                        return
                    channelList.currentIndex = row
                    channelList.positionViewAtIndex(row, ListView.Contain)
                }
            }
            anchors.fill: parent
            visible: channelsLoad.ready
            clip: true
            model: pane.live.channelModel
            keyNavigationEnabled: true
            activeFocusOnTab: true
            Accessible.role: Accessible.List
            Accessible.name: "Channels"
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { Accessible.name: "Scroll channels" }
            Keys.onReturnPressed: pane.live.clickChannel(currentIndex)
            Keys.onEnterPressed: pane.live.clickChannel(currentIndex)
            // The long press and the heart, from the keyboard: the context menu key, or
            // Shift+F10 where there is none.
            Keys.onPressed: event => {
                const menuKey = event.key === Qt.Key_Menu
                        || (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier) !== 0)
                if (!menuKey)
                    return
                event.accepted = true
                if (channelList.currentIndex < 0 && channelList.count > 0)
                    channelList.currentIndex = 0
                if (channelList.currentItem)
                    channelMenu.openFor(channelList.currentItem, channelList.currentIndex,
                                        pane.live.isFavoriteAt(channelList.currentIndex))
            }
            delegate: ItemDelegate {
                id: row
                Accessible.onPressAction: row.clicked()
                required property int index
                required property string name
                required property string logo
                required property bool favorite
                required property bool selected
                objectName: "channel" + index
                width: ListView.view.width
                implicitHeight: 64
                leftPadding: 12
                rightPadding: 4
                focusPolicy: Qt.NoFocus
                Accessible.name: name
                Accessible.description: "Menu key: full screen, favorites, groups, hide"
                background: Rectangle {
                    color: row.selected ? Theme.secondaryContainer
                                        : row.hovered || (row.ListView.isCurrentItem && channelList.activeFocus)
                                          ? Theme.surfaceContainerHigh : "transparent"
                    // The current row holds the focus while the list has it.
                    border.width: row.ListView.isCurrentItem && channelList.activeFocus ? Theme.focusStrokeWidth : 0
                    border.color: Theme.focusStroke
                }
                TapHandler {
                    acceptedButtons: Qt.RightButton
                    onTapped: {
                        channelList.currentIndex = row.index
                        channelMenu.openFor(row, row.index, row.favorite)
                    }
                }
                onClicked: {
                    channelList.currentIndex = index
                    pane.live.clickChannel(index)
                }
                onPressAndHold: pane.live.longPressChannel(index)
                contentItem: RowLayout {
                    spacing: 12
                    ChannelLogo {
                        address: row.logo
                    }
                    PlainLabel {
                        Layout.fillWidth: true
                        text: row.name
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        font.pixelSize: Theme.bodyMedium
                        font.weight: row.selected ? Font.DemiBold : Font.Normal
                        color: row.selected ? Theme.textOnSecondaryContainer : Theme.textOnSurface
                    }
                    ToolButton {
                        objectName: "heart"
                        focusPolicy: Qt.NoFocus
                        // The channel's name too: a list of "Add to favorites" says nothing.
                        Accessible.name: row.favorite ? "Remove " + row.name + " from favorites"
                                                      : "Add " + row.name + " to favorites"
                        contentItem: Icon {
                            name: row.favorite ? "favorite" : "favorite_border"
                            color: row.favorite ? Theme.favorite : Theme.textOnSurfaceVariant
                        }
                        onClicked: pane.live.toggleFavoriteAt(row.index)
                    }
                }
            }
        }
    }
}
