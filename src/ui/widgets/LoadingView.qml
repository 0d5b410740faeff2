import QtQuick
import QtQuick.Controls
import Ondril.Ui

// A small progress ring (28 across, stroke 2.5) with an optional caption: it fills to the
// fraction when one is given (0..1) and spins without one.
Item {
    id: root
    property string label
    property real fraction: -1
    readonly property bool determinate: fraction >= 0
    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight

    Column {
        id: column
        anchors.centerIn: parent
        spacing: 12

        Canvas {
            id: ring
            objectName: root.determinate ? "loadingRing" : "loadingSpinner"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 28
            height: 28
            // A spinning ring shows a fixed three-quarter arc.
            property real value: root.determinate ? Math.max(0, Math.min(1, root.fraction)) : 0.75
            property color stroke: Theme.primary
            onValueChanged: requestPaint()
            onStrokeChanged: requestPaint()
            onPaint: {
                const ctx = getContext("2d")
                ctx.reset()
                ctx.lineWidth = 2.5
                ctx.lineCap = "round"
                ctx.strokeStyle = stroke
                ctx.beginPath()
                ctx.arc(width / 2, height / 2, (width - 2.5) / 2, -Math.PI / 2, -Math.PI / 2 + value * 2 * Math.PI)
                ctx.stroke()
            }

            // Driven from the GUI thread, which paces it to the display: a render-thread animator
            // redraws the whole window as fast as it can where the swap does not wait (software GL),
            // and that starved the load this ring waits for.
            RotationAnimation on rotation {
                running: !root.determinate && root.visible
                from: 0
                to: 360
                duration: 1100
                loops: Animation.Infinite
            }
            // A determinate ring starts at the top.
            Binding on rotation {
                when: root.determinate
                value: 0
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
