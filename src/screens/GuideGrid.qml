pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQml.Models
import Zelvo

// The guide page's grid: the live page's channels down, time across, a half-hour header, a
// channel column that stays at the left edge and a line at now. Arrow keys walk the
// programmes (the cursor is the state's), Enter opens one, Home comes back to now.
Item {
    id: area
    required property GuideScreenState guideState
    required property LiveTvScreenState live

    readonly property real pixelsPerSecond: 240 / 3600 // an hour is 240 pixels
    readonly property int rowHeight: 64
    readonly property int channelWidth: 220
    // The grid stays placed at now, whatever its width, until the user moves it.
    property bool followNow: true
    readonly property alias view: grid

    function xOf(t) { return (t - guideState.origin) * pixelsPerSecond }
    function timeAt(x) { return guideState.origin + x / pixelsPerSecond }
    // Scrolls so that `t` is a third into the programmes' width.
    function showTime(t) {
        const strip = grid.width - channelWidth
        grid.contentX = Math.max(0, Math.min(grid.contentWidth - grid.width, xOf(t) - strip / 3))
    }
    function jumpToNow() {
        guideState.focusTime = guideState.now
        showTime(guideState.now)
        followNow = true
    }
    function chooseDay(index) {
        followNow = false
        // The same time of day as now, on the day chosen.
        const today = guideState.days[guideState.todayIndex].start
        guideState.focusTime = guideState.days[index].start + (guideState.now - today)
        showTime(guideState.focusTime)
    }
    // A programme found elsewhere (the search): its channel's row and its time in view.
    function reveal(row, start) {
        if (row >= 0) {
            grid.currentIndex = row
            grid.positionViewAtIndex(row, ListView.Center)
        }
        guideState.focusTime = start
        followNow = false
        showTime(start)
    }
    function askView() {
        if (grid.count === 0)
            return
        const first = Math.max(0, Math.floor(grid.contentY / rowHeight))
        const last = Math.min(grid.count - 1, Math.ceil((grid.contentY + grid.height) / rowHeight))
        guideState.view(first, last, timeAt(grid.contentX), timeAt(grid.contentX + grid.width))
    }
    // The next programme (`step` 1) or the one before (-1) in the current row, kept in view.
    function move(step) {
        guideState.move(grid.currentIndex, step)
        const x = xOf(guideState.focusTime)
        followNow = false
        if (x < grid.contentX + 8 || x > grid.contentX + grid.width - channelWidth - 60)
            showTime(guideState.focusTime)
    }

    Connections {
        target: area.guideState
        function onViewLost() { viewTimer.restart() }
    }
    // Scrolling asks for what is in view a few times a second, so that rows fill as they pass.
    Timer {
        id: viewTimer
        interval: 100
        onTriggered: area.askView()
    }

    // Half hours across, over what is in view only.
    Item {
        id: timeHeader
        visible: area.guideState.hasGuide
        x: area.channelWidth
        width: parent.width - area.channelWidth
        height: 28
        clip: true
        Repeater {
            model: Math.ceil(timeHeader.width / 120) + 2
            delegate: PlainLabel {
                required property int index
                readonly property real first: Math.floor(area.timeAt(grid.contentX) / 1800) * 1800
                readonly property real at: first + index * 1800
                x: area.xOf(at) - grid.contentX + 4
                visible: x >= 0
                text: new Date(at * 1000).toLocaleTimeString(Qt.locale(), Locale.ShortFormat)
                font.pixelSize: Theme.bodySmall
                color: Theme.textOnSurfaceVariant
            }
        }
    }
    PlainLabel {
        visible: area.guideState.hasGuide
        width: area.channelWidth - 8
        height: timeHeader.height
        text: new Date(area.timeAt(grid.contentX + 1) * 1000).toLocaleDateString(Qt.locale(), Locale.ShortFormat)
        font.pixelSize: Theme.bodySmall
        color: Theme.textOnSurfaceVariant
    }

    ListView {
        id: grid
        objectName: "guideGrid"
        anchors.fill: parent
        anchors.topMargin: timeHeader.height
        visible: area.guideState.hasGuide
        clip: true
        model: area.live ? area.live.channelModel : null
        contentWidth: area.channelWidth + area.guideState.span * area.pixelsPerSecond
        flickableDirection: Flickable.HorizontalAndVerticalFlick
        boundsBehavior: Flickable.StopAtBounds
        // Rows are made anew as they come into view: reused rows gave their boxes to other
        // programmes, which cost as much as making them.
        reuseItems: false
        focus: true
        activeFocusOnTab: true
        keyNavigationEnabled: true
        Accessible.role: Accessible.Table
        // Named again when the reads, the cursor or the row change.
        Accessible.name: area.guideState.revision >= 0 && area.guideState.focusTime >= 0 && grid.currentIndex >= 0
                         ? area.guideState.channelNameAt(grid.currentIndex) + ": "
                           + area.guideState.focusedTitle(grid.currentIndex)
                         : "Programme guide"
        ScrollBar.vertical: ScrollBar { Accessible.name: "Scroll the channels" }
        ScrollBar.horizontal: ScrollBar {
            leftPadding: area.channelWidth // beside the channel column, not under it
            Accessible.name: "Scroll the times"
        }
        onContentXChanged: if (!viewTimer.running) viewTimer.start()
        onContentYChanged: if (!viewTimer.running) viewTimer.start()
        onHeightChanged: viewTimer.restart()
        onWidthChanged: if (area.followNow && width > area.channelWidth) area.jumpToNow()
        onMovementStarted: area.followNow = false
        // The keyboard begins on the first channel.
        onActiveFocusChanged: if (activeFocus && currentIndex < 0 && count > 0) currentIndex = 0
        onCountChanged: viewTimer.restart()
        Keys.onLeftPressed: area.move(-1)
        Keys.onRightPressed: area.move(1)
        Keys.onReturnPressed: area.guideState.openFocused(grid.currentIndex)
        Keys.onEnterPressed: area.guideState.openFocused(grid.currentIndex)
        Keys.onPressed: event => {
            if (event.key === Qt.Key_Home) {
                area.jumpToNow()
                event.accepted = true
            }
        }

        delegate: Item {
            id: row
            required property int index
            // Read when made, and again at a revision that changed them: the rows whose
            // programmes stayed the same are left alone.
            property var programmes: []
            property real version: -1
            function read() {
                const version = area.guideState.versionAt(row.index)
                if (version === row.version)
                    return
                row.version = version
                row.programmes = area.guideState.programmesAt(row.index)
                row.boxes = Math.max(row.boxes, row.programmes.length)
            }
            Component.onCompleted: row.read()
            Connections {
                target: area.guideState
                function onRevisionChanged() { row.read() }
            }
            // The programme boxes are kept and given the next read's programmes rather
            // than made anew at each read; their number only grows. They are made a few at a
            // time between frames, so that a read that fills the rows in view never holds up
            // the scrolling.
            property int boxes: 0
            objectName: "guideRow" + index
            width: grid.contentWidth
            height: area.rowHeight

            Instantiator {
                model: row.boxes
                asynchronous: true
                onObjectAdded: (index, object) => object.parent = row
                delegate: Rectangle {
                    id: cell
                    required property int index
                    readonly property var modelData: index < row.programmes.length ? row.programmes[index]
                                                                                  : { title: "", start: 0, stop: 0 }
                    readonly property bool current: modelData.start <= area.guideState.now && area.guideState.now < modelData.stop
                    readonly property bool focused: grid.activeFocus && row.ListView.isCurrentItem &&
                                                    modelData.start <= area.guideState.focusTime &&
                                                    area.guideState.focusTime < modelData.stop
                    objectName: visible ? "programme" + index : ""
                    visible: index < row.programmes.length
                    x: area.channelWidth + area.xOf(modelData.start) + 1
                    y: 2
                    width: Math.max(2, (modelData.stop - modelData.start) * area.pixelsPerSecond - 2)
                    height: area.rowHeight - 4
                    radius: 8
                    color: current ? Theme.secondaryContainer
                                   : modelData.stop <= area.guideState.now ? Theme.surfaceContainer : Theme.card
                    border.width: focused ? Theme.focusStrokeWidth * 2 : 0
                    border.color: Theme.focusStroke
                    Accessible.role: Accessible.Button
                    Accessible.name: modelData.title
                    Accessible.onPressAction: area.guideState.openDetails(modelData, row.index)
                    Text {
                        // A programme that began left of the view keeps its title in view.
                        x: Math.max(8, Math.min(cell.width - width - 4,
                                                grid.contentX + area.channelWidth - cell.x + 8))
                        width: Math.min(implicitWidth, cell.width - 12)
                        anchors.verticalCenter: parent.verticalCenter
                        text: cell.modelData.title
                        textFormat: Text.PlainText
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
                    if (point.position.x < grid.contentX + area.channelWidth)
                        return // on the channel column, over it
                    const t = area.timeAt(point.position.x - area.channelWidth)
                    const at = row.programmes.findIndex(p => p.start <= t && t < p.stop)
                    if (at < 0)
                        return
                    grid.currentIndex = row.index
                    area.guideState.focusTime = row.programmes[at].start
                    area.guideState.openDetails(row.programmes[at], row.index)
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
        width: area.channelWidth - 4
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
            width: area.channelWidth - 4
            height: area.rowHeight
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
        readonly property real at: area.channelWidth + area.xOf(area.guideState.now) - grid.contentX
        visible: grid.visible && at >= area.channelWidth && at <= area.width
        x: at - 1
        y: timeHeader.height - 6
        width: 2
        height: area.height - y
        color: Theme.liveBadge
    }

    ColumnLayout {
        anchors.centerIn: parent
        visible: !area.guideState.hasGuide
        spacing: 12
        BusyIndicator {
            Layout.alignment: Qt.AlignHCenter
            visible: area.guideState.refreshing
            running: visible
        }
        PlainLabel {
            objectName: "guideEmpty"
            Layout.alignment: Qt.AlignHCenter
            text: area.guideState.refreshing ? "The provider's guide is being fetched."
                                             : "There is no programme guide yet."
            color: Theme.textOnSurfaceVariant
        }
    }
}
