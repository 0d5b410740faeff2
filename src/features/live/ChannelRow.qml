import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ondril.Ui
import Ondril.Features

// One channel of the Live TV list, 72 high: number, logo, name with a catch-up mark and the
// programme on air, the favourite heart and the guide button. Activating plays the channel; a long
// press opens its guide. The roles come from the channel list model.
FocusableItem {
    id: row
    required property int index
    required property string itemId
    required property string name
    required property string artwork
    required property var number
    required property bool hasArchive
    required property bool favourite
    property EpgController guides
    signal play()
    signal guide()
    signal toggleFavourite()

    height: 72
    radius: 12
    scrollAlignment: 0.4
    hasLongPress: true
    Accessible.role: Accessible.Button
    Accessible.name: row.name
    onActivated: row.play()
    onLongPressed: row.guide()

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 4
        anchors.rightMargin: 4
        spacing: 8

        Label {
            objectName: "channelNumber"
            Layout.preferredWidth: 40
            horizontalAlignment: Text.AlignHCenter
            text: row.number >= 1 ? String(row.number) : ""
            font.pixelSize: 13
            color: Theme.muted
        }
        Artwork {
            Layout.preferredWidth: 48
            Layout.preferredHeight: 48
            source: row.artwork
            title: row.name
            fallbackIcon: "live_tv"
            crop: false
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 4
            spacing: 4
            Item {
                Layout.fillWidth: true
                Layout.preferredHeight: nameLabel.implicitHeight
                Label {
                    id: nameLabel
                    objectName: "channelName"
                    width: Math.min(implicitWidth, parent.width - (hasArchiveIcon.visible ? 22 : 0))
                    text: row.name
                    font.weight: Font.DemiBold
                    font.pixelSize: 15
                    color: Theme.foreground
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Icon {
                    id: hasArchiveIcon
                    objectName: "catchupMark"
                    x: nameLabel.width + 6
                    anchors.verticalCenter: nameLabel.verticalCenter
                    visible: row.hasArchive
                    name: "history"
                    size: 16
                    color: Theme.muted
                }
            }
            NowLine {
                Layout.fillWidth: true
                programme: row.guides ? (row.guides.revision, row.guides.nowFor(row.itemId)) : null
            }
        }
        // Room for the buttons, which sit above the row's own press area.
        Item { Layout.preferredWidth: actions.width }
    }

    // Children of the row itself, not of its clipped content, so they stay above the press glow.
    Row {
        id: actions
        parent: row
        z: 2
        anchors.right: parent.right
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        IconButton {
            objectName: "favouriteButton"
            icon: row.favourite ? "favorite" : "favorite_border"
            color: row.favourite ? "#e53935" : Theme.muted
            toolTip: row.favourite ? qsTrId("common.removeFromFavourites") : qsTrId("common.addToFavourites")
            onClicked: row.toggleFavourite()
        }
        IconButton {
            objectName: "guideButton"
            icon: "list"
            toolTip: qsTrId("live.guide")
            onClicked: row.guide()
        }
    }
}
