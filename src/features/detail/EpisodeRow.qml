import QtQuick
import QtQuick.Controls
import Ondril.Ui

// One episode of the shown season: the still with its progress, "S01E02  ·  Title", up to two lines
// of plot and a play icon. Activating it plays the episode.
FocusableItem {
    id: row
    required property var episode
    readonly property real progress: episode.progress

    implicitHeight: Math.max(66, text.implicitHeight) + 16
    radius: 12
    scrollAlignment: 0.5
    // Up and down walk the rows as a remote does; the page scrolls the row into view.
    Keys.onDownPressed: nextItemInFocusChain(true).forceActiveFocus()
    Keys.onUpPressed: nextItemInFocusChain(false).forceActiveFocus()
    Accessible.role: Accessible.Button
    Accessible.name: episode.label + " " + episode.title

    Artwork {
        id: still
        objectName: "episodeStill"
        x: 8
        anchors.verticalCenter: parent.verticalCenter
        width: 116
        height: 66
        radius: 8
        source: row.episode.image
        title: row.episode.label
        fallbackIcon: "play_circle"

        Rectangle {
            objectName: "episodeProgress"
            visible: row.progress > 0
            anchors.bottom: parent.bottom
            width: parent.width
            height: 3
            color: Qt.rgba(0, 0, 0, 0.5)
            Rectangle {
                width: parent.width * Math.max(0, Math.min(1, row.progress))
                height: parent.height
                color: Theme.primary
            }
        }
    }

    Column {
        id: text
        anchors.left: still.right
        anchors.leftMargin: 16
        anchors.right: playIcon.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4

        Label {
            width: parent.width
            text: row.episode.title.length > 0 ? row.episode.label + "  ·  " + row.episode.title : row.episode.label
            elide: Text.ElideRight
            maximumLineCount: 1
            font.weight: Font.Medium
            color: Theme.foreground
        }
        Label {
            width: parent.width
            visible: row.episode.plot.length > 0
            text: row.episode.plot
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font.pixelSize: 13
            color: Theme.muted
        }
    }

    Icon {
        id: playIcon
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        name: "play_arrow"
        color: Theme.primary
    }
}
