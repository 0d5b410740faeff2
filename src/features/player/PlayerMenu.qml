import QtQuick
import QtQuick.Controls
import Ondril.Ui
import Ondril.Features

// A pop-up list of headings, dividers and tickable items as the controls model describes them;
// choosing an item reports its action and value and closes the list.
Popup {
    id: root
    property var entries: []
    signal chosen(string action, var value)

    function labelOf(label) {
        Texts.code
        if (!label)
            return ""
        return label.key ? Texts.t(label.key, label.values || {}) : label.text
    }

    padding: 6
    width: Math.max(200, column.implicitWidth + 2 * padding)
    modal: false
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    background: Rectangle {
        radius: 10
        color: Qt.rgba(0.12, 0.12, 0.13, 0.97)
        border.color: Qt.rgba(1, 1, 1, 0.1)
    }

    contentItem: Flickable {
        implicitHeight: Math.min(column.implicitHeight, 520)
        contentHeight: column.implicitHeight
        clip: true
        Column {
            id: column
            width: parent.width
            Repeater {
                model: root.entries
                delegate: Loader {
                    required property var modelData
                    required property int index
                    width: column.width
                    sourceComponent: modelData.type === "divider" ? dividerRow
                                   : modelData.type === "heading" ? headingRow : itemRow
                    onLoaded: { item.entry = modelData; item.entryIndex = index }
                }
            }
        }
    }

    Component {
        id: dividerRow
        Item {
            property var entry
            property int entryIndex
            implicitWidth: 1
            implicitHeight: 9
            Rectangle { anchors.centerIn: parent; width: parent.width - 8; height: 1; color: Qt.rgba(1, 1, 1, 0.14) }
        }
    }
    Component {
        id: headingRow
        Label {
            property var entry
            property int entryIndex
            leftPadding: 12
            rightPadding: 12
            topPadding: 6
            bottomPadding: 4
            text: root.labelOf(entry ? entry.label : null)
            font.pixelSize: 12
            color: Qt.rgba(1, 1, 1, 0.5)
        }
    }
    Component {
        id: itemRow
        ItemDelegate {
            id: row
            property var entry
            property int entryIndex
            objectName: entry ? "menu_" + entry.action + "_" + entryIndex : ""
            focusPolicy: Qt.StrongFocus
            implicitHeight: 36
            leftPadding: 12
            rightPadding: 16
            contentItem: Row {
                spacing: 10
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "check"
                    size: 18
                    color: "white"
                    opacity: row.entry && row.entry.checked ? 1 : 0
                }
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.labelOf(row.entry ? row.entry.label : null)
                    color: "white"
                }
            }
            onClicked: {
                root.chosen(entry.action, entry.value)
                root.close()
            }
        }
    }
}
