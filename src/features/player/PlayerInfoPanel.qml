import QtQuick
import QtQuick.Controls
import Ondril.Ui
import Ondril.Features

// The playback information panel: one line per figure of the latest statistics reading, or a note
// while there is none yet, and the amber software-decoding note when the device struggles.
Rectangle {
    id: root
    required property PlayerControlsModel controls

    function valueOf(row) {
        Texts.code
        return row.key ? Texts.t(row.key, row.values || {}) : row.text
    }

    width: 300
    implicitHeight: column.implicitHeight + 24
    radius: 12
    color: Qt.rgba(0, 0, 0, 0.72)

    Column {
        id: column
        x: 12
        y: 12
        width: parent.width - 24
        spacing: 4
        Label {
            objectName: "infoReading"
            visible: !root.controls.hasStats
            text: qsTrId("player.readingInfo")
            color: "white"
        }
        Repeater {
            model: root.controls.infoRows
            delegate: Row {
                required property var modelData
                spacing: 8
                Label {
                    width: 110
                    text: { Texts.code; return Texts.t(modelData.label) }
                    color: Qt.rgba(1, 1, 1, 0.6)
                }
                Label {
                    objectName: "info_" + modelData.label
                    width: column.width - 118
                    text: root.valueOf(modelData)
                    color: "white"
                    elide: Text.ElideRight
                }
            }
        }
        Label {
            objectName: "infoStruggling"
            visible: root.controls.isStruggling
            width: parent.width
            wrapMode: Text.Wrap
            text: Texts.fill(qsTrId("player.softwareWarning"), root.controls.strugglingValues)
            color: "#FFB300"
        }
    }
}
