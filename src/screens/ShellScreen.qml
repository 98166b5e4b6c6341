pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvo

Page {
    id: page
    title: "ZELVO IPTV Player"
    Accessible.name: title
    required property Navigator navigator
    required property zelvoSession session

    // Extended with labels from a window width of 1050 (logical pixels), icons alone below.
    readonly property bool railExtended: (Window.window ? Window.window.width : width) >= 1050
    readonly property var destinations: [
        { key: "live", icon: "live_tv" },
        { key: "guide", icon: "event_note" },
        { key: "movies", icon: "movie" },
        { key: "series", icon: "video_library" },
        { key: "recordings", icon: "video_file" },
        { key: "settings", icon: "settings" }
    ]

    background: Rectangle { color: Theme.pageBackground }

    ShellScreenState {
        id: shellState
        objectName: "shellState"
        session: page.session
    }

    GlobalSearchState {
        id: searchState
        objectName: "globalSearchState"
        live: livePage.liveTvState
        guide: guidePage.guideState
        movies: moviesPage.catalogState
        series: seriesPage.catalogState
        shell: shellState
    }
    GlobalSearch {
        id: globalSearch
        searchState: searchState
    }
    // From any of the shell's pages; "/" only outside a text field, which takes it as a letter.
    Shortcut {
        sequences: ["Ctrl+F", "/"]
        enabled: page.visible && !globalSearch.opened
        onActivated: globalSearch.show(page.Window.activeFocusItem)
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            objectName: "rail"
            Layout.fillHeight: true
            Layout.preferredWidth: page.railExtended ? 232 : 88
            color: Theme.surface

            ColumnLayout {
                anchors.fill: parent
                anchors.margins: 12
                spacing: 6

                Image {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.preferredWidth: 92
                    Layout.preferredHeight: 54
                    Layout.bottomMargin: 18
                    source: "image://zelvo/logo"
                    fillMode: Image.PreserveAspectFit
                    smooth: true
                }
                Repeater {
                    model: page.destinations
                    RailDestination {
                        required property int index
                        required property var modelData
                        objectName: "destination_" + modelData.key
                        Layout.fillWidth: true
                        iconName: modelData.icon
                        label: ZelvoTexts.text(shellState._language, modelData.key)
                        selected: shellState._selectedIndex === index
                        extended: page.railExtended
                        onClicked: shellState._selectedIndex = index
                    }
                }
                Item { Layout.fillHeight: true }
            }
        }
        Rectangle {
            Layout.fillHeight: true
            Layout.preferredWidth: 1
            color: Theme.outlineVariant
        }
        // Keeps all the pages alive; switching shows another, never reloads one.
        StackLayout {
            objectName: "pages"
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: shellState._selectedIndex

            LiveTvScreen {
                id: livePage
                title: ZelvoTexts.text(shellState._language, "live")
                navigator: page.navigator
                session: page.session
                api: shellState._api
            }
            GuideScreen {
                id: guidePage
                objectName: "guidePage"
                title: ZelvoTexts.text(shellState._language, "guide")
                navigator: page.navigator
                session: page.session
                api: shellState._api
                live: livePage.liveTvState
            }
            CatalogScreen {
                id: moviesPage
                objectName: "moviesPage"
                navigator: page.navigator
                session: page.session
                api: shellState._api
                type: CatalogScreenState.Movie
                title: ZelvoTexts.text(shellState._language, "movies")
                icon: "movie"
            }
            CatalogScreen {
                id: seriesPage
                objectName: "seriesPage"
                navigator: page.navigator
                session: page.session
                api: shellState._api
                type: CatalogScreenState.Series
                title: ZelvoTexts.text(shellState._language, "series")
                icon: "video_library"
            }
            RecordingsScreen {
                title: ZelvoTexts.text(shellState._language, "recordings")
                navigator: page.navigator
                session: page.session
            }
            SettingsScreen {
                navigator: page.navigator
                session: page.session
                language: shellState._language
                onLanguageChosen: code => shellState.onLanguageChanged(code)
            }
        }
    }
}
