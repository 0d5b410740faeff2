import QtQuick
import QtQuick.Controls
import Ondril.Ui
import Ondril.Features

// The poster grid: as many columns as the width holds (PosterLayout), tiles built lazily and reused
// while scrolling, the arrow keys moving between posters, and pull-down-to-refresh.
// A TableView over the list laid out in rows (GridTableModel) rather than a GridView: Qt 6.4's
// GridView builds every tile that scrolls in anew and throws the old one away, which costs frames
// and leaves memory behind; TableView hands the tiles that leave the view to those coming in.
// The delegate is sized to the cell; it reads `itemIndex` (the row in `model`, -1 for the empty
// cells after the last item) besides the model's roles.
FocusScope {
    id: grid
    signal refresh()

    // The list model of the items (a film or series list).
    property var model: null
    property alias delegate: table.delegate
    readonly property int count: cells.count
    // The list row with the keyboard's focus.
    property int currentIndex: 0

    readonly property int columns: PosterLayout.columns(width)
    // Each cell holds a tile and the spacing after it; the margins split the rest evenly.
    readonly property real tileWidth: Math.floor((width - PosterLayout.margin) / columns) - PosterLayout.columnSpacing
    readonly property real tileHeight: Math.round(tileWidth / PosterLayout.cellAspect)
    readonly property real cellWidth: tileWidth + PosterLayout.columnSpacing
    readonly property real cellHeight: tileHeight + PosterLayout.rowSpacing
    // The scrolling list underneath.
    readonly property alias view: table
    property alias contentY: table.contentY
    readonly property Item contentItem: table.contentItem

    // The tile drawn for a list row, or null when it is not built.
    function itemAtIndex(index: int): Item {
        const cell = cells.cellOf(index)
        return cell.x < 0 ? null : table.itemAtCell(cell.x, cell.y)
    }

    // Moves the keyboard's focus to a list row, scrolling it in; false when there is no such row.
    function moveTo(index) {
        if (index < 0 || index >= count)
            return false
        currentIndex = index
        const cell = cells.cellOf(index)
        if (!table.itemAtCell(cell.x, cell.y))
            table.positionViewAtRow(cell.y, TableView.Contain)
        const tile = itemAtIndex(index)
        if (tile)
            tile.forceActiveFocus()
        return true
    }

    onActiveFocusChanged: {
        if (!activeFocus || count === 0)
            return
        const tile = itemAtIndex(Math.min(currentIndex, count - 1))
        if (tile && !tile.activeFocus)
            tile.forceActiveFocus()
    }

    // As a GridView does: Left and Right step through the list (mirrored in right-to-left
    // layouts), Up and Down by a row; a key that moves nowhere goes on to KeyNavigation.
    Keys.onPressed: (event) => {
        const back = LayoutMirroring.enabled ? 1 : -1
        switch (event.key) {
        case Qt.Key_Left:
            event.accepted = moveTo(currentIndex + back)
            break
        case Qt.Key_Right:
            event.accepted = moveTo(currentIndex - back)
            break
        case Qt.Key_Up:
            event.accepted = moveTo(currentIndex - columns)
            break
        case Qt.Key_Down:
            event.accepted = moveTo(currentIndex + columns)
            break
        default:
            event.accepted = false
        }
    }

    GridTableModel {
        id: cells
        source: grid.model
        columns: grid.columns
        mirrored: grid.LayoutMirroring.enabled
    }
    // A new list starts at its top and first poster; a new width keeps the poster.
    Connections {
        target: cells.source
        function onModelReset() {
            grid.currentIndex = 0
            table.contentY = -table.topMargin
        }
    }
    // Once both sizes follow a new width (the one changes before the other), the rows and columns
    // are measured again.
    function relayout() { table.forceLayout() }
    onTileWidthChanged: Qt.callLater(grid.relayout)
    onTileHeightChanged: Qt.callLater(grid.relayout)

    TableView {
        id: table
        anchors.fill: parent
        model: cells
        reuseItems: true
        clip: true
        keyNavigationEnabled: false
        pointerNavigationEnabled: false
        leftMargin: (PosterLayout.margin + PosterLayout.columnSpacing) / 2
        topMargin: 12
        bottomMargin: 12
        columnSpacing: PosterLayout.columnSpacing
        rowSpacing: PosterLayout.rowSpacing
        columnWidthProvider: function() { return Math.max(1, grid.tileWidth) }
        rowHeightProvider: function() { return Math.max(1, grid.tileHeight) }
        boundsBehavior: Flickable.DragOverBounds

        // Pull down past the top and let go to refresh.
        property bool pulled: false
        onVerticalOvershootChanged: if (verticalOvershoot < -72 && dragging) pulled = true
        onDraggingChanged: if (!dragging && pulled) { pulled = false; grid.refresh() }

        ScrollBar.vertical: ScrollBar {}
    }
}
