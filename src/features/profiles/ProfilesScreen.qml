import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ondril.Ui
import Ondril.Features

// The saved playlists: connect to another, add, edit or remove one. Draws ProfilesModel.
Page {
    id: screen
    objectName: "profilesScreen"
    required property Session session

    readonly property ProfilesModel model: ProfilesModel {
        session: screen.session
        // Back to the root, which shows how the switch went.
        onSwitched: Navigator.closeAll()
    }
    Component.onCompleted: model.reload()
    StackView.onActivated: focusList()

    // After the push has settled, or the pressed button that opened the page keeps the keyboard.
    function focusList() {
        Qt.callLater(() => {
            if (screen.StackView.status !== StackView.Active)
                return
            // With no list the page itself keeps the keyboard, so Escape still goes back.
            if (list.visible) {
                if (list.currentIndex < 0)
                    list.currentIndex = 0
                list.forceActiveFocus()
            }
            else
                screen.forceActiveFocus()
        })
    }

    function openForm(profileId) {
        Navigator.open(Navigator.PlaylistForm, { session: screen.session, firstRun: false, profileId: profileId || "" })
            .then(() => screen.model.reload())
    }

    background: Rectangle { color: Theme.surface }

    header: TopBar {
        objectName: "profilesTitle"
        title: qsTrId("profiles.title")
        showBack: true
        onBack: Navigator.back()
    }

    LoadingView {
        objectName: "profilesLoading"
        anchors.fill: parent
        visible: !screen.model.loaded
    }

    EmptyView {
        objectName: "profilesEmpty"
        anchors.fill: parent
        visible: screen.model.loaded && list.count === 0
        icon: "playlist_add"
        message: qsTrId("profiles.none")
        actionLabel: qsTrId("profiles.addOne")
        onAction: screen.openForm("")
    }

    ListView {
        id: list
        objectName: "profilesList"
        // One readable column on a wide window.
        width: Math.min(720, parent.width - 32)
        height: parent.height
        anchors.horizontalCenter: parent.horizontalCenter
        topMargin: 8
        visible: screen.model.loaded && count > 0
        spacing: 8
        model: screen.model
        keyNavigationEnabled: true
        // The keyboard starts on the first card once the list is read and the page is shown.
        onVisibleChanged: screen.focusList()
        // Room so the floating button never hides the last card.
        footer: Item { height: 96 }

        delegate: ItemDelegate {
            id: card
            required property string profileId
            required property string name
            required property string subtitle
            required property bool connected
            objectName: "profile_" + profileId
            width: ListView.view.width
            height: 72
            leftPadding: 16
            rightPadding: 8
            focusPolicy: Qt.StrongFocus
            // Arrow keys move the list's current card; the keyboard goes with it.
            focus: ListView.isCurrentItem
            background: Rectangle {
                radius: Theme.radius
                color: card.down ? Qt.rgba(Theme.foreground.r, Theme.foreground.g, Theme.foreground.b, 0.12)
                     : card.hovered ? Qt.rgba(Theme.foreground.r, Theme.foreground.g, Theme.foreground.b, 0.06)
                     : Theme.cardFill
                border.width: card.activeFocus ? 2 : 0
                border.color: Theme.primary
            }
            onClicked: if (!card.connected) screen.model.switchTo(card.profileId)
            Keys.onReturnPressed: card.clicked()
            Keys.onEnterPressed: card.clicked()

            contentItem: RowLayout {
                spacing: 16
                Rectangle {
                    objectName: "badge"
                    Layout.preferredWidth: 40
                    Layout.preferredHeight: 40
                    radius: 20
                    color: card.connected ? Theme.primary : Theme.containerHighest
                    Icon {
                        anchors.centerIn: parent
                        name: card.connected ? "check" : "playlist_play"
                        size: 22
                        color: card.connected ? Theme.primaryForeground : Theme.foreground
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    // Set, not automatic, so a Latin name still lines up at the start in right-to-left.
                    Label {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignLeft
                        text: card.name
                        elide: Text.ElideRight
                        color: Theme.foreground
                        font.pixelSize: 16
                        font.weight: Font.DemiBold
                    }
                    Label {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignLeft
                        text: card.subtitle
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: Theme.muted
                        font.pixelSize: 13
                    }
                }
                ToolButton {
                    objectName: "menu_" + card.profileId
                    focusPolicy: Qt.StrongFocus
                    contentItem: Icon { name: "more_vert"; color: Theme.muted }
                    onClicked: menu.open()
                    Menu {
                        id: menu
                        MenuEntry {
                            objectName: "edit_" + card.profileId
                            iconName: "edit"
                            text: qsTrId("common.edit")
                            onTriggered: screen.openForm(card.profileId)
                        }
                        MenuEntry {
                            objectName: "remove_" + card.profileId
                            iconName: "delete"
                            text: qsTrId("common.remove")
                            onTriggered: {
                                removeDialog.profileId = card.profileId
                                removeDialog.profileName = card.name
                                removeDialog.open()
                            }
                        }
                    }
                }
            }
        }
    }

    FilledButton {
        objectName: "addPlaylistButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 24
        iconName: "add"
        text: qsTrId("profiles.add")
        onClicked: screen.openForm("")
    }

    // A menu entry with its icon from the icon font.
    component MenuEntry: MenuItem {
        id: entry
        property string iconName
        contentItem: Row {
            spacing: 12
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: entry.iconName
                size: 20
                color: Theme.muted
            }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                text: entry.text
                color: Theme.foreground
            }
        }
    }

    Dialog {
        id: removeDialog
        objectName: "removeDialog"
        property string profileId
        property string profileName
        anchors.centerIn: parent
        modal: true
        title: qsTrId("profiles.removeTitle")
        width: Math.min(420, screen.width - 32)
        Label {
            width: parent.width
            wrapMode: Text.Wrap
            text: Texts.fill(qsTrId("profiles.removeBody"), { name: removeDialog.profileName })
        }
        footer: DialogButtonBox {
            TextButton {
                objectName: "removeCancel"
                text: qsTrId("common.cancel")
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
            FilledButton {
                objectName: "removeConfirm"
                fill: Theme.error
                ink: Theme.errorForeground
                text: qsTrId("common.remove")
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }
        onAccepted: screen.model.remove(profileId)
    }
}
