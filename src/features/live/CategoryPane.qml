import QtQuick
import QtQuick.Controls
import Ondril.Ui

// The category chooser beside the channel list (a 260 wide vertical list) or above it (a 52 high
// row of chips). Faded and deaf to taps while a query is typed. Entries: { id, name, nameKey, icon }.
Item {
    id: pane
    property var categories: []
    property string selectedId
    property bool horizontal: false
    signal selected(string id)

    opacity: enabled ? 1 : 0.4
    Behavior on opacity { NumberAnimation { duration: 150 } }
    visible: categories.length > 0

    function labelOf(entry) {
        return entry.nameKey.length > 0 ? qsTrId(entry.nameKey) : entry.name
    }

    ListView {
        id: list
        objectName: pane.horizontal ? "categoryChips" : "categoryList"
        anchors.fill: parent
        // The strip starts at the page's 16 px edge; list margins would be scrolled away as soon as
        // the view brings its current chip into view.
        anchors.margins: pane.horizontal ? 0 : 8
        anchors.leftMargin: pane.horizontal ? 16 : 8
        anchors.rightMargin: pane.horizontal ? 16 : 8
        orientation: pane.horizontal ? ListView.Horizontal : ListView.Vertical
        spacing: pane.horizontal ? 8 : 2
        clip: true
        model: pane.categories
        interactive: pane.enabled
        keyNavigationEnabled: true
        currentIndex: {
            for (let i = 0; i < pane.categories.length; ++i)
                if (pane.categories[i].id === pane.selectedId)
                    return i
            return -1
        }
        delegate: FocusableItem {
            id: entry
            required property var modelData
            required property int index
            readonly property bool chosen: modelData.id === pane.selectedId
            objectName: "category_" + modelData.id
            // A chip is as wide as its text, measured apart from the label so the label's own layout
            // never feeds back into the chip's width.
            width: pane.horizontal ? Math.ceil(chipMetrics.advanceWidth) + 32 : ListView.view.width
            height: pane.horizontal ? 36 : 44
            y: pane.horizontal ? 8 : 0
            radius: pane.horizontal ? 8 : 12
            onActivated: pane.selected(modelData.id)

            TextMetrics {
                id: chipMetrics
                font: chipText.font
                text: chipText.text
            }

            Rectangle {
                anchors.fill: parent
                radius: entry.radius
                color: entry.chosen ? Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.22) : "transparent"
                border.width: pane.horizontal && !entry.chosen ? 1 : 0
                border.color: Theme.divider
            }
            Row {
                anchors.verticalCenter: parent.verticalCenter
                x: pane.horizontal ? 16 : 12
                width: parent.width - x - 12
                spacing: 12
                Icon {
                    visible: !pane.horizontal && entry.modelData.icon.length > 0
                    anchors.verticalCenter: parent.verticalCenter
                    name: entry.modelData.icon
                    size: 20
                    color: entry.chosen ? Theme.primary : Theme.muted
                }
                Label {
                    id: chipText
                    anchors.verticalCenter: parent.verticalCenter
                    width: pane.horizontal ? Math.ceil(chipMetrics.advanceWidth) : parent.width - (entry.modelData.icon.length > 0 ? 32 : 0)
                    text: pane.labelOf(entry.modelData)
                    font.weight: entry.chosen ? Font.Bold : Font.Normal
                    font.pixelSize: 14
                    color: Theme.foreground
                    elide: pane.horizontal ? Text.ElideNone : Text.ElideRight
                    maximumLineCount: 1
                }
            }
        }
    }
}
