import QtQuick
import Ondril.Ui

// A soft glow around a focused item: rings of the glow colour fading outwards, so a remote user
// sees the focus from across the room. Lies outside its parent by `spread`.
Item {
    id: root
    property real radius: Theme.radius
    property real spread: 12
    property color color: Theme.primary
    property bool shown: false

    anchors.fill: parent
    anchors.margins: -spread
    opacity: shown ? 1 : 0
    visible: opacity > 0
    Behavior on opacity { NumberAnimation { duration: Theme.focusMs } }

    // Made when first shown: every card and row has a glow, few ever have the focus.
    Loader {
        anchors.fill: parent
        active: root.visible
        sourceComponent: Item {
            Repeater {
                model: 6
                Rectangle {
                    required property int index
                    readonly property real inset: index * root.spread / 6
                    x: inset
                    y: inset
                    width: root.width - 2 * inset
                    height: root.height - 2 * inset
                    radius: root.radius + root.spread - inset
                    color: "transparent"
                    border.width: root.spread / 6 + 0.5
                    border.color: Qt.rgba(root.color.r, root.color.g, root.color.b, 0.35 * (index + 1) / 6)
                }
            }
        }
    }
}
