import QtQuick
import QtQuick.Controls
import Ondril.Ui

// A flat round icon button for rows and tiles that exist by the hundred: a styled tool button's
// look (hover and press shade, tooltip) without its objects, which made every list rebuild slow.
// It takes no keyboard focus; the row around it answers the keys.
Item {
    id: button
    property string icon
    property color color: Theme.muted
    property int size: 22
    property string toolTip
    signal clicked()

    implicitWidth: 48
    implicitHeight: 48
    Accessible.role: Accessible.Button
    Accessible.name: toolTip
    ToolTip.text: toolTip
    ToolTip.visible: area.containsMouse && toolTip.length > 0

    Rectangle {
        anchors.centerIn: parent
        width: 40
        height: 40
        radius: 20
        color: Theme.foreground
        opacity: area.pressed ? 0.16 : area.containsMouse ? 0.08 : 0
    }
    Icon {
        anchors.centerIn: parent
        name: button.icon
        size: button.size
        color: button.color
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onClicked: button.clicked()
    }
}
