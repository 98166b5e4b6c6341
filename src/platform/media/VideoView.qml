import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvo

// One video controller's pictures with the layer's controls and the subtitle text: contain fit
// on black, centred. Controls show on mouse movement or a key and hide after three still seconds,
// unless one of them has the keyboard; keys: Space pauses, Left/Right seek, Up/Down set the
// volume, F toggles full screen, Esc leaves it. The view is a Tab stop, its controls the next ones.
// A live channel with a buffer shows how far behind live it is and a Live button instead of the
// position; J and L (or Shift with Left and Right) go 10 s back and on, End to live, keys that
// the channel changing leaves free.
FocusScope {
    id: view
    required property VideoController controller
    readonly property MediaPlayer player: controller ? controller.player : null
    property bool controlsShown: true
    // A small view (a preview) asks its page for full screen instead of filling the window.
    property bool togglesWindow: true
    // A view that shares its page with other controls frames itself while it has the keys; the
    // player page's view has them nearly always.
    property bool showsFocus: false
    // Up, Down and Left are the page's channel keys (the volume stays on + and -).
    property bool arrowsChangeChannel: false
    readonly property bool windowFullScreen: view.togglesWindow && view.Window.window !== null
                                             && view.Window.window.visibility === Window.FullScreen
    readonly property bool timeshift: view.player !== null && view.player.liveBuffered

    signal fullScreenRequested()

    function toggleFullScreen() {
        const w = view.Window.window
        if (!view.togglesWindow || !w) {
            view.fullScreenRequested()
            return
        }
        if (w.visibility === Window.FullScreen)
            w.showNormal()
        else
            w.showFullScreen()
        view.fullScreenRequested()
    }
    function showControls() {
        view.controlsShown = true
        hideTimer.restart()
    }
    // A scope gives the focus back to the child that had it last: once the keys leave the view,
    // or a control goes, Tab or a click brings them to the view itself again, not to a hidden
    // button that would take Space.
    function dropControlFocus() {
        playPause.focus = false
        goLive.focus = false
        seekBar.focus = false
        muteButton.focus = false
        volumeBar.focus = false
        fullScreenButton.focus = false
    }

    activeFocusOnTab: true
    Accessible.role: Accessible.Pane
    Accessible.name: "Video"
    Accessible.description: view.timeshift
                            ? "Space pauses, J and L go 10 seconds back and on, End returns to live, "
                              + "F toggles full screen"
                            : "Space pauses, Left and Right seek, Up and Down set the volume, "
                              + "F toggles full screen"
    onActiveFocusChanged: {
        if (activeFocus) {
            view.showControls()
        } else {
            tryAgain.focus = false
            view.dropControlFocus()
        }
    }

    Rectangle {
        anchors.fill: parent
        color: "black"
    }

    Component {
        id: surface
        VideoSurface {}
    }
    Loader {
        anchors.fill: parent
        // Only an OpenGL scene graph can host the engine's renderer.
        active: GraphicsInfo.api === GraphicsInfo.OpenGL
        sourceComponent: surface
        onLoaded: (item as VideoSurface).controller = Qt.binding(() => view.controller)
        Component.onCompleted: if (!active && view.controller) view.controller.surfaceUnavailable()
    }

    DisplayAwake {
        active: view.player !== null && view.player.playing
    }

    // The subtitle line, in the product's style; the engine's own drawing is off.
    PlainLabel {
        objectName: "subtitleLine"
        visible: text !== ""
        text: view.player ? view.player.subtitleText : ""
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        // 24 from the bottom; above the controls while they show.
        anchors.bottomMargin: controls.visible ? controls.height + 12 : 24
        width: Math.min(implicitWidth, parent.width - 32)
        padding: 6
        leftPadding: 12
        rightPadding: 12
        color: "white"
        font.pixelSize: 32
        font.weight: 400
        font.letterSpacing: 0
        font.wordSpacing: 0
        lineHeight: 1.4
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        background: Rectangle { color: "#AA000000" }
    }

    // A stream that could not start or dropped for good says so over the black picture, with
    // its reason class only: the address carries the password.
    ColumnLayout {
        objectName: "failure"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, parent.width - 24)
        spacing: 8
        visible: view.player !== null && view.player.failure !== ""
        z: 1
        onVisibleChanged: if (!visible) tryAgain.focus = false
        PlainLabel {
            Layout.alignment: Qt.AlignHCenter
            text: "Stream unavailable"
            color: "white"
            font.pixelSize: 18
            font.weight: Font.DemiBold
        }
        PlainLabel {
            objectName: "failureReason"
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: view.width - 24
            text: view.player ? view.player.failure : ""
            color: "#CCFFFFFF"
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }
        Button {
            id: tryAgain
            objectName: "tryAgain"
            Layout.alignment: Qt.AlignHCenter
            // As the bar's controls: Tab reaches it, a click leaves the keys with the view.
            focusPolicy: Qt.TabFocus
            text: "Try again"
            Accessible.name: text
            onClicked: view.player.retry()
        }
    }

    // What was just asked cannot be done ("Pause is not available: …"), for a few seconds.
    PlainLabel {
        objectName: "playerNotice"
        visible: text !== ""
        text: view.player ? view.player.notice : ""
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.topMargin: 12
        width: Math.min(implicitWidth, parent.width - 24)
        wrapMode: Text.Wrap
        padding: 6
        leftPadding: 10
        rightPadding: 10
        color: "white"
        background: Rectangle { color: "#AA000000"; radius: 4 }
        Accessible.role: Accessible.AlertMessage
        Accessible.name: text
        z: 1
    }

    PlainLabel {
        objectName: "reconnecting"
        visible: view.player !== null && view.player.reconnecting
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 12
        padding: 6
        leftPadding: 10
        rightPadding: 10
        text: "Reconnecting…"
        color: "white"
        background: Rectangle { color: "#AA000000"; radius: 4 }
        z: 1
    }

    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.NoButton
        onPositionChanged: view.showControls()
    }

    Timer {
        id: hideTimer
        interval: 3000
        running: true
        onTriggered: view.controlsShown = false
    }

    Rectangle {
        id: controls
        objectName: "controls"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 56
        color: "#99000000"
        readonly property bool keyboardInside: playPause.activeFocus || goLive.activeFocus
                                               || seekBar.activeFocus
                                               || muteButton.activeFocus || volumeBar.activeFocus
                                               || fullScreenButton.activeFocus
        visible: (view.controlsShown || keyboardInside) && view.player !== null
        onVisibleChanged: if (!visible) view.dropControlFocus()
        HoverHandler { onHoveredChanged: if (hovered) view.showControls() }

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 8
            spacing: 4
            // Tab reaches the controls; a click leaves the keys where they were.
            ToolButton {
                id: playPause
                objectName: "playPause"
                focusPolicy: Qt.TabFocus
                Accessible.name: view.player && view.player.paused ? "Play" : "Pause"
                contentItem: Icon { name: view.player && view.player.paused ? "play_arrow" : "pause"; color: "white" }
                onClicked: view.player.togglePause()
            }
            PlainLabel {
                visible: !view.timeshift
                text: view.player ? view.controller.timeText(view.player.position) : ""
                color: "white"
            }
            // How far behind live the picture is ("−4:12"), and back to live.
            PlainLabel {
                objectName: "behindLive"
                visible: view.timeshift
                Layout.fillWidth: true
                text: view.timeshift && view.player.behindLive >= 1
                      ? "\u2212" + view.controller.timeText(view.player.behindLive) : "Live"
                color: "white"
                Accessible.role: Accessible.StaticText
                Accessible.name: view.timeshift && view.player.behindLive >= 1
                                 ? view.controller.timeText(view.player.behindLive) + " behind live"
                                 : "Live"
            }
            Button {
                id: goLive
                objectName: "goLive"
                visible: view.timeshift
                enabled: view.timeshift && view.player.behindLive >= 1
                focusPolicy: Qt.TabFocus
                flat: true
                text: "Live"
                Accessible.name: "Back to live"
                onClicked: view.player.goLive()
            }
            Slider {
                id: seekBar
                visible: !view.timeshift
                Layout.fillWidth: true
                focusPolicy: Qt.TabFocus
                Accessible.name: "Position"
                // Seconds, as the view's own Left and Right.
                stepSize: 10
                from: 0
                to: view.player ? Math.max(view.player.duration, 0.001) : 1
                value: view.player ? view.player.position : 0
                enabled: view.player !== null && view.player.duration > 0
                onMoved: view.player.seekTo(value)
            }
            PlainLabel {
                visible: !view.timeshift
                text: view.player && view.player.duration > 0 ? view.controller.timeText(view.player.duration) : ""
                color: "white"
            }
            ToolButton {
                id: muteButton
                focusPolicy: Qt.TabFocus
                Accessible.name: view.player && view.player.muted ? "Unmute" : "Mute"
                contentItem: Icon {
                    name: view.player && (view.player.muted || view.player.volume === 0) ? "volume_off" : "volume_up"
                    color: "white"
                }
                onClicked: view.player.toggleMute()
            }
            Slider {
                id: volumeBar
                Layout.preferredWidth: 96
                focusPolicy: Qt.TabFocus
                Accessible.name: "Volume"
                stepSize: 5
                from: 0
                to: 100
                value: view.player ? view.player.volume : 100
                onMoved: view.player.setVolume(value)
            }
            ToolButton {
                id: fullScreenButton
                focusPolicy: Qt.TabFocus
                Accessible.name: view.windowFullScreen ? "Exit full screen" : "Full screen"
                contentItem: Icon { name: "fullscreen"; color: "white" }
                onClicked: view.toggleFullScreen()
            }
        }
    }

    Rectangle {
        anchors.fill: parent
        z: 2
        visible: view.showsFocus && view.activeFocus
        color: "transparent"
        border.width: Theme.focusStrokeWidth
        border.color: Theme.focusStroke
    }

    Keys.onPressed: event => {
        if (!view.player)
            return
        view.showControls()
        switch (event.key) {
        case Qt.Key_Space: view.player.togglePause(); break
        case Qt.Key_J: view.player.seekBy(-10); break
        case Qt.Key_L: view.player.seekBy(10); break
        case Qt.Key_End:
            if (!view.timeshift) {
                event.accepted = false
                return
            }
            view.player.goLive()
            break
        case Qt.Key_Left:
            if (view.arrowsChangeChannel && !(event.modifiers & Qt.ShiftModifier)) {
                event.accepted = false
                return
            }
            view.player.seekBy(-10)
            break
        case Qt.Key_Right: view.player.seekBy(10); break
        case Qt.Key_Up:
        case Qt.Key_Down:
            if (view.arrowsChangeChannel) {
                event.accepted = false
                return
            }
            view.player.setVolume(view.player.volume + (event.key === Qt.Key_Up ? 5 : -5))
            break
        case Qt.Key_Plus: view.player.setVolume(view.player.volume + 5); break
        case Qt.Key_Minus: view.player.setVolume(view.player.volume - 5); break
        case Qt.Key_F: view.toggleFullScreen(); break
        case Qt.Key_Escape:
            if (view.Window.window && view.Window.window.visibility === Window.FullScreen) {
                view.Window.window.showNormal()
                break
            }
            event.accepted = false
            return
        default:
            event.accepted = false
            return
        }
        event.accepted = true
    }
}
