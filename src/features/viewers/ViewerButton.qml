import QtQuick
import QtQuick.Controls
import Ondril.Ui
import Ondril.Features

// The active viewer's avatar as a button; pressing it opens the viewer switcher.
ToolButton {
    id: button
    objectName: "viewerButton"
    required property ViewersModel viewers
    signal switcherWanted()

    implicitWidth: 48
    implicitHeight: 48
    focusPolicy: Qt.StrongFocus
    ToolTip.visible: hovered || visualFocus
    ToolTip.delay: 500
    ToolTip.text: qsTrId("viewers.switchTo")
    onClicked: button.switcherWanted()

    contentItem: Item {
        ViewerAvatar {
            anchors.centerIn: parent
            avatarRadius: 16
            label: button.viewers.activeLabel
            colour: button.viewers.activeColour
        }
    }
}
