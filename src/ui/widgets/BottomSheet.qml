import QtQuick
import QtQuick.Controls
import Ondril.Ui

// The one modal sheet of the program: it rises from the bottom edge, at most 640 wide and
// centred on a wide window, rounded at the top, with a drag handle. Escape, Back (both under
// CloseOnEscape) or a tap outside close it. Children go into its column.
Popup {
    id: sheet
    default property alias content: column.data
    // Keeps the sheet clear of system areas at the bottom of the window.
    property int systemInset: 0
    // A tall sheet opens at openFraction of the window's height and its handle drags it up to
    // maxFraction; 0 keeps the sheet as tall as its content.
    property real openFraction: 0
    property real maxFraction: openFraction
    property real fraction: openFraction
    readonly property bool tall: openFraction > 0 && parent !== null
    // What a tall sheet's content may fill below the handle.
    readonly property real bodyHeight: height - topPadding - bottomPadding - handleStrip.height

    parent: Overlay.overlay
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: parent ? Math.min(640, parent.width) : 640
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height : 0
    height: tall ? parent.height * fraction : Math.min(implicitHeight, parent ? parent.height - 48 : implicitHeight)
    onAboutToShow: fraction = openFraction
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
        implicitHeight: handleStrip.height + column.implicitHeight
        contentHeight: handleStrip.height + column.implicitHeight
        // A tall sheet's content scrolls itself; the strip then takes drags for the handle.
        interactive: !sheet.tall && contentHeight > height
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Item {
            id: handleStrip
            objectName: "sheetHandle"
            width: parent.width
            height: 24

            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                y: 8
                width: 32
                height: 4
                radius: 2
                color: Theme.muted
                opacity: 0.6
            }
            DragHandler {
                id: drag
                enabled: sheet.tall
                target: null
                xAxis.enabled: false
                property real fractionAtPress: 0
                onActiveChanged: {
                    if (active) {
                        fractionAtPress = sheet.fraction
                    } else if (centroid.scenePosition.y - centroid.scenePressPosition.y > 120
                               && sheet.fraction <= sheet.openFraction) {
                        // Pulled well down from where it opened: put away.
                        sheet.close()
                    }
                }
                onTranslationChanged: {
                    if (!active || !sheet.parent)
                        return
                    const wanted = fractionAtPress - translation.y / sheet.parent.height
                    sheet.fraction = Math.max(sheet.openFraction, Math.min(sheet.maxFraction, wanted))
                }
            }
        }
        Column {
            id: column
            y: handleStrip.height
            width: parent.width
        }
    }
}
