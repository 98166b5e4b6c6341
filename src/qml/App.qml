import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Zelvo

ApplicationWindow {
    id: window

    function pageUrl(page) {
        return Qt.resolvedUrl("../screens/" + page + ".qml")
    }
    function withNavigator(inputs) {
        return Object.assign({ navigator: navigator }, inputs)
    }

    width: 1280
    height: 800
    // The rail and the live page's two panes need 761; the preview keeps about 200 of the rest.
    minimumWidth: 960
    minimumHeight: 520
    visible: true
    title: "ZELVO IPTV Player"
    color: Theme.pageBackground

    Material.theme: Material.Dark
    Material.primary: Theme.primary
    Material.accent: Theme.primary
    Material.background: Theme.surface
    Material.foreground: Theme.textOnSurface

    // Carries out the page state objects' navigation requests on the stack view.
    Navigator {
        id: navigator
        onPushRequested: (token, page, inputs) => {
            const item = stack.push(window.pageUrl(page), window.withNavigator(inputs))
            if (!item) {
                navigator.pageClosed(token) // it never showed, so it is closed already
                return
            }
            // The window may be going away with its pages, and the navigator with it.
            item.StackView.removed.connect(() => { if (navigator) navigator.pageClosed(token) })
        }
        onReplaceRequested: (page, inputs) => stack.replace(window.pageUrl(page), window.withNavigator(inputs))
        onClearRequested: (page, inputs) => stack.replace(null, window.pageUrl(page), window.withNavigator(inputs))
        onPopRequested: if (stack.depth > 1) stack.pop()
    }

    StackView {
        id: stack
        objectName: "stack"
        anchors.fill: parent
        focus: true
        Component.onCompleted: push(window.pageUrl("LoginScreen"), { navigator: navigator, start: true })
    }

    ReminderNotice {
        navigator: navigator
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 24
        z: 10
    }
}
