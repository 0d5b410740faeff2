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

    readonly property int padding: 32
    implicitWidth: Math.max(Math.ceil(metrics.advanceWidth), button.visible ? button.implicitWidth : 0) + 2 * padding
    implicitHeight: column.implicitHeight + 2 * padding

    TextMetrics {
        id: metrics
        font: messageLabel.font
        text: root.message
    }

    Column {
        id: column
        anchors.centerIn: parent
        // The message's natural width from metrics: a wrapping label's own implicit width follows
        // the width given to it, which would loop.
        width: Math.max(0, Math.min(Math.ceil(metrics.advanceWidth), root.width - 2 * root.padding))
        spacing: 12

        Icon {
            objectName: "emptyIcon"
            anchors.horizontalCenter: parent.horizontalCenter
            name: root.icon
            size: 40
            color: Theme.muted
        }
        Label {
            id: messageLabel
            objectName: "emptyMessage"
            width: parent.width
            text: root.message
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: Theme.muted
        }
        Item { width: 1; height: 4; visible: button.visible }
        FilledButton {
            id: button
            objectName: "emptyAction"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: root.actionLabel.length > 0
            text: root.actionLabel
            onClicked: root.action()
        }
    }
}
