import QtQuick
import QtQuick.Controls
import Ondril.Ui
import Ondril.Features
import Ondril.Player
import Ondril.App

// The layer over the video: busy indicator, the fading controls (top bar, transport, seek and
// volume bars, information panel) and the warning banner. It holds the keyboard focus and hands
// every key to its model, which decides; the screen's actions come back out as signals.
FocusScope {
    id: root
    required property PlaybackController controller
    required property string title
    required property string subtitle
    required property bool isLive
    required property bool hasFavourite
    required property bool isFavourite
    required property string warningKey
    required property var warningValues
    required property bool canStep
    signal back()
    signal toggleFavourite()
    signal dismissWarning()
    signal next()
    signal previous()

    property alias model: controls

    PlayerControlsModel {
        id: controls
        controller: root.controller
        fullscreen: Fullscreen
        canStep: root.canStep
        onBackRequested: root.back()
        onNextRequested: root.next()
        onPreviousRequested: root.previous()
    }

    Keys.onPressed: (event) => { event.accepted = controls.handleKey(event.key, event.isAutoRepeat) }

    MouseArea {
        objectName: "playerSurface"
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton
        onPositionChanged: controls.show()
        onClicked: controls.tap()
        onDoubleClicked: controls.doubleTap()
    }

    // 1: busy, whatever the controls do.
    Column {
        anchors.centerIn: parent
        spacing: 12
        visible: controls.showsSpinner
        BusyIndicator {
            objectName: "playerSpinner"
            anchors.horizontalCenter: parent.horizontalCenter
            running: parent.visible
        }
        Label {
            objectName: "reconnectingText"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: controls.isReconnecting
            text: Texts.fill(qsTrId("player.reconnecting"), { n: controls.reconnectAttempts })
            color: "white"
        }
    }

    // 2: the controls that fade.
    Item {
        id: layer
        objectName: "controlsLayer"
        anchors.fill: parent
        opacity: controls.shown ? 1 : 0
        visible: opacity > 0
        enabled: controls.shown
        Behavior on opacity { NumberAnimation { duration: 180 } }

        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0.0; color: Qt.rgba(0, 0, 0, 0.7) }
                GradientStop { position: 0.25; color: "transparent" }
                GradientStop { position: 0.667; color: "transparent" }
                GradientStop { position: 1.0; color: Qt.rgba(0, 0, 0, 0.78) }
            }
        }

        // Top bar.
        Row {
            id: topBar
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: 12 }
            spacing: 6
            PlayerButton {
                objectName: "backButton"
                anchors.verticalCenter: parent.verticalCenter
                iconName: "arrow_back"
                mirror: true
                iconSize: 24
                tip: qsTrId("common.back")
                onClicked: root.back()
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: topBar.width - x - trailing.width - topBar.spacing
                Label {
                    objectName: "playerTitle"
                    width: parent.width
                    text: root.title
                    color: "white"
                    font.pixelSize: 20
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Label {
                    objectName: "playerSubtitle"
                    width: parent.width
                    visible: root.subtitle.length > 0
                    text: root.subtitle
                    color: Qt.rgba(1, 1, 1, 0.75)
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
            Row {
                id: trailing
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                Rectangle {
                    objectName: "liveBadge"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: root.isLive
                    width: liveText.implicitWidth + 14
                    height: 24
                    radius: 4
                    color: "#E53935"
                    Label {
                        id: liveText
                        anchors.centerIn: parent
                        text: qsTrId("player.live")
                        color: "white"
                        font.pixelSize: 12
                        font.weight: Font.Bold
                    }
                }
                Item { width: 6; height: 1; visible: root.isLive }
                PlayerButton {
                    objectName: "favouriteButton"
                    visible: root.hasFavourite
                    iconName: root.isFavourite ? "favorite" : "favorite_border"
                    ink: root.isFavourite ? "#E53935" : "white"
                    iconSize: 24
                    tip: root.isFavourite ? qsTrId("common.removeFromFavourites") : qsTrId("common.addToFavourites")
                    onClicked: root.toggleFavourite()
                }
                PlayerButton {
                    objectName: "fullscreenButton"
                    iconName: Fullscreen.isOn ? "fullscreen_exit" : "fullscreen"
                    iconSize: 24
                    tip: Fullscreen.isOn ? qsTrId("player.exitFullscreen") : qsTrId("player.fullscreen")
                    onClicked: controls.toggleFullscreen()
                }
                PlayerButton {
                    id: optionsButton
                    objectName: "optionsButton"
                    iconName: "aspect_ratio"
                    iconSize: 24
                    tip: qsTrId("player.aspectRatio")
                    onClicked: {
                        controls.noteOptionsOpened()
                        optionsMenu.open()
                    }
                    PlayerMenu {
                        id: optionsMenu
                        objectName: "optionsMenu"
                        y: parent.height + 4
                        x: parent.width - width
                        entries: controls.optionsEntries
                        onChosen: (action, value) => controls.choose(action, value)
                        onClosed: root.forceActiveFocus()
                    }
                }
                PlayerButton {
                    objectName: "infoButton"
                    iconName: "info_outline"
                    iconSize: 24
                    highlighted: controls.showStats
                    tip: qsTrId("player.playbackInfo")
                    onClicked: controls.toggleStats()
                }
                PlayerButton {
                    objectName: "tracksButton"
                    visible: controls.hasTrackMenu
                    iconName: "subtitles"
                    iconSize: 24
                    tip: qsTrId("player.audioAndSubtitles")
                    onClicked: tracksMenu.open()
                    PlayerMenu {
                        id: tracksMenu
                        objectName: "tracksMenu"
                        y: parent.height + 4
                        x: parent.width - width
                        entries: controls.trackEntries
                        onChosen: (action, value) => controls.choose(action, value)
                        onClosed: root.forceActiveFocus()
                    }
                }
            }
        }

        // Centre transport.
        Row {
            objectName: "transport"
            anchors.centerIn: parent
            spacing: 20
            PlayerButton {
                objectName: "previousButton"
                anchors.verticalCenter: parent.verticalCenter
                visible: root.canStep
                iconName: "skip_previous"
                tip: qsTrId("player.previousChannel")
                onClicked: { root.previous(); controls.show() }
            }
            PlayerButton {
                objectName: "back10Button"
                anchors.verticalCenter: parent.verticalCenter
                visible: controls.isSeekable
                iconName: "replay_10"
                tip: qsTrId("player.back10")
                onClicked: controls.skip(-10000)
            }
            PlayerButton {
                objectName: "playPauseButton"
                anchors.verticalCenter: parent.verticalCenter
                iconName: controls.isPlaying ? "pause" : "play_arrow"
                iconSize: 40
                tip: controls.isPlaying ? qsTrId("player.pause") : qsTrId("player.play")
                onClicked: { controls.playPause(); controls.show() }
            }
            PlayerButton {
                objectName: "forward10Button"
                anchors.verticalCenter: parent.verticalCenter
                visible: controls.isSeekable
                iconName: "forward_10"
                tip: qsTrId("player.forward10")
                onClicked: controls.skip(10000)
            }
            PlayerButton {
                objectName: "nextButton"
                anchors.verticalCenter: parent.verticalCenter
                visible: root.canStep
                iconName: "skip_next"
                tip: qsTrId("player.nextChannel")
                onClicked: { root.next(); controls.show() }
            }
        }

        // Bottom bar.
        Column {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 16 }
            spacing: 2
            Row {
                objectName: "seekRow"
                visible: controls.isSeekable
                width: parent.width
                spacing: 12
                Label {
                    objectName: "positionText"
                    anchors.verticalCenter: parent.verticalCenter
                    text: controls.positionText
                    color: "white"
                }
                Slider {
                    id: seekSlider
                    objectName: "seekSlider"
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - x - durationLabel.width - parent.spacing
                    focusPolicy: Qt.NoFocus
                    from: 0
                    to: controls.sliderMax
                    live: true
                    // Follows the player, except while the hand is on it.
                    Binding on value { value: controls.sliderValue; when: !seekSlider.pressed }
                    onMoved: controls.dragTo(value)
                    onPressedChanged: if (!pressed) controls.release(value)
                }
                Label {
                    id: durationLabel
                    objectName: "durationText"
                    anchors.verticalCenter: parent.verticalCenter
                    text: controls.durationText
                    color: "white"
                }
            }
            Row {
                width: parent.width
                spacing: 8
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: controls.volume === 0 ? "volume_off" : "volume_up"
                    color: "white"
                }
                Slider {
                    objectName: "volumeSlider"
                    anchors.verticalCenter: parent.verticalCenter
                    width: 140
                    focusPolicy: Qt.NoFocus
                    from: 0
                    to: 100
                    value: controls.volume
                    onMoved: { controls.setVolume(value); controls.show() }
                }
                Label {
                    objectName: "onAirText"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: controls.showsOnAir
                    text: Texts.fill(qsTrId("live.onAirFor"), { time: controls.positionText })
                    color: Qt.rgba(1, 1, 1, 0.8)
                }
            }
        }

        PlayerInfoPanel {
            objectName: "infoPanel"
            anchors { right: parent.right; top: parent.top; topMargin: 72; rightMargin: 16 }
            visible: controls.showStats
            controls: controls
        }
    }

    // 3: the warning, whatever the controls do.
    WarningBanner {
        objectName: "warningBanner"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 96
        visible: root.warningKey.length > 0
        text: { Texts.code; return root.warningKey.length > 0 ? Texts.t(root.warningKey, root.warningValues) : "" }
        onDismissed: root.dismissWarning()
    }
}
