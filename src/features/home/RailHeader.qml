import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ondril.Ui

// The rail's top entry: who is watching and from which playlist. Extended, the avatar with the
// viewer's label above the playlist name and a chevron; narrow, the avatar alone with both in
// its tooltip. A tap opens the viewer switcher.
ItemDelegate {
    id: header
    objectName: "railHeader"
    property bool extended: false
    property string viewerLabel
    // The stored name, unchanged (empty for the default viewer), for the narrow tooltip.
    property string viewerName
    property int viewerColour
    property string playlistName

    padding: 8
    implicitWidth: extended ? 240 + leftPadding + rightPadding : 56
    implicitHeight: 56
    focusPolicy: Qt.StrongFocus
    Keys.onReturnPressed: header.clicked()
    Keys.onEnterPressed: header.clicked()

    ToolTip.visible: !extended && (hovered || visualFocus)
    ToolTip.delay: 500
    ToolTip.text: header.viewerName + " - " + header.playlistName

    contentItem: RowLayout {
        spacing: 12
        ViewerAvatar {
            objectName: "railAvatar"
            Layout.alignment: header.extended ? Qt.AlignVCenter : Qt.AlignCenter
            avatarRadius: 18
            label: header.viewerLabel
            colour: header.viewerColour
        }
        ColumnLayout {
            visible: header.extended
            Layout.fillWidth: true
            spacing: 0
            Label {
                objectName: "railViewerLabel"
                Layout.fillWidth: true
                text: header.viewerLabel
                elide: Text.ElideRight
                maximumLineCount: 1
                horizontalAlignment: Text.AlignLeft
                color: Theme.foreground
                font.pixelSize: 15
                font.weight: Font.DemiBold
            }
            Label {
                objectName: "railPlaylistName"
                Layout.fillWidth: true
                text: header.playlistName
                elide: Text.ElideRight
                maximumLineCount: 1
                horizontalAlignment: Text.AlignLeft
                color: Theme.muted
                font.pixelSize: 12
            }
        }
        Icon {
            visible: header.extended
            name: "unfold_more"
            size: 18
            color: Theme.muted
        }
    }

    background: Rectangle {
        radius: 12
        color: header.down ? Qt.rgba(Theme.foreground.r, Theme.foreground.g, Theme.foreground.b, 0.12)
             : header.hovered ? Qt.rgba(Theme.foreground.r, Theme.foreground.g, Theme.foreground.b, 0.06)
             : "transparent"
        border.width: header.visualFocus ? 2 : 0
        border.color: Theme.primary
    }
}
