import QtQuick
import Ondril.Ui

// A flat card: the highest surface container at 40 % opacity, corners of 12, no elevation.
// Content is clipped to the card's bounds; artwork inside rounds its own corners.
Rectangle {
    radius: Theme.radius
    color: Theme.cardFill
    clip: true
}
