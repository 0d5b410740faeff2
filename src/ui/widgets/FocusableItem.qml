import QtQuick
import Ondril.Ui

// A card or tile that keyboard and remote users can reach and activate: Enter, Space and the
// remote's Select activate it (key repeats too), a focus ring shows where the focus is, and the
// nearest list scrolls it into view at scrollAlignment.
Item {
    id: root
    default property alias content: holder.data
    property real radius: 12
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

    // The soft accent glow behind the ring.
    Rectangle {
        anchors.fill: parent
        anchors.margins: -3
        radius: root.radius + 3
        color: "transparent"
        border.width: 4
        border.color: Theme.primary
        opacity: root.activeFocus ? 0.35 : 0
        Behavior on opacity { NumberAnimation { duration: 120 } }
    }

    Item {
        id: holder
        anchors.fill: parent
        clip: true
    }

    Rectangle {
        objectName: "focusRing"
        anchors.fill: parent
        radius: root.radius
        color: "transparent"
        border.width: 2.5
        border.color: Theme.primary
        opacity: root.activeFocus ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 120 } }
    }

    MouseArea {
        anchors.fill: parent
        pressAndHoldInterval: 500
        onClicked: {
            root.forceActiveFocus()
            root.activated()
        }
        onPressAndHold: if (root.hasLongPress) root.longPressed()
    }

    onActiveFocusChanged: if (activeFocus) Qt.callLater(scrollIntoView)

    function scrollIntoView() {
        if (!root.activeFocus || !root.visible)
            return
        let flick = root.parent
        while (flick && !(flick.contentY !== undefined && flick.contentHeight !== undefined && flick.flick !== undefined))
            flick = flick.parent
        if (!flick)
            return
        const pos = root.mapToItem(flick.contentItem, 0, 0)
        const wanted = pos.y - (flick.height - root.height) * root.scrollAlignment
        const top = flick.originY
        const bottom = Math.max(top, flick.originY + flick.contentHeight - flick.height)
        scroller.target = flick
        scroller.to = Math.max(top, Math.min(bottom, wanted))
        scroller.restart()
    }

    NumberAnimation {
        id: scroller
        property: "contentY"
        duration: 180
        easing.type: Easing.OutCubic
    }
}
