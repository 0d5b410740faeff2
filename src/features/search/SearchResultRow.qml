import QtQuick
import QtQuick.Controls
import Ondril.Ui

// One match of a search section: a small image (a whole channel logo, or a cropped poster) and the
// name in one line. Activating it opens the item.
FocusableItem {
    id: row
    required property string name
    required property string image
    property bool channelStyle: false

    implicitHeight: 62
    radius: 12
    Accessible.role: Accessible.Button
    Accessible.name: name

    Artwork {
        id: picture
        x: 8
        anchors.verticalCenter: parent.verticalCenter
        width: row.channelStyle ? 56 : 38
        height: 46
        radius: 6
        crop: !row.channelStyle
        source: row.image
        title: row.name
        fallbackIcon: row.channelStyle ? "tv" : "movie"
    }
    Label {
        anchors.left: picture.right
        anchors.leftMargin: 16
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        text: row.name
        elide: Text.ElideRight
        maximumLineCount: 1
        color: Theme.foreground
    }
}
