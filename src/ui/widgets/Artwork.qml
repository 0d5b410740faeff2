import QtQuick
import QtQuick.Window
import Ondril.Ui

// Network artwork through the disk-cached artwork loader, cut to the corner radius, with a
// placeholder made from the title while it loads, when it fails, and when there is no address.
Item {
    id: root
    property string source
    property string title
    property string fallbackIcon: "movie"
    property bool crop: true
    property real radius: Theme.radius

    readonly property bool hasImage: image.status === Image.Ready
    readonly property real pixelRatio: Screen.devicePixelRatio > 0 ? Screen.devicePixelRatio : 1
    readonly property string initials: Placeholder.initials(title)

    Rectangle {
        objectName: "artworkPlaceholder"
        anchors.fill: parent
        radius: root.radius
        visible: !root.hasImage
        color: Placeholder.tint(root.title, Theme.containerHighest)

        Text {
            objectName: "artworkInitials"
            anchors.centerIn: parent
            visible: root.initials.length > 0
            text: root.initials
            color: Qt.rgba(1, 1, 1, 0.38)
            font.pixelSize: 22
            font.bold: true
            font.letterSpacing: 1
        }
        Icon {
            objectName: "artworkIcon"
            anchors.centerIn: parent
            visible: root.initials.length === 0
            name: root.fallbackIcon
            size: 28
            color: Qt.rgba(1, 1, 1, 0.24)
        }
    }

    Image {
        id: image
        objectName: "artworkImage"
        anchors.fill: parent
        // Decoded at the size shown, in device pixels; nothing is requested without an address or
        // before the item has a size.
        sourceSize: Qt.size(Math.round(root.width * root.pixelRatio), Math.round(root.height * root.pixelRatio))
        source: root.width > 0 && root.height > 0 ? ArtworkSource.url(root.source, root.radius * root.pixelRatio, root.crop) : ""
        asynchronous: true
        visible: status === Image.Ready
    }
}
