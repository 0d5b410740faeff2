import QtQuick
import QtQuick.Controls
import Ondril.Ui

// A viewer drawn as a filled circle of its colour with the first character of its label in
// white capitals at 0.9 of the radius.
Rectangle {
    id: avatar
    property string label
    property int colour: 0
    property real avatarRadius: 18

    implicitWidth: 2 * avatarRadius
    implicitHeight: 2 * avatarRadius
    width: implicitWidth
    height: implicitHeight
    radius: avatarRadius
    color: AvatarLook.colourOf(colour)

    Text {
        objectName: "avatarInitial"
        anchors.centerIn: parent
        text: AvatarLook.initialOf(avatar.label)
        color: "white"
        font.bold: true
        font.pixelSize: Math.max(1, Math.round(0.9 * avatar.avatarRadius))
    }
}
