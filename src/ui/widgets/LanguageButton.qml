import QtQuick
import QtQuick.Controls
import Ondril.Ui

// The interface-language picker of the first-playlist form: the chosen language's own name, or
// "Match system", opening a list of the 40 languages.
Button {
    id: button
    property Session session
    flat: true
    text: choice.chosenCode.length > 0 ? choice.chosenName : qsTrId("settings.themeSystem")
    icon.width: 0
    onClicked: dialog.open()

    LanguageChoice {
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
        height: Math.min(560, parent ? parent.height - 64 : 560)
        title: qsTrId("settings.interfaceLanguage")

        ListView {
            anchors.fill: parent
            clip: true
            model: choice.languages
            header: ItemDelegate {
                objectName: "languageSystem"
                width: ListView.view.width
                text: qsTrId("settings.themeSystem") + (choice.chosenCode.length === 0 ? "  ✓" : "")
                onClicked: { choice.choose(""); dialog.close() }
            }
            delegate: ItemDelegate {
                required property var modelData
                objectName: "language_" + modelData.code
                width: ListView.view.width
                text: modelData.nativeName + " · " + modelData.englishName
                      + (choice.chosenCode === modelData.code ? "  ✓" : "")
                onClicked: { choice.choose(modelData.code); dialog.close() }
            }
        }
    }
}
