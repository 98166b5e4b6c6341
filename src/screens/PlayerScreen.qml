pragma ComponentBehavior: Bound
import QtQuick
import QtQml.Models
import QtQuick.Controls
import QtQuick.Layouts
import Zelvo

Page {
    id: page
    title: playerState.title
    Accessible.name: playerState.title
    required property Navigator navigator
    // What to play, as the playback gate hands it over (title, address, live or not, the
    // provider's subtitles, the history item, a live channel's list to change channels over).
    required property var request

    background: Rectangle { color: "black" }

    // A white icon button of the bar; its tip and screen-reader name are `label`.
    component BarButton: ToolButton {
        id: barButton
        property string iconName
        property string label
        contentItem: Icon { name: barButton.iconName; color: "white" }
        ToolTip.visible: hovered
        ToolTip.text: label
        Accessible.name: label
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
    }

    PlayerScreenState {
        id: playerState
        objectName: "playerState"
        navigator: page.navigator
        settings: ZelvoSettings
        request: page.request
    }

    header: ToolBar {
        background: Rectangle { color: "black" }
        RowLayout {
            anchors.fill: parent
            spacing: 4
            ToolButton {
                objectName: "back"
                contentItem: Icon { name: "arrow_back"; color: "white" }
                Accessible.name: "Back"
                onClicked: playerState.back()
            }
            PlainLabel {
                objectName: "title"
                Layout.fillWidth: true
                text: playerState.title
                color: "white"
                elide: Text.ElideRight
                font.pixelSize: 18
            }
            PlainLabel {
                objectName: "clock"
                visible: ZelvoSettings.clock
                text: playerState._clock
                color: "white"
                font.pixelSize: 16
                Layout.rightMargin: 8
            }
            // A live channel's neighbours, the last channel and the list, beside the keys.
            BarButton {
                objectName: "previousChannel"
                visible: playerState.zap.active
                iconName: "skip_previous"
                label: "Previous channel"
                onClicked: playerState.zap.step(-1)
            }
            BarButton {
                objectName: "nextChannel"
                visible: playerState.zap.active
                iconName: "skip_next"
                label: "Next channel"
                onClicked: playerState.zap.step(1)
            }
            BarButton {
                objectName: "lastChannel"
                visible: playerState.zap.active
                iconName: "history"
                label: "Last channel"
                onClicked: playerState.zap.last()
            }
            BarButton {
                objectName: "startOverLive"
                visible: playerState.zap.canStartOver && !playerState.startedOver
                iconName: "replay"
                label: "Start over"
                onClicked: playerState.zap.startOver()
            }
            Button {
                objectName: "backToLive"
                visible: playerState.startedOver
                flat: true
                text: "Live"
                Accessible.name: "Back to live"
                onClicked: playerState.zap.backToLive()
                Keys.onReturnPressed: playerState.zap.backToLive()
                Keys.onEnterPressed: playerState.zap.backToLive()
            }
            BarButton {
                objectName: "recordButton"
                visible: playerState.canRecord || playerState.recording
                iconName: playerState.recording ? "stop" : "fiber_manual_record"
                label: playerState.recording ? "Stop recording" : "Record"
                onClicked: playerState.toggleRecording()
            }
            BarButton {
                objectName: "channelListButton"
                visible: playerState.zap.active
                iconName: "list"
                label: "Channel list"
                onClicked: channelPanel.show()
            }
            BarButton {
                id: audioButton
                objectName: "audioButton"
                iconName: "audiotrack"
                label: "Audio tracks"
                onClicked: audioMenu.show(audioButton)
            }
            BarButton {
                id: subtitleButton
                objectName: "subtitleButton"
                iconName: "subtitles"
                label: "Subtitles"
                onClicked: subtitleMenu.show(subtitleButton)
            }
            PlainLabel {
                objectName: "liveBadge"
                visible: playerState.live
                text: "UŽIVO"
                color: Theme.liveBadge
                font.weight: 800
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                Layout.rightMargin: 12
                Layout.leftMargin: 8
            }
        }
    }

    VideoView {
        id: video
        anchors.fill: parent
        focus: true
        controller: playerState._controller
        arrowsChangeChannel: playerState.zap.active
    }

    InfoBar {
        id: infoBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 24
        anchors.bottomMargin: 96
        zap: playerState.zap
        streamLine: playerState._streamLine
        clock: playerState._clock
        startedOver: playerState.startedOver
        canRecord: playerState.canRecord
        recording: playerState.recording
        onRecordToggled: playerState.toggleRecording()
        onRemindRequested: playerState.remindNext()
    }

    // While the channel playing is being recorded; and why a recording could not start or
    // stopped, for a few seconds.
    ColumnLayout {
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.margins: 24
        spacing: 8
        Rectangle {
            objectName: "recBadge"
            visible: playerState.recording
            implicitWidth: recText.implicitWidth + 16
            implicitHeight: recText.implicitHeight + 6
            radius: 4
            color: Theme.recording
            Accessible.role: Accessible.StaticText
            Accessible.name: "Recording"
            PlainLabel {
                id: recText
                anchors.centerIn: parent
                Accessible.ignored: true // the badge says "Recording"
                text: "REC"
                color: "white"
                font.weight: Font.Bold
                font.pixelSize: 14
            }
        }
        PlainLabel {
            objectName: "recordingNotice"
            visible: text !== ""
            text: playerState.recordingNotice
            color: "white"
            style: Text.Outline
            styleColor: "black"
            font.pixelSize: 18
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }
    }

    // The number being typed, large in a corner; or why it tuned nothing.
    PlainLabel {
        objectName: "typedNumber"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 32
        visible: text !== ""
        text: playerState.zap.typed !== "" ? playerState.zap.typed : playerState.zap.notice
        color: "white"
        style: Text.Outline
        styleColor: "black"
        font.pixelSize: playerState.zap.typed !== "" ? 64 : 24
        font.weight: Font.DemiBold
        Accessible.role: Accessible.AlertMessage
        Accessible.name: text
    }

    // "Resumed at 12:34 · Start over", for a few seconds after a resumed start.
    Rectangle {
        objectName: "resumedNotice"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 96
        visible: playerState._resumedAt !== ""
        width: resumedRow.implicitWidth + 32
        height: 48
        radius: 8
        color: Theme.inverseSurface
        RowLayout {
            id: resumedRow
            anchors.centerIn: parent
            spacing: 8
            PlainLabel {
                text: "Resumed at " + playerState._resumedAt + " ·"
                color: Theme.surface
                Accessible.role: Accessible.AlertMessage
                Accessible.name: text
            }
            Button {
                objectName: "startOver"
                flat: true
                text: "Start over"
                Accessible.name: text
                onClicked: playerState._startOver()
                Keys.onReturnPressed: playerState._startOver()
                Keys.onEnterPressed: playerState._startOver()
            }
        }
    }

    // Left or its button opens it over the picture.
    ChannelPanel {
        id: channelPanel
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: Math.min(page.width * 0.4, 420)
        zap: playerState.zap
        onClosed: video.forceActiveFocus()
    }

    // On a live channel: Up and Down (and the page keys) to the neighbours, Backspace to the
    // last channel, digits for a number, Left for the channel list, i for the info bar. The
    // view passes them on; the channel list keeps its own keys.
    Keys.onPressed: event => {
        if (event.key === Qt.Key_R && !channelPanel.open
                && (playerState.canRecord || playerState.recording)) {
            playerState.toggleRecording()
            event.accepted = true
            return
        }
        if (!playerState.zap.active || channelPanel.open)
            return
        const key = event.key
        if (key === Qt.Key_Down || key === Qt.Key_PageDown)
            playerState.zap.step(1)
        else if (key === Qt.Key_Up || key === Qt.Key_PageUp)
            playerState.zap.step(-1)
        else if (key === Qt.Key_Backspace)
            playerState.zap.last()
        else if (key >= Qt.Key_0 && key <= Qt.Key_9)
            playerState.zap.digit(key - Qt.Key_0)
        else if ((key === Qt.Key_Return || key === Qt.Key_Enter) && playerState.zap.typed !== "")
            playerState.zap.enter()
        else if (key === Qt.Key_I)
            infoBar.show()
        else if (key === Qt.Key_Left)
            channelPanel.show()
        else
            return
        event.accepted = true
    }
    // The view passes on Escape unless it leaves full screen with it.
    Keys.onEscapePressed: playerState.back()
    Keys.onBackPressed: playerState.back()

    // Recordings hold every stream the subscription allows: nothing plays until the user
    // chooses. Cancel (or Escape) goes back.
    Dialog {
        id: streamsDialog
        objectName: "streamsInUseDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(480, page.width - 48)
        modal: true
        focus: true
        visible: playerState._streamsInUse !== ""
        closePolicy: Popup.CloseOnEscape
        title: "Streams in use"
        contentItem: PlainLabel {
            text: playerState._streamsInUse
            wrapMode: Text.Wrap
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }
        footer: RowLayout {
            spacing: 8
            Item { Layout.fillWidth: true }
            Button {
                id: watchInsteadButton
                objectName: "watchInstead"
                flat: true
                text: "Stop recording and watch"
                onClicked: playerState._watchInstead()
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
            }
            Button {
                objectName: "keepRecording"
                flat: true
                text: "Cancel"
                Layout.rightMargin: 16
                onClicked: streamsDialog.reject()
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
            }
        }
        onOpened: watchInsteadButton.forceActiveFocus(Qt.TabFocusReason)
        // Focus back in the page first: the page beneath takes it up when this one goes.
        onRejected: {
            video.forceActiveFocus()
            playerState.back()
        }
    }

    // A scheduled recording is due and needs this page's stream: the user says whether it may
    // have it. Escape keeps watching.
    Dialog {
        id: requestDialog
        objectName: "streamRequestDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(480, page.width - 48)
        modal: true
        focus: true
        visible: playerState._streamRequest !== ""
        closePolicy: Popup.CloseOnEscape
        title: "Recording due"
        contentItem: PlainLabel {
            text: playerState._streamRequest
            wrapMode: Text.Wrap
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }
        footer: RowLayout {
            spacing: 8
            Item { Layout.fillWidth: true }
            Button {
                objectName: "giveStream"
                flat: true
                text: "Record"
                onClicked: playerState._answerStreamRequest(true)
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
            }
            Button {
                id: keepWatchingButton
                objectName: "keepWatching"
                flat: true
                text: "Keep watching"
                Layout.rightMargin: 16
                onClicked: playerState._answerStreamRequest(false)
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
            }
        }
        // What plays stays unless the user chooses otherwise.
        onOpened: keepWatchingButton.forceActiveFocus(Qt.TabFocusReason)
        onRejected: playerState._answerStreamRequest(false)
        onClosed: video.forceActiveFocus()
    }

    // A track menu, made again when opened from the player's latest track lists.
    component TrackMenu: Menu {
        id: trackMenu
        required property TrackMenuModel tracks
        function show(button: Item) {
            tracks.rebuild()
            popup(button, 0, button.height)
        }
        Instantiator {
            model: trackMenu.tracks
            delegate: PlainMenuItem {
                required property int index
                required property string label
                text: label
                onTriggered: trackMenu.tracks.choose(index)
            }
            onObjectAdded: (index, object) => trackMenu.insertItem(index, object)
            onObjectRemoved: (index, object) => trackMenu.removeItem(object)
        }
    }
    TrackMenu {
        id: subtitleMenu
        objectName: "subtitleMenu"
        title: "Subtitles" // what a screen reader names the open menu
        tracks: playerState._subtitleTracks
    }
    TrackMenu {
        id: audioMenu
        objectName: "audioMenu"
        title: "Audio tracks"
        tracks: playerState._audioTracks
    }
}
