pragma ComponentBehavior: Bound
import QtQuick
import QtQml.Models
import QtQuick.Controls
import QtQuick.Layouts
import Zelvo

Page {
    id: page
    Accessible.name: playerState.title
    required property Navigator navigator
    // `title` is the page's own property, handed over with the others.
    required property url uri
    required property bool live
    required property var subtitles
    // A live channel's list: Up, Down, Backspace and digits change channels.
    property QtObject zap: null
    // Only movies and episodes have them.
    property string historyAccount: ""
    property string historyItem: ""
    property string historySource: ""

    background: Rectangle { color: "black" }

    PlayerScreenState {
        id: playerState
        objectName: "playerState"
        navigator: page.navigator
        settings: ZelvoSettings
        title: page.title
        uri: page.uri
        live: page.live
        subtitles: page.subtitles
        historyAccount: page.historyAccount
        historyItem: page.historyItem
        historySource: page.historySource
        zap: page.zap
        onZapShownChanged: infoTimer.restart()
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
                onClicked: page.navigator.pop()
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
            ToolButton {
                id: audioButton
                objectName: "audioButton"
                contentItem: Icon { name: "audiotrack"; color: "white" }
                ToolTip.visible: hovered
                ToolTip.text: "Audio tracks"
                Accessible.name: "Audio tracks"
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
                onClicked: {
                    audioMenu.entries = playerState.audioMenu()
                    audioMenu.popup(audioButton, 0, audioButton.height)
                }
            }
            ToolButton {
                id: subtitleButton
                objectName: "subtitleButton"
                contentItem: Icon { name: "subtitles"; color: "white" }
                ToolTip.visible: hovered
                ToolTip.text: "Subtitles"
                Accessible.name: "Subtitles"
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
                onClicked: {
                    subtitleMenu.entries = playerState.subtitleMenu()
                    subtitleMenu.popup(subtitleButton, 0, subtitleButton.height)
                }
            }
            PlainLabel {
                objectName: "liveBadge"
                visible: page.live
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
        arrowsChangeChannel: playerState._zapping
    }

    // The channel changed to: its number and name, for a few seconds after every change.
    Timer {
        id: infoTimer
        interval: 4000
    }
    Rectangle {
        objectName: "infoBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 24
        anchors.bottomMargin: 96
        height: 72
        radius: 8
        color: "#cc000000"
        visible: playerState._zapping && infoTimer.running
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 20
            anchors.rightMargin: 20
            spacing: 16
            PlainLabel {
                objectName: "infoNumber"
                visible: text !== ""
                text: playerState._zapNumber
                color: "white"
                font.pixelSize: 28
                font.weight: Font.DemiBold
            }
            PlainLabel {
                objectName: "infoName"
                Layout.fillWidth: true
                text: playerState._zapName
                color: "white"
                elide: Text.ElideRight
                font.pixelSize: 22
                Accessible.role: Accessible.AlertMessage
                Accessible.name: playerState._zapNumber + " " + text
            }
        }
    }
    // The number being typed, large in a corner; or why it tuned nothing.
    PlainLabel {
        objectName: "typedNumber"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 32
        visible: text !== ""
        text: playerState._zapTyped !== "" ? playerState._zapTyped : playerState._zapNotice
        color: "white"
        style: Text.Outline
        styleColor: "black"
        font.pixelSize: playerState._zapTyped !== "" ? 64 : 24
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
    // On a live channel: Up and Down (and the page keys) to the neighbours, Backspace to the
    // last channel, digits for a number, i for the info bar. The view passes them on.
    Keys.onPressed: event => {
        if (!playerState._zapping)
            return
        const key = event.key
        if (key === Qt.Key_Down || key === Qt.Key_PageDown)
            playerState.zapStep(1)
        else if (key === Qt.Key_Up || key === Qt.Key_PageUp)
            playerState.zapStep(-1)
        else if (key === Qt.Key_Backspace)
            playerState.zapLast()
        else if (key >= Qt.Key_0 && key <= Qt.Key_9)
            playerState.zapDigit(key - Qt.Key_0)
        else if ((key === Qt.Key_Return || key === Qt.Key_Enter) && playerState._zapTyped !== "")
            playerState.zapEnter()
        else if (key === Qt.Key_I)
            infoTimer.restart()
        else
            return
        event.accepted = true
    }
    // The view passes on Escape unless it leaves full screen with it.
    Keys.onEscapePressed: page.navigator.pop()
    Keys.onBackPressed: page.navigator.pop()

    // Both menus are built when opened, from the player's latest track lists.
    Menu {
        id: subtitleMenu
        objectName: "subtitleMenu"
        title: "Subtitles" // what a screen reader names the open menu
        property list<string> entries
        Instantiator {
            model: subtitleMenu.entries
            delegate: PlainMenuItem {
                required property int index
                required property string modelData
                text: modelData
                onTriggered: playerState.chooseSubtitle(index)
            }
            onObjectAdded: (index, object) => subtitleMenu.insertItem(index, object)
            onObjectRemoved: (index, object) => subtitleMenu.removeItem(object)
        }
    }
    Menu {
        id: audioMenu
        objectName: "audioMenu"
        title: "Audio tracks"
        property list<string> entries
        Instantiator {
            model: audioMenu.entries
            delegate: PlainMenuItem {
                required property int index
                required property string modelData
                text: modelData
                onTriggered: playerState.chooseAudio(index)
            }
            onObjectAdded: (index, object) => audioMenu.insertItem(index, object)
            onObjectRemoved: (index, object) => audioMenu.removeItem(object)
        }
    }
}
