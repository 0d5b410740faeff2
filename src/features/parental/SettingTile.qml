import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ondril.Ui

// A settings row: a title, an optional muted second line, and at the end a chevron or a switch
// (`switchable`). Enter, Space or a click run it; a disabled tile is dimmed and skipped.
ItemDelegate {
    id: tile
    property string subtitle
    property bool switchable: false
    property bool on: false
    property bool chevron: false
    signal switched(bool on)

    width: parent ? parent.width : implicitWidth
    leftPadding: 16
    rightPadding: 16
    topPadding: 10
    bottomPadding: 10
    implicitHeight: Math.max(subtitle.length > 0 ? 68 : 52, implicitContentHeight + topPadding + bottomPadding)
    focusPolicy: Qt.StrongFocus
    opacity: enabled ? 1 : 0.45

    onClicked: if (switchable) tile.switched(!tile.on)
    Keys.onReturnPressed: tile.clicked()
    Keys.onEnterPressed: tile.clicked()

    contentItem: RowLayout {
        spacing: 16
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                objectName: "tileTitle"
                Layout.fillWidth: true
                text: tile.text
                horizontalAlignment: Text.AlignLeft
                wrapMode: Text.Wrap
                color: Theme.foreground
                font.pixelSize: 16
            }
            Label {
                objectName: "tileSubtitle"
                Layout.fillWidth: true
                visible: tile.subtitle.length > 0
                text: tile.subtitle
                horizontalAlignment: Text.AlignLeft
                wrapMode: Text.Wrap
                color: Theme.muted
                font.pixelSize: 13
            }
        }
        Switch {
            objectName: "tileSwitch"
            visible: tile.switchable
            checked: tile.on
            enabled: tile.enabled
            focusPolicy: Qt.NoFocus
            onToggled: tile.switched(checked)
        }
        Icon {
            visible: tile.chevron
            name: "chevron_right"
            mirror: true
            color: Theme.muted
        }
    }

    background: Rectangle {
        radius: Theme.radius
        color: tile.down ? Qt.rgba(Theme.foreground.r, Theme.foreground.g, Theme.foreground.b, 0.12)
             : tile.hovered ? Qt.rgba(Theme.foreground.r, Theme.foreground.g, Theme.foreground.b, 0.06)
             : "transparent"
        border.width: tile.visualFocus ? 2 : 0
        border.color: Theme.primary
    }
}
