pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvo

// A series: its seasons as expandable cards, one row per episode; a row plays its episode.
Page {
    id: page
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

    BusyIndicator {
        objectName: "busy"
        anchors.centerIn: parent
        visible: seriesState.status === SeriesDetailsScreenState.Loading
        running: visible
    }
    PlainLabel {
        objectName: "message"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, parent.width - 48)
        visible: seriesState.status === SeriesDetailsScreenState.Failed
                 || seriesState.status === SeriesDetailsScreenState.NoEpisodes
        text: seriesState.status === SeriesDetailsScreenState.Failed ? seriesState.failure
                                                                     : "No episodes supplied by provider."
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        color: seriesState.status === SeriesDetailsScreenState.Failed ? Theme.errorText
                                                                       : Theme.textOnSurfaceVariant
    }

    ListView {
        id: seasons
        objectName: "seasons"
        anchors.fill: parent
        anchors.margins: 16
        visible: seriesState.status === SeriesDetailsScreenState.Ready
        model: seriesState.seasonModel
        spacing: 12
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        delegate: Rectangle {
            id: season
            required property int index
            required property string title
            required property bool expanded
            required property var episodes
            property bool open: expanded

            objectName: "season" + index
            width: ListView.view.width
            height: column.implicitHeight
            radius: 14
            color: Theme.card

            Column {
                id: column
                width: parent.width

                ItemDelegate {
                    id: seasonHeader
                    objectName: "seasonHeader"
                    width: parent.width
                    implicitHeight: 56
                    leftPadding: 16
                    rightPadding: 12
                    focusPolicy: Qt.StrongFocus
                    Accessible.name: season.title
                    background: Rectangle {
                        radius: 14
                        color: seasonHeader.hovered ? Theme.surfaceContainerHigh : "transparent"
                        border.width: seasonHeader.visualFocus ? 2 : 0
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
                    onClicked: season.open = !season.open
                    Keys.onReturnPressed: clicked()
                    Keys.onEnterPressed: clicked()
                }
                Repeater {
                    model: season.open ? season.episodes : []
                    ItemDelegate {
                        id: episodeRow
                        required property int index
                        required property var modelData
                        objectName: "episode" + index
                        width: column.width
                        implicitHeight: 60
                        leftPadding: 16
                        rightPadding: 12
                        focusPolicy: Qt.StrongFocus
                        Accessible.name: modelData.title
                        background: Rectangle {
                            color: episodeRow.hovered ? Theme.surfaceContainerHigh : "transparent"
                            border.width: episodeRow.visualFocus ? 2 : 0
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
                            }
                            Icon {
                                name: "chevron_right"
                                color: Theme.textOnSurfaceVariant
                            }
                        }
                        onClicked: seriesState.playEpisode(season.index, index)
                        Keys.onReturnPressed: clicked()
                        Keys.onEnterPressed: clicked()
                    }
                }
            }
        }
    }
}
