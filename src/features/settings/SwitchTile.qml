import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ondril.Ui

// A settings row with a switch at the end: an icon, the title and a help line. The switch shows
// `on` as the model holds it; a click, Enter or Space asks for the other value through switched().
ItemDelegate {
    id: tile
    property string iconName
    property string help
    property bool on: false
    signal switched(bool on)

    width: parent ? parent.width : implicitWidth
    leftPadding: 16
    rightPadding: 12
    topPadding: 10
    bottomPadding: 10
    implicitHeight: Math.max(help.length > 0 ? 68 : 56, implicitContentHeight + topPadding + bottomPadding)
    focusPolicy: Qt.StrongFocus
    opacity: enabled ? 1 : 0.45

    onClicked: tile.switched(!tile.on)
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
            visible: tile.iconName.length > 0
            name: tile.iconName
            size: 24
            color: Theme.muted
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
        Switch {
            objectName: "tileSwitch"
            checked: tile.on
            enabled: tile.enabled
            focusPolicy: Qt.NoFocus
            // The model decides: the switch shows what was stored, not what was clicked.
            onToggled: {
                tile.switched(checked)
                checked = Qt.binding(() => tile.on)
            }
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
