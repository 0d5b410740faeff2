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
    // Mirrored in right-to-left languages.
    readonly property bool rtl: LayoutMirroring.enabled

    placeholderText: hint
    inputMethodHints: Qt.ImhNoPredictiveText
    EnterKey.type: Qt.EnterKeySearch
    color: Theme.foreground
    topInset: 0
    bottomInset: 0
    topPadding: 10
    bottomPadding: 10
    leftPadding: rtl ? (clear.visible ? 44 : 12) : 44
    rightPadding: rtl ? 44 : (clear.visible ? 44 : 12)
    onTextEdited: debounce.restart()
    Component.onDestruction: debounce.stop()

    background: Rectangle {
        implicitWidth: 240
        implicitHeight: 44
        radius: Theme.radius
        color: Theme.inputFill
        border.width: field.activeFocus ? 2 : 0
        border.color: Theme.primary
    }

    Timer {
        id: debounce
        interval: field.delay
        onTriggered: if (field.visible) field.search(field.text)
    }

    Icon {
        x: field.rtl ? field.width - width - 12 : 12
        anchors.verticalCenter: parent.verticalCenter
        name: "search"
        size: 20
        color: Theme.muted
    }

    ToolButton {
        id: clear
        objectName: "searchClear"
        x: field.rtl ? 2 : field.width - width - 2
        anchors.verticalCenter: parent.verticalCenter
        visible: field.text.length > 0
        focusPolicy: Qt.NoFocus
        contentItem: Icon { name: "close"; size: 20; color: Theme.muted }
        ToolTip.text: qsTrId("common.clear")
        ToolTip.visible: hovered
        onClicked: {
            debounce.stop()
            field.clear()
            field.search("")
        }
    }
}
