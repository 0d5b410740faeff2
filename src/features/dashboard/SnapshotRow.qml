import QtQuick
import QtQuick.Controls
import Ondril.Ui

// One titled row of saved items scrolling sideways: channel cards (wide logos) or poster cards.
FocusScope {
    id: root
    required property var row
    signal opened(int card)

    // The page may drop the row a moment before this one goes.
    readonly property var shown: row || ({ name: "", titleKeys: [], channelStyle: false, cards: [] })

    objectName: "row_" + shown.name
    implicitHeight: heading.height + 10 + cards.height

    Label {
        id: heading
        objectName: "rowTitle"
        anchors.left: parent.left
        anchors.leftMargin: 16
        width: parent.width - 32
        text: { Texts.code; return root.shown.titleKeys.map(key => Texts.t(key)).join(" · ") }
        horizontalAlignment: Text.AlignLeft
        color: Theme.foreground
        font.pixelSize: 17
        font.weight: Font.DemiBold
        elide: Text.ElideRight
    }

    ListView {
        id: cards
        objectName: "rowCards"
        anchors.top: heading.bottom
        anchors.topMargin: 10
        width: parent.width
        height: root.shown.channelStyle ? 130 : 210
        orientation: ListView.Horizontal
        spacing: 12
        leftMargin: 16
        rightMargin: 16
        clip: true
        focus: true
        keyNavigationEnabled: true
        highlightFollowsCurrentItem: false
        model: root.shown.cards
        delegate: SnapshotCard {
            required property var modelData
            required property int index
            card: modelData
            channelStyle: root.shown.channelStyle
            focus: ListView.isCurrentItem
            onActivated: {
                ListView.view.currentIndex = index
                root.opened(index)
            }
        }
    }
}
