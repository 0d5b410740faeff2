import QtQuick
import QtQuick.Controls
import Ondril.Ui
import Ondril.Features
import Ondril.App

// The first screen by the session's phase, and above it the pages the navigator opens. Back,
// Escape, Alt+Left and the mouse's back button close the top page; with none open they go to the
// first screen's own back(), when it has one. Holds no state of its own.
StackView {
    id: stack
    objectName: "rootStack"
    required property Session session

    function goBack() {
        if (Navigator.back())
            return true
        return body.item && typeof body.item.back === "function" ? body.item.back() : false
    }

    // The keyboard follows the top page, and returns to the first screen when the last one closes.
    focus: true
    onCurrentItemChanged: if (currentItem) currentItem.forceActiveFocus()

    Keys.onPressed: (event) => {
        const back = event.key === Qt.Key_Escape || event.key === Qt.Key_Back
                || (event.key === Qt.Key_Left && event.modifiers === Qt.AltModifier)
        if (back && !event.isAutoRepeat)
            event.accepted = stack.goBack()
    }
    TapHandler {
        acceptedButtons: Qt.BackButton
        onTapped: stack.goBack()
    }

    Connections {
        target: Navigator
        function onPushRequested(component, inputs) {
            const page = stack.push(component, inputs)
            // A page that could not be built closes at once, so its caller is not left waiting.
            if (!page)
                Navigator.back()
        }
        function onPopRequested() {
            if (stack.depth > 1)
                stack.pop()
        }
    }

    Component.onCompleted: {
        Navigator.registerPage(Navigator.Playlists, playlistsPage)
        Navigator.registerPage(Navigator.PlaylistForm, playlistFormPage)
        Navigator.registerPage(Navigator.Viewers, viewersPage)
        Navigator.registerPage(Navigator.Parental, parentalPage)
        Navigator.registerPage(Navigator.LockedCategories, lockedCategoriesPage)
        Navigator.registerPage(Navigator.Player, playerPage)
        Navigator.registerPage(Navigator.MovieDetail, movieDetailPage)
        Navigator.registerPage(Navigator.SeriesDetail, seriesDetailPage)
        Navigator.registerPage(Navigator.Search, searchPage)
        Navigator.registerPage(Navigator.Diagnostics, diagnosticsPage)
        Navigator.registerPage(Navigator.Licences, licencesPage)
    }
    Component.onDestruction: Navigator.closeAll()

    // The window's one bar for short messages, above every page.
    SnackBar {
        id: snack
        objectName: "sharedSnackBar"
        Connections {
            target: ShortMessages
            function onPosted(text) { snack.show(text) }
        }
    }

    Component {
        id: playlistsPage
        ProfilesScreen {}
    }
    Component {
        id: playlistFormPage
        PlaylistFormScreen {}
    }
    Component {
        id: viewersPage
        ViewersScreen {}
    }
    Component {
        id: parentalPage
        ParentalScreen {}
    }
    Component {
        id: lockedCategoriesPage
        LockedCategoriesScreen {}
    }
    Component {
        id: playerPage
        PlayerScreen {}
    }
    Component {
        id: movieDetailPage
        MovieDetailScreen {}
    }
    Component {
        id: seriesDetailPage
        SeriesDetailScreen {}
    }
    Component {
        id: searchPage
        SearchScreen {}
    }
    Component {
        id: diagnosticsPage
        DiagnosticsScreen {}
    }
    Component {
        id: licencesPage
        LicencesScreen {}
    }

    initialItem: Rectangle {
        objectName: "rootPage"
        color: Theme.surface

        Loader {
            id: body
            objectName: "rootBody"
            anchors.fill: parent
            focus: true
            sourceComponent: {
                switch (stack.session.phase) {
                case Session.NeedsProfile: return firstRun
                case Session.Connecting: return connecting
                case Session.Ready: return ready
                case Session.Failed: return failed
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
        FocusScope {
            objectName: "firstRunForm"
            PlaylistFormScreen {
                anchors.fill: parent
                focus: true
                session: stack.session
                firstRun: true
                profileId: ""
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
            onSecondary: Navigator.open(Navigator.Playlists, { session: stack.session })
        }
    }
    Component {
        id: ready
        HomeScreen {
            focus: true
            session: stack.session
        }
    }
}
