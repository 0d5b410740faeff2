import QtQuick
import QtQuick.Controls
import Ondril.Ui

// The foot of Settings: what the program is and is not, centred in small faint text.
Label {
    width: parent ? parent.width : implicitWidth
    leftPadding: 24
    rightPadding: 24
    topPadding: 24
    bottomPadding: 24
    text: qsTrId("settings.disclaimer")
    horizontalAlignment: Text.AlignHCenter
    wrapMode: Text.Wrap
    font.pixelSize: 12
    color: Theme.muted
    opacity: 0.8
}
