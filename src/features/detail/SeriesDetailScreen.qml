import QtQuick
import QtQuick.Controls
import Ondril.Ui
import Ondril.Features

// A series' page: its facts, Play for the next episode, the season chips and the episodes. Inputs:
//   session: Session   the ready session
//   series:  a Series record (a QVariant holding the C++ Series, as the models hand it out)
// Open it with Navigator.open(Navigator.SeriesDetail, { session: session, series: series }).
FocusScope {
    id: screen
    objectName: "seriesDetailScreen"
    required property Session session
    required property var series

    readonly property SeriesDetailModel model: SeriesDetailModel {
        session: screen.session
        series: screen.series
    }

    focus: true

    DetailLayout {
        id: layout
        anchors.fill: parent
        focus: true
        title: screen.model.title
        poster: screen.model.poster
        backdrop: screen.model.backdrop
        facts: { Texts.code; return screen.model.facts.map(f => f.key ? Texts.fill(qsTrId(f.key), { count: f.count }) : f.text) }
        plot: screen.model.plot
        credits: { Texts.code; return screen.model.credits.map(c => ({ label: qsTrId(c.key), names: c.names })) }
        loading: screen.model.loading
        failure: screen.model.failure
        favourite: screen.model.favourite
        onRetry: screen.model.retry()
        onToggleFavourite: screen.model.toggleFavourite()

        FilledButton {
            objectName: "playNextButton"
            visible: screen.model.nextLabel.length > 0
            focus: true
            iconName: "play_arrow"
            text: Texts.fill(qsTrId("vod.playEpisode"), { label: screen.model.nextLabel })
            onClicked: screen.model.playNext()
        }

        episodes: Column {
            width: parent ? parent.width : 0
            visible: screen.model.hasDetails
            spacing: 4

            Label {
                objectName: "noEpisodes"
                x: layout.pad
                width: parent.width - 2 * layout.pad
                visible: screen.model.noEpisodes
                text: qsTrId("vod.noEpisodes")
                wrapMode: Text.Wrap
                color: Theme.muted
            }

            ListView {
                id: seasonChips
                objectName: "seasonChips"
                width: parent.width
                height: 48
                visible: count > 0
                orientation: ListView.Horizontal
                leftMargin: layout.pad
                rightMargin: layout.pad
                spacing: 8
                clip: true
                model: screen.model.seasons
                delegate: FocusableItem {
                    id: chip
                    required property var modelData
                    readonly property bool chosen: modelData.number === screen.model.shownSeason
                    objectName: "season_" + modelData.number
                    y: 6
                    width: chipLabel.implicitWidth + 32
                    height: 36
                    radius: 8
                    onActivated: screen.model.chooseSeason(modelData.number)
                    Accessible.role: Accessible.RadioButton
                    Accessible.name: chipLabel.text

                    Rectangle {
                        anchors.fill: parent
                        radius: 8
                        color: chip.chosen ? Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.22) : "transparent"
                        border.width: chip.chosen ? 0 : 1
                        border.color: Theme.divider
                    }
                    Label {
                        id: chipLabel
                        anchors.centerIn: parent
                        text: Texts.fill(qsTrId(chip.modelData.key), { number: chip.modelData.number })
                        font.weight: chip.chosen ? Font.DemiBold : Font.Normal
                        color: chip.chosen ? Theme.primary : Theme.foreground
                    }
                }
            }

            Repeater {
                model: screen.model.episodes
                delegate: EpisodeRow {
                    required property var modelData
                    required property int index
                    objectName: "episode_" + index
                    x: layout.pad - 8
                    width: parent.width - 2 * layout.pad + 16
                    episode: modelData
                    onActivated: screen.model.playEpisode(index)
                }
            }
        }
    }
}
