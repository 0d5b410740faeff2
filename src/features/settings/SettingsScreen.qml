import QtQuick
import QtQuick.Controls
import Ondril.Ui
import Ondril.Features

// The Settings tab: the playlist, appearance, playback languages, subtitle look, the subscription,
// decoding, the viewer, parental controls, storage, about and troubleshooting, then the
// disclaimer. Every change is stored at once; draws SettingsModel.
FocusScope {
    id: screen
    objectName: "settingsScreen"
    required property Session session

    readonly property SettingsModel model: SettingsModel {
        session: screen.session
        localeCode: Texts.code
        pickerDialog: picker.request
        pinDialog: pinDialog.request
        onCacheCleared: ShortMessages.show(qsTrId("settings.cacheCleared"))
    }
    readonly property ViewersModel viewers: ViewersModel {
        session: screen.session
        defaultLabel: qsTrId("viewers.defaultName")
    }
    // The label a ChoiceTile shows for a setting, redrawn with every change.
    function shown(setting) {
        screen.model.revision
        return screen.model.shownValue(setting)
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.surface
    }
    TopBar {
        id: bar
        objectName: "settingsTitle"
        width: parent.width
        title: qsTrId("settings.title")
    }

    Flickable {
        id: flick
        objectName: "settingsList"
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        contentHeight: column.implicitHeight + 16
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: column
            objectName: "settingsColumn"
            // One readable column on a wide window.
            width: Math.min(720, flick.width - 32)
            x: (flick.width - width) / 2

            SectionHeader {
                visible: screen.model.hasPlaylist
                text: qsTrId("settings.playlist")
            }
            ChoiceTile {
                id: firstTile
                objectName: "playlistTile"
                visible: screen.model.hasPlaylist
                focus: true
                iconName: "playlist_play"
                text: screen.model.playlistName
                help: screen.model.playlistAddress
                onClicked: Navigator.open(Navigator.Playlists, { session: screen.session })
            }

            SectionHeader { text: qsTrId("settings.appearance") }
            ChoiceTile {
                objectName: "interfaceLanguageTile"
                iconName: "language"
                text: qsTrId("settings.interfaceLanguage")
                help: qsTrId("settings.interfaceLanguageHelp")
                value: screen.shown(SettingPicker.InterfaceLanguage)
                onClicked: screen.model.choose(SettingPicker.InterfaceLanguage)
            }
            ChoiceTile {
                objectName: "themeTile"
                iconName: "brightness_6"
                text: qsTrId("settings.theme")
                value: screen.shown(SettingPicker.Theme)
                onClicked: screen.model.choose(SettingPicker.Theme)
            }

            SectionHeader { text: qsTrId("settings.playbackLanguages") }
            ChoiceTile {
                objectName: "audioLanguageTile"
                iconName: "audiotrack"
                text: qsTrId("settings.audioLanguage")
                help: qsTrId("settings.audioLanguageHelp")
                value: screen.shown(SettingPicker.AudioLanguage)
                onClicked: screen.model.choose(SettingPicker.AudioLanguage)
            }
            SwitchTile {
                objectName: "subtitlesSwitch"
                iconName: "subtitles"
                text: qsTrId("settings.subtitlesDefault")
                help: qsTrId("settings.subtitlesDefaultHelp")
                on: screen.model.subtitlesOn
                onSwitched: (on) => screen.model.setSubtitlesOn(on)
            }
            ChoiceTile {
                objectName: "subtitleLanguageTile"
                visible: screen.model.subtitlesOn
                iconName: "translate"
                text: qsTrId("settings.subtitleLanguage")
                help: qsTrId("settings.subtitleLanguageHelp")
                value: screen.shown(SettingPicker.SubtitleLanguage)
                onClicked: screen.model.choose(SettingPicker.SubtitleLanguage)
            }
            Label {
                objectName: "languageNote"
                width: parent.width
                // Under the titles, past the icons: the start side is the right in right-to-left.
                leftPadding: Texts.rightToLeft ? 16 : 56
                rightPadding: Texts.rightToLeft ? 56 : 16
                topPadding: 4
                bottomPadding: 4
                text: qsTrId("settings.languageNote")
                horizontalAlignment: Text.AlignLeft
                wrapMode: Text.Wrap
                font.pixelSize: 12
                color: Theme.muted
            }

            SectionHeader { text: qsTrId("settings.subtitleLook") }
            ChoiceTile {
                objectName: "subtitleSizeTile"
                iconName: "format_size"
                text: qsTrId("settings.subtitleSize")
                help: qsTrId("settings.subtitleSizeHelp")
                value: screen.shown(SettingPicker.SubtitleSize)
                onClicked: screen.model.choose(SettingPicker.SubtitleSize)
            }
            ChoiceTile {
                objectName: "subtitleBackgroundTile"
                iconName: "format_color_fill"
                text: qsTrId("settings.subtitleBackground")
                help: qsTrId("settings.subtitleBackgroundHelp")
                value: screen.shown(SettingPicker.SubtitleBackground)
                onClicked: screen.model.choose(SettingPicker.SubtitleBackground)
            }
            SwitchTile {
                objectName: "subtitleShadowSwitch"
                iconName: "blur_on"
                text: qsTrId("settings.subtitleShadow")
                help: qsTrId("settings.subtitleShadowHelp")
                on: screen.model.subtitleShadow
                onSwitched: (on) => screen.model.setSubtitleShadow(on)
            }

            Column {
                objectName: "subscriptionSection"
                width: parent.width
                visible: screen.model.hasSubscription
                SectionHeader { text: qsTrId("settings.subscription") }
                InfoTile {
                    objectName: "statusTile"
                    iconName: "verified_user"
                    title: qsTrId("settings.status")
                    value: screen.model.statusText
                }
                InfoTile {
                    objectName: "expiryTile"
                    visible: screen.model.expiryText.length > 0
                    iconName: "event"
                    title: qsTrId("settings.expires")
                    value: screen.model.expiryText
                }
                InfoTile {
                    objectName: "connectionsTile"
                    visible: screen.model.connectionsText.length > 0
                    iconName: "devices"
                    title: qsTrId("settings.connections")
                    value: screen.model.connectionsText
                }
            }

            SectionHeader { text: qsTrId("settings.decoding") }
            ChoiceTile {
                objectName: "decodingTile"
                iconName: "memory"
                text: qsTrId("settings.decoding")
                help: qsTrId("settings.decodingHelp")
                value: screen.shown(SettingPicker.Decoding)
                onClicked: screen.model.choose(SettingPicker.Decoding)
            }

            SectionHeader { text: qsTrId("viewers.title") }
            ChoiceTile {
                objectName: "viewerTile"
                avatar: true
                avatarLabel: screen.viewers.activeLabel
                avatarColour: screen.viewers.activeColour
                text: screen.viewers.activeLabel
                help: qsTrId("viewers.switchTo")
                onClicked: Navigator.open(Navigator.Viewers, { session: screen.session })
            }

            SectionHeader { text: qsTrId("parental.title") }
            ChoiceTile {
                objectName: "parentalTile"
                iconName: "lock"
                text: qsTrId("parental.title")
                help: screen.model.parentalSubtitle
                onClicked: screen.model.openParental()
            }

            SectionHeader { text: qsTrId("settings.storage") }
            ChoiceTile {
                objectName: "refreshTile"
                iconName: "update"
                text: qsTrId("settings.refresh")
                help: qsTrId("settings.refreshHelp")
                value: screen.shown(SettingPicker.Refresh)
                onClicked: screen.model.choose(SettingPicker.Refresh)
            }
            ChoiceTile {
                objectName: "clearCacheTile"
                iconName: "delete_sweep"
                chevron: false
                text: qsTrId("settings.clearCache")
                help: qsTrId("settings.clearCacheHelp")
                onClicked: screen.model.clearCache()
            }

            SectionHeader { text: qsTrId("settings.about") }
            InfoTile {
                objectName: "versionTile"
                iconName: "info"
                title: qsTrId("app.name")
                value: screen.model.versionText
            }
            ChoiceTile {
                objectName: "licencesTile"
                iconName: "description"
                text: qsTrId("settings.licences")
                help: qsTrId("settings.licencesHelp")
                onClicked: Navigator.open(Navigator.Licences, {})
            }

            SectionHeader { text: qsTrId("settings.troubleshooting") }
            ChoiceTile {
                objectName: "diagnosticsTile"
                iconName: "bug_report"
                text: qsTrId("settings.diagnostics")
                help: qsTrId("settings.diagnosticsHelp")
                onClicked: Navigator.open(Navigator.Diagnostics, {})
            }
            ChoiceTile {
                objectName: "signOutTile"
                iconName: "logout"
                chevron: false
                text: qsTrId("settings.signOut")
                help: qsTrId("settings.signOutHelp")
                onClicked: screen.model.signOut()
            }

            Disclaimer { objectName: "disclaimer" }
        }
    }

    PickerDialog { id: picker }
    PinDialog {
        id: pinDialog
        session: screen.session
    }
}
