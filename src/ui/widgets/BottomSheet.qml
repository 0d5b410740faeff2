import QtQuick
import QtQuick.Controls
import Ondril.Ui

// The one modal sheet of the program: it rises from the bottom edge, at most 640 wide and
// centred on a wide window, rounded at the top, with a drag handle. Escape, Back or a tap
// outside close it. Children go into its column.
Popup {
    id: sheet
    default property alias content: column.data
    // Keeps the sheet clear of system areas at the bottom of the window.
    property int systemInset: 0

    parent: Overlay.overlay
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: parent ? Math.min(640, parent.width) : 640
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height : 0
    height: Math.min(implicitHeight, parent ? parent.height - 48 : implicitHeight)
    padding: 0
    topPadding: 8
    bottomPadding: 16 + systemInset

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.5) }

    enter: Transition {
        NumberAnimation { property: "y"; from: sheet.parent ? sheet.parent.height : 0; duration: 200; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "y"; to: sheet.parent ? sheet.parent.height : 0; duration: 160; easing.type: Easing.InCubic }
    }

    background: Rectangle {
        color: Theme.containerHigh
        radius: 28
        // Square bottom corners: the sheet sits on the window's edge.
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 28
            color: parent.color
        }
    }

    contentItem: Flickable {
        implicitHeight: handle.height + 16 + column.implicitHeight
        contentHeight: handle.height + 16 + column.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Rectangle {
            id: handle
            objectName: "sheetHandle"
            anchors.horizontalCenter: parent.horizontalCenter
            y: 8
            width: 32
            height: 4
            radius: 2
            color: Theme.muted
            opacity: 0.6
        }
        Column {
            id: column
            y: handle.height + 16
            width: parent.width
        }
    }

    // The back button of a remote closes the sheet as Escape does.
    Keys.onBackPressed: sheet.close()
}
