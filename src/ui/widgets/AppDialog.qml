import QtQuick
import QtQuick.Controls
import Ondril.Ui

// The one dialog style of the program: modal, centred, at most 420 wide, corners of 28, the title
// at the start, the body as children and the actions (TextButton, FilledButton) in `actions`,
// laid out at the end. Escape and Back close it as Cancel would.
Dialog {
    id: dialog
    default property alias body: bodyColumn.data
    property alias actions: actionRow.data

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: parent ? Math.min(420, parent.width - 32) : 420
    padding: 24
    topPadding: 24
    bottomPadding: 16

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.5) }

    background: Rectangle {
        color: Theme.containerHigh
        radius: 28
    }

    header: Label {
        objectName: "dialogTitle"
        visible: dialog.title.length > 0
        text: dialog.title
        leftPadding: 24
        rightPadding: 24
        topPadding: 24
        horizontalAlignment: Text.AlignLeft
        wrapMode: Text.Wrap
        font.pixelSize: 22
        color: Theme.foreground
    }

    contentItem: Column {
        id: bodyColumn
        spacing: 16
    }

    footer: Item {
        implicitHeight: actionRow.implicitHeight + 16
        Row {
            id: actionRow
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.top: parent.top
            spacing: 8
            LayoutMirroring.enabled: Texts.rightToLeft
        }
    }

    Keys.onBackPressed: dialog.reject()
}
