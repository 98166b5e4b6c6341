pragma ComponentBehavior: Bound
import QtQuick
import QtQml.Models
import QtQuick.Controls
import QtQuick.Layouts
import Zelvo

Page {
    id: page
    Accessible.name: title
    required property Navigator navigator
    // `title` is the page's own property, handed over with the others.
    required property url uri
    required property bool live
    required property var subtitles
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
                text: page.title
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
