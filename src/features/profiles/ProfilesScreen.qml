import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Ondril.Ui
import Ondril.Features

// The saved playlists: connect to another, add, edit or remove one. Draws ProfilesModel.
Page {
    id: screen
    objectName: "profilesScreen"
    property Session session

    readonly property ProfilesModel model: ProfilesModel {
        session: screen.session
        // Back to the root, which shows how the switch went.
        onSwitched: if (screen.StackView.view) screen.StackView.view.pop(null)
    }
    Component.onCompleted: model.reloadFromQml()

    function openForm(profileId) {
        const page = screen.StackView.view.push(Qt.resolvedUrl("../login/PlaylistFormScreen.qml"),
                                                { session: screen.session, profileId: profileId || "" })
        page.closed.connect(() => {
            screen.StackView.view.pop()
            screen.model.reloadFromQml()
        })
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.surface
    }

    Label {
        id: title
        objectName: "profilesTitle"
        padding: 16
        text: qsTrId("profiles.title")
        font.pixelSize: Theme.titleSize
        color: Theme.foreground
        font.weight: Font.DemiBold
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
        anchors.fill: parent
        anchors.topMargin: title.height
        anchors.margins: 16
        visible: screen.model.loaded && count > 0
        spacing: 8
        model: screen.model
        // Room so the floating button never hides the last card.
        footer: Item { height: 88 }

        delegate: ItemDelegate {
            id: card
            required property string profileId
            required property string name
            required property string subtitle
            required property bool connected
            objectName: "profile_" + profileId
            width: ListView.view.width
            height: 72
            background: Rectangle { radius: Theme.radius; color: Theme.cardFill }
            onClicked: if (!card.connected) screen.model.switchFromQml(card.profileId)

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
                        color: card.connected ? Theme.primaryForeground : Theme.foreground
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label { text: card.name; color: Theme.foreground; font.weight: Font.DemiBold; Layout.fillWidth: true; elide: Text.ElideRight }
                    Label { text: card.subtitle; color: Theme.muted; Layout.fillWidth: true; elide: Text.ElideRight; maximumLineCount: 1 }
                }
                ToolButton {
                    objectName: "menu_" + card.profileId
                    contentItem: Icon { name: "more_vert" }
                    onClicked: menu.open()
                    Menu {
                        id: menu
                        MenuItem {
                            objectName: "edit_" + card.profileId
                            text: qsTrId("common.edit")
                            onTriggered: screen.openForm(card.profileId)
                        }
                        MenuItem {
                            objectName: "remove_" + card.profileId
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

    RoundButton {
        objectName: "addPlaylistButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 24
        highlighted: true
        radius: Theme.radius
        text: qsTrId("profiles.add")
        padding: 16
        onClicked: screen.openForm("")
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
            Button {
                objectName: "removeCancel"
                flat: true
                text: qsTrId("common.cancel")
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
            Button {
                objectName: "removeConfirm"
                Material.background: Theme.error
                Material.foreground: Theme.errorForeground
                text: qsTrId("common.remove")
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }
        onAccepted: screen.model.removeFromQml(profileId)
    }
}
