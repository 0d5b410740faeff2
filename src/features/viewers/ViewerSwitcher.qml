import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ondril.Ui
import Ondril.Features

// The viewer switcher sheet: one row per viewer (a tap switches and closes), then "Manage
// viewers" and the playlist. The host opens the pages it asks for.
BottomSheet {
    id: sheet
    objectName: "viewerSwitcher"
    required property ViewersModel viewers
    property string playlistName
    signal manageWanted()
    signal playlistsWanted()

    onOpened: Qt.callLater(() => { if (rows.count > 0) rows.itemAt(0).forceActiveFocus() })

    Label {
        objectName: "switcherHeading"
        width: parent.width
        leftPadding: 24
        rightPadding: 24
        bottomPadding: 8
        text: qsTrId("viewers.switchTo")
        horizontalAlignment: Text.AlignLeft
        font.pixelSize: 18
        font.weight: Font.DemiBold
        color: Theme.foreground
    }
    Repeater {
        id: rows
        model: sheet.viewers
        delegate: ViewerRow {
            required property string viewerId
            required property int index
            required label
            required colour
            required restricted
            required active
            objectName: "switch_" + (viewerId.length > 0 ? viewerId : "default")
            width: parent ? parent.width - 16 : 0
            x: 8
            KeyNavigation.down: rows.itemAt(index + 1) || manage
            onClicked: {
                const id = viewerId
                sheet.close()
                sheet.viewers.switchTo(id)
            }
        }
    }
    Divider {
        width: parent.width
        opacity: 1
    }
    ListRow {
        id: manage
        objectName: "manageViewers"
        width: parent.width - 16
        x: 8
        iconName: "manage_accounts"
        text: qsTrId("viewers.manage")
        KeyNavigation.down: playlist
        onClicked: {
            sheet.close()
            sheet.manageWanted()
        }
    }
    ListRow {
        id: playlist
        objectName: "switcherPlaylist"
        width: parent.width - 16
        x: 8
        iconName: "playlist_play"
        text: qsTrId("settings.playlist")
        subtitle: sheet.playlistName
        onClicked: {
            sheet.close()
            sheet.playlistsWanted()
        }
    }
}
