import QtQuick
import QtQuick.Controls
import Ondril.Ui
import Ondril.Features

// A round icon button over the video with a tooltip. It never takes the keyboard focus, so every
// key reaches the player controls.
AbstractButton {
    id: control
    property string iconName
    property int iconSize: 28
    property string tip
    property color ink: "white"
    property bool highlighted: false
    property bool mirror: false

    focusPolicy: Qt.NoFocus
    hoverEnabled: true
    implicitWidth: iconSize + 20
    implicitHeight: iconSize + 20

    contentItem: Icon {
        name: control.iconName
        size: control.iconSize
        color: control.ink
        mirror: control.mirror
    }
    background: Rectangle {
        radius: width / 2
        color: control.highlighted ? Qt.rgba(1, 1, 1, 0.28)
             : control.pressed ? Qt.rgba(1, 1, 1, 0.24)
             : control.hovered ? Qt.rgba(1, 1, 1, 0.14) : "transparent"
    }

    Accessible.name: tip
    ToolTip.visible: hovered && tip.length > 0
    ToolTip.text: tip
    ToolTip.delay: 600
}
