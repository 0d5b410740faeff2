import QtQuick
import QtQuick.Controls
import Ondril.Ui

// One short fact of a detail page (a year, a running time, a genre) in a small rounded box.
Rectangle {
    id: chip
    required property string text

    implicitWidth: label.implicitWidth + 20
    implicitHeight: 28
    radius: 8
    color: "transparent"
    border.width: 1
    border.color: Theme.divider

    Label {
        id: label
        anchors.centerIn: parent
        text: chip.text
        font.pixelSize: 13
        color: Theme.foreground
    }
}
