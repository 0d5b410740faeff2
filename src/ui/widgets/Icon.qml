import QtQuick
import Ondril.Ui

// A Material icon by name, drawn from the icon font's ligatures. Directional icons (arrows) set
// `mirror` so they point the other way in right-to-left languages.
Text {
    property string name
    property int size: 24
    property bool mirror: false
    text: name
    font.family: Theme.iconFont
    font.pixelSize: size
    color: Theme.foreground
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    transform: Scale {
        origin.x: width / 2
        xScale: mirror && Texts.rightToLeft ? -1 : 1
    }
}
