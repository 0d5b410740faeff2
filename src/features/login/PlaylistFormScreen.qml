import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ondril.Ui
import Ondril.Features

// The playlist form: draws PlaylistFormModel and forwards the typing to it.
Page {
    id: screen
    objectName: "playlistForm"
    property Session session
    property bool firstRun: false
    // The id of the playlist to edit; empty to add one.
    property string profileId
    signal closed()

    readonly property PlaylistFormModel model: PlaylistFormModel {
        session: screen.session
        firstRun: screen.firstRun
        onCloseRequested: screen.closed()
    }
    Component.onCompleted: {
        if (profileId.length > 0)
            model.editProfile(profileId)
        // The keyboard starts in the first field, so a pasted link needs no click first; later,
        // once the views that hold the form have settled their own focus.
        Qt.callLater(() => serverField.forceActiveFocus())
    }

    // Enter in any field submits, as in the password field; nothing while a test runs.
    function submit() {
        if (!model.busy)
            model.submitFromQml()
    }

    Label {
        id: title
        objectName: "formTitle"
        visible: !screen.firstRun
        height: visible ? implicitHeight : 0
        padding: 16
        text: screen.model.editing ? qsTrId("login.editTitle") : qsTrId("login.addTitle")
        font.pixelSize: Theme.titleSize
        color: Theme.foreground
        font.weight: Font.DemiBold
    }

    ScrollView {
        anchors.fill: parent
        anchors.topMargin: title.height
        contentWidth: availableWidth

        ColumnLayout {
            width: Math.min(480, parent.width - 32)
            x: (parent.width - width) / 2
            spacing: 12

            LanguageButton {
                objectName: "languageButton"
                visible: screen.firstRun
                Layout.alignment: Qt.AlignRight
                session: screen.session
            }
            Item { Layout.preferredHeight: 16 }
            Icon {
                visible: screen.firstRun
                Layout.alignment: Qt.AlignHCenter
                name: "live_tv"
                size: 56
                color: Theme.primary
            }
            Label {
                objectName: "formHeading"
                visible: screen.firstRun
                Layout.alignment: Qt.AlignHCenter
                text: qsTrId("login.title")
                color: Theme.foreground
                font.pixelSize: 24
                font.weight: Font.DemiBold
            }
            Label {
                visible: screen.firstRun
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: Theme.muted
                text: qsTrId("login.subtitle")
            }
            RowLayout {
                visible: !screen.model.editing
                Layout.alignment: Qt.AlignHCenter
                Button {
                    objectName: "kindXtream"
                    checkable: true
                    checked: !screen.model.m3u
                    text: qsTrId("login.kindXtream")
                    onClicked: screen.model.m3u = false
                }
                Button {
                    objectName: "kindM3u"
                    checkable: true
                    checked: screen.model.m3u
                    text: qsTrId("login.kindM3u")
                    onClicked: screen.model.m3u = true
                }
            }
            TextField {
                id: serverField
                objectName: "serverField"
                Layout.fillWidth: true
                placeholderText: screen.model.m3u ? qsTrId("login.playlistUrl") : qsTrId("login.server")
                inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoPredictiveText
                text: screen.model.server
                onTextEdited: screen.model.server = text
                onAccepted: screen.submit()
            }
            Label {
                objectName: "serverError"
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                maximumLineCount: 2
                color: screen.model.serverError.length > 0 ? Theme.error : Theme.muted
                text: screen.model.serverError.length > 0 ? qsTrId(screen.model.serverError)
                      : (screen.model.m3u ? qsTrId("login.playlistUrlHelp") : qsTrId("login.serverHelp"))
            }
            Label {
                objectName: "m3uNote"
                visible: screen.model.m3u
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                color: Theme.muted
                text: qsTrId("login.m3uNote")
            }
            TextField {
                objectName: "usernameField"
                visible: !screen.model.m3u
                Layout.fillWidth: true
                placeholderText: qsTrId("login.username")
                inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                text: screen.model.username
                onTextEdited: screen.model.username = text
                onAccepted: screen.submit()
            }
            Label {
                visible: !screen.model.m3u && screen.model.usernameError.length > 0
                color: Theme.error
                text: screen.model.usernameError.length > 0 ? qsTrId(screen.model.usernameError) : ""
            }
            RowLayout {
                visible: !screen.model.m3u
                Layout.fillWidth: true
                TextField {
                    objectName: "passwordField"
                    Layout.fillWidth: true
                    placeholderText: qsTrId("login.password")
                    echoMode: screen.model.passwordHidden ? TextInput.Password : TextInput.Normal
                    inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase | Qt.ImhSensitiveData
                    text: screen.model.password
                    onTextEdited: screen.model.password = text
                    onAccepted: screen.submit()
                }
                ToolButton {
                    objectName: "passwordToggle"
                    contentItem: Icon { name: screen.model.passwordHidden ? "visibility" : "visibility_off" }
                    ToolTip.text: screen.model.passwordHidden ? qsTrId("login.showPassword") : qsTrId("login.hidePassword")
                    ToolTip.visible: hovered
                    onClicked: screen.model.passwordHidden = !screen.model.passwordHidden
                }
            }
            Label {
                visible: !screen.model.m3u && screen.model.passwordError.length > 0
                color: Theme.error
                text: screen.model.passwordError.length > 0 ? qsTrId(screen.model.passwordError) : ""
            }
            TextField {
                objectName: "nameField"
                Layout.fillWidth: true
                placeholderText: qsTrId("login.name")
                text: screen.model.name
                onTextEdited: screen.model.name = text
                onAccepted: screen.submit()
            }
            Label {
                objectName: "failureNote"
                visible: screen.model.failureText.length > 0
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                color: Theme.error
                text: screen.model.failureText
            }
            Label {
                objectName: "accountNote"
                visible: screen.model.accountSummary.length > 0
                Layout.fillWidth: true
                color: Theme.primary
                text: screen.model.accountSummary
            }
            Button {
                objectName: "connectButton"
                Layout.fillWidth: true
                implicitHeight: Theme.buttonHeight
                highlighted: true
                enabled: !screen.model.busy
                text: screen.model.busy ? "" : (screen.model.editing ? qsTrId("login.saveAndConnect") : qsTrId("login.connect"))
                onClicked: screen.model.submitFromQml()
                BusyIndicator {
                    anchors.centerIn: parent
                    visible: screen.model.busy
                    running: visible
                    implicitWidth: 24
                    implicitHeight: 24
                }
            }
            Button {
                objectName: "cancelButton"
                visible: !screen.firstRun
                Layout.alignment: Qt.AlignHCenter
                flat: true
                enabled: !screen.model.busy
                text: qsTrId("common.cancel")
                onClicked: screen.closed()
            }
            Label {
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                font.pixelSize: 12
                color: Theme.muted
                text: qsTrId("login.disclaimer")
            }
            Item { Layout.preferredHeight: 16 }
        }
    }
}
