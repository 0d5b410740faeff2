import QtQuick
import QtQuick.Controls
import Ondril.Ui
import Ondril.Features

// Asks for a new PIN twice. A view-model awaits it through `request`; it finishes with the PIN's
// text once it has 4 to 8 digits and both entries agree, otherwise it names the problem until the
// next key.
AppDialog {
    id: dialog
    objectName: "newPinDialog"
    readonly property DialogRequest request: DialogRequest {
        onOpened: dialog.open()
    }
    property string errorKey

    title: qsTrId("parental.setPin")

    PinRules { id: rules }

    function save() {
        errorKey = rules.newPinError(newPin.text, repeat.text)
        if (errorKey.length > 0)
            return
        request.finish(newPin.text)
        dialog.close()
    }

    onAboutToShow: {
        newPin.clear()
        repeat.clear()
        errorKey = ""
    }
    onOpened: newPin.forceActiveFocus()
    onClosed: request.dismiss()

    PinField {
        id: newPin
        objectName: "newPinField"
        width: parent.width
        label: qsTrId("parental.newPin")
        error: dialog.errorKey === "parental.pinFormat"
        onTextEdited: dialog.errorKey = ""
        KeyNavigation.tab: repeat
        Keys.onReturnPressed: repeat.forceActiveFocus()
        Keys.onEnterPressed: repeat.forceActiveFocus()
    }
    PinField {
        id: repeat
        objectName: "repeatPinField"
        width: parent.width
        label: qsTrId("parental.confirmPin")
        error: dialog.errorKey === "parental.pinMismatch"
        onTextEdited: dialog.errorKey = ""
        Keys.onReturnPressed: dialog.save()
        Keys.onEnterPressed: dialog.save()
    }
    Label {
        objectName: "newPinError"
        width: parent.width
        visible: dialog.errorKey.length > 0
        text: { Texts.code; return dialog.errorKey.length > 0 ? Texts.t(dialog.errorKey) : "" }
        color: Theme.error
        wrapMode: Text.Wrap
    }

    actions: [
        TextButton {
            objectName: "newPinCancel"
            text: qsTrId("common.cancel")
            onClicked: dialog.close()
        },
        FilledButton {
            objectName: "newPinSave"
            text: qsTrId("common.save")
            onClicked: dialog.save()
        }
    ]
}
