import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Ondril.Ui
import Ondril.Features

// The Home section: title bar (with the viewer in narrow windows), the search launcher, then the
// hero and the rows of saved items, or a hint when there is nothing yet. Draws DashboardModel.
FocusScope {
    id: screen
    objectName: "dashboardScreen"
    required property Session session
    required property ViewersModel viewers
    signal switcherWanted()

    readonly property DashboardModel model: DashboardModel { session: screen.session }
    readonly property bool compact: WindowLayout.sizeClassOf(Window.width) === WindowLayout.Compact
    // The hero first when there is one, then the rows by index.
    readonly property var sections: {
        const list = []
        if (model.hero)
            list.push(-1)
        for (let i = 0; i < model.rows.length; ++i)
            list.push(i)
        return list
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.surface
    }

    TopBar {
        id: title
        objectName: "dashboardTitle"
        width: parent.width
        title: qsTrId("home.title")
        ViewerButton {
            visible: screen.compact
            viewers: screen.viewers
            onSwitcherWanted: screen.switcherWanted()
        }
    }

    FocusableItem {
        id: launcher
        objectName: "searchLauncher"
        anchors.top: title.bottom
        x: 16
        width: parent.width - 32
        height: 46
        radius: 12
        focus: true
        KeyNavigation.down: body
        Accessible.role: Accessible.Button
        Accessible.name: launcherText.text
        onActivated: Navigator.open(Navigator.Search, { session: screen.session })

        Rectangle {
            anchors.fill: parent
            radius: 12
            color: Theme.inputFill
        }
        Row {
            anchors.verticalCenter: parent.verticalCenter
            anchors.left: parent.left
            anchors.leftMargin: 14
            spacing: 12
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: "search"
                size: 22
                color: Theme.muted
            }
            Label {
                id: launcherText
                objectName: "searchLauncherText"
                anchors.verticalCenter: parent.verticalCenter
                text: { Texts.code; return Texts.t(screen.model.searchKey) }
                color: Theme.muted
            }
        }
    }

    EmptyView {
        objectName: "dashboardEmpty"
        anchors.top: launcher.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        visible: screen.model.empty
        icon: "play_circle_outline"
        // Reading Texts first makes sure its translator is in place before the look-up.
        message: { Texts.code; return qsTrId("home.nothingYet") }
    }

    ListView {
        id: body
        objectName: "dashboardBody"
        anchors.top: launcher.bottom
        anchors.topMargin: 16
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        visible: !screen.model.empty
        clip: true
        spacing: 20
        keyNavigationEnabled: true
        highlightFollowsCurrentItem: false
        KeyNavigation.up: launcher
        KeyNavigation.priority: KeyNavigation.AfterItem
        model: screen.sections
        footer: Item { width: 1; height: 32 + body.spacing }

        delegate: Loader {
            id: section
            required property int modelData
            required property int index
            width: ListView.view.width
            focus: ListView.isCurrentItem
            sourceComponent: modelData < 0 ? hero : row

            // The loader sizes its item to its own width: the margins live inside.
            Component {
                id: hero
                FocusScope {
                    focus: true
                    implicitHeight: panel.height
                    DashboardHero {
                        id: panel
                        x: 16
                        width: parent.width - 32
                        hero: screen.model.hero
                        onResume: screen.model.resume()
                    }
                }
            }
            Component {
                id: row
                SnapshotRow {
                    focus: true
                    width: section.width
                    row: screen.model.rows[section.modelData]
                    onOpened: (card) => screen.model.open(section.modelData, card)
                }
            }
        }
    }
}
