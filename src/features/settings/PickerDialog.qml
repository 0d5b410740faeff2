import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ondril.Ui
import Ondril.Features

// The single-choice dialog behind every ChoiceTile. A view-model awaits it through `request`
// with the title, the current value, the options and, for long lists, a search hint and a
// no-match text. A row answers with its value (a Choice, also for the empty value); Cancel,
// Escape or a tap outside answer nothing.
AppDialog {
    id: dialog
    objectName: "pickerDialog"
    readonly property DialogRequest request: DialogRequest {
        onOpened: (inputs) => {
            picker.load(inputs)
            search.text = ""
            dialog.open()
        }
    }
    readonly property bool searchable: picker.searchHint.length > 0

    title: picker.title
    width: parent ? Math.min(380 + leftPadding + rightPadding, parent.width - 32) : 428

    PickerModel {
        id: picker
        request: dialog.request
    }

    onOpened: {
        list.currentIndex = Math.max(0, picker.currentRow())
        list.positionViewAtIndex(list.currentIndex, ListView.Center)
        if (dialog.searchable)
            search.forceActiveFocus()
        else
            list.forceActiveFocus()
    }
    onClosed: picker.cancel()

    function choose(row) {
        picker.choose(row)
        dialog.close()
    }

    Item {
        width: Math.min(380, dialog.availableWidth)
        height: Math.min(dialog.searchable ? 440 : 260,
                         dialog.parent ? dialog.parent.height - 220 : 440)

        SearchField {
            id: search
            objectName: "pickerSearch"
            visible: dialog.searchable
            width: parent.width
            hint: picker.searchHint
            Accessible.name: picker.searchHint
            delay: 120
            onSearch: (text) => picker.query = text
            Keys.onDownPressed: list.forceActiveFocus()
            Keys.onReturnPressed: if (list.count > 0) dialog.choose(0)
            Keys.onEnterPressed: if (list.count > 0) dialog.choose(0)
        }

        ListView {
            id: list
            objectName: "pickerList"
            anchors.top: dialog.searchable ? search.bottom : parent.top
            anchors.topMargin: dialog.searchable ? 8 : 0
            anchors.bottom: parent.bottom
            width: parent.width
            clip: true
            model: picker
            keyNavigationEnabled: true
            highlightMoveDuration: 0
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            Keys.onUpPressed: (event) => {
                if (currentIndex > 0)
                    decrementCurrentIndex()
                else if (dialog.searchable)
                    search.forceActiveFocus()
            }

            delegate: ItemDelegate {
                id: row
                required property int index
                required property string value
                required property string label
                required property string help
                required property bool selected
                objectName: "option_" + (value.length > 0 ? value : "none")
                width: ListView.view.width
                leftPadding: 8
                rightPadding: 8
                topPadding: 8
                bottomPadding: 8
                highlighted: ListView.isCurrentItem && list.activeFocus
                Accessible.role: Accessible.RadioButton
                Accessible.name: row.label
                Accessible.checkable: true
                Accessible.checked: row.selected
                onClicked: dialog.choose(index)
                Keys.onReturnPressed: dialog.choose(index)
                Keys.onEnterPressed: dialog.choose(index)
                Keys.onSpacePressed: dialog.choose(index)

                contentItem: RowLayout {
                    spacing: 12
                    Icon {
                        objectName: "optionRadio"
                        Layout.alignment: Qt.AlignTop
                        name: row.selected ? "radio_button_checked" : "radio_button_unchecked"
                        size: 22
                        color: row.selected ? Theme.primary : Theme.muted
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label {
                            objectName: "optionLabel"
                            Layout.fillWidth: true
                            text: row.label
                            horizontalAlignment: Text.AlignLeft
                            elide: Text.ElideRight
                            color: Theme.foreground
                            font.pixelSize: 15
                        }
                        Label {
                            objectName: "optionHelp"
                            Layout.fillWidth: true
                            visible: row.help.length > 0
                            text: row.help
                            horizontalAlignment: Text.AlignLeft
                            wrapMode: Text.Wrap
                            color: Theme.muted
                            font.pixelSize: 12
                        }
                    }
                }
                background: Rectangle {
                    radius: Theme.radius
                    color: row.down ? Qt.rgba(Theme.foreground.r, Theme.foreground.g, Theme.foreground.b, 0.12)
                         : row.highlighted || row.hovered ? Qt.rgba(Theme.foreground.r, Theme.foreground.g, Theme.foreground.b, 0.06)
                         : "transparent"
                    border.width: row.highlighted ? 2 : 0
                    border.color: Theme.primary
                }
            }
        }

        Label {
            objectName: "pickerNoMatch"
            anchors.centerIn: list
            width: list.width - 32
            visible: picker.showsNoMatch
            text: picker.noMatchText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: Theme.muted
        }
    }

    actions: [
        TextButton {
            objectName: "pickerCancel"
            text: qsTrId("common.cancel")
            onClicked: dialog.close()
        }
    ]
}
