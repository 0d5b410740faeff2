import QtQuick
import QtQuick.Controls
import Ondril.Ui

// One destination of the bar or rail: its icon in a pill that fills when selected, and its
// label below (bar, narrow rail: only the selected one's) or beside it (extended rail).
ItemDelegate {
    id: entry
    required property int index
    required property var modelData
    property bool selected: false
    property bool extended: false
    property bool labelShown: true

    readonly property string label: { Texts.code; return Texts.t(modelData.textKey) }
    focusPolicy: Qt.StrongFocus
    padding: 0
    implicitHeight: extended ? 56 : 64
    Keys.onReturnPressed: entry.clicked()
    Keys.onEnterPressed: entry.clicked()

    contentItem: Item {
        Rectangle {
            id: pill
            objectName: "navPill"
            x: entry.extended ? 12 : (parent.width - width) / 2
            y: entry.extended ? (parent.height - height) / 2 : (entry.labelShown ? 6 : (parent.height - height) / 2)
            width: entry.extended ? parent.width - 24 : 56
            height: entry.extended ? 48 : 32
            radius: height / 2
            color: entry.selected ? Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.22) : "transparent"
            border.width: entry.visualFocus ? 2 : 0
            border.color: Theme.primary

            Row {
                anchors.verticalCenter: parent.verticalCenter
                x: entry.extended ? 16 : (parent.width - width) / 2
                spacing: 12
                Icon {
                    name: entry.selected ? entry.modelData.selectedIcon : entry.modelData.icon
                    size: 24
                    color: entry.selected ? Theme.primary : Theme.muted
                }
                Label {
                    visible: entry.extended
                    anchors.verticalCenter: parent.verticalCenter
                    text: entry.label
                    color: entry.selected ? Theme.foreground : Theme.muted
                    font.pixelSize: 14
                    font.weight: entry.selected ? Font.DemiBold : Font.Normal
                }
            }
        }
        Label {
            objectName: "navLabel"
            visible: !entry.extended && entry.labelShown
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: pill.bottom
            anchors.topMargin: 4
            width: parent.width - 4
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            text: entry.label
            color: entry.selected ? Theme.foreground : Theme.muted
            font.pixelSize: 12
            font.weight: entry.selected ? Font.DemiBold : Font.Normal
        }
    }
    background: Item {}
}
