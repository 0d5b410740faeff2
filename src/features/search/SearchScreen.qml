import QtQuick
import QtQuick.Controls
import Ondril.Ui
import Ondril.Features

// Search over live channels, films and series at once. Inputs:
//   session: Session   the ready session
// Open it with Navigator.open(Navigator.Search, { session: session }).
// The text box sits in the title bar; below it the loading ring, "no results", or the three sections.
FocusScope {
    id: screen
    objectName: "searchScreen"
    required property Session session

    readonly property SearchScreenModel model: SearchScreenModel { session: screen.session }

    focus: true

    Rectangle {
        anchors.fill: parent
        color: Theme.surface
    }

    Item {
        id: bar
        width: parent.width
        height: 64

        ToolButton {
            id: backButton
            objectName: "searchBack"
            x: 4
            anchors.verticalCenter: parent.verticalCenter
            focusPolicy: Qt.NoFocus
            contentItem: Icon { name: "arrow_back"; size: 24; mirror: true }
            onClicked: Navigator.back()
        }
        SearchField {
            id: field
            objectName: "searchField"
            anchors.left: backButton.right
            anchors.leftMargin: 4
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            focus: true
            hint: screen.model.hasVod ? qsTrId("home.searchEverything") : qsTrId("live.searchChannels")
            Accessible.name: hint
            background: Item { implicitHeight: 44 }
            onTextChanged: screen.model.text = text
            Keys.onDownPressed: results.forceActiveFocus()
        }
    }
    Rectangle {
        id: divider
        anchors.top: bar.bottom
        width: parent.width
        height: 1
        color: Theme.divider
    }

    LoadingView {
        objectName: "searchLoading"
        anchors.top: divider.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        visible: screen.model.body === SearchScreenModel.Loading
        label: qsTrId("common.loading")
    }
    EmptyView {
        objectName: "searchNoResults"
        anchors.top: divider.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        visible: screen.model.body === SearchScreenModel.NoResults
        icon: "search_off"
        message: Texts.fill(qsTrId("common.noResults"), { query: screen.model.query })
    }

    ListView {
        id: results
        objectName: "searchResults"
        anchors.top: divider.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        visible: screen.model.body === SearchScreenModel.Results
        clip: true
        keyNavigationEnabled: true
        Keys.onUpPressed: (event) => {
            if (currentIndex <= 0) field.forceActiveFocus()
            else decrementCurrentIndex()
        }
        // One entry per shown row: a section header or a match.
        model: {
            const rows = []
            const sections = [
                { key: "home.liveTv", kind: 0, items: screen.model.channels },
                { key: "home.movies", kind: 1, items: screen.model.films },
                { key: "home.series", kind: 2, items: screen.model.series }
            ]
            for (const section of sections) {
                if (section.items.length === 0)
                    continue
                rows.push({ header: true, key: section.key, count: section.items.length, kind: section.kind, row: -1, name: "", image: "" })
                for (let i = 0; i < section.items.length; ++i)
                    rows.push({ header: false, key: "", count: 0, kind: section.kind, row: i,
                                name: section.items[i].name, image: section.items[i].image })
            }
            return rows
        }
        footer: Item { width: 1; height: 32 }
        delegate: Loader {
            id: entry
            required property var modelData
            required property int index
            width: ListView.view.width
            focus: ListView.isCurrentItem
            sourceComponent: modelData.header ? headerRow : matchRow

            Component {
                id: headerRow
                Label {
                    objectName: "searchSection_" + entry.modelData.kind
                    leftPadding: 24
                    topPadding: 20
                    bottomPadding: 8
                    text: { Texts.code; return qsTrId(entry.modelData.key) + " · " + entry.modelData.count }
                    font.pixelSize: 16
                    font.weight: Font.DemiBold
                    color: Theme.primary
                }
            }
            Component {
                id: matchRow
                Item {
                    implicitHeight: 62
                    SearchResultRow {
                        objectName: "searchMatch_" + entry.modelData.kind + "_" + entry.modelData.row
                        x: 16
                        width: parent.width - 32
                        height: parent.height
                        focus: true
                        name: entry.modelData.name
                        image: entry.modelData.image
                        channelStyle: entry.modelData.kind === 0
                        onActivated: {
                            if (entry.modelData.kind === 0)
                                screen.model.openChannel(entry.modelData.row)
                            else if (entry.modelData.kind === 1)
                                screen.model.openFilm(entry.modelData.row)
                            else
                                screen.model.openSeries(entry.modelData.row)
                        }
                    }
                }
            }
        }
    }
}
