import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ondril.Ui

// A page's top bar on the page's own surface (no tint when the content scrolls under it): an
// optional back button, the title at the start, and any actions given as children at the end.
Rectangle {
    id: bar
    property string title
    property bool showBack: false
    default property alias actions: actionRow.data
    signal back()

    implicitHeight: 64
    color: Theme.surface

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: bar.showBack ? 4 : 16
        anchors.rightMargin: 8
        spacing: 4

        ToolButton {
            objectName: "topBarBack"
            visible: bar.showBack
            contentItem: Icon { name: "arrow_back"; size: 24; mirror: true }
            onClicked: bar.back()
        }
        Label {
            objectName: "topBarTitle"
            Layout.fillWidth: true
            text: bar.title
            horizontalAlignment: Text.AlignLeft
            elide: Text.ElideRight
            font.pixelSize: Theme.titleSize
            font.weight: Theme.titleWeight
            color: Theme.foreground
        }
        Row {
            id: actionRow
            spacing: 4
        }
    }
}
