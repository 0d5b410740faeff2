import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ondril.Ui
import Ondril.Features

// The in-memory log, newest entry first, following it while open. Tapping an entry copies it;
// the title bar copies everything or clears the log. Draws DiagnosticsModel.
Page {
    id: screen
    objectName: "diagnosticsScreen"

    readonly property DiagnosticsModel model: DiagnosticsModel {
        appName: qsTrId("app.name")
    }

    background: Rectangle { color: Theme.surface }
    header: TopBar {
        title: qsTrId("diagnostics.title")
        showBack: true
        onBack: Navigator.back()
        ToolButton {
            objectName: "copyAllButton"
            contentItem: Icon { name: "content_copy"; size: 22 }
            ToolTip.visible: hovered || visualFocus
            ToolTip.delay: 500
            ToolTip.text: qsTrId("diagnostics.copyAll")
            onClicked: {
                screen.model.copyAll()
                ShortMessages.show(qsTrId("diagnostics.copied"))
            }
        }
        ToolButton {
            objectName: "clearLogButton"
            contentItem: Icon { name: "delete"; size: 22 }
            ToolTip.visible: hovered || visualFocus
            ToolTip.delay: 500
            ToolTip.text: qsTrId("common.clear")
            onClicked: screen.model.clear()
        }
    }
    Component.onCompleted: Qt.callLater(() => list.forceActiveFocus())

    Label {
        objectName: "diagnosticsEmpty"
        anchors.centerIn: parent
        visible: screen.model.empty
        text: qsTrId("diagnostics.empty")
        color: Theme.muted
    }

    ListView {
        id: list
        objectName: "diagnosticsList"
        anchors.fill: parent
        visible: !screen.model.empty
        clip: true
        model: screen.model
        keyNavigationEnabled: true
        highlightMoveDuration: 0
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        delegate: ItemDelegate {
            id: row
            required property int index
            required property string message
            required property string tag
            required property string time
            required property int level
            objectName: "logEntry_" + index
            width: ListView.view.width
            leftPadding: 16
            rightPadding: 16
            topPadding: 8
            bottomPadding: 8
            highlighted: ListView.isCurrentItem && list.activeFocus
            onClicked: screen.model.copyEntry(index)
            Keys.onReturnPressed: screen.model.copyEntry(index)
            Keys.onEnterPressed: screen.model.copyEntry(index)

            contentItem: RowLayout {
                spacing: 12
                Icon {
                    objectName: "levelIcon"
                    Layout.alignment: Qt.AlignTop
                    Layout.topMargin: 1
                    size: 18
                    name: row.level === DiagnosticsModel.Debug ? "radio_button_unchecked"
                        : row.level === DiagnosticsModel.Info ? "info"
                        : row.level === DiagnosticsModel.Warn ? "warning" : "error"
                    color: row.level === DiagnosticsModel.Warn ? "#FFB300"
                         : row.level === DiagnosticsModel.Error ? Theme.error : Theme.muted
                    opacity: row.level === DiagnosticsModel.Debug ? 0.5 : 1
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        objectName: "entryMessage"
                        Layout.fillWidth: true
                        text: row.message
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignLeft
                        wrapMode: Text.Wrap
                        font.pixelSize: 13
                        lineHeight: 1.35
                        color: Theme.foreground
                    }
                    Label {
                        objectName: "entrySubtitle"
                        Layout.fillWidth: true
                        text: row.time + " · " + row.tag
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignLeft
                        elide: Text.ElideRight
                        font.pixelSize: 11
                        color: Theme.muted
                    }
                }
            }
            background: Rectangle {
                color: row.down ? Qt.rgba(Theme.foreground.r, Theme.foreground.g, Theme.foreground.b, 0.12)
                     : row.highlighted || row.hovered ? Qt.rgba(Theme.foreground.r, Theme.foreground.g, Theme.foreground.b, 0.06)
                     : "transparent"
                Divider {
                    anchors.bottom: parent.bottom
                    width: parent.width
                }
            }
        }
    }
}
