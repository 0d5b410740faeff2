import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ondril.Ui
import Ondril.Features

// Ticks the active viewer's locked categories of each kind, with a search over their names.
// Draws LockedCategoriesModel.
Page {
    id: screen
    objectName: "lockedCategoriesScreen"
    required property Session session

    readonly property LockedCategoriesModel model: LockedCategoriesModel { session: screen.session }
    Component.onCompleted: {
        model.load()
        Qt.callLater(() => search.forceActiveFocus())
    }

    background: Rectangle { color: Theme.surface }
    header: Column {
        TopBar {
            width: parent.width
            title: qsTrId("parental.lockedCategories")
            showBack: true
            onBack: Navigator.back()
        }
        Item {
            width: parent.width
            height: search.implicitHeight + 8
            SearchField {
                id: search
                objectName: "categorySearch"
                width: Math.min(720, parent.width - 32)
                anchors.horizontalCenter: parent.horizontalCenter
                hint: qsTrId("parental.searchCategories")
                onSearch: (text) => screen.model.query = text
                KeyNavigation.down: list
                KeyNavigation.tab: list
            }
        }
    }

    LoadingView {
        objectName: "categoriesLoading"
        anchors.fill: parent
        visible: screen.model.loading
    }

    ListView {
        id: list
        objectName: "categoryList"
        width: Math.min(720, parent.width - 32)
        height: parent.height
        anchors.horizontalCenter: parent.horizontalCenter
        visible: !screen.model.loading
        model: screen.model
        clip: true
        keyNavigationEnabled: true
        activeFocusOnTab: true
        reuseItems: true

        delegate: Loader {
            id: row
            required property int index
            required property bool heading
            required property string titleKey
            required property string categoryId
            required property string name
            required property bool locked
            width: ListView.view.width
            sourceComponent: heading ? headingRow : checkRow

            Component {
                id: headingRow
                Label {
                    text: { Texts.code; return Texts.t(row.titleKey) }
                    topPadding: 16
                    bottomPadding: 4
                    leftPadding: 16
                    horizontalAlignment: Text.AlignLeft
                    color: Theme.primary
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                }
            }
            Component {
                id: checkRow
                CheckDelegate {
                    objectName: "category_" + row.categoryId
                    text: row.name
                    checked: row.locked
                    focus: row.ListView.isCurrentItem
                    implicitHeight: 44
                    onToggled: screen.model.setLocked(row.index, checked)
                    contentItem: Label {
                        text: parent.text
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        horizontalAlignment: Text.AlignLeft
                        verticalAlignment: Text.AlignVCenter
                        rightPadding: 48
                        color: Theme.foreground
                    }
                }
            }
        }
    }
}
