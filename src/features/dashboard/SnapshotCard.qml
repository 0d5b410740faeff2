import QtQuick
import QtQuick.Controls
import Ondril.Ui

// A saved item: its artwork at the row's shape with how far it got along the bottom, and its
// title below in up to two lines.
FocusableItem {
    id: root
    required property var card
    required property bool channelStyle

    objectName: "card_" + card.title
    width: channelStyle ? 150 : 110
    height: channelStyle ? 130 : 210
    radius: 12
    scrollAlignment: 0.5
    Accessible.role: Accessible.Button
    Accessible.name: root.card.title

    Artwork {
        id: art
        width: parent.width
        height: root.channelStyle ? width / 1.6 : width * 3 / 2
        source: root.card.poster
        title: root.card.title
        fallbackIcon: root.card.live ? "tv" : "movie"
        crop: !root.card.live
        radius: 12

        Rectangle {
            objectName: "cardProgress"
            visible: root.card.progress > 0
            anchors.bottom: parent.bottom
            anchors.left: parent.left
            width: parent.width * Math.min(1, root.card.progress)
            height: 3
            color: Theme.primary
        }
    }
    Label {
        objectName: "cardTitle"
        anchors.top: art.bottom
        anchors.topMargin: 6
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 2
        anchors.rightMargin: 2
        text: root.card.title
        horizontalAlignment: Text.AlignLeft
        color: Theme.foreground
        font.pixelSize: 13
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
    }
}
