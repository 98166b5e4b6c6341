pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zelvo

// The guide search's answers, over the grid while there is a search. Up from the first answer
// goes back to the search field (`backToSearch`); an answer picked is handed on (`picked`).
Rectangle {
    id: box
    required property GuideScreenState guideState
    readonly property alias list: results
    signal backToSearch()
    signal picked(var programme)

    height: Math.min(parent.height, Math.max(56, results.contentHeight + 16))
    radius: 12
    color: Theme.surfaceContainerHigh
    border.color: Theme.outlineVariant
    PlainLabel {
        anchors.centerIn: parent
        visible: results.count === 0
        text: "No programme found"
        color: Theme.textOnSurfaceVariant
    }
    ListView {
        id: results
        objectName: "guideResults"
        anchors.fill: parent
        anchors.margins: 8
        clip: true
        model: box.guideState.searchResults
        Accessible.role: Accessible.List
        Accessible.name: "Guide search results"
        Keys.onUpPressed: event => {
            if (currentIndex <= 0)
                box.backToSearch()
            else
                event.accepted = false
        }
        delegate: ItemDelegate {
            id: result
            required property var modelData
            required property int index
            objectName: "result" + index
            width: ListView.view.width
            Accessible.name: modelData.title + ", " + modelData.channel + ", " + modelData.times
            Accessible.onPressAction: result.clicked()
            highlighted: ListView.isCurrentItem && results.activeFocus
            contentItem: ColumnLayout {
                spacing: 2
                PlainLabel {
                    Layout.fillWidth: true
                    text: result.modelData.title
                    elide: Text.ElideRight
                    font.pixelSize: Theme.bodyMedium
                }
                PlainLabel {
                    Layout.fillWidth: true
                    text: result.modelData.channel + " · " + result.modelData.times
                    elide: Text.ElideRight
                    font.pixelSize: Theme.bodySmall
                    color: Theme.textOnSurfaceVariant
                }
            }
            onClicked: box.picked(modelData)
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
        }
    }
}
