import QtQuick
import QtQuick.Controls
import Ondril.Ui

// The main action of a view: filled with the accent, at least 48 high, corners of 12, with an
// optional leading icon from the icon font.
Button {
    id: control
    property string iconName
    property color fill: Theme.primary
    property color ink: Theme.primaryForeground

    implicitHeight: Math.max(Theme.buttonHeight, implicitContentHeight + topPadding + bottomPadding)
    implicitWidth: Math.max(64, implicitContentWidth + leftPadding + rightPadding)
    topInset: 0
    bottomInset: 0
    leftPadding: iconName.length > 0 ? 16 : 24
    rightPadding: 24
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
        implicitHeight: Theme.buttonHeight
        radius: Theme.radius
        color: control.enabled ? control.fill : Qt.rgba(Theme.foreground.r, Theme.foreground.g, Theme.foreground.b, 0.12)

        PressLayer {
            anchors.fill: parent
            radius: Theme.radius
            pressed: control.pressed
            pressPoint: Qt.point(control.pressX, control.pressY)
            active: control.visualFocus || control.hovered
            color: Qt.rgba(control.ink.r, control.ink.g, control.ink.b, 0.16)
        }
        Rectangle {
            anchors.fill: parent
            anchors.margins: -3
            radius: Theme.radius + 3
            color: "transparent"
            border.width: 2
            border.color: Theme.foreground
            visible: control.visualFocus
        }
    }
}
