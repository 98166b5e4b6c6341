import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvo

// A reminder telling, over whatever page is shown (the player's too): the channel, the programme
// and when it starts, with Watch and Dismiss. It takes no focus from the page beneath.
Rectangle {
    id: notice
    objectName: "reminderNotice"
    required property Navigator navigator

    ReminderNoticeState {
        id: noticeState
        objectName: "reminderState"
        navigator: notice.navigator
    }

    visible: noticeState.shown
    width: Math.min(420, parent ? parent.width - 48 : 420)
    height: column.implicitHeight + 32
    radius: 12
    color: Theme.inverseSurface
    Accessible.role: Accessible.AlertMessage
    Accessible.name: "Reminder: " + noticeState.title + " on " + noticeState.channel + " at "
                     + noticeState.starts

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 16
        spacing: 6
        PlainLabel {
            Layout.fillWidth: true
            text: noticeState.starts + " · " + noticeState.channel
            color: Theme.surface
            elide: Text.ElideRight
            font.pixelSize: Theme.bodyMedium
        }
        PlainLabel {
            objectName: "reminderTitle"
            Layout.fillWidth: true
            text: noticeState.title
            color: Theme.surface
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font.pixelSize: Theme.bodyLarge
            font.weight: Font.DemiBold
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8
            Button {
                objectName: "reminderWatch"
                flat: true
                focusPolicy: Qt.NoFocus
                text: "Watch"
                Accessible.name: "Watch " + noticeState.channel
                onClicked: noticeState.watch()
            }
            Button {
                objectName: "reminderDismiss"
                flat: true
                focusPolicy: Qt.NoFocus
                text: "Dismiss"
                Accessible.name: "Dismiss the reminder"
                onClicked: noticeState.dismiss()
            }
        }
    }
}
