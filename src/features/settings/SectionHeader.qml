import QtQuick
import QtQuick.Controls
import Ondril.Ui

// A settings section's title: capitals in the accent colour, bold, spaced by 0.8 (not in
// right-to-left scripts, which join their letters).
Label {
    width: parent ? parent.width : implicitWidth
    leftPadding: 16
    rightPadding: 16
    topPadding: 24
    bottomPadding: 6
    horizontalAlignment: Text.AlignLeft
    elide: Text.ElideRight
    font.capitalization: Font.AllUppercase
    font.bold: true
    // Spacing would pull joined scripts (Arabic, Persian) apart.
    font.letterSpacing: Texts.rightToLeft ? 0 : 0.8
    font.pixelSize: 13
    color: Theme.primary
}
