import QtQuick
import QtQuick.Controls
import Ondril.Ui

// A secondary action: accent text (and optional leading icon) on no fill.
Button {
    id: control
    property string iconName
    property color ink: Theme.primary

    implicitHeight: Math.max(40, implicitContentHeight + topPadding + bottomPadding)
    implicitWidth: Math.max(48, implicitContentWidth + leftPadding + rightPadding)
    topInset: 0
    bottomInset: 0
    leftPadding: 12
    rightPadding: 12
    font.weight: Font.Medium

    // Centred, also when the button is stretched wider than its label.
    contentItem: Item {
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 8
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                visible: control.iconName.length > 0
                name: control.iconName
                size: 18
                color: label.color
            }
            Label {
                id: label
                anchors.verticalCenter: parent.verticalCenter
                text: control.text
                font: control.font
                color: control.enabled ? control.ink : Qt.rgba(Theme.foreground.r, Theme.foreground.g, Theme.foreground.b, 0.38)
            }
        }
    }

    background: Rectangle {
        implicitHeight: 40
        radius: Theme.radius
        color: "transparent"
        border.width: control.visualFocus ? 2 : 0
        border.color: control.ink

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
