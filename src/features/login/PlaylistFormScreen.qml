import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ondril.Ui
import Ondril.Features

// The playlist form: draws PlaylistFormModel and forwards the typing to it.
Page {
    id: screen
    objectName: "playlistForm"
    required property Session session
    required property bool firstRun
    // The id of the playlist to edit; empty to add one.
    required property string profileId

    readonly property PlaylistFormModel model: PlaylistFormModel {
        session: screen.session
        firstRun: screen.firstRun
        onCloseRequested: Navigator.close()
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
            model.submit()
    }
    // On a short window the focused field scrolls into the middle of the view.
    function reveal(item) {
        revealer.item = item
        revealer.reveal()
    }
    FocusScroller {
        id: revealer
        alignment: 0.5
    }

    function cancel() {
        if (!model.busy)
            Navigator.back()
    }

    Keys.onEscapePressed: if (!screen.firstRun) screen.cancel()
    Keys.onBackPressed: if (!screen.firstRun) screen.cancel()

    background: Rectangle { color: Theme.surface }

    header: TopBar {
        objectName: "formTitle"
        visible: !screen.firstRun
        height: visible ? implicitHeight : 0
        title: screen.model.editing ? qsTrId("login.editTitle") : qsTrId("login.addTitle")
        showBack: true
        onBack: screen.cancel()
    }

    LanguageButton {
        objectName: "languageButton"
        visible: screen.firstRun
        z: 1
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 12
        session: screen.session
    }

    Flickable {
        id: scroller
        objectName: "formScroller"
        readonly property int topRoom: screen.firstRun ? 64 : 24
        anchors.fill: parent
        contentWidth: width
        // As tall as the view at least, so the form can sit in its middle while it fits.
        contentHeight: Math.max(height, form.height + 2 * topRoom)
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: form
            width: Math.min(480, scroller.width - 48)
            x: (scroller.width - width) / 2
            y: Math.max(scroller.topRoom, (scroller.contentHeight - height) / 2)
            spacing: 16

            ColumnLayout {
                visible: screen.firstRun
                Layout.fillWidth: true
                Layout.bottomMargin: 8
                spacing: 12

                Icon {
                    Layout.alignment: Qt.AlignHCenter
                    name: "live_tv"
                    size: 56
                    color: Theme.primary
                }
                Label {
                    objectName: "formHeading"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: qsTrId("login.title")
                    color: Theme.foreground
                    font.pixelSize: 26
                    font.weight: Font.DemiBold
                }
                Label {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    color: Theme.muted
                    text: qsTrId("login.subtitle")
                }
            }

            // Two segments, the chosen one filled; no check mark.
            Rectangle {
                objectName: "kindSelector"
                visible: !screen.model.editing
                Layout.fillWidth: true
                implicitHeight: 44
                radius: height / 2
                color: "transparent"
                border.width: 1
                border.color: Qt.rgba(Theme.muted.r, Theme.muted.g, Theme.muted.b, 0.5)

                RowLayout {
                    anchors.fill: parent
                    anchors.margins: 4
                    spacing: 4

                    Repeater {
                        model: [
                            { key: "kindXtream", m3u: false, icon: "dns", text: qsTrId("login.kindXtream") },
                            { key: "kindM3u", m3u: true, icon: "link", text: qsTrId("login.kindM3u") }
                        ]
                        delegate: AbstractButton {
                            id: segment
                            required property var modelData
                            readonly property bool chosen: screen.model.m3u === modelData.m3u
                            objectName: modelData.key
                            Layout.fillWidth: true
                            Layout.fillHeight: true
                            checkable: true
                            checked: chosen
                            focusPolicy: Qt.StrongFocus
                            onClicked: screen.model.m3u = modelData.m3u

                            background: Rectangle {
                                radius: height / 2
                                color: segment.chosen ? Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.22)
                                     : segment.hovered ? Qt.rgba(Theme.foreground.r, Theme.foreground.g, Theme.foreground.b, 0.06)
                                     : "transparent"
                                border.width: segment.visualFocus ? 2 : 0
                                border.color: Theme.foreground
                            }
                            contentItem: Item {
                                implicitWidth: segmentRow.implicitWidth
                                implicitHeight: segmentRow.implicitHeight
                                Row {
                                    id: segmentRow
                                    anchors.centerIn: parent
                                    spacing: 8
                                    Icon {
                                        anchors.verticalCenter: parent.verticalCenter
                                        name: segment.modelData.icon
                                        size: 18
                                        color: segment.chosen ? Theme.foreground : Theme.muted
                                    }
                                    Label {
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: segment.modelData.text
                                        font.weight: segment.chosen ? Font.DemiBold : Font.Normal
                                        color: segment.chosen ? Theme.foreground : Theme.muted
                                    }
                                }
                            }
                        }
                    }
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 4

                InputField {
                    id: serverField
                    objectName: "serverField"
                    onActiveFocusChanged: if (activeFocus) screen.reveal(serverField)
                    Layout.fillWidth: true
                    label: screen.model.m3u ? qsTrId("login.playlistUrl") : qsTrId("login.server")
                    iconName: screen.model.m3u ? "link" : "dns"
                    hint: screen.model.m3u ? "http://example.com/list.m3u" : qsTrId("login.serverHint")
                    error: screen.model.serverError.length > 0
                    inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                    text: screen.model.server
                    onTextEdited: screen.model.server = text
                    onAccepted: screen.submit()
                }
                FieldNote {
                    objectName: "serverError"
                    error: screen.model.serverError.length > 0
                    text: error ? qsTrId(screen.model.serverError)
                                : (screen.model.m3u ? qsTrId("login.playlistUrlHelp") : qsTrId("login.serverHelp"))
                }
            }

            ColumnLayout {
                visible: screen.model.m3u
                Layout.fillWidth: true
                spacing: 4

                InputField {
                    id: guideField
                    objectName: "guideField"
                    onActiveFocusChanged: if (activeFocus) screen.reveal(guideField)
                    Layout.fillWidth: true
                    label: qsTrId("login.guideUrl")
                    iconName: "event_note"
                    hint: "http://example.com/guide.xml.gz"
                    error: screen.model.guideError.length > 0
                    inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                    text: screen.model.guide
                    onTextEdited: screen.model.guide = text
                    onAccepted: screen.submit()
                }
                FieldNote {
                    objectName: "guideError"
                    error: screen.model.guideError.length > 0
                    text: error ? qsTrId(screen.model.guideError) : qsTrId("login.guideUrlHelp")
                }
            }

            Note {
                objectName: "m3uNote"
                visible: screen.model.m3u
                iconName: "info"
                tint: Theme.muted
                plain: true
                text: qsTrId("login.m3uGuideNote")
            }

            ColumnLayout {
                visible: !screen.model.m3u
                Layout.fillWidth: true
                spacing: 4

                InputField {
                    id: usernameField
                    objectName: "usernameField"
                    onActiveFocusChanged: if (activeFocus) screen.reveal(usernameField)
                    Layout.fillWidth: true
                    label: qsTrId("login.username")
                    iconName: "person"
                    error: screen.model.usernameError.length > 0
                    inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                    text: screen.model.username
                    onTextEdited: screen.model.username = text
                    onAccepted: screen.submit()
                }
                FieldNote {
                    objectName: "usernameError"
                    visible: screen.model.usernameError.length > 0
                    error: true
                    text: visible ? qsTrId(screen.model.usernameError) : ""
                }
            }

            ColumnLayout {
                visible: !screen.model.m3u
                Layout.fillWidth: true
                spacing: 4

                InputField {
                    id: passwordField
                    objectName: "passwordField"
                    onActiveFocusChanged: if (activeFocus) screen.reveal(passwordField)
                    Layout.fillWidth: true
                    label: qsTrId("login.password")
                    iconName: "vpn_key"
                    error: screen.model.passwordError.length > 0
                    // Room for the eye button at the end.
                    leftPadding: Theme.inputPaddingH + (mirrored ? 40 : iconSpace)
                    rightPadding: Theme.inputPaddingH + (mirrored ? iconSpace : 40)
                    echoMode: screen.model.passwordHidden ? TextInput.Password : TextInput.Normal
                    inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase | Qt.ImhSensitiveData
                    text: screen.model.password
                    onTextEdited: screen.model.password = text
                    onAccepted: screen.submit()

                    ToolButton {
                        objectName: "passwordToggle"
                        anchors.right: parent.right
                        anchors.rightMargin: 4
                        anchors.verticalCenter: parent.verticalCenter
                        focusPolicy: Qt.TabFocus
                        contentItem: Icon {
                            name: screen.model.passwordHidden ? "visibility" : "visibility_off"
                            size: 22
                            color: Theme.muted
                        }
                        ToolTip.text: screen.model.passwordHidden ? qsTrId("login.showPassword") : qsTrId("login.hidePassword")
                        ToolTip.visible: hovered || visualFocus
                        onClicked: screen.model.passwordHidden = !screen.model.passwordHidden
                    }
                }
                FieldNote {
                    objectName: "passwordError"
                    visible: screen.model.passwordError.length > 0
                    error: true
                    text: visible ? qsTrId(screen.model.passwordError) : ""
                }
            }

            InputField {
                id: nameField
                objectName: "nameField"
                onActiveFocusChanged: if (activeFocus) screen.reveal(nameField)
                Layout.fillWidth: true
                label: qsTrId("login.name")
                iconName: "label"
                hint: qsTrId("login.nameHint")
                text: screen.model.name
                onTextEdited: screen.model.name = text
                onAccepted: screen.submit()
            }

            Note {
                objectName: "failureNote"
                visible: screen.model.failureText.length > 0
                iconName: "error"
                tint: Theme.error
                text: screen.model.failureText
            }
            Note {
                objectName: "accountNote"
                visible: screen.model.accountSummary.length > 0
                iconName: "check_circle"
                tint: Theme.primary
                text: screen.model.accountSummary
            }

            FilledButton {
                id: connectButton
                objectName: "connectButton"
                onActiveFocusChanged: if (activeFocus) screen.reveal(connectButton)
                Layout.fillWidth: true
                Layout.topMargin: 4
                enabled: !screen.model.busy
                text: screen.model.busy ? "" : (screen.model.editing ? qsTrId("login.saveAndConnect") : qsTrId("login.connect"))
                onClicked: screen.submit()
                Spinner {
                    objectName: "connectSpinner"
                    anchors.centerIn: parent
                    visible: screen.model.busy
                }
            }
            TextButton {
                objectName: "cancelButton"
                visible: !screen.firstRun
                Layout.alignment: Qt.AlignHCenter
                enabled: !screen.model.busy
                text: qsTrId("common.cancel")
                onClicked: screen.cancel()
            }
            Label {
                Layout.fillWidth: true
                Layout.topMargin: 4
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                font.pixelSize: 12
                color: Theme.muted
                text: qsTrId("login.disclaimer")
            }
        }
    }

    // The help or error line under a field, in line with the field's text.
    component FieldNote: Label {
        property bool error: false
        Layout.fillWidth: true
        // Set, not automatic: mirrored to the start in right-to-left whatever the text's script.
        horizontalAlignment: Text.AlignLeft
        leftPadding: Theme.inputPaddingH
        rightPadding: Theme.inputPaddingH
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
        font.pixelSize: 12
        color: error ? Theme.error : Theme.muted
    }

    // A note with an icon on a faint fill of its colour.
    component Note: Rectangle {
        id: note
        property string iconName
        property color tint
        // Body text in the ordinary colour rather than the tint.
        property bool plain: false
        property alias text: noteText.text
        Layout.fillWidth: true
        implicitHeight: noteRow.implicitHeight + 24
        radius: Theme.radius
        color: Qt.rgba(tint.r, tint.g, tint.b, 0.12)

        RowLayout {
            id: noteRow
            anchors.fill: parent
            anchors.margins: 12
            spacing: 12
            Icon {
                Layout.alignment: Qt.AlignTop
                name: note.iconName
                size: 20
                color: note.tint
            }
            Label {
                id: noteText
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignLeft
                wrapMode: Text.Wrap
                color: note.plain ? Theme.foreground : note.tint
            }
        }
    }

    // A small turning arc for the busy button.
    component Spinner: Canvas {
        id: spinner
        width: 22
        height: 22
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            ctx.lineWidth = 2.5
            ctx.lineCap = "round"
            ctx.strokeStyle = Theme.foreground
            ctx.beginPath()
            ctx.arc(width / 2, height / 2, width / 2 - 2, 0, 1.5 * Math.PI)
            ctx.stroke()
        }
        // GUI-thread paced, as LoadingView explains.
        RotationAnimation on rotation {
            running: spinner.visible
            from: 0
            to: 360
            duration: 900
            loops: Animation.Infinite
        }
    }
}
