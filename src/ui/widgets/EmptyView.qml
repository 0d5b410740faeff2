import QtQuick
import QtQuick.Controls
import Ondril.Ui

// An empty list's message with an icon and, when actionLabel is set, a button below.
Item {
    id: root
    property string message
    property string icon: "inbox"
    property string actionLabel
    signal action()
    implicitWidth: column.implicitWidth + 64
    implicitHeight: column.implicitHeight + 64

    Column {
        id: column
        anchors.centerIn: parent
        width: Math.min(implicitWidth, root.width - 64)
        spacing: 12

        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: root.icon
            size: 40
            color: Theme.muted
        }
        Label {
            objectName: "emptyMessage"
            width: parent.width
            text: root.message
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: Theme.muted
        }
        Button {
            objectName: "emptyAction"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: root.actionLabel.length > 0
            highlighted: true
            text: root.actionLabel
            onClicked: root.action()
        }
    }
}
