pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvo

// The list changed over on the player page, as a panel over the picture, which plays on: show()
// opens it at the channel playing, typing searches it, Enter or a click plays a channel and
// closes it, Escape closes it.
Rectangle {
    id: panel
    objectName: "channelPanel"
    required property PlayerZap zap
    property bool open: false
    // The panel closed: the keys go back to the picture.
    signal closed()

    color: Theme.surface
    visible: open

    function show() {
        if (!panel.zap.active)
            return
        const row = panel.zap.listOpened()
        channelSearch.clear()
        open = true
        channelList.currentIndex = Math.max(row, 0)
        channelList.positionViewAtIndex(channelList.currentIndex, ListView.Center)
        channelList.forceActiveFocus()
    }
    // What is typed on the list searches it.
    Keys.onPressed: event => {
        const code = event.text.length === 1 ? event.text.charCodeAt(0) : 0
        if (code < 32 || code === 127 || (event.modifiers & Qt.ControlModifier))
            return
        channelSearch.forceActiveFocus()
        channelSearch.insert(channelSearch.cursorPosition, event.text)
        event.accepted = true
    }
    function close() {
        open = false
        closed()
    }
    function pick(row) {
        if (row < 0 || row >= channelList.count)
            return
        panel.zap.choose(row)
        close()
    }
    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 8
        SearchField {
            id: channelSearch
            objectName: "panelSearch"
            Layout.fillWidth: true
            hint: "Search channels"
            onQueryChanged: query => {
                panel.zap.search(query)
                channelList.currentIndex = 0
                channelList.forceLayout() // the rows changed in place: laid out before it moves
                channelList.contentY = channelList.originY - channelList.topMargin
            }
            Keys.onDownPressed: channelList.forceActiveFocus()
            Keys.onReturnPressed: panel.pick(channelList.currentIndex)
            Keys.onEnterPressed: panel.pick(channelList.currentIndex)
            Keys.onEscapePressed: panel.close()
        }
        ListView {
            id: channelList
            objectName: "channelPanelList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: panel.zap.channels
            highlightMoveDuration: 0
            boundsBehavior: Flickable.StopAtBounds
            Accessible.role: Accessible.List
            Accessible.name: "Channels"
            delegate: ItemDelegate {
                id: panelRow
                required property int index
                required property string number
                required property string name
                required property string logo
                required property bool playing
                width: ListView.view.width
                height: 52
                highlighted: ListView.isCurrentItem
                Accessible.role: Accessible.ListItem
                Accessible.name: (number !== "" ? number + " " : "") + name
                                 + (playing ? ", playing" : "")
                Accessible.onPressAction: panel.pick(index)
                onClicked: panel.pick(index)
                contentItem: RowLayout {
                    spacing: 12
                    PlainLabel {
                        Layout.preferredWidth: 44
                        text: panelRow.number
                        color: "#d0d0d0"
                        horizontalAlignment: Text.AlignRight
                    }
                    ChannelLogo {
                        implicitWidth: 36
                        implicitHeight: 36
                        address: panelRow.logo
                        iconColor: "white"
                    }
                    PlainLabel {
                        Layout.fillWidth: true
                        text: panelRow.name
                        color: "white"
                        elide: Text.ElideRight
                        font.weight: panelRow.playing ? Font.DemiBold : Font.Normal
                    }
                    Icon {
                        visible: panelRow.playing
                        name: "play_arrow"
                        color: Theme.liveBadge
                        size: 20
                    }
                }
            }
            Keys.onReturnPressed: panel.pick(currentIndex)
            Keys.onEnterPressed: panel.pick(currentIndex)
            Keys.onEscapePressed: panel.close()
            Keys.onUpPressed: event => {
                if (currentIndex === 0)
                    channelSearch.forceActiveFocus()
                else
                    event.accepted = false
            }
        }
    }
}
