import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvo

// The player page's bar of the channel changed to: number, logo and name, the programme now and
// next, what the stream is, and the clock. It shows when the page opens, for a few seconds after
// every change, and on show() (i or a click).
Rectangle {
    id: bar
    objectName: "infoBar"
    required property PlayerZap zap
    // What the stream playing is, once the engine knows ("1080p · H.264 · AAC stereo").
    required property string streamLine
    required property string clock
    // The programme on now plays from its beginning.
    required property bool startedOver
    // The channel playing can be recorded; it is being recorded.
    required property bool canRecord
    required property bool recording
    signal recordToggled()
    signal remindRequested()

    function show() {
        shownFor.restart()
        bar.zap.info()
    }

    height: infoRow.implicitHeight + 24
    radius: 8
    color: "#cc000000"
    visible: bar.zap.active && shownFor.running

    Timer {
        id: shownFor
        interval: 4000
        running: true
    }
    Connections {
        target: bar.zap
        function onShownChanged() { shownFor.restart() }
    }
    TapHandler { onTapped: bar.show() }
    RowLayout {
        id: infoRow
        anchors.fill: parent
        anchors.margins: 12
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        spacing: 16
        PlainLabel {
            objectName: "infoNumber"
            visible: text !== ""
            text: bar.zap.number
            color: "white"
            font.pixelSize: 28
            font.weight: Font.DemiBold
        }
        ChannelLogo {
            implicitWidth: 56
            implicitHeight: 56
            address: bar.zap.logo
            iconColor: "white"
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            RowLayout {
                spacing: 12
                PlainLabel {
                    objectName: "infoName"
                    Layout.fillWidth: true
                    text: bar.zap.name
                    color: "white"
                    elide: Text.ElideRight
                    font.pixelSize: 22
                    Accessible.role: Accessible.AlertMessage
                    Accessible.name: (bar.zap.number !== "" ? bar.zap.number + " " : "") + text
                                     + (bar.zap.now !== "" ? ", " + bar.zap.now : "")
                }
                PlainLabel {
                    objectName: "streamLine"
                    visible: text !== ""
                    text: bar.streamLine
                    color: "#d0d0d0"
                    font.pixelSize: 14
                }
                PlainLabel {
                    objectName: "infoClock"
                    visible: ZelvoSettings.clock
                    text: bar.clock
                    color: "white"
                    font.pixelSize: 18
                }
            }
            RowLayout {
                visible: bar.zap.now !== ""
                spacing: 12
                PlainLabel {
                    text: bar.zap.nowTimes
                    color: "#d0d0d0"
                    font.pixelSize: 15
                }
                PlainLabel {
                    objectName: "infoNow"
                    Layout.fillWidth: true
                    text: bar.zap.now
                    color: "white"
                    elide: Text.ElideRight
                    font.pixelSize: 16
                }
                // The programme on now from its beginning, on a channel with an archive.
                Button {
                    objectName: "infoStartOver"
                    visible: bar.zap.canStartOver && !bar.startedOver
                    flat: true
                    focusPolicy: Qt.NoFocus // the page's bar has the same, for the keys
                    text: "Start over"
                    Accessible.name: "Start " + bar.zap.now + " over"
                    onClicked: bar.zap.startOver()
                }
                Button {
                    objectName: "infoRecord"
                    visible: bar.canRecord || bar.recording
                    flat: true
                    focusPolicy: Qt.NoFocus // R, and the page's bar, do the same from the keys
                    text: bar.recording ? "Stop recording" : "Record"
                    Accessible.name: bar.recording ? "Stop recording " + bar.zap.name
                                                   : "Record " + bar.zap.name
                    onClicked: bar.recordToggled()
                }
            }
            // How much of the programme has passed.
            Rectangle {
                objectName: "programmeProgress"
                visible: bar.zap.progress >= 0
                Layout.fillWidth: true
                implicitHeight: 4
                radius: 2
                color: "#55ffffff"
                Accessible.role: Accessible.ProgressBar
                Accessible.name: "Programme progress"
                Rectangle {
                    width: parent.width * Math.max(0, bar.zap.progress)
                    height: parent.height
                    radius: 2
                    color: Theme.liveBadge
                }
            }
            RowLayout {
                Layout.fillWidth: true
                visible: bar.zap.next !== ""
                spacing: 12
                PlainLabel {
                    objectName: "infoNext"
                    Layout.fillWidth: true
                    text: "Next: " + bar.zap.next
                    color: "#d0d0d0"
                    elide: Text.ElideRight
                    font.pixelSize: 14
                }
                Button {
                    objectName: "infoRemind"
                    flat: true
                    focusPolicy: Qt.NoFocus
                    text: "Remind me"
                    Accessible.name: "Remind me of " + bar.zap.next
                    onClicked: bar.remindRequested()
                }
            }
        }
    }
}
