import QtQuick
import QtQuick.Controls
import Ondril.Ui

// The debounced search box: `search` gets the text once typing pauses for `delay` ms; the clear
// button empties the box and reports the empty text at once.
TextField {
    id: field
    property int delay: 220
    property string hint
    signal search(string text)

    placeholderText: hint
    inputMethodHints: Qt.ImhNoPredictiveText
    leftPadding: 40
    rightPadding: clear.visible ? 40 : 12
    onTextEdited: debounce.restart()
    Component.onDestruction: debounce.stop()

    Timer {
        id: debounce
        interval: field.delay
        onTriggered: if (field.visible) field.search(field.text)
    }

    Icon {
        anchors.left: parent.left
        anchors.leftMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        name: "search"
        size: 20
        color: Theme.muted
    }

    ToolButton {
        id: clear
        objectName: "searchClear"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        visible: field.text.length > 0
        contentItem: Icon { name: "close"; size: 20 }
        ToolTip.text: "Clear"
        ToolTip.visible: hovered
        onClicked: {
            debounce.stop()
            field.clear()
            field.search("")
        }
    }
}
