pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvo

// Live TV: categories | channels | preview with the programme guide. The page's texts are fixed
// English ones; it does not follow the label language.
Page {
    id: page
    Accessible.name: title
    required property Navigator navigator
    required property zelvoSession session
    required property XtreamApi api
    // The guide page shows the channels as this page does.
    readonly property alias liveTvState: liveState

    background: Rectangle { color: Theme.pageBackground }

    LiveTvScreenState {
        id: liveState
        objectName: "liveState"
        navigator: page.navigator
        session: page.session
        api: page.api
        hardwareDecoding: ZelvoSettings.hardwareDecoding
        autoplay: ZelvoSettings.autoplay
    }

    // One entry of the category pane.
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

    // A channel's other actions for the keyboard; the mouse has the long press and the heart.
    Menu {
        id: channelMenu
        objectName: "channelMenu"
        title: "Channel actions" // what a screen reader names the open menu
        property int row: -1
        property bool favorite

        function openFor(anchor: Item, at: int, isFavorite: bool) {
            channelMenu.row = at
            channelMenu.favorite = isFavorite
            channelMenu.popup(anchor, 0, anchor.height)
        }

        MenuItem {
            text: "Full screen"
            onTriggered: liveState.longPressChannel(channelMenu.row)
        }
        MenuItem {
            text: channelMenu.favorite ? "Remove from favorites" : "Add to favorites"
            onTriggered: liveState.toggleFavoriteAt(channelMenu.row)
        }
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        // Categories
        ColumnLayout {
            Layout.preferredWidth: 280
            Layout.maximumWidth: 280
            Layout.fillHeight: true
            spacing: 8

            SearchField {
                objectName: "categorySearch"
                Layout.fillWidth: true
                Layout.margins: 12
                Layout.bottomMargin: 0
                hint: "Search countries / categories"
                onQueryChanged: query => liveState._categoryQuery = query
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
                        selected: liveState.allChannelsSelected
                        onClicked: liveState.chooseAllChannels()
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
                        trailing: String(liveState.favoriteCount)
                        selected: liveState._showingFavorites
                        onClicked: liveState.chooseFavorites()
                        onActiveFocusChanged: if (activeFocus) categoryPane.reveal(favorites)
                        Keys.onUpPressed: allChannels.forceActiveFocus(Qt.TabFocusReason)
                        Keys.onDownPressed: {
                            if (categories.count > 0)
                                categories.itemAt(0).forceActiveFocus(Qt.TabFocusReason)
                            else if (showLocked.visible)
                                showLocked.forceActiveFocus(Qt.TabFocusReason)
                        }
                    }
                    Repeater {
                        id: categories
                        model: liveState.categoryModel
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
                            onClicked: liveState.chooseCategory(index)
                            onActiveFocusChanged: if (activeFocus) categoryPane.reveal(category)
                            Keys.onUpPressed: {
                                const above = category.index === 0 ? favorites : categories.itemAt(category.index - 1)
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
                            const above = categories.count > 0 ? categories.itemAt(categories.count - 1) : favorites
                            above.forceActiveFocus(Qt.TabFocusReason)
                        }
                    }
                }
            }
        }
        Rectangle {
            Layout.fillHeight: true
            Layout.preferredWidth: 1
            color: Theme.outlineVariant
        }

        // Channels
        ColumnLayout {
            Layout.preferredWidth: 390
            Layout.maximumWidth: 390
            Layout.fillHeight: true
            spacing: 8

            SearchField {
                objectName: "channelSearch"
                Layout.fillWidth: true
                Layout.margins: 12
                Layout.bottomMargin: 0
                hint: "Search live channels"
                onQueryChanged: query => liveState._channelQuery = query
                Keys.onDownPressed: channelList.forceActiveFocus()
            }
            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true

                // A failed load says why, in place of the list, until a load succeeds.
                LoadState {
                    id: channelsLoad
                    anchors.fill: parent
                    page: liveState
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
                        target: liveState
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
                    model: liveState.channelModel
                    keyNavigationEnabled: true
                    activeFocusOnTab: true
                    Accessible.role: Accessible.List
                    Accessible.name: "Channels"
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: ScrollBar { Accessible.name: "Scroll channels" }
                    Keys.onReturnPressed: liveState.clickChannel(currentIndex)
                    Keys.onEnterPressed: liveState.clickChannel(currentIndex)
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
                                                liveState.isFavoriteAt(channelList.currentIndex))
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
                        Accessible.description: "Menu key: full screen, favorites"
                        background: Rectangle {
                            color: row.selected ? Theme.secondaryContainer
                                                : row.hovered || (row.ListView.isCurrentItem && channelList.activeFocus)
                                                  ? Theme.surfaceContainerHigh : "transparent"
                            // The current row holds the focus while the list has it.
                            border.width: row.ListView.isCurrentItem && channelList.activeFocus ? Theme.focusStrokeWidth : 0
                            border.color: Theme.focusStroke
                        }
                        onClicked: {
                            channelList.currentIndex = index
                            liveState.clickChannel(index)
                        }
                        onPressAndHold: liveState.longPressChannel(index)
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
                                onClicked: liveState.toggleFavoriteAt(row.index)
                            }
                        }
                    }
                }
            }
        }
        Rectangle {
            Layout.fillHeight: true
            Layout.preferredWidth: 1
            color: Theme.outlineVariant
        }

        // Preview and guide
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            Rectangle {
                id: videoArea
                objectName: "videoArea"
                anchors.top: parent.top
                anchors.left: parent.left
                anchors.right: parent.right
                // Anchored, not laid out: a column caches a height hint computed from its own width.
                height: width * 9 / 16
                color: "black"

                PlainLabel {
                    anchors.centerIn: parent
                    visible: !liveState.preview.hasChannel
                    text: "Select a channel for preview"
                    color: Theme.textOnSurfaceVariant
                }
                // Without autoplay: the selected channel's logo and name, and a play button.
                ColumnLayout {
                    objectName: "previewWaiting"
                    anchors.centerIn: parent
                    visible: liveState.preview.waiting
                    spacing: 8
                    ChannelLogo {
                        Layout.alignment: Qt.AlignHCenter
                        implicitWidth: 64
                        implicitHeight: 64
                        address: liveState.preview.logo
                    }
                    PlainLabel {
                        Layout.alignment: Qt.AlignHCenter
                        Layout.maximumWidth: videoArea.width - 32
                        text: liveState.preview.title
                        color: "white"
                        elide: Text.ElideRight
                        font.pixelSize: 18
                    }
                    RoundButton {
                        objectName: "playPreview"
                        Layout.alignment: Qt.AlignHCenter
                        implicitWidth: 56
                        implicitHeight: 56
                        highlighted: true
                        Accessible.name: "Play " + liveState.preview.title
                        contentItem: Icon { name: "play_arrow"; color: "white" }
                        onClicked: liveState.preview.play()
                        Keys.onReturnPressed: liveState.preview.play()
                        Keys.onEnterPressed: liveState.preview.play()
                    }
                    TapHandler {
                        onDoubleTapped: liveState.preview.play()
                    }
                }
                // Made with the page: its picture surface starts with the first selected channel,
                // and the preview player waits for it before it opens anything.
                VideoView {
                    objectName: "previewVideo"
                    anchors.fill: parent
                    visible: liveState.preview.hasChannel && !liveState.preview.waiting
                    controller: liveState.preview.video
                    togglesWindow: false
                    showsFocus: true
                    onFullScreenRequested: liveState.fullScreen()
                    TapHandler {
                        onDoubleTapped: liveState.fullScreen()
                    }
                }
            }

            ColumnLayout {
                anchors.top: videoArea.bottom
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                spacing: 0

                RowLayout {
                    Layout.fillWidth: true
                    Layout.margins: 16
                    spacing: 12
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        PlainLabel {
                            objectName: "previewTitle"
                            Layout.fillWidth: true
                            text: liveState.preview.title
                            elide: Text.ElideRight
                            font.pixelSize: Theme.headlineSmall - 4
                            font.weight: Font.Bold
                        }
                        PlainLabel {
                            Layout.fillWidth: true
                            text: "Double-click player for full screen"
                            elide: Text.ElideRight
                            font.pixelSize: Theme.bodySmall
                            color: Theme.textOnSurfaceVariant
                        }
                    }
                    ToolButton {
                        objectName: "fullScreen"
                        enabled: liveState.preview.hasChannel
                        Accessible.name: "Full screen"
                        ToolTip.visible: hovered
                        ToolTip.text: "Full screen"
                        contentItem: Icon {
                            name: "fullscreen"
                            color: parent.enabled ? Theme.textOnSurface : Theme.outline
                        }
                        onClicked: liveState.fullScreen()
                    }
                }
                Rectangle {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 1
                    color: Theme.outlineVariant
                }
                RowLayout {
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    Layout.topMargin: 10
                    Layout.bottomMargin: 6
                    spacing: 10
                    Icon {
                        name: "calendar_today"
                        size: 20
                        color: Theme.primary
                    }
                    PlainLabel {
                        Layout.fillWidth: true
                        text: "Electronic Program Guide"
                        font.weight: Font.DemiBold
                    }
                    PlainLabel {
                        text: "Catch-up"
                        font.pixelSize: Theme.bodySmall
                        color: Theme.textOnSurfaceVariant
                    }
                }
                Item {
                    Layout.fillWidth: true
                    Layout.fillHeight: true

                    PlainLabel {
                        objectName: "noGuide"
                        anchors.centerIn: parent
                        visible: guide.count === 0
                        text: "No EPG supplied by provider"
                        color: Theme.textOnSurfaceVariant
                    }
                    ListView {
                        id: guide
                        objectName: "guide"
                        // The keys land on a row, never on nothing, also when the rows come after them.
                        function keepCurrentRow() {
                            if (guide.activeFocus && guide.currentIndex < 0 && guide.count > 0)
                                guide.currentIndex = 0
                        }
                        onActiveFocusChanged: guide.keepCurrentRow()
                        onCountChanged: guide.keepCurrentRow()
                        anchors.fill: parent
                        clip: true
                        model: liveState.preview.guideModel
                        keyNavigationEnabled: true
                        activeFocusOnTab: true
                        Accessible.role: Accessible.List
                        Accessible.name: "Electronic Program Guide"
                        boundsBehavior: Flickable.StopAtBounds
                        ScrollBar.vertical: ScrollBar { Accessible.name: "Scroll guide" }
                        // A row's one action is its catch-up button; the keys reach it through
                        // the row, the list being one Tab stop.
                        function playCatchup() {
                            if (liveState.preview.catchupAvailable && guide.currentIndex >= 0)
                                liveState.preview.playCatchupAt(guide.currentIndex)
                        }
                        Keys.onReturnPressed: guide.playCatchup()
                        Keys.onEnterPressed: guide.playCatchup()
                        Keys.onSpacePressed: guide.playCatchup()
                        delegate: ItemDelegate {
                            id: entry
                            Accessible.onPressAction: entry.clicked()
                            required property int index
                            required property string title
                            required property string times

                            width: ListView.view.width
                            implicitHeight: 52
                            leftPadding: 16
                            rightPadding: 8
                            focusPolicy: Qt.NoFocus
                            hoverEnabled: false
                            Accessible.name: entry.title
                            Accessible.description: liveState.preview.catchupAvailable ? entry.times + ", Enter plays catch-up"
                                                                               : entry.times
                            // Plain rows for the mouse, which has the button; the keyboard's current
                            // entry is framed.
                            background: Rectangle {
                                color: "transparent"
                                border.width: entry.ListView.isCurrentItem && guide.activeFocus ? Theme.focusStrokeWidth : 0
                                border.color: Theme.focusStroke
                            }
                            contentItem: RowLayout {
                                spacing: 8
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 0
                                    PlainLabel {
                                        Layout.fillWidth: true
                                        text: entry.title
                                        elide: Text.ElideRight
                                        font.pixelSize: Theme.bodyMedium
                                    }
                                    PlainLabel {
                                        Layout.fillWidth: true
                                        text: entry.times
                                        elide: Text.ElideRight
                                        font.pixelSize: Theme.bodySmall
                                        color: Theme.textOnSurfaceVariant
                                    }
                                }
                                ToolButton {
                                    objectName: "catchup"
                                    visible: liveState.preview.catchupAvailable
                                    focusPolicy: Qt.NoFocus
                                    Accessible.name: "Play catch-up"
                                    ToolTip.visible: hovered
                                    ToolTip.text: "Play catch-up"
                                    contentItem: Icon { name: "history"; color: Theme.primary }
                                    onClicked: liveState.preview.playCatchupAt(entry.index)
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
