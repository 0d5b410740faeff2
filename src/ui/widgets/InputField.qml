import QtQuick
import QtQuick.Controls
import Ondril.Ui

// A filled text input: the highest surface container at 35 % opacity, no outline, corners of 12,
// 16 by 14 inside; its label sits in the box while it is empty and unfocused, and floats above
// the text otherwise (the hint shows only then). `iconName` adds a leading icon.
TextField {
    id: field
    property string label
    // Shown in the box once the label has floated up.
    property string hint
    property string iconName
    // Marks the box and its label in the error colour; the message itself is the screen's to show.
    property bool error: false
    // Mirrored in right-to-left languages.
    readonly property bool rtl: LayoutMirroring.enabled
    readonly property bool floating: activeFocus || text.length > 0 || preeditText.length > 0

    readonly property int iconSpace: iconName.length > 0 ? 36 : 0
    leftPadding: Theme.inputPaddingH + (rtl ? 0 : iconSpace)
    rightPadding: Theme.inputPaddingH + (rtl ? iconSpace : 0)
    topPadding: Theme.inputPaddingV + (label.length > 0 ? 8 : 0)
    bottomPadding: Theme.inputPaddingV - (label.length > 0 ? 2 : 0)
    topInset: 0
    bottomInset: 0
    // The label stands in for the hint until it floats.
    placeholderText: label.length > 0 && !floating ? "" : hint
    color: Theme.foreground

    background: Rectangle {
        implicitWidth: 200
        implicitHeight: Theme.buttonHeight + 8
        radius: Theme.radius
        color: Theme.inputFill
        border.width: field.activeFocus ? 2 : (field.error ? 1 : 0)
        border.color: field.error ? Theme.error : Theme.primary
    }

    Icon {
        visible: field.iconName.length > 0
        name: field.iconName
        size: 22
        color: Theme.muted
        x: field.rtl ? field.width - Theme.inputPaddingH - width : Theme.inputPaddingH - 2
        anchors.verticalCenter: parent.verticalCenter
    }

    Text {
        objectName: "inputLabel"
        visible: field.label.length > 0
        text: field.label
        x: field.rtl ? field.width - field.rightPadding - width : field.leftPadding
        y: field.floating ? 8 : (field.height - height) / 2
        font.pixelSize: field.floating ? 12 : field.font.pixelSize
        color: field.error ? Theme.error : (field.activeFocus ? Theme.primary : Theme.muted)
        Behavior on y { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
        Behavior on font.pixelSize { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
    }
}
