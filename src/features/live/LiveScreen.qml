import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Ondril.Ui
import Ondril.Features

// The Live TV section: title bar with the filter and refresh, the search field, the categories
// beside the list (wide windows) or above it, and the channel rows. Draws LiveScreenModel, which
// decides what is shown; this file only lays it out and forwards input.
FocusScope {
    id: screen
    objectName: "liveScreen"
    required property Session session

    readonly property LiveScreenModel model: LiveScreenModel { session: screen.session }
    readonly property bool expanded: WindowLayout.sizeClassOf(Window.width) === WindowLayout.Expanded
    readonly property bool searching: model.query.trim().length > 0

    function openGuide(row) {
        const guide = screen.model.openGuide(row)
        if (!guide)
            return
        const sheet = guideSheet.createObject(screen, { guide: guide })
        sheet.open()
    }
    function openFilter() {
        const filter = screen.model.openFilter()
        const sheet = filterSheet.createObject(screen, { filter: filter })
        sheet.open()
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.surface
    }

    TopBar {
        id: title
        objectName: "liveTitle"
        width: parent.width
        title: qsTrId("home.liveTv")
        FilterButton {
            count: screen.model.filterCount
            onClicked: screen.openFilter()
        }
        ToolButton {
            objectName: "liveRefresh"
            contentItem: Icon { name: "refresh"; size: 24 }
            Accessible.name: ToolTip.text
            ToolTip.text: qsTrId("common.refresh")
            ToolTip.visible: hovered
            onClicked: screen.model.refresh()
        }
    }

    SearchField {
        id: search
        objectName: "liveSearch"
        anchors.top: title.bottom
        x: 16
        width: parent.width - 32
        delay: 220
        hint: qsTrId("live.searchChannels")
        onSearch: (text) => screen.model.query = text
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
            horizontal: !screen.expanded
            width: horizontal ? parent.width : 260
            height: horizontal ? 52 : parent.height
            categories: screen.model.categories
            selectedId: screen.model.category
            enabled: !screen.searching
            onSelected: (id) => screen.model.category = id
        }
        Rectangle {
            id: paneDivider
            x: pane.horizontal ? 0 : pane.width
            y: pane.horizontal ? pane.height : 0
            width: pane.horizontal ? parent.width : 1
            height: pane.horizontal ? 1 : parent.height
            color: Theme.divider
        }

        LoadableView {
            id: channelsView
            x: pane.horizontal ? 0 : pane.width + 1
            y: pane.horizontal ? pane.height + 1 : 0
            width: parent.width - x
            height: parent.height - y
            loadable: screen.model.channelLoad
            progress: screen.model.progress
            waitingText: qsTrId("live.loadingChannels")
            previewing: screen.model.previewing
            content: channelList
        }
    }

    Component {
        id: channelList
        Item {
            ListView {
                id: list
                objectName: "channelList"
                anchors.fill: parent
                anchors.margins: 8
                model: screen.model.channels
                reuseItems: true
                clip: true
                spacing: 2
                keyNavigationEnabled: true
                // Pull down past the top and let go to refresh.
                property bool pulled: false
                onVerticalOvershootChanged: if (verticalOvershoot < -72 && dragging) pulled = true
                onDraggingChanged: if (!dragging && pulled) { pulled = false; screen.model.refresh() }

                delegate: ChannelRow {
                    id: channel
                    objectName: "channelRow"
                    width: ListView.view.width
                    guides: screen.model.guides
                    onPlay: screen.model.play(index)
                    onGuide: screen.openGuide(index)
                    onToggleFavourite: screen.model.toggleFavourite(index)
                    Component.onCompleted: screen.model.requestGuide(index)
                    // A pooled row is only culled, not hidden: screen readers would still find it.
                    ListView.onPooled: channel.visible = false
                    ListView.onReused: {
                        channel.visible = true
                        screen.model.requestGuide(index)
                    }
                }
            }
            EmptyView {
                objectName: "liveEmpty"
                anchors.fill: parent
                visible: screen.model.empty !== LiveScreenModel.None
                icon: screen.model.empty === LiveScreenModel.NoResults ? "search_off" : "tv_off"
                message: {
                    Texts.code
                    switch (screen.model.empty) {
                    case LiveScreenModel.NoResults:
                        return Texts.t("common.noResults", { query: screen.model.query })
                    case LiveScreenModel.NoFavourites:
                        return qsTrId("live.noFavouriteChannels")
                    case LiveScreenModel.NoChannels:
                        return qsTrId("live.noChannelsInCategory")
                    }
                    return ""
                }
            }
        }
    }

    Component {
        id: guideSheet
        ChannelGuideSheet {
            onWatchLive: {
                screen.model.watchLive(guide)
                close()
            }
            onCatchup: (row) => {
                screen.model.playCatchup(guide, row)
                close()
            }
            // The sheet goes before its model; its bindings may still run once after the model.
            onClosed: {
                const shown = guide
                destroy()
                screen.model.release(shown)
            }
        }
    }

    Component {
        id: filterSheet
        FilterSheet {
            onApplied: screen.model.applyFilter(filter)
            onClosed: {
                screen.model.release(filter)
                destroy()
            }
        }
    }
}
