import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ondril.Ui

// A viewer in a list: avatar, label, "Restricted" below for restricted viewers and a check for
// the active one; `trailing` adds items at the end (the edit button).
ItemDelegate {
    id: row
    property string label
    property int colour
    property bool restricted
    property bool active
    default property alias trailing: trailingRow.data

    leftPadding: 16
    rightPadding: 8
    implicitHeight: 64
    focusPolicy: Qt.StrongFocus
    Keys.onReturnPressed: row.clicked()
    Keys.onEnterPressed: row.clicked()

    contentItem: RowLayout {
        spacing: 16
        ViewerAvatar {
            avatarRadius: 18
            label: row.label
            colour: row.colour
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                objectName: "viewerLabel"
                Layout.fillWidth: true
                text: row.label
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
                color: Theme.foreground
                font.pixelSize: 16
            }
            Label {
                Layout.fillWidth: true
                visible: row.restricted
                text: qsTrId("viewers.restricted")
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
                color: Theme.muted
                font.pixelSize: 13
            }
        }
        Icon {
            objectName: "activeMark"
            visible: row.active
            name: "check_circle"
            color: Theme.primary
        }
        Row {
            id: trailingRow
            spacing: 0
        }
    }

    background: Rectangle {
        radius: Theme.radius
        color: row.down ? Qt.rgba(Theme.foreground.r, Theme.foreground.g, Theme.foreground.b, 0.12)
             : row.hovered ? Qt.rgba(Theme.foreground.r, Theme.foreground.g, Theme.foreground.b, 0.06)
             : "transparent"
        border.width: row.visualFocus || row.activeFocus ? 2 : 0
        border.color: Theme.primary
    }
}
