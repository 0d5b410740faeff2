import QtQuick
import QtQuick.Controls
import Ondril.Ui
import Ondril.App

// The first screen by the session's phase; pages pushed above it (the playlists screen) stay
// until they are closed. Holds no state of its own.
StackView {
    id: stack
    objectName: "rootStack"
    property Session session

    function openProfiles() {
        stack.push(Qt.resolvedUrl("../Features/profiles/ProfilesScreen.qml"), { session: App.session })
    }

    initialItem: Rectangle {
        objectName: "rootPage"
        color: Theme.surface

        Loader {
            id: body
            objectName: "rootBody"
            anchors.fill: parent
            sourceComponent: {
                switch (App.phase) {
                case "needsProfile": return firstRun
                case "connecting": return connecting
                case "ready": return ready
                case "failed": return failed
                }
                return starting
            }
        }
    }

    Component {
        id: starting
        LoadingView {
            objectName: "startingView"
            label: qsTrId("failure.starting")
        }
    }
    Component {
        id: connecting
        LoadingView {
            objectName: "connectingView"
            label: Texts.fill(qsTrId("failure.connectingTo"), { name: App.connectingName })
        }
    }
    Component {
        id: firstRun
        SafeLoader {
            objectName: "firstRunForm"
            source: Qt.resolvedUrl("../Features/login/PlaylistFormScreen.qml")
            onLoaded: {
                item.firstRun = true
                item.session = Qt.binding(() => stack.session)
            }
        }
    }
    Component {
        id: failed
        FailureView {
            objectName: "failureView"
            failure: stack.session.failure
            hasSecondary: true
            secondaryLabel: qsTrId("profiles.title")
            onRetry: App.reconnect()
            onSecondary: stack.openProfiles()
        }
    }
    // Stands in for the home screen until it exists.
    Component {
        id: ready
        // The loader sizes its item to the page; the column sits in the middle of it.
        Item {
            objectName: "temporaryHome"
            Column {
                anchors.centerIn: parent
                spacing: 8
                Label {
                    objectName: "readyProfileName"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: App.profileName
                    color: Theme.foreground
                    font.pixelSize: 24
                }
                Label {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "Temporary page: the home screen is not built yet."
                    color: Theme.muted
                }
            }
        }
    }
}
