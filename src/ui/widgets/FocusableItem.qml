import QtQuick
import QtQuick.Controls.Material.impl as MaterialImpl
import Ondril.Ui

// A card or tile that keyboard and remote users can reach and activate: Enter, Space and the
// remote's Select activate it (key repeats too), a ring with a soft glow shows where the focus is,
// and the lists around it scroll it into view at scrollAlignment.
Item {
    id: root
    default property alias content: holder.data
    property real radius: Theme.radius
    property real scrollAlignment: 0.5
    property bool hasLongPress: false
    signal activated()
    signal longPressed()

    activeFocusOnTab: true

    Keys.onPressed: (event) => {
        switch (event.key) {
        case Qt.Key_Return:
        case Qt.Key_Enter:
        case Qt.Key_Space:
        case Qt.Key_Select:
            event.accepted = true
            root.activated()
            break
        }
    }

    MaterialImpl.RectangularGlow {
        objectName: "focusGlow"
        // The glow spreads 1 beyond the item and fades out over 12.
        anchors.fill: parent
        anchors.margins: -1
        glowRadius: 12
        cornerRadius: root.radius + 1 + glowRadius
        color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.35)
        opacity: root.activeFocus ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: Theme.focusMs } }
    }

    Item {
        id: holder
        anchors.fill: parent
        clip: true
    }

    MaterialImpl.Ripple {
        anchors.fill: parent
        clipRadius: root.radius
        anchor: root
        pressed: mouse.pressed
        active: mouse.pressed
        color: Qt.rgba(Theme.foreground.r, Theme.foreground.g, Theme.foreground.b, 0.12)
    }

    Rectangle {
        objectName: "focusRing"
        anchors.fill: parent
        radius: root.radius
        color: "transparent"
        border.width: 2.5
        border.color: root.activeFocus ? Theme.primary : "transparent"
        Behavior on border.color { ColorAnimation { duration: Theme.focusMs } }
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        onClicked: {
            root.forceActiveFocus()
            root.activated()
        }
        // Without a long-press action a long press is an ordinary click.
        onPressAndHold: (event) => {
            if (root.hasLongPress)
                root.longPressed()
            else
                event.accepted = false
        }
    }

    FocusScroller {
        id: scroller
        item: root
        alignment: root.scrollAlignment
    }
    onActiveFocusChanged: if (activeFocus) scroller.reveal()
}
