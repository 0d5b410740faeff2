import QtQuick
import QtQuick.Controls
import Ondril.Ui
import Ondril.Features

// Asks for the parental PIN. A view-model awaits it through `request` (askParentalPin); it
// finishes with true only for the right PIN. A wrong one empties the box and says so until the
// next key; there is no limit on attempts.
AppDialog {
    id: dialog
    objectName: "pinDialog"
    property Session session
    readonly property DialogRequest request: DialogRequest {
        onOpened: dialog.open()
    }
    property bool wrong: false

    title: qsTrId("parental.enterPin")

    PinRules {
        id: rules
        session: dialog.session
    }

    function submit() {
        if (rules.matches(field.text)) {
            request.finish(true)
            dialog.close()
        } else {
            field.clear()
            dialog.wrong = true
        }
    }

    onAboutToShow: {
        field.clear()
        wrong = false
    }
    onOpened: field.forceActiveFocus()
    // Escape, Cancel or a tap outside: the caller hears no.
    onClosed: request.dismiss()

    PinField {
        id: field
        objectName: "pinField"
        width: parent.width
        horizontalAlignment: TextInput.AlignHCenter
        error: dialog.wrong
        onTextEdited: dialog.wrong = false
        Keys.onReturnPressed: dialog.submit()
        Keys.onEnterPressed: dialog.submit()
    }
    Label {
        objectName: "pinError"
        width: parent.width
        visible: dialog.wrong
        text: qsTrId("parental.wrongPin")
        color: Theme.error
        wrapMode: Text.Wrap
    }

    actions: [
        TextButton {
            objectName: "pinCancel"
            text: qsTrId("common.cancel")
            onClicked: dialog.close()
        },
        TextButton {
            objectName: "pinOk"
            text: qsTrId("common.ok")
            onClicked: dialog.submit()
        }
    ]
}
