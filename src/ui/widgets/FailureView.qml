import QtQuick
import QtQuick.Controls
import Ondril.Ui

// A failure with the icon and title of its kind, its text, "Try again" when it can be retried, and
// an optional second action ("Back" unless labelled otherwise). `compact` suits small panels.
Item {
    id: root
    property var failure
    property bool compact: false
    property bool hasSecondary: false
    property string secondaryLabel
    signal retry()
    signal secondary()

    readonly property int margin: compact ? 16 : 32
    implicitWidth: Math.min(420, Math.max(title.implicitWidth, body.implicitWidth, buttons.implicitWidth)) + 2 * margin
    implicitHeight: column.implicitHeight + 2 * margin

    Column {
        id: column
        anchors.centerIn: parent
        width: Math.max(0, Math.min(420, root.width - 2 * root.margin))
        spacing: root.compact ? 8 : 12

        Icon {
            objectName: "failureIcon"
            anchors.horizontalCenter: parent.horizontalCenter
            name: Texts.failureIcon(root.failure)
            size: root.compact ? 32 : 48
            color: Theme.error
        }
        Label {
            id: title
            objectName: "failureTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font.pixelSize: root.compact ? 16 : 20
            font.weight: Font.DemiBold
            color: Theme.foreground
            text: { Texts.code; return Texts.failureTitle(root.failure) }
        }
        Label {
            id: body
            objectName: "failureBody"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: Theme.muted
            text: { Texts.code; return Texts.failureBody(root.failure) }
        }
        Item { width: 1; height: root.compact ? 0 : 4 }
        Row {
            id: buttons
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 8

            FilledButton {
                objectName: "retryButton"
                visible: Texts.failureRetryable(root.failure)
                iconName: "refresh"
                text: qsTrId("common.retry")
                onClicked: root.retry()
            }
            TextButton {
                objectName: "secondaryButton"
                anchors.verticalCenter: parent.verticalCenter
                visible: root.hasSecondary
                text: { Texts.code; return root.secondaryLabel.length > 0 ? root.secondaryLabel : qsTrId("common.back") }
                onClicked: root.secondary()
            }
        }
    }
}
