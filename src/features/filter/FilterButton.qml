import QtQuick
import QtQuick.Controls
import Ondril.Ui

// The title-bar button that opens the filter sheet; with conditions active its icon is filled and
// a badge shows how many.
ToolButton {
    id: button
    objectName: "filterButton"
    property int count: 0

    contentItem: Icon { name: button.count > 0 ? "filter_alt" : "filter_list"; size: 24; color: Theme.foreground }
    Accessible.name: ToolTip.text
    ToolTip.text: qsTrId("filter.title")
    ToolTip.visible: hovered

    Rectangle {
        objectName: "filterBadge"
        visible: button.count > 0
        x: button.width - width - 4
        y: 4
        width: Math.max(16, badgeText.implicitWidth + 8)
        height: 16
        radius: 8
        color: Theme.error
        Label {
            id: badgeText
            anchors.centerIn: parent
            text: button.count
            font.pixelSize: 10
            font.bold: true
            color: Theme.errorForeground
        }
    }
}
