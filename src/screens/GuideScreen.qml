pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvo

// The full guide: a bar (search, day, now, refresh), the grid (GuideGrid.qml) with the search's
// answers over it (GuideSearchResults.qml), and a programme's details (GuideDetails.qml). The
// page's texts are fixed English ones, as on the live page.
Page {
    id: page
    Accessible.name: title
    required property Navigator navigator
    required property zelvoSession session
    required property XtreamApi api
    // Whose channels, as it shows them, are the rows.
    required property LiveTvScreenState live
    readonly property alias guideState: guideState

    background: Rectangle { color: Theme.pageBackground }

    GuideScreenState {
        id: guideState
        objectName: "guideState"
        navigator: page.navigator
        session: page.session
        api: page.api
        live: page.live
        onDetailsChanged: {
            if (guideState.detailsOpen)
                details.open()
            else
                details.close()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            PlainLabel {
                text: page.title
                font.pixelSize: Theme.headlineSmall
                font.weight: Font.DemiBold
            }
            SearchField {
                id: search
                objectName: "guideSearch"
                Layout.preferredWidth: 320
                hint: "Search the guide"
                onQueryChanged: query => guideState.searchText = query
                // Set by the page (the one search's "Show all" puts its words here).
                Connections {
                    target: guideState
                    function onSearchChanged() {
                        if (search.text !== guideState.searchText)
                            search.text = guideState.searchText
                    }
                }
                Keys.onDownPressed: if (results.list.count > 0) results.list.forceActiveFocus()
                Keys.onEscapePressed: text = ""
            }
            Item { Layout.fillWidth: true }
            ComboBox {
                id: dayChooser
                objectName: "guideDay"
                model: guideState.days
                textRole: "label"
                currentIndex: guideState.todayIndex
                Accessible.name: "Day"
                onActivated: index => grid.chooseDay(index)
                // Shown as a label: the style's own is a text field a screen reader reads as one.
                Layout.preferredWidth: 170
                contentItem: PlainLabel {
                    leftPadding: 12 // the control's own padding leaves room for its arrow
                    text: dayChooser.displayText
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                }
            }
            Button {
                objectName: "guideNow"
                text: "Now"
                Accessible.name: "Jump to now"
                onClicked: {
                    dayChooser.currentIndex = guideState.todayIndex
                    grid.jumpToNow()
                }
            }
            Button {
                objectName: "guideRefresh"
                text: guideState.refreshing ? "Cancel" : "Refresh guide"
                Accessible.name: guideState.refreshing ? "Cancel the guide's refresh" : "Refresh the guide"
                onClicked: guideState.refreshing ? guideState.cancelRefresh() : guideState.refresh()
            }
        }
        RowLayout {
            Layout.fillWidth: true
            visible: guideState.refreshing
            spacing: 12
            ProgressBar {
                objectName: "guideProgress"
                Layout.fillWidth: true
                indeterminate: guideState.progress < 0
                value: Math.max(0, guideState.progress)
                Accessible.name: "Refreshing the guide"
            }
            PlainLabel {
                text: guideState.programmesRead.toLocaleString(Qt.locale(), "f", 0) + " programmes"
                color: Theme.textOnSurfaceVariant
            }
        }
        PlainLabel {
            objectName: "guideFailure"
            Layout.fillWidth: true
            visible: guideState.refreshFailure !== "" && !guideState.refreshing
            text: "The guide could not be refreshed: " + guideState.refreshFailure
            wrapMode: Text.Wrap
            color: Theme.errorText
        }

        GuideGrid {
            id: grid
            Layout.fillWidth: true
            Layout.fillHeight: true
            guideState: guideState
            live: page.live

            GuideSearchResults {
                id: results
                visible: search.text.trim() !== ""
                anchors.top: parent.top
                anchors.left: parent.left
                width: Math.min(520, parent.width)
                guideState: guideState
                onBackToSearch: search.forceActiveFocus()
                onPicked: programme => {
                    const row = guideState.rowOfGuide(programme.epg)
                    grid.reveal(row, programme.start)
                    guideState.openDetails(programme, row)
                }
            }
        }
    }

    GuideDetails {
        id: details
        width: Math.min(560, page.width - 48)
        guideState: guideState
    }
}
