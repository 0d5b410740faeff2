import QtQuick
import QtQuick.Controls
import Ondril.Ui

// One poster of the film or series grid: the artwork (2:3) with the rating chip, the favourite heart
// and the resume progress over it, and the title in up to two lines below. Activating it opens the
// item; the heart takes its own clicks.
FocusableItem {
    id: tile
    required property string title
    required property string poster
    // 0 when there is none; shown only when positive.
    required property real rating
    required property real progress
    required property bool favourite
    signal open()
    signal toggleFavourite()

    radius: 12
    scrollAlignment: 0.5
    // The poster and two lines of title: the focus ring closes under the title, not at the cell's end.
    implicitHeight: art.height + 6 + Math.ceil(2 * titleMetrics.height) + 8
    onActivated: tile.open()

    Accessible.role: Accessible.Button
    Accessible.name: tile.title

    Artwork {
        id: art
        // Apart from the tiles whose item has no poster, which keep the placeholder for good.
        objectName: tile.poster.length > 0 ? "posterArtwork" : "posterMissing"
        width: parent.width
        height: Math.round(width * 1.5)
        source: tile.poster
        title: tile.title
        fallbackIcon: "movie"
        radius: tile.radius

        Rectangle {
            objectName: "ratingChip"
            visible: tile.rating > 0
            x: Texts.rightToLeft ? parent.width - width - 6 : 6
            y: 6
            width: ratingRow.implicitWidth + 12
            height: 22
            radius: 11
            color: Qt.rgba(0, 0, 0, 0.65)
            Row {
                id: ratingRow
                anchors.centerIn: parent
                spacing: 3
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "star"
                    size: 14
                    color: "#ffc107"
                }
                Label {
                    objectName: "ratingText"
                    anchors.verticalCenter: parent.verticalCenter
                    text: tile.rating.toFixed(1)
                    color: "white"
                    font.pixelSize: 12
                    font.bold: true
                }
            }
        }

        Rectangle {
            objectName: "progressBar"
            visible: tile.progress > 0
            anchors.bottom: parent.bottom
            width: parent.width
            height: 3
            color: Qt.rgba(0, 0, 0, 0.5)
            Rectangle {
                width: parent.width * Math.min(1, Math.max(0, tile.progress))
                height: parent.height
                color: Theme.primary
            }
        }
    }

    FontMetrics {
        id: titleMetrics
        font: titleLabel.font
    }

    Label {
        id: titleLabel
        objectName: "posterTitle"
        anchors.top: art.bottom
        anchors.topMargin: 6
        x: 4
        width: parent.width - 8
        text: tile.title
        color: Theme.foreground
        font.pixelSize: 13
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
    }

    // A child of the tile itself, not of its content: the content lies under the tile's press area,
    // which would take its clicks. A plain press area rather than a styled button: a grid builds and
    // rebinds many tiles while it scrolls.
    Item {
        objectName: "favouriteButton"
        parent: tile
        z: 2
        x: Texts.rightToLeft ? 2 : tile.width - width - 2
        y: 2
        width: 36
        height: 36
        Accessible.role: Accessible.Button
        Accessible.name: ToolTip.text
        ToolTip.text: tile.favourite ? qsTrId("common.removeFromFavourites") : qsTrId("common.addToFavourites")
        ToolTip.visible: heartArea.containsMouse
        Rectangle {
            anchors.fill: parent
            anchors.margins: 4
            radius: width / 2
            color: heartArea.pressed ? Qt.rgba(0, 0, 0, 0.6) : Qt.rgba(0, 0, 0, 0.35)
        }
        Icon {
            anchors.centerIn: parent
            name: tile.favourite ? "favorite" : "favorite_border"
            size: 18
            color: tile.favourite ? "#e53935" : "white"
        }
        MouseArea {
            id: heartArea
            anchors.fill: parent
            hoverEnabled: true
            onClicked: tile.toggleFavourite()
        }
    }
}
