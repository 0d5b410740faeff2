import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ondril.Ui

// A list row with corners of 12: a title, an optional smaller muted line below it, an optional
// leading icon and an optional check mark at the end.
ItemDelegate {
    id: row
    property string subtitle
    property string iconName
    property bool checkMark: false

    topInset: 0
    bottomInset: 0
    leftPadding: 16
    rightPadding: 16
    topPadding: 8
    bottomPadding: 8
    implicitHeight: Math.max(subtitle.length > 0 ? 64 : 48, implicitContentHeight + topPadding + bottomPadding)

    contentItem: RowLayout {
        spacing: 16
        Icon {
            visible: row.iconName.length > 0
            name: row.iconName
            size: 24
            color: Theme.muted
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                objectName: "rowTitle"
                Layout.fillWidth: true
                text: row.text
                elide: Text.ElideRight
                color: Theme.foreground
                font.pixelSize: 16
            }
            Label {
                objectName: "rowSubtitle"
                Layout.fillWidth: true
                visible: row.subtitle.length > 0
                text: row.subtitle
                elide: Text.ElideRight
                color: Theme.muted
                font.pixelSize: 13
            }
        }
        Icon {
            objectName: "rowCheck"
            visible: row.checkMark
            name: "check"
            size: 22
            color: Theme.primary
        }
    }

    background: Rectangle {
        radius: Theme.radius
        color: row.down ? Qt.rgba(Theme.foreground.r, Theme.foreground.g, Theme.foreground.b, 0.12)
             : row.visualFocus || row.hovered ? Qt.rgba(Theme.foreground.r, Theme.foreground.g, Theme.foreground.b, 0.06)
             : "transparent"
        border.width: row.visualFocus ? 2 : 0
        border.color: Theme.primary
    }
}
