import QtQuick
import QtQuick.Controls
import Ondril.Ui
import Ondril.App

// The main window around the application frame.
ApplicationWindow {
    id: window
    width: 1280
    height: 800
    minimumWidth: 360
    minimumHeight: 480
    visible: true
    title: "Talvero Ondril"
    color: Theme.surface

    Localised {
        anchors.fill: parent
    }
}
