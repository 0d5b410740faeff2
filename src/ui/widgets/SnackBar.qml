import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ondril.Ui

// A short message floating above the bottom of the content, with corners of 12 and an optional
// action; it hides itself after `timeout` ms. Place it in the page and call show().
Rectangle {
    id: bar
    property string message
    property string actionLabel
    property int timeout: 4000
    signal action()

    function show(text, label) {
        message = text
        actionLabel = label === undefined ? "" : label
        visible = true
        hideTimer.restart()
    }
    function hide() {
        hideTimer.stop()
        visible = false
    }

    visible: false
    anchors.bottom: parent ? parent.bottom : undefined
    anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
    anchors.bottomMargin: 16
    width: parent ? Math.min(560, parent.width - 32) : 320
    implicitHeight: Math.max(48, row.implicitHeight + 16)
    radius: Theme.radius
    color: Theme.inverseSurface
    z: 100

    Timer {
        id: hideTimer
        interval: bar.timeout
        onTriggered: bar.visible = false
    }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 8
        Label {
            objectName: "snackMessage"
            Layout.fillWidth: true
            text: bar.message
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            color: Theme.inverseForeground
        }
        TextButton {
            visible: bar.actionLabel.length > 0
            text: bar.actionLabel
            ink: Theme.inversePrimary
            onClicked: { bar.hide(); bar.action() }
        }
    }
}
