import QtQuick
import QtQuick.Controls
import Ondril.Ui

// A small progress ring with an optional caption; the ring shows the fraction when one is given.
Item {
    id: root
    property string label
    property real fraction: -1
    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight

    Column {
        id: column
        anchors.centerIn: parent
        spacing: 12

        BusyIndicator {
            objectName: "loadingSpinner"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: root.fraction < 0
            running: visible
            implicitWidth: 28
            implicitHeight: 28
            padding: 0
        }
        Canvas {
            id: ring
            objectName: "loadingRing"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: root.fraction >= 0
            width: 28
            height: 28
            property real value: Math.max(0, Math.min(1, root.fraction))
            property color stroke: Theme.primary
            onValueChanged: requestPaint()
            onStrokeChanged: requestPaint()
            onPaint: {
                const ctx = getContext("2d")
                ctx.reset()
                ctx.lineWidth = 2.5
                ctx.strokeStyle = stroke
                ctx.beginPath()
                ctx.arc(14, 14, 12, -Math.PI / 2, -Math.PI / 2 + value * 2 * Math.PI)
                ctx.stroke()
            }
        }
        Label {
            objectName: "loadingLabel"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: root.label.length > 0
            text: root.label
            font.pixelSize: 13
            color: Theme.muted
        }
    }
}
