import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ondril.Ui

// Adds or edits a viewer: name, the restricted switch, and Delete for an existing viewer other
// than the default one. `answered` carries { name, restricted } or { delete: true }; a cancel
// carries nothing.
AppDialog {
    id: dialog
    objectName: "viewerDialog"
    property string viewerId
    property bool isNew: true
    property bool isDefault: false
    signal answered(string viewerId, bool isNew, var answer)

    title: isNew ? qsTrId("viewers.add") : qsTrId("viewers.edit")

    // Inputs as ViewersModel.dialogInputs gives them.
    function show(id, isNewViewer, inputs) {
        viewerId = id
        isNew = isNewViewer
        isDefault = inputs.isDefault
        nameField.text = inputs.name
        restrictedSwitch.checked = inputs.restricted
        open()
    }
    function save() {
        if (nameField.text.trim().length === 0)
            return
        answered(viewerId, isNew, { name: nameField.text.trim(), restricted: restrictedSwitch.checked })
        close()
    }

    onOpened: nameField.forceActiveFocus()

    InputField {
        id: nameField
        objectName: "viewerNameField"
        width: parent.width
        label: qsTrId("viewers.name")
        inputMethodHints: Qt.ImhPreferUppercase
        Keys.onReturnPressed: dialog.save()
        Keys.onEnterPressed: dialog.save()
        KeyNavigation.tab: restrictedSwitch
    }
    RowLayout {
        width: parent.width
        spacing: 12
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                Layout.fillWidth: true
                text: qsTrId("viewers.restricted")
                horizontalAlignment: Text.AlignLeft
                color: Theme.foreground
                font.pixelSize: 16
            }
            Label {
                Layout.fillWidth: true
                text: qsTrId("viewers.restrictedHelp")
                horizontalAlignment: Text.AlignLeft
                wrapMode: Text.Wrap
                color: Theme.muted
                font.pixelSize: 13
            }
        }
        Switch {
            id: restrictedSwitch
            objectName: "viewerRestrictedSwitch"
            focusPolicy: Qt.StrongFocus
        }
    }

    actions: [
        TextButton {
            objectName: "viewerDelete"
            visible: !dialog.isNew && !dialog.isDefault
            ink: Theme.error
            text: qsTrId("common.delete")
            onClicked: {
                dialog.answered(dialog.viewerId, false, { delete: true })
                dialog.close()
            }
        },
        TextButton {
            objectName: "viewerCancel"
            text: qsTrId("common.cancel")
            onClicked: dialog.close()
        },
        FilledButton {
            objectName: "viewerSave"
            text: qsTrId("common.save")
            onClicked: dialog.save()
        }
    ]
}
