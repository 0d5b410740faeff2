import QtQuick
import Ondril.Ui

// The state layer over a control: a soft tint while hovered or focused, stronger while pressed,
// and a wave that spreads from the press point. Drawn by us rather than taken from a style's
// private module, so it looks the same under any Controls style.
Item {
    id: root
    property bool pressed: false
    property bool active: false
    property color color: Theme.foreground
    property real radius: Theme.radius
    // Where the last press landed, in this item's coordinates; the centre when unknown.
    property point pressPoint: Qt.point(width / 2, height / 2)

    Rectangle {
        anchors.fill: parent
        radius: root.radius
        color: root.color
        opacity: root.pressed ? 1 : (root.active ? 0.6 : 0)
        Behavior on opacity { NumberAnimation { duration: 120 } }
    }

    // The wave: a circle that grows from the press point until it covers the item, inside a
    // rounded clip so it follows the corners.
    Rectangle {
        id: clipShape
        anchors.fill: parent
        radius: root.radius
        color: "transparent"
        clip: true
        Rectangle {
            id: wave
            readonly property real reach: 2 * Math.hypot(Math.max(root.pressPoint.x, root.width - root.pressPoint.x),
                                                         Math.max(root.pressPoint.y, root.height - root.pressPoint.y))
            x: root.pressPoint.x - width / 2
            y: root.pressPoint.y - height / 2
            width: 0
            height: width
            radius: width / 2
            color: root.color
            opacity: 0
        }
    }
    onPressedChanged: {
        if (pressed) {
            fade.stop()
            wave.width = 0
            wave.opacity = 1
            grow.restart()
        } else {
            fade.restart()
        }
    }
    NumberAnimation { id: grow; target: wave; property: "width"; to: wave.reach; duration: 300; easing.type: Easing.OutCubic }
    NumberAnimation { id: fade; target: wave; property: "opacity"; to: 0; duration: 250 }
}
