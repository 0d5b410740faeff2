import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ondril.Ui
import Ondril.Features

// The filter sheet: language chips, quality chips, rating and year ranges, 4K and catch-up switches,
// Clear all and Apply. Edits the model's copy of the filter; `applied` asks the caller to take it.
BottomSheet {
    id: sheet
    objectName: "filterSheet"
    required property FilterSheetModel filter
    signal applied()

    readonly property real maxHeight: parent ? parent.height * 0.85 : 600

    Item {
        width: parent.width
        height: Math.min(sheet.maxHeight - 40, header.height + body.contentHeight + applyButton.height + 40)

        RowLayout {
            id: header
            x: 24
            width: parent.width - 48
            height: 48
            Label {
                Layout.fillWidth: true
                text: qsTrId("filter.title")
                font.pixelSize: 22
                color: Theme.foreground
            }
            TextButton {
                objectName: "filterClear"
                text: qsTrId("filter.clear")
                enabled: sheet.filter.canClear
                onClicked: sheet.filter.clear()
            }
        }

        Flickable {
            id: body
            anchors.top: header.bottom
            anchors.bottom: applyButton.top
            anchors.bottomMargin: 12
            width: parent.width
            contentHeight: sections.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds

            Column {
                id: sections
                x: 24
                width: parent.width - 48
                spacing: 12

                Label {
                    visible: sheet.filter.languages.length > 0
                    text: qsTrId("filter.language")
                    font.weight: Font.DemiBold
                    color: Theme.foreground
                }
                Flow {
                    objectName: "languageChips"
                    visible: sheet.filter.languages.length > 0
                    width: parent.width
                    spacing: 8
                    Repeater {
                        model: sheet.filter.languages
                        delegate: Chip {
                            required property var modelData
                            objectName: "language_" + modelData.tag
                            text: modelData.label
                            chosen: modelData.on
                            onClicked: sheet.filter.toggleLanguage(modelData.tag)
                        }
                    }
                }

                Label {
                    objectName: "qualityLabel"
                    visible: sheet.filter.showQuality
                    text: qsTrId("player.resolution") + " — "
                          + (sheet.filter.qualityName.length > 0 ? sheet.filter.qualityName : qsTrId("filter.any"))
                    font.weight: Font.DemiBold
                    color: Theme.foreground
                }
                Flow {
                    visible: sheet.filter.showQuality
                    width: parent.width
                    spacing: 8
                    Repeater {
                        // ChannelQuality: sd 1, hd 2, fullHd 3, ultraHd 4.
                        model: [{ q: 1, t: "SD" }, { q: 2, t: "HD" }, { q: 3, t: "FHD" }, { q: 4, t: "4K" }]
                        delegate: Chip {
                            required property var modelData
                            objectName: "quality_" + modelData.t
                            text: modelData.t
                            chosen: sheet.filter.minQuality === modelData.q
                            onClicked: sheet.filter.toggleQuality(modelData.q)
                        }
                    }
                }

                Label {
                    objectName: "ratingLabel"
                    visible: sheet.filter.showRating
                    text: qsTrId("filter.rating") + " — "
                          + (sheet.filter.ratingRange.length > 0 ? sheet.filter.ratingRange : qsTrId("filter.any"))
                    font.weight: Font.DemiBold
                    color: Theme.foreground
                }
                RangeSlider {
                    objectName: "ratingSlider"
                    visible: sheet.filter.showRating
                    width: parent.width
                    from: 0
                    to: 10
                    stepSize: 0.5
                    snapMode: RangeSlider.SnapAlways
                    first.value: sheet.filter.ratingLow
                    second.value: sheet.filter.ratingHigh
                    first.onMoved: sheet.filter.setRating(first.value, second.value)
                    second.onMoved: sheet.filter.setRating(first.value, second.value)
                    ToolTip.visible: first.pressed || second.pressed
                    ToolTip.text: first.value.toFixed(1) + " – " + second.value.toFixed(1)
                }

                Label {
                    objectName: "yearLabel"
                    visible: sheet.filter.showYear
                    text: qsTrId("filter.year") + " — "
                          + (sheet.filter.yearRange.length > 0 ? sheet.filter.yearRange : qsTrId("filter.any"))
                    font.weight: Font.DemiBold
                    color: Theme.foreground
                }
                RangeSlider {
                    objectName: "yearSlider"
                    visible: sheet.filter.showYear
                    width: parent.width
                    from: 1950
                    to: sheet.filter.currentYear
                    stepSize: 1
                    snapMode: RangeSlider.SnapAlways
                    first.value: sheet.filter.yearLow
                    second.value: sheet.filter.yearHigh
                    first.onMoved: sheet.filter.setYears(first.value, second.value)
                    second.onMoved: sheet.filter.setYears(first.value, second.value)
                    ToolTip.visible: first.pressed || second.pressed
                    ToolTip.text: Math.round(first.value) + " – " + Math.round(second.value)
                }

                SwitchDelegate {
                    objectName: "only4kSwitch"
                    width: parent.width
                    text: qsTrId("filter.only4k")
                    checked: sheet.filter.only4k
                    onToggled: sheet.filter.only4k = checked
                }
                SwitchDelegate {
                    objectName: "onlyArchiveSwitch"
                    visible: sheet.filter.showArchive
                    width: parent.width
                    text: qsTrId("filter.onlyArchive")
                    checked: sheet.filter.onlyArchive
                    onToggled: sheet.filter.onlyArchive = checked
                }
            }
        }

        FilledButton {
            id: applyButton
            objectName: "filterApply"
            anchors.bottom: parent.bottom
            x: 24
            width: parent.width - 48
            text: qsTrId("filter.apply")
            onClicked: {
                sheet.applied()
                sheet.close()
            }
        }
    }

    // A toggle chip whose state comes from the model only, so a click never breaks the binding.
    component Chip: Button {
        property bool chosen: false
        flat: !chosen
        highlighted: chosen
        font.pixelSize: 13
    }
}
