import QtQuick
import Ondril.Ui

// The second action beside a filled one: accent text and icon in a thin accent outline, as tall as
// the filled button.
TextButton {
    id: control
    implicitHeight: Math.max(Theme.buttonHeight, implicitContentHeight + topPadding + bottomPadding)
    leftPadding: iconName.length > 0 ? 16 : 24
    rightPadding: 24

    background: Rectangle {
        implicitHeight: Theme.buttonHeight
        radius: Theme.radius
        color: "transparent"
        border.width: control.visualFocus ? 2 : 1
        border.color: control.visualFocus ? Theme.foreground : control.ink

        PressLayer {
            anchors.fill: parent
            radius: Theme.radius
            pressed: control.pressed
            pressPoint: Qt.point(control.pressX, control.pressY)
            active: control.visualFocus || control.hovered
            color: Qt.rgba(control.ink.r, control.ink.g, control.ink.b, 0.12)
        }
    }
}
