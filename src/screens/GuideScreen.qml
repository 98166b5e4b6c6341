pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvo

// The full guide: the live page's channels down, time across, now marked. Arrow keys walk the
// programmes, Enter opens one, Home comes back to now. The page's texts are fixed English ones,
// as on the live page.
Page {
    id: page
    Accessible.name: title
    required property Navigator navigator
    required property zelvoSession session
    required property XtreamApi api
    // Whose channels, as it shows them, are the rows.
    required property LiveTvScreenState live

    readonly property real pixelsPerSecond: 240 / 3600 // an hour is 240 pixels
    readonly property int rowHeight: 64
    readonly property int channelWidth: 220
    // The instant the keyboard is at: the programme over it in the current row is the focused one.
    property real focusTime: guideState.now
    // The grid stays placed at now, whatever its width, until the user moves it.
    property bool followNow: true

    function xOf(t) { return (t - guideState.origin) * pixelsPerSecond }
    function timeAt(x) { return guideState.origin + x / pixelsPerSecond }
    // Scrolls so that `t` is a third into the programmes' width.
    function showTime(t) {
        const strip = grid.width - channelWidth
        grid.contentX = Math.max(0, Math.min(grid.contentWidth - grid.width, xOf(t) - strip / 3))
    }
    function jumpToNow() {
        focusTime = guideState.now
        showTime(guideState.now)
        followNow = true
    }
    function chooseDay(index) {
        followNow = false
        // The same time of day as now, on the day chosen.
        const today = guideState.days[guideState.todayIndex].start
        focusTime = guideState.days[index].start + (guideState.now - today)
        showTime(focusTime)
    }
    function askView() {
        if (grid.count === 0)
            return
        const first = Math.max(0, Math.floor(grid.contentY / rowHeight))
        const last = Math.min(grid.count - 1, Math.ceil((grid.contentY + grid.height) / rowHeight))
        guideState.view(first, last, timeAt(grid.contentX), timeAt(grid.contentX + grid.width))
    }
    function focusedProgramme() {
        const list = guideState.programmesAt(grid.currentIndex)
        for (let i = 0; i < list.length; ++i)
            if (list[i].start <= focusTime && focusTime < list[i].stop)
                return i
        return -1
    }
    // The next programme (`step` 1) or the one before (-1) in the current row.
    function move(step) {
        const list = guideState.programmesAt(grid.currentIndex)
        const at = focusedProgramme()
        if (at >= 0 && at + step >= 0 && at + step < list.length)
            focusTime = list[at + step].start
        else
            focusTime += step * 1800
        focusTime = Math.max(guideState.origin, Math.min(guideState.origin + guideState.span - 1, focusTime))
        const x = xOf(focusTime)
        followNow = false
        if (x < grid.contentX + 8 || x > grid.contentX + grid.width - channelWidth - 60)
            showTime(focusTime)
    }
    function openFocused() {
        const at = focusedProgramme()
        if (at >= 0)
            guideState.openDetails(guideState.programmesAt(grid.currentIndex)[at], grid.currentIndex)
    }

    background: Rectangle { color: Theme.pageBackground }

    GuideScreenState {
        id: guideState
        objectName: "guideState"
        navigator: page.navigator
        session: page.session
        api: page.api
        live: page.live
        onViewLost: viewTimer.restart()
        onDetailsChanged: {
            if (guideState.detailsOpen)
                details.open()
            else
                details.close()
        }
    }
    // Scrolling asks for what is in view a few times a second, so that rows fill as they pass.
    Timer {
        id: viewTimer
        interval: 100
        onTriggered: page.askView()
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
                Keys.onDownPressed: if (results.count > 0) results.forceActiveFocus()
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
                onActivated: index => page.chooseDay(index)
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
                    page.jumpToNow()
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

        Item {
            id: gridArea
            Layout.fillWidth: true
            Layout.fillHeight: true

            // Half hours across, over what is in view only.
            Item {
                id: timeHeader
                visible: guideState.hasGuide
                x: page.channelWidth
                width: parent.width - page.channelWidth
                height: 28
                clip: true
                Repeater {
                    model: Math.ceil(timeHeader.width / 120) + 2
                    delegate: PlainLabel {
                        required property int index
                        readonly property real first: Math.floor(page.timeAt(grid.contentX) / 1800) * 1800
                        readonly property real at: first + index * 1800
                        x: page.xOf(at) - grid.contentX + 4
                        visible: x >= 0
                        text: new Date(at * 1000).toLocaleTimeString(Qt.locale(), Locale.ShortFormat)
                        font.pixelSize: Theme.bodySmall
                        color: Theme.textOnSurfaceVariant
                    }
                }
            }
            PlainLabel {
                visible: guideState.hasGuide
                width: page.channelWidth - 8
                height: timeHeader.height
                text: new Date(page.timeAt(grid.contentX + 1) * 1000).toLocaleDateString(Qt.locale(), Locale.ShortFormat)
                font.pixelSize: Theme.bodySmall
                color: Theme.textOnSurfaceVariant
            }

            ListView {
                id: grid
                objectName: "guideGrid"
                anchors.fill: parent
                anchors.topMargin: timeHeader.height
                visible: guideState.hasGuide
                clip: true
                model: page.live ? page.live.channelModel : null
                contentWidth: page.channelWidth + guideState.span * page.pixelsPerSecond
                flickableDirection: Flickable.HorizontalAndVerticalFlick
                boundsBehavior: Flickable.StopAtBounds
                // Rows are made anew as they come into view: rows waiting in a pool for reuse
                // still answer every read of the guide, each of them, at every read.
                reuseItems: false
                focus: true
                activeFocusOnTab: true
                keyNavigationEnabled: true
                Accessible.role: Accessible.Table
                Accessible.name: {
                    const at = guideState.revision >= 0 ? page.focusedProgramme() : -1
                    if (grid.currentIndex < 0)
                        return "Programme guide"
                    return guideState.channelNameAt(grid.currentIndex) + ": "
                            + (at >= 0 ? guideState.programmesAt(grid.currentIndex)[at].title : "no programme")
                }
                ScrollBar.vertical: ScrollBar { Accessible.name: "Scroll the channels" }
                ScrollBar.horizontal: ScrollBar {
                    leftPadding: page.channelWidth // beside the channel column, not under it
                    Accessible.name: "Scroll the times"
                }
                onContentXChanged: if (!viewTimer.running) viewTimer.start()
                onContentYChanged: if (!viewTimer.running) viewTimer.start()
                onHeightChanged: viewTimer.restart()
                onWidthChanged: if (page.followNow && width > page.channelWidth) page.jumpToNow()
                onMovementStarted: page.followNow = false
                // The keyboard begins on the first channel.
                onActiveFocusChanged: if (activeFocus && currentIndex < 0 && count > 0) currentIndex = 0
                onCountChanged: viewTimer.restart()
                Keys.onLeftPressed: page.move(-1)
                Keys.onRightPressed: page.move(1)
                Keys.onReturnPressed: page.openFocused()
                Keys.onEnterPressed: page.openFocused()
                Keys.onPressed: event => {
                    if (event.key === Qt.Key_Home) {
                        page.jumpToNow()
                        event.accepted = true
                    }
                }

                delegate: Item {
                    id: row
                    required property int index
                    // Read again with every new revision (a bare mention of it would be compiled away).
                    readonly property var programmes: guideState.revision >= 0 ? guideState.programmesAt(row.index) : []
                    // The programme boxes are kept and given the next read's programmes rather
                    // than made anew at each read; their number only grows.
                    property int boxes: 0
                    onProgrammesChanged: boxes = Math.max(boxes, programmes.length)
                    objectName: "guideRow" + index
                    width: grid.contentWidth
                    height: page.rowHeight

                    Repeater {
                        model: row.boxes
                        delegate: Rectangle {
                            id: cell
                            required property int index
                            readonly property var modelData: index < row.programmes.length ? row.programmes[index]
                                                                                          : { title: "", start: 0, stop: 0 }
                            readonly property bool current: modelData.start <= guideState.now && guideState.now < modelData.stop
                            readonly property bool focused: grid.activeFocus && row.ListView.isCurrentItem &&
                                                            modelData.start <= page.focusTime && page.focusTime < modelData.stop
                            objectName: visible ? "programme" + index : ""
                            visible: index < row.programmes.length
                            x: page.channelWidth + page.xOf(modelData.start) + 1
                            y: 2
                            width: Math.max(2, (modelData.stop - modelData.start) * page.pixelsPerSecond - 2)
                            height: page.rowHeight - 4
                            radius: 8
                            color: current ? Theme.secondaryContainer
                                           : modelData.stop <= guideState.now ? Theme.surfaceContainer : Theme.card
                            border.width: focused ? Theme.focusStrokeWidth * 2 : 0
                            border.color: Theme.focusStroke
                            Accessible.role: Accessible.Button
                            Accessible.name: modelData.title
                            Accessible.onPressAction: guideState.openDetails(modelData, row.index)
                            PlainLabel {
                                // A programme that began left of the view keeps its title in view.
                                x: Math.max(8, Math.min(cell.width - width - 4,
                                                        grid.contentX + page.channelWidth - cell.x + 8))
                                width: Math.min(implicitWidth, cell.width - 12)
                                anchors.verticalCenter: parent.verticalCenter
                                text: cell.modelData.title
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                font.pixelSize: Theme.bodyMedium
                                color: Theme.textOnSurface
                                visible: cell.width > 24
                            }
                        }
                    }
                    // One handler for the row rather than one per programme: rows are made as
                    // they scroll into view.
                    TapHandler {
                        onTapped: point => {
                            if (point.position.x < grid.contentX + page.channelWidth)
                                return // on the channel column, over it
                            const t = page.timeAt(point.position.x - page.channelWidth)
                            const at = row.programmes.findIndex(p => p.start <= t && t < p.stop)
                            if (at < 0)
                                return
                            grid.currentIndex = row.index
                            page.focusTime = row.programmes[at].start
                            guideState.openDetails(row.programmes[at], row.index)
                        }
                    }
                }
            }
            // The channels, at the left edge however far the programmes scroll: a list of their
            // own that follows the grid up and down only, so that scrolling across time moves
            // nothing in it. It takes no input: wheel and drag over it reach the grid below.
            ListView {
                objectName: "guideChannels"
                y: grid.y
                width: page.channelWidth - 4
                height: grid.height
                visible: grid.visible
                clip: true
                interactive: false
                model: grid.model
                contentY: grid.contentY - grid.originY + originY
                delegate: Rectangle {
                    id: channel
                    required property int index
                    required property string name
                    required property string logo
                    required property string number
                    width: page.channelWidth - 4
                    height: page.rowHeight
                    color: grid.currentIndex === index && grid.activeFocus ? Theme.surfaceContainerHigh : Theme.pageBackground
                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 8
                        spacing: 8
                        PlainLabel {
                            text: channel.number
                            font.pixelSize: Theme.bodySmall
                            color: Theme.textOnSurfaceVariant
                            Layout.preferredWidth: 32
                        }
                        ChannelLogo {
                            address: channel.logo
                            Layout.preferredWidth: 36
                            Layout.preferredHeight: 36
                        }
                        PlainLabel {
                            Layout.fillWidth: true
                            text: channel.name
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            font.pixelSize: Theme.bodyMedium
                        }
                    }
                }
            }
            // Now, across every row.
            Rectangle {
                objectName: "guideNowLine"
                readonly property real at: page.channelWidth + page.xOf(guideState.now) - grid.contentX
                visible: grid.visible && at >= page.channelWidth && at <= gridArea.width
                x: at - 1
                y: timeHeader.height - 6
                width: 2
                height: gridArea.height - y
                color: Theme.liveBadge
            }

            ColumnLayout {
                anchors.centerIn: parent
                visible: !guideState.hasGuide
                spacing: 12
                BusyIndicator {
                    Layout.alignment: Qt.AlignHCenter
                    visible: guideState.refreshing
                    running: visible
                }
                PlainLabel {
                    objectName: "guideEmpty"
                    Layout.alignment: Qt.AlignHCenter
                    text: guideState.refreshing ? "The provider's guide is being fetched."
                                                : "There is no programme guide yet."
                    color: Theme.textOnSurfaceVariant
                }
            }

            // The search's answers over the grid while there is a search.
            Rectangle {
                visible: search.text.trim() !== ""
                anchors.top: parent.top
                anchors.left: parent.left
                width: Math.min(520, parent.width)
                height: Math.min(parent.height, Math.max(56, results.contentHeight + 16))
                radius: 12
                color: Theme.surfaceContainerHigh
                border.color: Theme.outlineVariant
                PlainLabel {
                    anchors.centerIn: parent
                    visible: results.count === 0
                    text: "No programme found"
                    color: Theme.textOnSurfaceVariant
                }
                ListView {
                    id: results
                    objectName: "guideResults"
                    anchors.fill: parent
                    anchors.margins: 8
                    clip: true
                    model: guideState.searchResults
                    Accessible.role: Accessible.List
                    Accessible.name: "Guide search results"
                    Keys.onUpPressed: event => {
                        if (currentIndex <= 0)
                            search.forceActiveFocus()
                        else
                            event.accepted = false
                    }
                    delegate: ItemDelegate {
                        id: result
                        required property var modelData
                        required property int index
                        objectName: "result" + index
                        width: ListView.view.width
                        Accessible.name: modelData.title + ", " + modelData.channel + ", " + modelData.times
                        Accessible.onPressAction: result.clicked()
                        highlighted: ListView.isCurrentItem && results.activeFocus
                        contentItem: ColumnLayout {
                            spacing: 2
                            PlainLabel {
                                Layout.fillWidth: true
                                text: result.modelData.title
                                elide: Text.ElideRight
                                font.pixelSize: Theme.bodyMedium
                            }
                            PlainLabel {
                                Layout.fillWidth: true
                                text: result.modelData.channel + " · " + result.modelData.times
                                elide: Text.ElideRight
                                font.pixelSize: Theme.bodySmall
                                color: Theme.textOnSurfaceVariant
                            }
                        }
                        onClicked: {
                            const row = guideState.rowOfGuide(modelData.epg)
                            if (row >= 0) {
                                grid.currentIndex = row
                                grid.positionViewAtIndex(row, ListView.Center)
                            }
                            page.focusTime = modelData.start
                            page.followNow = false
                            page.showTime(modelData.start)
                            guideState.openDetails(modelData, row)
                        }
                        Keys.onReturnPressed: clicked()
                        Keys.onEnterPressed: clicked()
                    }
                }
            }
        }
    }

    Dialog {
        id: details
        objectName: "guideDetails"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(560, page.width - 48)
        modal: true
        focus: true
        title: guideState.detailsTitle
        onClosed: if (guideState.detailsOpen) guideState.closeDetails()
        contentItem: ColumnLayout {
            spacing: 8
            PlainLabel {
                objectName: "detailsChannel"
                Layout.fillWidth: true
                text: guideState.detailsChannel
                font.weight: Font.DemiBold
            }
            PlainLabel {
                objectName: "detailsTimes"
                Layout.fillWidth: true
                text: guideState.detailsTimes
                color: Theme.textOnSurfaceVariant
            }
            PlainLabel {
                objectName: "detailsDescription"
                Layout.fillWidth: true
                Layout.maximumHeight: 240
                text: guideState.detailsDescription
                wrapMode: Text.Wrap
                elide: Text.ElideRight
            }
            RowLayout {
                Layout.topMargin: 8
                spacing: 8
                Button {
                    objectName: "detailsWatch"
                    visible: guideState.canWatch
                    text: "Watch"
                    Accessible.name: "Watch live"
                    onClicked: guideState.watch()
                }
                Button {
                    objectName: "detailsCatchup"
                    visible: guideState.canCatchup
                    text: "Catch-up"
                    Accessible.name: "Play from its start"
                    onClicked: guideState.catchup()
                }
                Item { Layout.fillWidth: true }
                Button {
                    objectName: "detailsClose"
                    text: "Close"
                    Accessible.name: "Close the details"
                    onClicked: details.close()
                }
            }
        }
    }
}
