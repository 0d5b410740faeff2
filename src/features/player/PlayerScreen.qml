import QtQuick
import QtQuick.Controls
import Ondril.Ui
import Ondril.Features
import Ondril.Player
import Ondril.App

// The full-window player, pushed over the shell with the item to play and, from the channel list,
// the channels to step through. Black, filled by the video; over it the controls, or the failure
// with Try again and Go back. Its model owns the playback and ends it when the page goes.
Rectangle {
    id: root
    objectName: "playerScreen"
    required property var playable
    // A ChannelSequence (or nothing) and the playable's place in it.
    property var channels
    property int channelIndex: -1
    // Asks whoever pushed the page to close it.
    signal closeRequested()

    property alias model: screen

    function leave() { root.closeRequested() }

    color: "black"
    focus: true

    PlayerScreenModel {
        id: screen
        session: App.session
        fullscreen: Fullscreen
        playable: root.playable
        channels: root.channels
        channelIndex: root.channelIndex
    }
    Component.onCompleted: screen.start()
    Component.onDestruction: screen.close()

    VideoOutput {
        objectName: "playerVideo"
        anchors.fill: parent
        engine: screen.controller ? screen.controller.engine : null
        fit: screen.controller ? screen.controller.fit : 0
        subtitleStyle: screen.subtitleStyle
    }

    PlayerControls {
        id: controls
        objectName: "playerControls"
        anchors.fill: parent
        visible: !screen.showsFailure
        focus: !screen.showsFailure
        controller: screen.controller
        title: screen.title
        subtitle: screen.subtitle
        isLive: screen.isLive
        hasFavourite: screen.hasFavourite
        isFavourite: screen.isFavourite
        warningKey: screen.warningKey
        warningValues: screen.warningValues
        canStep: screen.canChangeChannel
        onBack: root.leave()
        onToggleFavourite: screen.toggleFavourite()
        onDismissWarning: screen.controller.dismissWarning()
        onNext: screen.next()
        onPrevious: screen.previous()
    }

    Rectangle {
        objectName: "playerFailure"
        anchors.fill: parent
        visible: screen.showsFailure
        color: Qt.rgba(0, 0, 0, 0.87)
        // The failure layer takes the pointer, so nothing below reacts.
        MouseArea { anchors.fill: parent }
        FailureView {
            anchors.centerIn: parent
            width: parent.width
            failure: screen.failure
            hasSecondary: true
            secondaryLabel: qsTrId("player.goBack")
            onRetry: screen.retry()
            onSecondary: root.leave()
        }
    }
}
