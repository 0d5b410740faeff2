import QtQuick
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

    FocusGlow {
        objectName: "focusGlow"
        radius: root.radius
        shown: root.activeFocus
    }

    // Below the content, so buttons inside a card take their own clicks; text and images let
    // theirs fall through to the card.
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

    Item {
        id: holder
        anchors.fill: parent
        clip: true
    }

    PressLayer {
        anchors.fill: parent
        radius: root.radius
        pressed: mouse.pressed
        pressPoint: Qt.point(mouse.mouseX, mouse.mouseY)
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

    FocusScroller {
        id: scroller
        item: root
        alignment: root.scrollAlignment
    }
    onActiveFocusChanged: if (activeFocus) scroller.reveal()
}
