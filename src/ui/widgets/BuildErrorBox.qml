import QtQuick

// Stands where a part of the screen failed to build. Fixed English text: it must work where no
// language frame is reachable.
Rectangle {
    color: "#1C1F24"
    implicitWidth: 320
    implicitHeight: 80

    Text {
        objectName: "buildErrorText"
        anchors.fill: parent
        anchors.margins: 12
        text: "This part of the screen could not be shown."
        color: "#B0B4BA"
        font.pixelSize: 12
        wrapMode: Text.WordWrap
        maximumLineCount: 4
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
