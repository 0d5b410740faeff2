import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ondril.Ui

// A settings row that opens something: an icon (or the viewer's avatar), the title, a help line
// when there is one, and at the end the current value in the accent colour (one line, at most
// 170 wide) and a chevron. Up and Down move between rows; Enter, Space or a click run it.
ItemDelegate {
    id: tile
    property string iconName
    property string help
    property string value
    property bool chevron: true
    // The viewer tile shows the viewer's avatar in place of the icon.
    property bool avatar: false
    property string avatarLabel
    property int avatarColour: 0

    width: parent ? parent.width : implicitWidth
    leftPadding: 16
    rightPadding: 12
    topPadding: 10
    bottomPadding: 10
    implicitHeight: Math.max(help.length > 0 ? 68 : 56, implicitContentHeight + topPadding + bottomPadding)
    focusPolicy: Qt.StrongFocus
    opacity: enabled ? 1 : 0.45

    Keys.onReturnPressed: tile.clicked()
    Keys.onEnterPressed: tile.clicked()
    Keys.onUpPressed: tile.nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
    Keys.onDownPressed: tile.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
    onActiveFocusChanged: if (activeFocus) scroller.reveal()
    FocusScroller {
        id: scroller
        item: tile
        alignment: 0.5
    }

    contentItem: RowLayout {
        spacing: 16
        Icon {
            visible: !tile.avatar && tile.iconName.length > 0
            name: tile.iconName
            size: 24
            color: Theme.muted
        }
        ViewerAvatar {
            visible: tile.avatar
            avatarRadius: 18
            label: tile.avatarLabel
            colour: tile.avatarColour
        }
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
                objectName: "tileHelp"
                Layout.fillWidth: true
                visible: tile.help.length > 0
                text: tile.help
                horizontalAlignment: Text.AlignLeft
                wrapMode: Text.Wrap
                color: Theme.muted
                font.pixelSize: 13
            }
        }
        Label {
            objectName: "tileValue"
            visible: tile.value.length > 0
            Layout.maximumWidth: 170
            text: tile.value
            maximumLineCount: 1
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignRight
            color: Theme.primary
            font.pixelSize: 14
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
