pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvo

// A series: its seasons as expandable cards, one row per episode; a row plays its episode.
Page {
    id: page
    title: seriesState.title
    Accessible.name: title
    required property Navigator navigator
    required property providerRecord series
    required property zelvoSession session
    required property XtreamApi api

    background: Rectangle { color: Theme.pageBackground }

    SeriesDetailsScreenState {
        id: seriesState
        objectName: "seriesState"
        navigator: page.navigator
        series: page.series
        session: page.session
        api: page.api
    }

    // One season: a header that opens and closes it, and a row per episode while it is open. The
    // seasons list holds the keyboard and says which row has it (`keyRow`, -1 the header); that
    // row takes the focus inside the card, and so shows it and is what a screen reader reads.
    component SeasonCard: FocusScope {
        id: season
        required property int index
        required property string title
        required property bool expanded
        required property var episodes
        property bool open: expanded
        property int keyRow: -1
        readonly property int shownEpisodes: open && episodes ? episodes.length : 0

        signal headerClicked()
        signal episodeClicked(int row)

        // Return or Enter: what a click on the keyboard's row does.
        function activate() {
            if (season.keyRow < 0)
                seasonHeader.clicked()
            else
                season.episodeClicked(season.keyRow)
        }
        function rowItem(row: int): Item {
            if (row < 0)
                return seasonHeader
            return episodeRows.itemAt(row) as Item
        }

        implicitHeight: column.implicitHeight

        Rectangle {
            anchors.fill: parent
            radius: 14
            color: Theme.card
        }
        Column {
            id: column
            width: parent.width

            ItemDelegate {
                id: seasonHeader
                Accessible.onPressAction: seasonHeader.clicked()
                objectName: "seasonHeader"
                width: parent.width
                implicitHeight: 56
                leftPadding: 16
                rightPadding: 12
                focusPolicy: Qt.NoFocus
                focus: season.keyRow < 0
                Accessible.name: season.title
                Accessible.description: season.open ? "Expanded" : "Collapsed"
                background: Rectangle {
                    radius: 14
                    color: seasonHeader.hovered ? Theme.surfaceContainerHigh : "transparent"
                    border.width: seasonHeader.activeFocus ? Theme.focusStrokeWidth : 0
                    border.color: Theme.focusStroke
                }
                contentItem: RowLayout {
                    PlainLabel {
                        Layout.fillWidth: true
                        text: season.title
                        elide: Text.ElideRight
                        font.pixelSize: Theme.bodyLarge
                        font.weight: Font.DemiBold
                    }
                    Icon { name: season.open ? "expand_less" : "expand_more" }
                }
                onClicked: {
                    season.open = !season.open
                    season.headerClicked()
                }
            }
            Repeater {
                id: episodeRows
                model: season.open ? season.episodes : []
                ItemDelegate {
                    id: episodeRow
                    Accessible.onPressAction: episodeRow.clicked()
                    required property int index
                    required property var modelData
                    objectName: "episode" + index
                    width: column.width
                    implicitHeight: 60
                    leftPadding: 16
                    rightPadding: 12
                    focusPolicy: Qt.NoFocus
                    focus: season.keyRow === episodeRow.index
                    Accessible.name: modelData.title
                    Accessible.description: modelData.finished
                        ? "Seen"
                        : modelData.progress >= 0 ? "Seen " + Math.round(modelData.progress * 100) + " %" : ""
                    background: Rectangle {
                        color: episodeRow.hovered ? Theme.surfaceContainerHigh : "transparent"
                        border.width: episodeRow.activeFocus ? Theme.focusStrokeWidth : 0
                        border.color: Theme.focusStroke
                    }
                    contentItem: RowLayout {
                        spacing: 14
                        Rectangle {
                            implicitWidth: 36
                            implicitHeight: 36
                            radius: 18
                            color: Theme.primaryContainer
                            Icon {
                                anchors.centerIn: parent
                                name: "play_arrow"
                                size: 22
                                color: Theme.textOnPrimaryContainer
                            }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            PlainLabel {
                                Layout.fillWidth: true
                                text: episodeRow.modelData.title
                                elide: Text.ElideRight
                                font.pixelSize: Theme.bodyMedium
                            }
                            PlainLabel {
                                Layout.fillWidth: true
                                text: episodeRow.modelData.number
                                elide: Text.ElideRight
                                font.pixelSize: Theme.bodySmall
                                color: Theme.textOnSurfaceVariant
                            }
                            // How much of it was seen, when it was left part-seen.
                            Rectangle {
                                objectName: "progress"
                                Layout.preferredWidth: 160
                                implicitHeight: 3
                                visible: episodeRow.modelData.progress >= 0
                                color: Theme.outlineVariant
                                Rectangle {
                                    width: parent.width * Math.min(1, Math.max(0, episodeRow.modelData.progress))
                                    height: parent.height
                                    color: Theme.primary
                                }
                            }
                        }
                        Icon {
                            objectName: "seen"
                            visible: episodeRow.modelData.finished
                            name: "check_circle"
                            color: Theme.primary
                        }
                        Icon {
                            name: "chevron_right"
                            color: Theme.textOnSurfaceVariant
                        }
                    }
                    onClicked: season.episodeClicked(episodeRow.index)
                }
            }
        }
    }

    header: ToolBar {
        background: Rectangle { color: Theme.surface }
        RowLayout {
            anchors.fill: parent
            spacing: 4
            ToolButton {
                objectName: "back"
                Accessible.name: "Back"
                contentItem: Icon { name: "arrow_back" }
                onClicked: page.navigator.pop()
            }
            PlainLabel {
                objectName: "seriesTitle"
                Layout.fillWidth: true
                text: seriesState.title
                elide: Text.ElideRight
                font.pixelSize: Theme.headlineSmall - 4
                font.weight: Font.Bold
            }
        }
    }
    Keys.onEscapePressed: page.navigator.pop()
    Keys.onBackPressed: page.navigator.pop()

    LoadState {
        id: seasonsLoad
        anchors.fill: parent
        page: seriesState
        empty: !seriesState.hasEpisodes
        emptyText: "No episodes supplied by provider."
    }

    // One Tab stop: Up and Down walk through the headers and the open seasons' episodes.
    ListView {
        id: seasons
        objectName: "seasons"
        // The keyboard's row in the current season: -1 its header, else an episode; a value past
        // its last shown row stands for that row, so that Up enters a season at its bottom.
        property int row: -1
        readonly property int bottomRow: 2147483647

        // A click moves the keyboard's place as well, without the view jumping to the card's top.
        function follow(at: int, atRow: int) {
            const y = seasons.contentY
            seasons.currentIndex = at
            seasons.row = atRow
            seasons.contentY = y
        }
        // A card can be taller than the view: the row itself is brought into view, not the card.
        function reveal(shown: Item) {
            if (!shown)
                return
            const top = shown.mapToItem(seasons.contentItem, 0, 0).y
            if (top < seasons.contentY)
                seasons.contentY = top
            else if (top + shown.height > seasons.contentY + seasons.height)
                seasons.contentY = top + shown.height - seasons.height
        }

        anchors.fill: parent
        anchors.margins: 16
        visible: seasonsLoad.ready
        model: seriesState.seasonModel
        spacing: 12
        clip: true
        activeFocusOnTab: true
        Accessible.role: Accessible.List
        Accessible.name: "Seasons"
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { Accessible.name: "Scroll seasons" }

        delegate: SeasonCard {
            id: seasonCard
            objectName: "season" + index
            width: ListView.view.width
            height: implicitHeight
            keyRow: seasonCard.ListView.isCurrentItem ? Math.min(seasons.row, seasonCard.shownEpisodes - 1) : -1
            onKeyRowChanged: {
                if (seasonCard.ListView.isCurrentItem)
                    seasons.reveal(seasonCard.rowItem(seasonCard.keyRow))
            }
            onHeaderClicked: seasons.follow(seasonCard.index, -1)
            onEpisodeClicked: row => {
                seasons.follow(seasonCard.index, row)
                seriesState.playEpisode(seasonCard.index, row)
            }
            // The focused row has them first; Space is its own click.
            Keys.onUpPressed: {
                if (seasonCard.keyRow >= 0) {
                    seasons.row = seasonCard.keyRow - 1
                } else if (seasons.currentIndex > 0) {
                    seasons.decrementCurrentIndex()
                    seasons.row = seasons.bottomRow
                }
            }
            Keys.onDownPressed: {
                if (seasonCard.keyRow + 1 < seasonCard.shownEpisodes) {
                    seasons.row = seasonCard.keyRow + 1
                } else if (seasons.currentIndex + 1 < seasons.count) {
                    seasons.incrementCurrentIndex()
                    seasons.row = -1
                }
            }
            Keys.onReturnPressed: seasonCard.activate()
            Keys.onEnterPressed: seasonCard.activate()
        }
    }
}
