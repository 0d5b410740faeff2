import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ondril.Ui
import Ondril.Features

// Parental controls: the PIN, the locked categories and the two switches. Draws ParentalModel.
Page {
    id: screen
    objectName: "parentalScreen"
    required property Session session

    readonly property ParentalModel model: ParentalModel {
        session: screen.session
        pinDialog: pinDialog.request
        newPinDialog: newPinDialog.request
    }

    background: Rectangle { color: Theme.surface }
    header: TopBar {
        title: qsTrId("parental.title")
        showBack: true
        onBack: Navigator.back()
    }
    Component.onCompleted: Qt.callLater(() => pinTile.forceActiveFocus())

    PinDialog {
        id: pinDialog
        session: screen.session
    }
    NewPinDialog { id: newPinDialog }

    Flickable {
        anchors.fill: parent
        contentHeight: column.implicitHeight + 32
        clip: true

        Column {
            id: column
            width: Math.min(720, parent.width - 32)
            x: (parent.width - width) / 2
            y: 8
            spacing: 4

            Label {
                objectName: "parentalExplain"
                width: parent.width
                leftPadding: 16
                rightPadding: 16
                bottomPadding: 12
                text: qsTrId("parental.explain")
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
                color: Theme.muted
            }
            SettingTile {
                id: pinTile
                objectName: "setPinTile"
                text: screen.model.hasPin ? qsTrId("parental.changePin") : qsTrId("parental.setPin")
                onClicked: screen.model.setPin()
                KeyNavigation.down: removeTile.visible ? removeTile : lockedTile
            }
            SettingTile {
                id: removeTile
                objectName: "removePinTile"
                visible: screen.model.hasPin
                text: qsTrId("parental.removePin")
                onClicked: screen.model.removePin()
                KeyNavigation.down: lockedTile
            }
            Divider { width: parent.width }
            SettingTile {
                id: lockedTile
                objectName: "lockedCategoriesTile"
                enabled: screen.model.hasPin
                chevron: true
                text: qsTrId("parental.lockedCategories")
                subtitle: { Texts.code; return Texts.t("parental.lockedCount", { count: screen.model.lockedCount }) }
                onClicked: Navigator.open(Navigator.LockedCategories, { session: screen.session })
                KeyNavigation.down: flaggedTile
            }
            SettingTile {
                id: flaggedTile
                objectName: "lockFlaggedTile"
                enabled: screen.model.hasPin
                switchable: true
                on: screen.model.lockFlagged
                text: qsTrId("parental.lockFlagged")
                subtitle: qsTrId("parental.lockFlaggedHelp")
                onSwitched: (on) => screen.model.setLockFlagged(on)
                KeyNavigation.down: settingsTile
            }
            SettingTile {
                id: settingsTile
                objectName: "lockSettingsTile"
                enabled: screen.model.hasPin
                switchable: true
                on: screen.model.lockSettings
                text: qsTrId("parental.lockSettings")
                subtitle: qsTrId("parental.lockSettingsHelp")
                onSwitched: (on) => screen.model.setLockSettings(on)
            }
            Label {
                objectName: "needsPinNote"
                width: parent.width
                visible: !screen.model.hasPin
                leftPadding: 16
                rightPadding: 16
                topPadding: 8
                text: qsTrId("parental.needsPin")
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
                color: Theme.muted
            }
        }
    }
}
