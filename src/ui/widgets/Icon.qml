import QtQuick
import Ondril.Ui

// A Material icon by name, drawn from the icon font's ligatures.
Text {
    property string name
    property int size: 24
    text: name
    font.family: Theme.iconFont
    font.pixelSize: size
    color: Theme.foreground
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
}
