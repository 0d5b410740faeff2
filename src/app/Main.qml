import QtQuick
import QtQuick.Window
import Ondril.Ui

// The main window. Until the application root exists it shows an empty frame.
Window {
    id: window
    width: 1280
    height: 800
    minimumWidth: 360
    minimumHeight: 480
    visible: true
    title: "Talvero Ondril"
    color: "#0E1116"
}
