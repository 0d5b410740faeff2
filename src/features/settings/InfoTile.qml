import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ondril.Ui

// A settings row that only tells: an icon, the title and at the end a value in faint text.
Control {
    id: tile
    property string iconName
    property string title
    property string value

    width: parent ? parent.width : implicitWidth
    leftPadding: 16
    rightPadding: 16
    topPadding: 10
    bottomPadding: 10
    implicitHeight: Math.max(52, implicitContentHeight + topPadding + bottomPadding)

    contentItem: RowLayout {
        spacing: 16
        Icon {
            visible: tile.iconName.length > 0
            name: tile.iconName
            size: 24
            color: Theme.muted
        }
        Label {
            objectName: "infoTitle"
            Layout.fillWidth: true
            text: tile.title
            horizontalAlignment: Text.AlignLeft
            wrapMode: Text.Wrap
            color: Theme.foreground
            font.pixelSize: 16
        }
        Label {
            objectName: "infoValue"
            Layout.maximumWidth: tile.width / 2
            text: tile.value
            horizontalAlignment: Text.AlignRight
            wrapMode: Text.Wrap
            color: Theme.muted
            font.pixelSize: 14
        }
    }
}
