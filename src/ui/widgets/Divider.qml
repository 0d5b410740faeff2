import QtQuick
import Ondril.Ui

// A 1-thick line in the outline-variant colour at 30 % opacity, taking 1 of space.
Rectangle {
    implicitWidth: 100
    implicitHeight: 1
    color: Theme.divider
}
