import QtQuick
import QtQuick.Controls
import Ondril.Ui

// The interface-language picker of the first-playlist form: a globe with the chosen language's
// own name, or "Match system", opening the list of the 40 languages. Dismissing the list changes
// nothing.
TextButton {
    id: button
    property Session session
    iconName: "language"
    text: { Texts.code; return choice.chosenCode.length > 0 ? choice.chosenName : qsTrId("settings.themeSystem") }
    onClicked: dialog.open()

    InterfaceLanguagePicker {
        id: choice
        session: button.session
    }

    Dialog {
        id: dialog
        objectName: "languageDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        width: Math.min(420, parent ? parent.width - 32 : 420)
        height: Math.min(600, parent ? parent.height - 64 : 600)
        title: qsTrId("settings.interfaceLanguage")
        padding: 8
        topPadding: 0
        bottomPadding: 16

        background: Rectangle {
            radius: 28
            color: Theme.containerHigh
        }
        // The title on the dialog's own surface (the style's header brings a fill of its own).
        header: Label {
            objectName: "languageDialogTitle"
            text: dialog.title
            padding: 24
            bottomPadding: 12
            font.pixelSize: 22
            color: Theme.foreground
            elide: Text.ElideRight
        }

        ListView {
            objectName: "languageList"
            anchors.fill: parent
            clip: true
            model: choice.languages
            header: Column {
                width: ListView.view.width
                ListRow {
                    objectName: "languageSystem"
                    width: parent.width
                    text: qsTrId("settings.themeSystem")
                    subtitle: qsTrId("settings.interfaceLanguageHelp")
                    checkMark: choice.chosenCode.length === 0
                    onClicked: { choice.choose(""); dialog.close() }
                }
                Divider { width: parent.width }
                Item { width: 1; height: 1 }
            }
            delegate: ListRow {
                required property var modelData
                objectName: "language_" + modelData.code
                width: ListView.view.width
                text: modelData.nativeName
                subtitle: modelData.englishName
                checkMark: choice.chosenCode === modelData.code
                onClicked: { choice.choose(modelData.code); dialog.close() }
            }
        }
    }
}
