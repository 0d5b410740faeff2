import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ondril.Ui
import Ondril.Features

// The viewers page: switch by tapping a row (the page stays), edit one with its pencil, add one
// while there are fewer than eight. Draws ViewersModel.
Page {
    id: screen
    objectName: "viewersScreen"
    required property Session session

    readonly property ViewersModel model: ViewersModel {
        session: screen.session
        defaultLabel: qsTrId("viewers.defaultName")
    }

    background: Rectangle { color: Theme.surface }
    header: TopBar {
        title: qsTrId("viewers.title")
        showBack: true
        onBack: Navigator.back()
    }
    Component.onCompleted: Qt.callLater(() => {
        if (list.currentIndex < 0)
            list.currentIndex = 0
        list.forceActiveFocus()
    })

    function edit(id, isNew) {
        dialog.show(id, isNew, screen.model.dialogInputs(id, isNew))
    }

    ViewerDialog {
        id: dialog
        onAnswered: (id, isNew, answer) => screen.model.apply(id, isNew, answer)
    }

    ListView {
        id: list
        objectName: "viewersList"
        width: Math.min(720, parent.width - 32)
        height: parent.height
        anchors.horizontalCenter: parent.horizontalCenter
        model: screen.model
        clip: true
        keyNavigationEnabled: true
        spacing: 4

        header: Label {
            objectName: "viewersExplain"
            width: ListView.view.width
            topPadding: 8
            bottomPadding: 12
            leftPadding: 16
            rightPadding: 16
            text: qsTrId("viewers.explain")
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignLeft
            color: Theme.muted
        }

        delegate: ViewerRow {
            id: row
            required property string viewerId
            required property int index
            required label
            required colour
            required restricted
            required active
            objectName: "viewer_" + (viewerId.length > 0 ? viewerId : "default")
            width: ListView.view.width
            focus: ListView.isCurrentItem
            onClicked: screen.model.switchTo(viewerId)

            ToolButton {
                objectName: "edit_" + (row.viewerId.length > 0 ? row.viewerId : "default")
                focusPolicy: Qt.StrongFocus
                ToolTip.visible: hovered || visualFocus
                ToolTip.text: qsTrId("viewers.edit")
                contentItem: Icon { name: "edit"; color: Theme.muted }
                onClicked: screen.edit(row.viewerId, false)
            }
        }

        footer: ListRow {
            objectName: "addViewer"
            visible: screen.model.canAdd
            height: visible ? implicitHeight : 0
            width: ListView.view.width
            iconName: "add_circle_outline"
            text: qsTrId("viewers.add")
            focusPolicy: Qt.StrongFocus
            onClicked: screen.edit("", true)
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
        }
    }
}
