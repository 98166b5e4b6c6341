pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvo

// Live TV: categories (LiveCategoryPane.qml) | channels (LiveChannelPane.qml) | preview with the
// programme guide (LivePreviewPane.qml). The page's texts are fixed English ones; it does not
// follow the label language.
Page {
    id: page
    Accessible.name: title
    required property Navigator navigator
    required property zelvoSession session
    required property XtreamApi api
    // The guide page shows the channels as this page does.
    readonly property alias liveTvState: liveState

    background: Rectangle { color: Theme.pageBackground }

    LiveTvScreenState {
        id: liveState
        objectName: "liveState"
        navigator: page.navigator
        session: page.session
        api: page.api
        hardwareDecoding: ZelvoSettings.hardwareDecoding
        autoplay: ZelvoSettings.autoplay
        liveBuffer: ZelvoSettings.liveBuffer
        startWithLastChannel: ZelvoSettings.lastChannel
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        LiveCategoryPane {
            Layout.preferredWidth: 280
            Layout.maximumWidth: 280
            Layout.fillHeight: true
            live: liveState
        }
        Rectangle {
            Layout.fillHeight: true
            Layout.preferredWidth: 1
            color: Theme.outlineVariant
        }
        LiveChannelPane {
            Layout.preferredWidth: 390
            Layout.maximumWidth: 390
            Layout.fillHeight: true
            live: liveState
        }
        Rectangle {
            Layout.fillHeight: true
            Layout.preferredWidth: 1
            color: Theme.outlineVariant
        }
        LivePreviewPane {
            Layout.fillWidth: true
            Layout.fillHeight: true
            live: liveState
        }
    }
}
