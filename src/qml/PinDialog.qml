pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvo

// Asks for the parental PIN: to show locked categories ("unlock"), or to set, change or remove
// it. Stays open until the request succeeds; a wrong PIN says so in the dialog.
Dialog {
    id: dialog
    // "unlock", "set", "change" or "remove"
    property string mode: "unlock"
    readonly property bool asksOld: mode !== "set"
    readonly property bool asksNew: mode === "set" || mode === "change"

    function openFor(newMode: string) {
        dialog.mode = newMode
        dialog.open()
    }

    function submit() {
        if (ParentalLock._busy || ParentalLock.waitSeconds > 0)
            return
        if (mode === "unlock")
            ParentalLock._unlock(oldField.text)
        else if (mode === "set")
            ParentalLock._setPin(newField.text, againField.text)
        else if (mode === "change")
            ParentalLock._changePin(oldField.text, newField.text, againField.text)
        else
            ParentalLock._removePin(oldField.text)
    }

    objectName: "pinDialog"
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: 360
    modal: true
    focus: true
    title: mode === "unlock" ? "Show locked categories"
         : mode === "set" ? "Set a PIN"
         : mode === "change" ? "Change the PIN" : "Remove the PIN"

    onAboutToShow: {
        oldField.clear()
        newField.clear()
        againField.clear()
        ParentalLock._clearError()
    }
    onOpened: (asksOld ? oldField : newField).forceActiveFocus(Qt.TabFocusReason)
    // The digits are not kept in the fields while nobody is asked for them.
    onClosed: {
        oldField.clear()
        newField.clear()
        againField.clear()
    }

    Connections {
        target: ParentalLock
        function onDone() { dialog.close() }
    }

    // Four digits, never shown, named by what it asks. Return goes on to the next field, and
    // submits from the last.
    component PinField: InputField {
        id: field
        property Item next: null
        function advance() {
            if (field.next && field.next.visible)
                field.next.forceActiveFocus(Qt.TabFocusReason)
            else
                dialog.submit()
        }
        Layout.fillWidth: true
        echoMode: TextInput.Password
        inputMethodHints: Qt.ImhDigitsOnly | Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
        maximumLength: 4
        validator: RegularExpressionValidator { regularExpression: /[0-9]{0,4}/ }
        Keys.onReturnPressed: field.advance()
        Keys.onEnterPressed: field.advance()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 12
        PlainLabel {
            Layout.fillWidth: true
            visible: dialog.mode === "set"
            wrapMode: Text.Wrap
            text: "Adult categories are hidden until the PIN is entered."
        }
        PinField {
            id: oldField
            objectName: "pinOld"
            next: newField
            visible: dialog.asksOld
            placeholderText: dialog.mode === "unlock" ? "PIN" : "Current PIN"
        }
        PinField {
            id: newField
            objectName: "pinNew"
            next: againField
            visible: dialog.asksNew
            placeholderText: "New PIN (4 digits)"
        }
        PinField {
            id: againField
            objectName: "pinAgain"
            visible: dialog.asksNew
            placeholderText: "New PIN again"
        }
        RowLayout {
            Layout.fillWidth: true
            BusyIndicator {
                visible: ParentalLock._busy
                running: ParentalLock._busy
                Layout.preferredWidth: 24
                Layout.preferredHeight: 24
                padding: 0
            }
            PlainLabel {
                objectName: "pinError"
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                color: Theme.error
                text: ParentalLock.waitSeconds > 0
                      ? "Too many wrong PINs. Try again in " + ParentalLock.waitSeconds + " s."
                      : ParentalLock._error
                visible: text !== ""
                Accessible.role: Accessible.AlertMessage
                Accessible.name: text
            }
        }
    }

    footer: RowLayout {
        spacing: 8
        Item { Layout.fillWidth: true }
        Button {
            objectName: "pinCancel"
            text: "Cancel"
            flat: true
            Layout.bottomMargin: 12
            Accessible.name: text
            onClicked: dialog.reject()
        }
        Button {
            objectName: "pinConfirm"
            Layout.rightMargin: 16
            Layout.bottomMargin: 12
            text: dialog.mode === "unlock" ? "Show" : dialog.mode === "remove" ? "Remove" : "Save"
            enabled: !ParentalLock._busy && ParentalLock.waitSeconds === 0
            Accessible.name: text
            onClicked: dialog.submit()
        }
    }
}
