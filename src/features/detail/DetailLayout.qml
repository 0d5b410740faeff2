import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Ondril.Ui

// The frame of the film and the series page: a pinned bar with back and the favourite heart, a
// backdrop header that collapses into it as the page scrolls, the poster with its progress, the
// title, fact chips, the action buttons (the children), a thin bar while the details load, the
// plot, the credits, then the episode section. A failure replaces all of it with a FailureView.
FocusScope {
    id: layout
    objectName: "detailLayout"
    property string title
    default property alias actions: actionFlow.data
    property string poster
    property string backdrop
    // Texts; a blank one gets no chip.
    property var facts: []
    property string plot
    // { label, names } in order; an empty one gets no line.
    property var credits: []
    property bool loading: false
    property var failure: null
    property bool favourite: false
    property real progress: -1
    property alias episodes: episodeHolder.data
    signal retry()
    signal toggleFavourite()

    // The keyboard stays on the buttons and rows; the arrows and page keys they leave scroll the page.
    Keys.onPressed: (event) => {
        const step = event.key === Qt.Key_Down ? 80 : event.key === Qt.Key_Up ? -80
                   : event.key === Qt.Key_PageDown ? page.height * 0.8 : event.key === Qt.Key_PageUp ? -page.height * 0.8 : 0
        if (step === 0 || !page.visible)
            return
        page.contentY = Math.max(0, Math.min(page.contentHeight - page.height, page.contentY + step))
        event.accepted = true
    }

    readonly property bool compact: WindowLayout.sizeClassOf(Window.width) === WindowLayout.Compact
    readonly property bool hasBackdrop: backdrop.length > 0
    readonly property int barHeight: 56
    readonly property int headerHeight: hasBackdrop ? 240 : barHeight
    // 0 while the backdrop shows in full, 1 once it has collapsed into the bar.
    readonly property real collapsed: hasBackdrop ? Math.max(0, Math.min(1, page.contentY / (headerHeight - barHeight))) : 1
    readonly property int pad: compact ? 16 : 24

    Rectangle {
        anchors.fill: parent
        color: Theme.surface
    }

    Item {
        objectName: "detailFailure"
        anchors.fill: parent
        visible: layout.failure !== null && layout.failure !== undefined
        TopBar {
            id: failureBar
            width: parent.width
            title: layout.title
            showBack: true
            onBack: Navigator.back()
        }
        FailureView {
            anchors.top: failureBar.bottom
            anchors.bottom: parent.bottom
            width: parent.width
            failure: layout.failure
            focus: parent.visible
            onRetry: layout.retry()
            hasSecondary: true
            onSecondary: Navigator.back()
        }
    }

    Flickable {
        id: page
        objectName: "detailPage"
        anchors.fill: parent
        visible: !layout.failure
        contentWidth: width
        contentHeight: Math.max(height + 1, content.height)
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: content
            width: page.width

            Item {
                objectName: "detailHeader"
                width: parent.width
                height: layout.headerHeight
                Artwork {
                    objectName: "detailBackdrop"
                    anchors.fill: parent
                    visible: layout.hasBackdrop
                    source: layout.backdrop
                    title: layout.title
                    radius: 0
                    fallbackIcon: "movie"
                }
                Rectangle {
                    anchors.fill: parent
                    visible: layout.hasBackdrop
                    gradient: Gradient {
                        GradientStop { position: 0; color: Qt.rgba(0, 0, 0, 0.4) }
                        GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.9) }
                    }
                }
            }

            Item {
                id: main
                width: parent.width
                height: block.height + 2 * layout.pad

                Grid {
                    id: block
                    x: layout.pad
                    y: layout.pad
                    width: parent.width - 2 * layout.pad
                    columns: layout.compact ? 1 : 2
                    columnSpacing: 24
                    rowSpacing: 16

                    Item {
                        objectName: "detailPoster"
                        width: layout.compact ? 140 : 200
                        height: width * 3 / 2
                        Artwork {
                            anchors.fill: parent
                            source: layout.poster
                            title: layout.title
                            fallbackIcon: "movie"
                        }
                        Rectangle {
                            objectName: "posterProgress"
                            visible: layout.progress > 0
                            anchors.bottom: parent.bottom
                            anchors.bottomMargin: 2
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: parent.width - 2 * Theme.radius
                            height: 4
                            radius: 2
                            color: Qt.rgba(0, 0, 0, 0.55)
                            Rectangle {
                                width: parent.width * Math.max(0, Math.min(1, layout.progress))
                                height: parent.height
                                radius: 2
                                color: Theme.primary
                            }
                        }
                    }

                    Column {
                        id: info
                        width: layout.compact ? block.width : block.width - 200 - block.columnSpacing
                        spacing: 16

                        Label {
                            objectName: "detailTitle"
                            width: parent.width
                            text: layout.title
                            wrapMode: Text.Wrap
                            font.pixelSize: layout.compact ? 24 : 30
                            font.weight: Font.Bold
                            color: Theme.foreground
                        }
                        Flow {
                            objectName: "detailFacts"
                            width: parent.width
                            spacing: 8
                            visible: chips.count > 0
                            Repeater {
                                id: chips
                                model: layout.facts.filter(fact => fact.trim().length > 0)
                                delegate: FactChip {
                                    required property string modelData
                                    text: modelData
                                }
                            }
                        }
                        Flow {
                            id: actionFlow
                            objectName: "detailActions"
                            width: parent.width
                            spacing: 12
                            visible: children.length > 0
                        }
                        ProgressBar {
                            objectName: "detailLoading"
                            width: parent.width
                            visible: layout.loading
                            indeterminate: true
                        }
                        Label {
                            objectName: "detailPlot"
                            width: parent.width
                            visible: text.length > 0
                            text: layout.plot.trim()
                            wrapMode: Text.Wrap
                            lineHeight: 1.3
                            color: Theme.foreground
                        }
                        Repeater {
                            model: layout.credits.filter(credit => credit.names.length > 0)
                            delegate: Label {
                                required property var modelData
                                width: parent ? parent.width : 0
                                wrapMode: Text.Wrap
                                textFormat: Text.StyledText
                                color: Theme.foreground
                                text: "<b><font color=\"" + Theme.muted + "\">" + escaped(modelData.label) + "</font></b>&nbsp;&nbsp;"
                                      + escaped(modelData.names)
                                function escaped(s) {
                                    return s.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
                                }
                            }
                        }
                    }
                }
            }

            Column {
                id: episodeHolder
                objectName: "detailEpisodes"
                width: parent.width
            }

            Item {
                width: 1
                height: 32
            }
        }
    }

    // The pinned bar; over a backdrop its fill appears as the header collapses into it.
    Item {
        id: bar
        objectName: "detailBar"
        visible: !layout.failure
        width: parent.width
        height: layout.barHeight

        Rectangle {
            anchors.fill: parent
            color: Theme.surface
            opacity: layout.collapsed
        }
        readonly property color ink: layout.collapsed > 0.5 ? Theme.foreground : "white"

        ToolButton {
            id: backButton
            objectName: "detailBack"
            x: 4
            anchors.verticalCenter: parent.verticalCenter
            focusPolicy: Qt.NoFocus
            contentItem: Icon { name: "arrow_back"; size: 24; mirror: true; color: bar.ink }
            onClicked: Navigator.back()
        }
        Label {
            anchors.left: backButton.right
            anchors.leftMargin: 8
            anchors.right: heart.left
            anchors.verticalCenter: parent.verticalCenter
            text: layout.title
            elide: Text.ElideRight
            // Once the page's own title has scrolled under the bar, the bar names the item.
            opacity: layout.hasBackdrop ? layout.collapsed : Math.max(0, Math.min(1, (page.contentY - layout.pad) / 40))
            font.pixelSize: Theme.titleSize
            font.weight: Theme.titleWeight
            color: Theme.foreground
        }
        ToolButton {
            id: heart
            objectName: "detailFavourite"
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            focusPolicy: Qt.TabFocus
            contentItem: Icon {
                name: layout.favourite ? "favorite" : "favorite_border"
                size: 24
                color: layout.favourite ? "#e53935" : bar.ink
            }
            ToolTip.text: layout.favourite ? qsTrId("common.removeFromFavourites") : qsTrId("common.addToFavourites")
            ToolTip.visible: hovered
            onClicked: layout.toggleFavourite()
        }
    }
}
