pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvo

// The live page's third column: the channel selected playing small (or waiting for a play
// without autoplay), its title and full screen, and its programme guide with catch-up.
Item {
    id: pane
    required property LiveTvScreenState live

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
            visible: !pane.live.preview.hasChannel
            text: "Select a channel for preview"
            color: Theme.textOnSurfaceVariant
        }
        PlainLabel {
            objectName: "previewHeldBack"
            anchors.centerIn: parent
            width: parent.width - 48
            visible: pane.live.preview.heldBack !== ""
            text: pane.live.preview.heldBack
            color: "white"
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }
        // Without autoplay: the selected channel's logo and name, and a play button.
        ColumnLayout {
            objectName: "previewWaiting"
            anchors.centerIn: parent
            visible: pane.live.preview.waiting
            spacing: 8
            ChannelLogo {
                Layout.alignment: Qt.AlignHCenter
                implicitWidth: 64
                implicitHeight: 64
                address: pane.live.preview.logo
            }
            PlainLabel {
                Layout.alignment: Qt.AlignHCenter
                Layout.maximumWidth: videoArea.width - 32
                text: pane.live.preview.title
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
                Accessible.name: "Play " + pane.live.preview.title
                contentItem: Icon { name: "play_arrow"; color: "white" }
                onClicked: pane.live.preview.play()
                Keys.onReturnPressed: pane.live.preview.play()
                Keys.onEnterPressed: pane.live.preview.play()
            }
            TapHandler {
                onDoubleTapped: pane.live.preview.play()
            }
        }
        // Made with the page: its picture surface starts with the first selected channel,
        // and the preview player waits for it before it opens anything.
        VideoView {
            objectName: "previewVideo"
            anchors.fill: parent
            visible: pane.live.preview.hasChannel && !pane.live.preview.waiting
                     && pane.live.preview.heldBack === ""
            controller: pane.live.preview.video
            togglesWindow: false
            showsFocus: true
            onFullScreenRequested: pane.live.fullScreen()
            TapHandler {
                onDoubleTapped: pane.live.fullScreen()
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
                    text: pane.live.preview.title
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
                enabled: pane.live.preview.hasChannel
                Accessible.name: "Full screen"
                ToolTip.visible: hovered
                ToolTip.text: "Full screen"
                contentItem: Icon {
                    name: "fullscreen"
                    color: parent.enabled ? Theme.textOnSurface : Theme.outline
                }
                onClicked: pane.live.fullScreen()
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
                        guide.currentIndex = Math.max(0, pane.live.preview.guideNowRow)
                }
                // A new guide opens at what is on now; an archive's past is above it.
                Connections {
                    target: pane.live.preview
                    function onGuideChanged() {
                        const row = pane.live.preview.guideNowRow
                        if (row < 0)
                            return
                        guide.currentIndex = row
                        guide.positionViewAtIndex(row, ListView.Beginning)
                    }
                }
                onActiveFocusChanged: guide.keepCurrentRow()
                onCountChanged: guide.keepCurrentRow()
                anchors.fill: parent
                clip: true
                model: pane.live.preview.guideModel
                keyNavigationEnabled: true
                activeFocusOnTab: true
                Accessible.role: Accessible.List
                Accessible.name: "Electronic Program Guide"
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar { Accessible.name: "Scroll guide" }
                // A row's one action is its catch-up button; the keys reach it through
                // the row, the list being one Tab stop.
                function playCatchup() {
                    if (pane.live.preview.catchupAvailable && guide.currentIndex >= 0)
                        pane.live.preview.playCatchupAt(guide.currentIndex)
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
                    Accessible.description: pane.live.preview.catchupAvailable ? entry.times + ", Enter plays catch-up"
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
                            visible: pane.live.preview.catchupAvailable
                            focusPolicy: Qt.NoFocus
                            Accessible.name: "Play catch-up"
                            ToolTip.visible: hovered
                            ToolTip.text: "Play catch-up"
                            contentItem: Icon { name: "history"; color: Theme.primary }
                            onClicked: pane.live.preview.playCatchupAt(entry.index)
                        }
                    }
                }
            }
        }
    }
}
