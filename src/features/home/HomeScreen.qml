import QtQuick
import QtQuick.Controls
import Ondril.Ui
import Ondril.Features

// The main window's content once connected: the sections of the playlist behind a bottom bar
// (narrow windows) or a side rail, who is watching in the rail's header, and the PIN in front
// of locked Settings. A section is built the first time it is shown and then kept, so it keeps
// its state. Draws HomeShellModel.
FocusScope {
    id: shell
    objectName: "homeScreen"
    required property Session session

    // The screen of each section by index; until a section's screen exists, a placeholder.
    property var screens: [homeSection, liveSection, moviesSection, seriesSection, settingsSection]
    Component {
        id: homeSection
        DashboardScreen {
            session: shell.session
            viewers: shell.viewers
            onSwitcherWanted: shell.showViewerSwitcher()
        }
    }
    Component { id: liveSection; LiveScreen { session: shell.session } }
    Component { id: moviesSection; MoviesScreen { session: shell.session } }
    Component { id: seriesSection; SeriesScreen { session: shell.session } }
    Component { id: settingsSection; SettingsScreen { session: shell.session } }

    readonly property HomeShellModel model: HomeShellModel {
        session: shell.session
        pinDialog: pinDialog.request
        width: shell.width
    }
    readonly property ViewersModel viewers: ViewersModel {
        session: shell.session
        defaultLabel: qsTrId("viewers.defaultName")
    }
    readonly property bool barShown: model.frame === HomeShellModel.Bar
    readonly property bool extended: model.frame === HomeShellModel.ExtendedRail
    readonly property string playlistName: model.playlistName.length > 0 ? model.playlistName : qsTrId("settings.playlist")

    // A back request with no page open (the root's Escape, Back, Alt+Left, mouse back button):
    // true when the shell took it (back to Home).
    function back() {
        return model.back()
    }
    function showViewerSwitcher() {
        switcher.open()
    }

    LoadingView {
        objectName: "shellWaiting"
        anchors.fill: parent
        visible: !shell.model.ready
    }

    Item {
        id: frame
        anchors.fill: parent
        visible: shell.model.ready

        Rectangle {
            id: rail
            objectName: shell.extended ? "extendedRail" : "narrowRail"
            visible: !shell.barShown
            anchors.left: parent.left
            width: visible ? (shell.extended ? 272 : 88) : 0
            height: parent.height
            color: Theme.surface

            RailHeader {
                id: railHeader
                anchors.left: parent.left
                anchors.leftMargin: 8
                y: 12
                width: parent.width - 16
                extended: shell.extended
                viewerLabel: shell.viewers.activeLabel
                viewerName: shell.viewers.activeName
                viewerColour: shell.viewers.activeColour
                playlistName: shell.playlistName
                onClicked: shell.showViewerSwitcher()
                KeyNavigation.down: railList
            }
            ListView {
                id: railList
                objectName: "railDestinations"
                anchors.top: railHeader.bottom
                anchors.topMargin: 16
                width: parent.width
                height: contentHeight
                interactive: false
                spacing: shell.extended ? 4 : 8
                keyNavigationEnabled: true
                activeFocusOnTab: true
                model: shell.model.destinations
                KeyNavigation.up: railHeader
                // Arrows move the current entry; a choice elsewhere (a click, back) moves it too.
                Connections {
                    target: shell.model
                    function onChanged() { railList.currentIndex = shell.model.selectedPosition }
                }
                Component.onCompleted: currentIndex = shell.model.selectedPosition
                delegate: NavigationEntry {
                    objectName: "rail_" + modelData.index
                    width: ListView.view.width
                    extended: shell.extended
                    selected: modelData.index === shell.model.selectedIndex
                    labelShown: selected
                    focus: ListView.isCurrentItem
                    onClicked: shell.model.selectAt(index)
                }
            }
        }
        Rectangle {
            id: divider
            objectName: "railDivider"
            visible: !shell.barShown
            anchors.left: rail.right
            width: visible ? 1 : 0
            height: parent.height
            color: Theme.divider
        }

        Item {
            id: stack
            objectName: "sectionStack"
            anchors.left: divider.right
            anchors.right: parent.right
            height: parent.height - (shell.barShown ? bar.height : 0)

            Repeater {
                model: 5
                delegate: Loader {
                    id: slot
                    required property int index
                    objectName: "section_" + index
                    anchors.fill: parent
                    active: { shell.model.built; return shell.model.isBuilt(index) }
                    visible: index === shell.model.selectedIndex
                    focus: visible
                    sourceComponent: shell.screens[index] || placeholder

                    Component {
                        id: placeholder
                        Rectangle {
                            color: Theme.surface
                            readonly property var destination: shell.model.destinationOf(slot.index)
                            TopBar {
                                id: title
                                width: parent.width
                                title: { Texts.code; return Texts.t(parent.destination.textKey) }
                                ViewerButton {
                                    visible: shell.barShown && slot.index === HomeShellModel.Home
                                    viewers: shell.viewers
                                    onSwitcherWanted: shell.showViewerSwitcher()
                                }
                            }
                            EmptyView {
                                objectName: "placeholder_" + slot.index
                                anchors.top: title.bottom
                                anchors.left: parent.left
                                anchors.right: parent.right
                                anchors.bottom: parent.bottom
                                icon: parent.destination.icon
                                message: title.title
                            }
                        }
                    }
                }
            }
        }

        Rectangle {
            id: bar
            objectName: "bottomBar"
            visible: shell.barShown
            anchors.bottom: parent.bottom
            width: parent.width
            height: visible ? 80 : 0
            color: Theme.containerHigh

            ListView {
                id: barList
                objectName: "barDestinations"
                anchors.fill: parent
                anchors.topMargin: 8
                orientation: ListView.Horizontal
                interactive: false
                keyNavigationEnabled: true
                activeFocusOnTab: true
                model: shell.model.destinations
                Connections {
                    target: shell.model
                    function onChanged() { barList.currentIndex = shell.model.selectedPosition }
                }
                Component.onCompleted: currentIndex = shell.model.selectedPosition
                delegate: NavigationEntry {
                    objectName: "bar_" + modelData.index
                    width: ListView.view.width / ListView.view.count
                    height: ListView.view.height
                    selected: modelData.index === shell.model.selectedIndex
                    focus: ListView.isCurrentItem
                    onClicked: shell.model.selectAt(index)
                }
            }
        }
    }

    Shortcut {
        objectName: "searchShortcut"
        sequence: "Ctrl+F"
        enabled: shell.model.ready && Navigator.depth === 0
        onActivated: Navigator.open(Navigator.Search, { session: shell.session })
    }

    PinDialog {
        id: pinDialog
        session: shell.session
    }
    ViewerSwitcher {
        id: switcher
        viewers: shell.viewers
        playlistName: shell.model.playlistName
        onManageWanted: Navigator.open(Navigator.Viewers, { session: shell.session })
        onPlaylistsWanted: Navigator.open(Navigator.Playlists, { session: shell.session })
    }
}
