import QtQuick
import QtQuick.Controls
import Ondril.Ui
import Ondril.Features

// The licence page: the application's name, version and legal line, then every registered
// licence entry with its full text. Up and Down scroll it.
Page {
    id: screen
    objectName: "licencesScreen"

    readonly property LicencesModel model: LicencesModel {}

    background: Rectangle { color: Theme.surface }
    header: TopBar {
        title: qsTrId("settings.licences")
        showBack: true
        onBack: Navigator.back()
    }
    Component.onCompleted: Qt.callLater(() => list.forceActiveFocus())

    ListView {
        id: list
        objectName: "licenceList"
        anchors.fill: parent
        clip: true
        model: screen.model.entries
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        Keys.onDownPressed: list.flick(0, -1200)
        Keys.onUpPressed: list.flick(0, 1200)

        header: Column {
            width: Math.min(720, list.width - 32)
            x: (list.width - width) / 2
            topPadding: 16
            bottomPadding: 8
            spacing: 6
            Label {
                objectName: "licencesAppName"
                width: parent.width
                text: qsTrId("app.name")
                horizontalAlignment: Text.AlignHCenter
                font.pixelSize: 24
                font.weight: Font.DemiBold
                color: Theme.foreground
            }
            Label {
                objectName: "licencesVersion"
                width: parent.width
                text: screen.model.versionText
                horizontalAlignment: Text.AlignHCenter
                color: Theme.muted
            }
            Label {
                objectName: "licencesLegalese"
                width: parent.width
                text: qsTrId("settings.legalese")
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                font.pixelSize: 13
                color: Theme.muted
            }
        }

        delegate: Column {
            required property var modelData
            required property int index
            objectName: "licence_" + index
            width: Math.min(720, ListView.view.width - 32)
            x: (ListView.view.width - width) / 2
            topPadding: 16
            spacing: 8
            Divider { width: parent.width }
            Label {
                objectName: "licenceLabel"
                width: parent.width
                text: modelData.label
                horizontalAlignment: Text.AlignLeft
                font.pixelSize: 17
                font.weight: Font.DemiBold
                color: Theme.foreground
            }
            Label {
                objectName: "licenceText"
                width: parent.width
                text: modelData.text
                // Licence texts are English and read left to right in every interface language.
                horizontalAlignment: Text.AlignLeft
                LayoutMirroring.enabled: false
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                font.pixelSize: 13
                lineHeight: 1.3
                color: Theme.foreground
            }
        }
        footer: Item { width: 1; height: 24 }
    }
}
