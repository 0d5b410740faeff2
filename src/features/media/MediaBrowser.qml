import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Ondril.Ui
import Ondril.Features

// The shared frame of the Movies and Series sections: title bar with the filter and refresh, the
// search field, the categories beside the grid (wide windows) or above it as chips, and the poster
// grid with its loading, failure and empty states. Draws a MediaScreenModel and forwards input.
FocusScope {
    id: browser
    required property MediaScreenModel model
    // Text keys, looked up here so the texts follow the interface language.
    required property string titleKey
    required property string searchHintKey
    required property string loadingKey
    required property string noFavouritesKey
    required property string noItemsKey
    required property string emptyIcon
    // The name prefix of the items, e.g. "movies" gives "moviesGrid".
    property string namePrefix: "media"

    readonly property bool expanded: WindowLayout.sizeClassOf(Window.width) === WindowLayout.Expanded

    function openFilter() {
        const filter = browser.model.openFilter()
        const sheet = filterSheet.createObject(browser, { filter: filter })
        sheet.open()
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.surface
    }

    TopBar {
        id: titleBar
        objectName: browser.namePrefix + "Title"
        width: parent.width
        title: { Texts.code; return Texts.t(browser.titleKey) }
        FilterButton {
            count: browser.model.filterCount
            onClicked: browser.openFilter()
        }
        ToolButton {
            objectName: browser.namePrefix + "Refresh"
            contentItem: Icon { name: "refresh"; size: 24 }
            Accessible.name: ToolTip.text
            ToolTip.text: qsTrId("common.refresh")
            ToolTip.visible: hovered
            onClicked: browser.model.refresh()
        }
    }

    SearchField {
        id: search
        objectName: browser.namePrefix + "Search"
        anchors.top: titleBar.bottom
        x: 16
        width: parent.width - 32
        delay: 220
        hint: { Texts.code; return Texts.t(browser.searchHintKey) }
        onSearch: (text) => browser.model.query = text
        // Down leaves the search for the posters.
        Keys.onDownPressed: (event) => {
            const grid = content.contentItem ? content.contentItem.grid : null
            if (grid && grid.count > 0)
                grid.forceActiveFocus()
            else
                event.accepted = false
        }
    }

    Item {
        id: body
        anchors.top: search.bottom
        anchors.topMargin: 8
        anchors.bottom: parent.bottom
        width: parent.width

        CategoryPane {
            id: pane
            objectName: "categoryPane"
            horizontal: !browser.expanded
            width: horizontal ? parent.width : 260
            height: horizontal ? 52 : parent.height
            categories: browser.model.categories
            selectedId: browser.model.category
            enabled: !browser.model.searching
            onSelected: (id) => browser.model.category = id
        }
        Rectangle {
            x: pane.horizontal ? 0 : pane.width
            y: pane.horizontal ? pane.height : 0
            width: pane.horizontal ? parent.width : 1
            height: pane.horizontal ? 1 : parent.height
            color: Theme.divider
        }

        LoadableView {
            id: content
            x: pane.horizontal ? 0 : pane.width + 1
            y: pane.horizontal ? pane.height + 1 : 0
            width: parent.width - x
            height: parent.height - y
            loadable: browser.model.itemLoad
            progress: browser.model.progress
            waitingText: { Texts.code; return Texts.t(browser.loadingKey) }
            content: gridComponent
        }
    }

    Component {
        id: gridComponent
        Item {
            readonly property alias grid: grid
            PosterGrid {
                id: grid
                objectName: browser.namePrefix + "Grid"
                anchors.fill: parent
                model: browser.model.items
                onRefresh: browser.model.refresh()
                // Up from the first row goes back to the search.
                KeyNavigation.up: search
                KeyNavigation.priority: KeyNavigation.AfterItem

                // The cell, sized by the grid, holds the tile at its own height, so the focus ring
                // closes under the title; rating, progress and favourite come straight from the
                // roles of the same names.
                delegate: FocusScope {
                    id: cell
                    required property int itemIndex
                    required property string name
                    required property string artwork
                    required property real rating
                    required property real progress
                    required property bool favourite
                    focus: itemIndex === grid.currentIndex
                    enabled: itemIndex >= 0
                    opacity: itemIndex >= 0 ? 1 : 0
                    PosterTile {
                        objectName: "posterTile"
                        width: parent.width
                        height: Math.min(parent.height, implicitHeight)
                        focus: true
                        title: cell.name
                        poster: cell.artwork
                        rating: cell.rating
                        progress: cell.progress
                        favourite: cell.favourite
                        onOpen: {
                            grid.currentIndex = cell.itemIndex
                            browser.model.open(cell.itemIndex)
                        }
                        onToggleFavourite: browser.model.toggleFavourite(cell.itemIndex)
                    }
                }
            }
            EmptyView {
                objectName: browser.namePrefix + "Empty"
                anchors.fill: parent
                visible: browser.model.empty !== MediaScreenModel.None
                icon: browser.model.empty === MediaScreenModel.NoResults ? "search_off" : browser.emptyIcon
                message: {
                    Texts.code
                    switch (browser.model.empty) {
                    case MediaScreenModel.NoResults:
                        return Texts.t("common.noResults", { query: browser.model.query })
                    case MediaScreenModel.NoFavourites:
                        return Texts.t(browser.noFavouritesKey)
                    case MediaScreenModel.NoItems:
                        return Texts.t(browser.noItemsKey)
                    }
                    return ""
                }
            }
        }
    }

    Component {
        id: filterSheet
        FilterSheet {
            onApplied: browser.model.applyFilter(filter)
            onClosed: {
                browser.model.release(filter)
                destroy()
            }
        }
    }
}
