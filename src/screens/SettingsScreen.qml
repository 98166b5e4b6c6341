pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Zelvo

Page {
    id: page
    title: ZelvoTexts.text(language, "settings")
    Accessible.name: title
    required property Navigator navigator
    required property zelvoSession session
    // The shell's language: the page keeps none of its own.
    required property string language
    // A language was chosen and stored; the shell takes it as its own.
    signal languageChosen(string code)

    readonly property int languageIndex: {
        const languages = ZelvoTexts.languages
        for (let i = 0; i < languages.length; ++i)
            if (languages[i].code === page.language)
                return i
        return -1
    }

    // The place of `code` among `choices` ([{code, name}]); -1 for none.
    function choiceIndex(choices: var, code: var): int {
        for (let i = 0; i < choices.length; ++i)
            if (choices[i].code === code)
                return i
        return -1
    }
    readonly property int liveBufferIndex: choiceIndex(ZelvoSettings.liveBufferChoices,
                                                       ZelvoSettings.liveBuffer)

    readonly property int subtitleLanguageIndex: {
        const choices = ZelvoSettings.subtitleLanguages
        for (let i = 0; i < choices.length; ++i)
            if (choices[i].code === ZelvoSettings.subtitleLanguage)
                return i
        return -1
    }

    // Scrolls the page so that a control reached with the keyboard is on screen.
    function reveal(item) {
        const top = item.mapToItem(flick.contentItem, 0, 0).y
        if (top < flick.contentY)
            flick.contentY = Math.max(0, top - 16)
        else if (top + item.height > flick.contentY + flick.height)
            flick.contentY = Math.min(flick.contentHeight - flick.height, top + item.height - flick.height + 80)
    }

    background: Rectangle { color: Theme.pageBackground }

    SettingsScreenState {
        id: settingsState
        objectName: "settingsState"
        navigator: page.navigator
        session: page.session
        onLanguageChosen: code => page.languageChosen(code)
        onLanguageChoiceSettled: languageBox.currentIndex = Qt.binding(() => page.languageIndex)
    }

    // A row of a card: icon, title and second line, and whatever the row shows at its end.
    component SettingRow: ItemDelegate {
        id: row
        Accessible.onPressAction: if (row.acts) row.clicked()
        required property string iconName
        required property string title
        required property string detail
        property bool acts: false
        property bool avatar: false
        default property alias trailing: trailingSlot.data

        Layout.fillWidth: true
        focusPolicy: acts ? Qt.StrongFocus : Qt.NoFocus
        hoverEnabled: acts
        Accessible.name: title
        Accessible.description: detail
        Accessible.role: acts ? Accessible.Button : Accessible.StaticText
        onActiveFocusChanged: if (activeFocus) page.reveal(row)
        Keys.onReturnPressed: if (acts) clicked()
        Keys.onEnterPressed: if (acts) clicked()

        background: Rectangle {
            color: row.acts && (row.hovered || row.visualFocus) ? Theme.surfaceContainerHigh : "transparent"
            border.width: row.visualFocus ? Theme.focusStrokeWidth : 0
            border.color: Theme.focusStroke
            radius: 8
        }
        implicitHeight: rowLayout.implicitHeight + topPadding + bottomPadding
        // Laid out beside the control's own content item, which stays empty: rows add their
        // trailing controls here.
        RowLayout {
            id: rowLayout
            anchors.fill: parent
            anchors.leftMargin: row.leftPadding
            anchors.rightMargin: row.rightPadding
            anchors.topMargin: row.topPadding
            anchors.bottomMargin: row.bottomPadding
            spacing: 16
            // The account row's avatar: its icon in a circle.
            Rectangle {
                implicitWidth: row.avatar ? 44 : 24
                implicitHeight: row.avatar ? 44 : 24
                radius: width / 2
                color: row.avatar ? Theme.primaryContainer : "transparent"
                Icon {
                    anchors.centerIn: parent
                    name: row.iconName
                    color: row.avatar ? Theme.textOnPrimaryContainer : Theme.textOnSurfaceVariant
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                PlainLabel {
                    Layout.fillWidth: true
                    text: row.title
                    elide: Text.ElideRight
                    font.pixelSize: Theme.bodyLarge
                    font.weight: row.avatar ? Font.DemiBold : Font.Normal
                }
                PlainLabel {
                    Layout.fillWidth: true
                    visible: text !== ""
                    text: row.detail
                    elide: Text.ElideRight
                    font.pixelSize: Theme.bodyMedium
                    color: Theme.textOnSurfaceVariant
                }
            }
            RowLayout {
                id: trailingSlot
            }
        }
    }

    // One of the five on/off rows: a click on the switch or anywhere on the row flips it.
    component SwitchRow: SettingRow {
        id: switchRow
        required property string name
        required property bool value
        acts: true
        Accessible.role: Accessible.CheckBox
        Accessible.checkable: true
        Accessible.checked: value
        onClicked: settingsState._toggle(name)
        Switch {
            objectName: "switch_" + switchRow.name
            focusPolicy: Qt.NoFocus
            checked: switchRow.value
            Accessible.name: switchRow.title
            onToggled: settingsState._toggle(switchRow.name)
        }
    }

    // A drop-down over [{code, name}] whose box and options a screen reader names (the style
    // shows the choice in a text field of its own, and Qt 6.8's own option rows have no name).
    component ChoiceBox: ComboBox {
        id: box
        textRole: "name"
        valueRole: "code"
        onActiveFocusChanged: if (activeFocus) page.reveal(box)
        Accessible.onPressAction: box.popup.open()
        Component.onCompleted: contentItem.Accessible.name = Qt.binding(() => Accessible.name)
        // The open list is announced by the box's name too (the popup has no name of its own).
        Connections {
            target: box.popup
            function onOpened() {
                const shown = box.popup.contentItem ? box.popup.contentItem.parent : null
                if (shown)
                    shown.Accessible.name = box.Accessible.name
            }
        }
        delegate: MenuItem {
            required property int index
            required property var modelData
            width: ListView.view ? ListView.view.width : implicitWidth
            text: modelData.name
            highlighted: box.highlightedIndex === index
            hoverEnabled: box.hoverEnabled
            Accessible.name: text
        }
    }

    component Card: Rectangle {
        default property alias rows: column.data
        Layout.fillWidth: true
        implicitHeight: column.implicitHeight + 16
        radius: 16
        color: Theme.card
        ColumnLayout {
            id: column
            anchors.fill: parent
            anchors.margins: 8
            spacing: 0
        }
    }

    component Divider: Rectangle {
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        implicitHeight: 1
        color: Theme.outlineVariant
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: width
        contentHeight: content.implicitHeight + 56
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar { Accessible.name: "Scroll settings" }

        ColumnLayout {
            id: content
            x: 28
            y: 28
            width: Math.min(760, flick.width - 56)
            spacing: 20

            PlainLabel {
                objectName: "settingsHeading"
                text: ZelvoTexts.text(page.language, "settings")
                font.pixelSize: Theme.headlineMedium
                font.weight: Font.Bold
                Accessible.role: Accessible.Heading
            }

            Card {
                objectName: "accountCard"
                SettingRow {
                    objectName: "accountRow"
                    avatar: true
                    iconName: "person"
                    title: page.session.displayName
                    detail: ZelvoTexts.text(page.language, "account")
                }
                Divider {}
                SettingRow {
                    iconName: "dns"
                    title: "Provider"
                    detail: "ZELVO IPTV"
                }
            }

            Card {
                objectName: "preferencesCard"
                SettingRow {
                    iconName: "language"
                    title: ZelvoTexts.text(page.language, "language")
                    detail: ""
                    ChoiceBox {
                        id: languageBox
                        objectName: "languageBox"
                        Layout.preferredWidth: 260
                        model: ZelvoTexts.languages
                        currentIndex: page.languageIndex
                        Accessible.name: ZelvoTexts.text(page.language, "language")
                        // Until the choice is stored the drop-down shows it; then it shows the
                        // shell's language again, whichever that is by then.
                        onActivated: index => settingsState._chooseLanguage(valueAt(index))
                    }
                }
                Divider {}
                SwitchRow {
                    objectName: "autoplayRow"
                    name: "autoplay"
                    value: settingsState._autoplay
                    iconName: "play_circle_outline"
                    title: "Autoplay preview"
                    detail: "Start the small player when a channel is selected"
                }
                SwitchRow {
                    objectName: "resumeRow"
                    name: "resume"
                    value: settingsState._resume
                    iconName: "history"
                    title: "Resume playback"
                    detail: "Continue movies and episodes from the last position"
                }
                SwitchRow {
                    objectName: "hardwareRow"
                    name: "hardware"
                    value: settingsState._hardware
                    iconName: "memory"
                    title: "Hardware decoding"
                    detail: "Use GPU acceleration when supported"
                }
                SwitchRow {
                    objectName: "subtitlesRow"
                    name: "subtitles"
                    value: settingsState._subtitles
                    iconName: "subtitles"
                    title: "Provider subtitles"
                    detail: "Automatically load subtitles supplied by ZELVO"
                }
                SwitchRow {
                    objectName: "clockRow"
                    name: "clock"
                    value: settingsState._clock
                    iconName: "schedule"
                    title: "Show clock in player"
                    detail: "Display current time during playback"
                }
                SwitchRow {
                    objectName: "lastChannelRow"
                    name: "lastChannel"
                    value: settingsState._lastChannel
                    iconName: "live_tv"
                    title: "Start with last channel"
                    detail: "With a remembered account, sign in and play the channel watched last"
                }
            }

            Card {
                objectName: "moreCard"
                SettingRow {
                    id: subtitleLanguageRow
                    iconName: "translate"
                    title: "Preferred subtitle language"
                    detail: "Auto / English / BCS / German / Slovenian"
                    ChoiceBox {
                        objectName: "subtitleLanguageBox"
                        Layout.preferredWidth: 180
                        model: ZelvoSettings.subtitleLanguages
                        currentIndex: page.subtitleLanguageIndex
                        Accessible.name: subtitleLanguageRow.title
                        onActivated: index => ZelvoSettings.chooseSubtitleLanguage(valueAt(index))
                    }
                }
                Divider {}
                SettingRow {
                    id: liveBufferRow
                    iconName: "pause_circle_outline"
                    title: "Live TV buffer"
                    detail: "How much of a live channel is kept to pause and rewind"
                    ChoiceBox {
                        objectName: "liveBufferBox"
                        Layout.preferredWidth: 180
                        model: ZelvoSettings.liveBufferChoices
                        currentIndex: page.liveBufferIndex
                        Accessible.name: liveBufferRow.title
                        onActivated: index => ZelvoSettings.chooseLiveBuffer(valueAt(index))
                    }
                }
                Divider {}
                SettingRow {
                    objectName: "recordingsFolderRow"
                    iconName: "folder"
                    title: "Recordings folder"
                    detail: ZelvoSettings.recordingsFolder
                    acts: true
                    onClicked: recordingsFolderDialog.open()
                }
                Divider {}
                SettingRow {
                    id: recordEarlyRow
                    iconName: "schedule"
                    title: "Start recordings early"
                    detail: "A scheduled recording starts this long before its programme"
                    ChoiceBox {
                        objectName: "recordEarlyBox"
                        Layout.preferredWidth: 180
                        model: ZelvoSettings.recordEarlyChoices
                        currentIndex: page.choiceIndex(ZelvoSettings.recordEarlyChoices,
                                                       ZelvoSettings.recordEarly)
                        Accessible.name: recordEarlyRow.title
                        onActivated: index => ZelvoSettings.chooseRecordEarly(valueAt(index))
                    }
                }
                Divider {}
                SettingRow {
                    id: recordLateRow
                    iconName: "update"
                    title: "End recordings late"
                    detail: "A scheduled recording ends this long after its programme"
                    ChoiceBox {
                        objectName: "recordLateBox"
                        Layout.preferredWidth: 180
                        model: ZelvoSettings.recordLateChoices
                        currentIndex: page.choiceIndex(ZelvoSettings.recordLateChoices,
                                                       ZelvoSettings.recordLate)
                        Accessible.name: recordLateRow.title
                        onActivated: index => ZelvoSettings.chooseRecordLate(valueAt(index))
                    }
                }
                Divider {}
                SettingRow {
                    id: parentalRow
                    objectName: "parentalRow"
                    acts: true
                    iconName: "lock"
                    title: "Parental control"
                    detail: "PIN protection for adult categories"
                    // No PIN: set one; with one: change or remove it.
                    onClicked: {
                        if (ParentalLock.pinSet)
                            parentalMenu.popup(parentalRow, parentalRow.width - parentalMenu.width, parentalRow.height)
                        else
                            pinDialog.openFor("set")
                    }
                    PlainLabel {
                        objectName: "parentalState"
                        text: ParentalLock.pinSet ? "On" : "Off"
                        color: Theme.textOnSurfaceVariant
                        Accessible.name: "Parental control " + text
                    }
                    Icon { name: "chevron_right"; color: Theme.textOnSurfaceVariant }
                    Menu {
                        id: parentalMenu
                        objectName: "parentalMenu"
                        title: parentalRow.title
                        PlainMenuItem {
                            objectName: "changePin"
                            text: "Change PIN"
                            onTriggered: pinDialog.openFor("change")
                        }
                        PlainMenuItem {
                            objectName: "removePin"
                            text: "Remove PIN"
                            onTriggered: pinDialog.openFor("remove")
                        }
                    }
                }
                Divider {}
                SettingRow {
                    id: hiddenRow
                    objectName: "hiddenRow"
                    acts: true
                    iconName: "visibility_off"
                    title: "Hidden categories and channels"
                    detail: settingsState._hidden.length === 0 ? "None hidden"
                                                               : settingsState._hidden.length + " hidden"
                    onClicked: hiddenDialog.openFor(false)
                    Icon { name: "chevron_right"; color: Theme.textOnSurfaceVariant }
                }
                Divider {}
                // Only while there is something the provider took away.
                SettingRow {
                    id: goneRow
                    objectName: "goneRow"
                    visible: settingsState._gone.length > 0
                    acts: true
                    iconName: "link_off"
                    title: "Channels no longer offered"
                    detail: settingsState._gone.length + " in your favorites and groups"
                    onClicked: hiddenDialog.openFor(true)
                    Icon { name: "chevron_right"; color: Theme.textOnSurfaceVariant }
                }
                Divider { visible: goneRow.visible }
                SettingRow {
                    id: exportRow
                    objectName: "exportDataRow"
                    acts: true
                    iconName: "save_alt"
                    title: "Export my data"
                    detail: "Favorites, groups, hidden items, history, reminders and settings in one file"
                    onClicked: exportDialog.open()
                    BusyIndicator {
                        visible: settingsState._dataAction === "export"
                        running: visible
                        Layout.preferredWidth: 24
                        Layout.preferredHeight: 24
                        padding: 0
                    }
                }
                Divider {}
                SettingRow {
                    id: importRow
                    objectName: "importDataRow"
                    acts: true
                    iconName: "settings_backup_restore"
                    title: "Import my data"
                    detail: "Add them from a file exported before, or replace what is here"
                    onClicked: importFileDialog.open()
                    BusyIndicator {
                        visible: settingsState._dataAction === "import"
                        running: visible
                        Layout.preferredWidth: 24
                        Layout.preferredHeight: 24
                        padding: 0
                    }
                }
                Divider {}
                SettingRow {
                    objectName: "clearCacheRow"
                    acts: true
                    iconName: "autorenew"
                    title: "Clear local cache"
                    detail: "EPG, images and playback history"
                    onClicked: settingsState._clearLocalCache()
                    BusyIndicator {
                        visible: settingsState._busy && settingsState._dataAction === ""
                        running: visible
                        Layout.preferredWidth: 24
                        Layout.preferredHeight: 24
                        padding: 0
                    }
                }
                Divider {}
                SettingRow {
                    objectName: "diagnosticsRow"
                    acts: true
                    onClicked: settingsState._openDiagnostics(page.session)
                    iconName: "info_outline"
                    title: "Diagnostics"
                    detail: "Connection, codecs and app information"
                    PlainLabel {
                        objectName: "appVersion"
                        text: "Version " + Qt.application.version
                        color: Theme.textOnSurfaceVariant
                        Accessible.name: text
                    }
                    Icon { name: "chevron_right"; color: Theme.textOnSurfaceVariant }
                }
            }

            Button {
                id: logoutButton
                objectName: "logout"
                Layout.alignment: Qt.AlignLeft
                Layout.bottomMargin: 8
                flat: true
                enabled: !settingsState._busy
                text: ZelvoTexts.text(page.language, "logout")
                Accessible.name: text
                onClicked: settingsState._logout()
                onActiveFocusChanged: if (activeFocus) page.reveal(logoutButton)
                Keys.onReturnPressed: settingsState._logout()
                Keys.onEnterPressed: settingsState._logout()
                background: Rectangle {
                    implicitHeight: 44
                    radius: height / 2
                    color: logoutButton.hovered ? Theme.surfaceContainerHigh : "transparent"
                    border.width: logoutButton.visualFocus ? 2 : 1
                    border.color: logoutButton.visualFocus ? Theme.focusStroke : Theme.outline
                }
                contentItem: RowLayout {
                    spacing: 8
                    BusyIndicator {
                        visible: settingsState._busy
                        running: settingsState._busy
                        Layout.preferredWidth: 20
                        Layout.preferredHeight: 20
                        padding: 0
                    }
                    Icon {
                        visible: !settingsState._busy
                        name: "logout"
                        size: 20
                        color: Theme.primary
                    }
                    PlainLabel {
                        text: logoutButton.text
                        font.weight: Font.DemiBold
                        color: Theme.primary
                    }
                }
            }
        }
    }

    PinDialog { id: pinDialog }

    // What the account hid, to show again; what the provider offers no more, to remove. Or
    // (`listingGone`) the favourites and grouped channels the provider took away, to remove.
    Dialog {
        id: hiddenDialog
        objectName: "hiddenDialog"
        property bool listingGone
        function openFor(gone: bool) {
            hiddenDialog.listingGone = gone
            hiddenDialog.open()
        }
        function act(index: int) {
            if (hiddenDialog.listingGone)
                settingsState._removeGone(index)
            else
                settingsState._showAgain(index)
        }
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(520, page.width - 48)
        height: Math.min(480, page.height - 48)
        modal: true
        focus: true
        title: hiddenDialog.listingGone ? goneRow.title : hiddenRow.title
        ListView {
            id: hiddenList
            anchors.fill: parent
            objectName: "hiddenList"
            clip: true
            focus: true
            model: hiddenDialog.listingGone ? settingsState._gone : settingsState._hidden
            keyNavigationEnabled: true
            Accessible.role: Accessible.List
            Accessible.name: hiddenDialog.title
            ScrollBar.vertical: ScrollBar { Accessible.name: "Scroll hidden items" }
            PlainLabel {
                anchors.centerIn: parent
                visible: hiddenList.count === 0
                text: hiddenDialog.listingGone ? "Nothing left to remove."
                                               : "Nothing is hidden. The Menu key on a category or a channel of Live TV hides it."
                width: parent.width - 32
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                color: Theme.textOnSurfaceVariant
            }
            delegate: ItemDelegate {
                id: hiddenEntry
                required property int index
                required property var modelData
                readonly property bool missing: hiddenDialog.listingGone || hiddenEntry.modelData.missing
                readonly property string verb: hiddenEntry.missing ? "Remove" : "Show"
                readonly property string detailText: hiddenEntry.missing
                                                ? hiddenEntry.modelData.kind + " · not offered by the provider any more"
                                                : hiddenEntry.modelData.kind
                objectName: "hidden" + index
                width: ListView.view.width
                focusPolicy: Qt.NoFocus
                Accessible.name: hiddenEntry.modelData.name + ", " + hiddenEntry.detailText
                Accessible.description: "Return: " + hiddenEntry.verb
                highlighted: ListView.isCurrentItem && hiddenList.activeFocus
                onClicked: hiddenDialog.act(index)
                contentItem: RowLayout {
                    spacing: 12
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        PlainLabel {
                            Layout.fillWidth: true
                            text: hiddenEntry.modelData.name
                            elide: Text.ElideRight
                        }
                        PlainLabel {
                            Layout.fillWidth: true
                            text: hiddenEntry.detailText
                            elide: Text.ElideRight
                            font.pixelSize: Theme.bodySmall
                            color: Theme.textOnSurfaceVariant
                        }
                    }
                    Button {
                        flat: true
                        focusPolicy: Qt.NoFocus
                        text: hiddenEntry.verb
                        Accessible.name: text + " " + hiddenEntry.modelData.name
                        onClicked: hiddenDialog.act(hiddenEntry.index)
                    }
                }
            }
            Keys.onReturnPressed: if (currentIndex >= 0) hiddenDialog.act(currentIndex)
            Keys.onEnterPressed: if (currentIndex >= 0) hiddenDialog.act(currentIndex)
        }
        footer: RowLayout {
            Item { Layout.fillWidth: true }
            Button {
                objectName: "closeHidden"
                flat: true
                text: "Close"
                Accessible.name: text
                Layout.rightMargin: 16
                Layout.bottomMargin: 8
                onClicked: hiddenDialog.close()
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
            }
        }
        onOpened: {
            hiddenList.currentIndex = hiddenList.count > 0 ? 0 : -1
            hiddenList.forceActiveFocus(Qt.TabFocusReason)
        }
        // Back to the row it came from; the gone ones' row goes with the last of them.
        onClosed: {
            if (hiddenDialog.listingGone && goneRow.visible)
                goneRow.forceActiveFocus(Qt.TabFocusReason)
            else
                hiddenRow.forceActiveFocus(Qt.TabFocusReason)
        }
    }

    FolderDialog {
        id: recordingsFolderDialog
        objectName: "recordingsFolderDialog"
        title: "Recordings folder"
        currentFolder: ZelvoSettings.recordingsFolderAddress
        onAccepted: ZelvoSettings.chooseRecordingsFolder(selectedFolder)
    }

    FileDialog {
        id: exportDialog
        objectName: "exportDialog"
        title: exportRow.title
        fileMode: FileDialog.SaveFile
        defaultSuffix: "json"
        nameFilters: ["ZELVO data (*.json)", "All files (*)"]
        onAccepted: settingsState._exportData(selectedFile)
    }

    FileDialog {
        id: importFileDialog
        objectName: "importFileDialog"
        title: importRow.title
        fileMode: FileDialog.OpenFile
        nameFilters: ["ZELVO data (*.json)", "All files (*)"]
        onAccepted: settingsState._readImport(selectedFile)
    }

    // What the chosen file holds, and whether to add it to what is here or to replace that.
    Dialog {
        id: importDialog
        objectName: "importDialog"
        readonly property var lines: settingsState._importLines
        readonly property string passed: settingsState._importPassed
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(520, page.width - 48)
        modal: true
        focus: true
        title: importRow.title
        Connections {
            target: settingsState
            function onImportPreviewChanged() {
                if (importDialog.lines.length > 0)
                    importDialog.open()
                else
                    importDialog.close()
            }
        }
        ColumnLayout {
            anchors.fill: parent
            spacing: 8
            PlainLabel {
                text: "This file holds:"
            }
            Repeater {
                model: importDialog.lines
                PlainLabel {
                    required property string modelData
                    Layout.leftMargin: 12
                    text: modelData
                    color: Theme.textOnSurfaceVariant
                }
            }
            PlainLabel {
                objectName: "importPassed"
                Layout.fillWidth: true
                visible: text !== ""
                text: importDialog.passed
                wrapMode: Text.Wrap
            }
            PlainLabel {
                Layout.fillWidth: true
                Layout.topMargin: 8
                text: "Add it to what is here, or replace your lists, history, reminders, scheduled recordings and settings with it?"
                wrapMode: Text.Wrap
            }
        }
        footer: RowLayout {
            spacing: 8
            Item { Layout.fillWidth: true }
            Button {
                id: importAdd
                objectName: "importAdd"
                flat: true
                text: "Add to what is here"
                Accessible.name: text
                onClicked: settingsState._applyImport(false)
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
            }
            Button {
                objectName: "importReplace"
                flat: true
                text: "Replace"
                Accessible.name: text
                onClicked: settingsState._applyImport(true)
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
            }
            Button {
                objectName: "importCancel"
                flat: true
                text: "Cancel"
                Accessible.name: text
                Layout.rightMargin: 16
                Layout.bottomMargin: 8
                onClicked: settingsState._cancelImport()
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
            }
        }
        onOpened: importAdd.forceActiveFocus(Qt.TabFocusReason)
        // Escape or a click beside it is Cancel.
        onAboutToHide: settingsState._cancelImport()
        onClosed: importRow.forceActiveFocus(Qt.TabFocusReason)
    }

    // The notice, at the foot of the page for its four seconds.
    Rectangle {
        objectName: "notice"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        visible: settingsState._notice !== ""
        // A notice of what could not be cleared may be longer than the page is wide.
        width: Math.min(noticeText.implicitWidth + 48, parent.width - 48)
        height: Math.max(48, noticeText.implicitHeight + 28)
        radius: 8
        color: Theme.inverseSurface
        Accessible.role: Accessible.AlertMessage
        Accessible.name: settingsState._notice
        PlainLabel {
            id: noticeText
            anchors.centerIn: parent
            width: Math.min(implicitWidth, parent.width - 48)
            text: settingsState._notice
            wrapMode: Text.Wrap
            color: Theme.surface
        }
    }
}
