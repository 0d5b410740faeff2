import QtQuick
import Ondril.Ui

// Network artwork through the engine's cached network access, with a placeholder made from the
// title while it loads, when it fails, and when there is no address.
Item {
    id: root
    property string source
    property string title
    property string fallbackIcon: "movie"
    property bool crop: true
    property real radius: 12

    readonly property bool hasImage: image.status === Image.Ready

    Rectangle {
        id: frame
        anchors.fill: parent
        radius: root.radius
        clip: true
        color: Placeholder.tint(root.title, Theme.containerHighest)

        Text {
            objectName: "artworkInitials"
            anchors.centerIn: parent
            visible: !root.hasImage && text.length > 0
            text: Placeholder.initials(root.title)
            color: Qt.rgba(1, 1, 1, 0.38)
            font.pixelSize: 22
            font.bold: true
            font.letterSpacing: 1
        }
        Icon {
            objectName: "artworkIcon"
            anchors.centerIn: parent
            visible: !root.hasImage && Placeholder.initials(root.title).length === 0
            name: root.fallbackIcon
            size: 28
            color: Qt.rgba(1, 1, 1, 0.24)
        }
        Image {
            id: image
            objectName: "artworkImage"
            anchors.fill: parent
            // No request at all without an address.
            source: root.source.length > 0 ? root.source : ""
            asynchronous: true
            fillMode: root.crop ? Image.PreserveAspectCrop : Image.PreserveAspectFit
            visible: status === Image.Ready
        }
    }
}
