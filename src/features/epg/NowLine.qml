import QtQuick
import QtQuick.Controls
import Ondril.Ui

// The programme on air under a channel's name: a short progress bar and the title, or "No guide
// data". `programme` is { title, progress } or null.
Item {
    id: line
    property var programme: null
    implicitHeight: 18

    Label {
        objectName: "noGuideData"
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        visible: !line.programme
        text: qsTrId("live.noGuideData")
        font.pixelSize: 12
        color: Theme.muted
        opacity: 0.7
        elide: Text.ElideRight
    }
    Row {
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        spacing: 8
        visible: !!line.programme

        Rectangle {
            objectName: "nowProgress"
            anchors.verticalCenter: parent.verticalCenter
            width: 44
            height: 3
            radius: 1.5
            color: Theme.divider
            Rectangle {
                width: parent.width * (line.programme ? Math.max(0, Math.min(1, line.programme.progress)) : 0)
                height: parent.height
                radius: parent.radius
                color: Theme.primary
            }
        }
        Label {
            objectName: "nowTitle"
            width: parent.width - 52
            text: line.programme ? line.programme.title : ""
            font.pixelSize: 12
            color: Theme.muted
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
}
