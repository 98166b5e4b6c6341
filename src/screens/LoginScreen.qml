import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Zelvo

Page {
    id: page
    title: "Prijava"
    Accessible.name: title
    required property Navigator navigator
    // What the page that led here has to tell: sign-out, a password the vault kept. Not
    // required: the first page of a run has nothing to tell.
    property string notice: ""
    // The run's first page; with "Start with last channel" on, a remembered account signs in
    // by itself.
    property bool start: false

    // Over the backdrop; the card is centred and scrolls when the window is too low for it.
    background: ZelvoBackground {}
    // The keys start in the user name, on the first start and after a sign-out alike.
    StackView.onActivated: username.forceActiveFocus()

    LoginScreenState {
        id: loginState
        objectName: "loginState"
        navigator: page.navigator
        start: page.start
        settings: ZelvoSettings
    }

    Flickable {
        id: form
        // The control with the keys stays in view when the window is too low for the card.
        readonly property Item keyboardItem: Window.activeFocusItem
        onKeyboardItemChanged: {
            const item = form.keyboardItem
            if (!item || !card.contains(card.mapFromItem(item, 0, 0)))
                return
            const top = item.mapToItem(form.contentItem, 0, 0).y - 8
            const bottom = top + item.height + 16
            if (top < form.contentY)
                form.contentY = Math.max(0, top)
            else if (bottom > form.contentY + form.height)
                form.contentY = Math.min(form.contentHeight - form.height, bottom - form.height)
        }

        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, card.implicitHeight + 48)
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { Accessible.name: "Scroll sign-in" }

        Pane {
            id: card
            objectName: "card"
            width: Math.min(460, page.width - 32)
            anchors.centerIn: parent
            padding: 28
            background: Rectangle {
                color: Theme.card
                radius: 16
            }

            ColumnLayout {
                anchors.left: parent.left
                anchors.right: parent.right
                spacing: 14

                Image {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.preferredHeight: 118
                    Layout.preferredWidth: 118 * sourceSize.width / Math.max(1, sourceSize.height)
                    source: "image://zelvo/logo"
                    fillMode: Image.PreserveAspectFit
                    smooth: true
                }
                PlainLabel {
                    Layout.fillWidth: true
                    text: "Dobrodošli"
                    horizontalAlignment: Text.AlignHCenter
                    font.pixelSize: Theme.headlineMedium
                    font.weight: 800
                }
                PlainLabel {
                    Layout.fillWidth: true
                    text: "Prijavi se na ZELVO IPTV"
                    horizontalAlignment: Text.AlignHCenter
                    font.pixelSize: Theme.bodyLarge
                    color: Qt.rgba(1, 1, 1, 0.7)
                }
                PlainLabel {
                    objectName: "notice"
                    Layout.fillWidth: true
                    visible: page.notice !== ""
                    text: page.notice
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    color: Theme.error
                    Accessible.role: Accessible.AlertMessage
                    Accessible.name: text
                }
                InputField {
                    id: username
                    objectName: "username"
                    Layout.fillWidth: true
                    Layout.topMargin: 10
                    iconName: "person"
                    placeholderText: "Username"
                    enabled: !loginState._busy
                    focus: true
                    text: loginState._usernameInput
                    onTextEdited: loginState._usernameInput = text
                    onAccepted: password.forceActiveFocus()
                    KeyNavigation.tab: password
                }
                Item {
                    Layout.fillWidth: true
                    implicitHeight: password.implicitHeight

                    InputField {
                        id: password
                        objectName: "password"
                        anchors.fill: parent
                        iconName: "lock"
                        rightPadding: 52
                        placeholderText: "Password"
                        enabled: !loginState._busy
                        echoMode: loginState._obscurePassword ? TextInput.Password : TextInput.Normal
                        // Kept while the password is shown, when the echo mode no longer implies
                        // them: no prediction or learning of what is typed.
                        inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
                                          | Qt.ImhNoAutoUppercase
                        passwordCharacter: "•"
                        text: loginState._passwordInput
                        onTextEdited: loginState._passwordInput = text
                        onAccepted: loginState._login()
                        KeyNavigation.tab: eye
                    }
                    // Beside the input, not inside it: it keeps working while the input is
                    // disabled during a sign-in. A click leaves the keyboard in the input, so that
                    // Return still signs in; Tab reaches it.
                    ToolButton {
                        id: eye
                        objectName: "eye"
                        anchors.right: parent.right
                        anchors.rightMargin: 4
                        anchors.verticalCenter: parent.verticalCenter
                        focusPolicy: Qt.TabFocus
                        Accessible.name: loginState._obscurePassword ? "Show password" : "Hide password"
                        KeyNavigation.tab: rememberSwitch
                        contentItem: Icon {
                            name: loginState._obscurePassword ? "visibility" : "visibility_off"
                            color: Theme.textOnSurfaceVariant
                        }
                        ToolTip.visible: hovered
                        ToolTip.text: loginState._obscurePassword ? "Show password" : "Hide password"
                        onClicked: loginState._obscurePassword = !loginState._obscurePassword
                        Keys.onReturnPressed: clicked()
                        Keys.onEnterPressed: clicked()
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    PlainLabel {
                        id: rememberLabel
                        Layout.fillWidth: true
                        text: "Zapamti prijavu"
                        font.pixelSize: Theme.bodyLarge
                    }
                    Switch {
                        id: rememberSwitch
                        objectName: "remember"
                        Accessible.name: rememberLabel.text
                        checked: loginState._remember
                        enabled: !loginState._busy
                        onToggled: loginState._remember = checked
                        KeyNavigation.tab: signIn
                    }
                }
                PlainLabel {
                    objectName: "error"
                    Layout.fillWidth: true
                    visible: loginState._error !== ""
                    text: loginState._error
                    color: Theme.errorText
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                }
                Button {
                    id: signIn
                    objectName: "signIn"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 52
                    highlighted: true
                    enabled: !loginState._busy
                    text: loginState._busy ? "Prijava…" : "PRIJAVI SE"
                    Accessible.name: text
                    contentItem: RowLayout {
                        spacing: 10
                        Item { Layout.fillWidth: true }
                        BusyIndicator {
                            visible: loginState._busy
                            running: loginState._busy
                            Layout.preferredWidth: 20
                            Layout.preferredHeight: 20
                            padding: 0
                        }
                        Icon {
                            visible: !loginState._busy
                            name: "login"
                            size: 20
                            color: Theme.textOnPrimary
                        }
                        PlainLabel {
                            text: signIn.text
                            font.weight: Font.DemiBold
                            color: loginState._busy ? Theme.textOnSurfaceVariant : Theme.textOnPrimary
                        }
                        Item { Layout.fillWidth: true }
                    }
                    onClicked: loginState._login()
                    Keys.onReturnPressed: loginState._login()
                    Keys.onEnterPressed: loginState._login()
                }
                PlainLabel {
                    Layout.fillWidth: true
                    text: "Server: ZELVO IPTV"
                    horizontalAlignment: Text.AlignHCenter
                    font.pixelSize: Theme.bodySmall
                    color: Qt.rgba(1, 1, 1, 0.38)
                }
            }
        }
    }
}
