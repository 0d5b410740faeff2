import QtQuick
import QtQuick.Controls
import Ondril.Ui

// The panel for carrying on with the latest item: its poster under a shade from the page's
// colour, the item's title and subtitle, how far it got, and Resume.
Rectangle {
    id: root
    objectName: "dashboardHero"
    required property var hero
    signal resume()

    // The page may drop the hero a moment before this panel goes.
    readonly property var shown: hero || ({ title: "", subtitle: "", poster: "", fraction: 0 })

    height: 200
    radius: 12
    color: Theme.cardFill
    clip: true

    Artwork {
        objectName: "heroArtwork"
        anchors.fill: parent
        source: root.shown.poster
        title: root.shown.title
        radius: 12
    }
    // Opaque at the start edge so the text reads, 55 % at the end edge so the poster shows.
    Rectangle {
        anchors.fill: parent
        radius: 12
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop {
                position: 0
                color: Qt.rgba(Theme.surface.r, Theme.surface.g, Theme.surface.b, root.LayoutMirroring.enabled ? 0.55 : 1)
            }
            GradientStop {
                position: 1
                color: Qt.rgba(Theme.surface.r, Theme.surface.g, Theme.surface.b, root.LayoutMirroring.enabled ? 1 : 0.55)
            }
        }
    }

    Column {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 20
        spacing: 6

        // Anchors and an explicit alignment, so right-to-left languages start at the right; a
        // Column alone keeps its children at the left.
        Label {
            objectName: "heroLabel"
            anchors.left: parent.left
            text: qsTrId("common.continueWatching").toLocaleUpperCase()
            color: Theme.primary
            font.pixelSize: 12
            font.weight: Font.DemiBold
            // Spacing letters apart would break the joined letters of Arabic script.
            font.letterSpacing: Texts.rightToLeft ? 0 : 1
        }
        Label {
            objectName: "heroTitle"
            width: parent.width
            text: root.shown.title
            horizontalAlignment: Text.AlignLeft
            color: Theme.foreground
            font.pixelSize: 22
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        Label {
            objectName: "heroSubtitle"
            width: parent.width
            visible: text.length > 0
            text: root.shown.subtitle
            horizontalAlignment: Text.AlignLeft
            color: Theme.muted
            elide: Text.ElideRight
        }
        Item { width: 1; height: 4 }
        Rectangle {
            objectName: "heroProgress"
            anchors.left: parent.left
            width: 220
            height: 4
            radius: 2
            color: Qt.rgba(Theme.foreground.r, Theme.foreground.g, Theme.foreground.b, 0.2)
            Rectangle {
                anchors.left: parent.left
                width: parent.width * Math.max(0, Math.min(1, root.shown.fraction))
                height: parent.height
                radius: 2
                color: Theme.primary
            }
        }
        Item { width: 1; height: 6 }
        FilledButton {
            objectName: "heroResume"
            anchors.left: parent.left
            focus: true
            iconName: "play_arrow"
            text: qsTrId("home.resume")
            onClicked: root.resume()
        }
    }
}
