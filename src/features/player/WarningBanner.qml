import QtQuick
import QtQuick.Controls
import Ondril.Ui
import Ondril.Features

// The amber warning over the video with a close button; a tap on the banner itself does nothing.
Rectangle {
    id: root
    property string text
    signal dismissed()

    readonly property color amber: "#FFB300"
    width: Math.min(520, parent ? parent.width - 32 : 520)
    implicitHeight: row.implicitHeight + 16
    radius: 12
    color: Qt.rgba(0.08, 0.08, 0.08, 0.92)
    border.color: Qt.rgba(1, 0.7, 0, 0.5)

    // Swallows taps so they do not toggle the controls below.
    MouseArea { anchors.fill: parent; hoverEnabled: true }

    Row {
        id: row
        anchors.verticalCenter: parent.verticalCenter
        x: 12
        width: parent.width - 16
        spacing: 10
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: "warning"
            size: 22
            color: root.amber
        }
        Label {
            objectName: "warningText"
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 22 - closeButton.width - 2 * parent.spacing
            text: root.text
            color: "white"
            wrapMode: Text.Wrap
        }
        PlayerButton {
            id: closeButton
            objectName: "warningDismiss"
            anchors.verticalCenter: parent.verticalCenter
            iconName: "close"
            iconSize: 20
            tip: qsTrId("player.warning.dismiss")
            onClicked: root.dismissed()
        }
    }
}
