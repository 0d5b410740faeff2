import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ondril.Ui
import Ondril.Features

// A channel's full programme guide in a sheet over 75 % of the window (dragged up to 95 %): the channel, "Watch live",
// then the programmes by day with the one on air marked and scrolled to; finished programmes the
// provider keeps play from catch-up. Draws GuideSheetModel.
BottomSheet {
    id: sheet
    objectName: "guideSheet"
    required property GuideSheetModel guide
    signal watchLive()
    signal catchup(int row)
    openFraction: 0.75
    maxFraction: 0.95

    Binding { target: sheet.guide; property: "localeCode"; value: Texts.code }

    Item {
        width: parent.width
        height: sheet.bodyHeight

        RowLayout {
            id: header
            x: 24
            width: parent.width - 48
            height: 64
            spacing: 12
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    objectName: "guideChannel"
                    Layout.fillWidth: true
                    text: sheet.guide?.channelName ?? ""
                    font.pixelSize: 20
                    font.weight: Font.DemiBold
                    color: Theme.foreground
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Label {
                    text: qsTrId("live.guide")
                    font.pixelSize: 13
                    color: Theme.muted
                }
            }
            FilledButton {
                objectName: "watchLive"
                iconName: "play_arrow"
                text: qsTrId("live.watchLive")
                onClicked: sheet.watchLive()
            }
        }
        Divider {
            id: divider
            anchors.top: header.bottom
            anchors.topMargin: 8
            width: parent.width
        }

        Item {
            id: body
            anchors.top: divider.bottom
            anchors.bottom: parent.bottom
            width: parent.width

            LoadingView {
                anchors.centerIn: parent
                visible: sheet.guide?.state === GuideSheetModel.Loading
                label: qsTrId("live.loadingGuide")
            }
            FailureView {
                objectName: "guideFailure"
                anchors.fill: parent
                visible: sheet.guide?.state === GuideSheetModel.Failed
                compact: true
                failure: visible ? sheet.guide.failure : null
                onRetry: sheet.guide.retry()
            }
            EmptyView {
                anchors.fill: parent
                visible: sheet.guide?.state === GuideSheetModel.NoEntries
                icon: "event_busy"
                message: qsTrId("live.noGuideForChannel")
            }
            ListView {
                id: list
                objectName: "guideList"
                anchors.fill: parent
                visible: sheet.guide?.state === GuideSheetModel.Entries
                clip: true
                model: sheet.guide
                delegate: GuideRow {}

                property bool scrolled: false
                onCountChanged: if (count > 0 && !scrolled) Qt.callLater(scrollToNow)
                function scrollToNow() {
                    const row = sheet.guide.nowRow
                    if (row < 0 || scrolled)
                        return
                    scrolled = true
                    positionViewAtIndex(row, ListView.Beginning)
                    const target = Math.max(originY, contentY - height * 0.15)
                    const start = Math.max(originY, target - height * 0.5)
                    contentY = start
                    scroll.to = target
                    scroll.start()
                }
                NumberAnimation { id: scroll; target: list; property: "contentY"; duration: 250; easing.type: Easing.OutCubic }
            }
        }
    }

    component GuideRow: Column {
        id: entry
        required property int index
        required property string dayHeading
        required property string startText
        required property string title
        required property string description
        required property bool onAir
        required property bool finished
        required property bool catchup
        width: ListView.view.width

        Label {
            visible: entry.dayHeading.length > 0
            x: 24
            topPadding: 12
            bottomPadding: 4
            text: entry.dayHeading
            font.weight: Font.DemiBold
            color: Theme.primary
        }
        Rectangle {
            objectName: entry.onAir ? "guideOnAir" : (entry.catchup ? "guideCatchup" : "guideRow")
            Accessible.role: entry.catchup ? Accessible.Button : Accessible.ListItem
            Accessible.name: entry.startText + " " + entry.title
            width: parent.width
            height: Math.max(56, texts.implicitHeight + 16)
            color: entry.onAir ? Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.25) : "transparent"

            MouseArea {
                anchors.fill: parent
                enabled: entry.catchup
                cursorShape: entry.catchup ? Qt.PointingHandCursor : Qt.ArrowCursor
                onClicked: sheet.catchup(entry.index)
            }
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 24
                anchors.rightMargin: 12
                spacing: 16
                Label {
                    Layout.alignment: Qt.AlignTop
                    Layout.topMargin: 8
                    Layout.preferredWidth: 48
                    text: entry.startText
                    color: Theme.foreground
                    opacity: entry.finished && !entry.onAir ? 0.5 : 1
                }
                ColumnLayout {
                    id: texts
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        Layout.fillWidth: true
                        text: entry.title
                        font.bold: entry.onAir
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        color: Theme.foreground
                        opacity: entry.finished && !entry.catchup ? 0.55 : 1
                    }
                    Label {
                        Layout.fillWidth: true
                        visible: entry.description.length > 0
                        text: entry.description
                        font.pixelSize: 12
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        color: Theme.muted
                    }
                }
                ToolButton {
                    objectName: "catchupButton"
                    visible: entry.catchup
                    contentItem: Icon { name: "replay"; size: 22; color: Theme.primary }
                    Accessible.name: ToolTip.text
                    ToolTip.text: qsTrId("live.watchFromCatchUp")
                    ToolTip.visible: hovered
                    onClicked: sheet.catchup(entry.index)
                }
                Icon {
                    visible: entry.onAir
                    name: "sensors"
                    size: 22
                    color: Theme.primary
                }
            }
        }
    }
}
