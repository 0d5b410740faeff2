import QtQuick
import Ondril.Ui
import Ondril.Features

// A film's page. Inputs:
//   session: Session   the ready session
//   movie:   a Movie record (a QVariant holding the C++ Movie, as the models hand it out)
// Open it with Navigator.open(Navigator.MovieDetail, { session: session, movie: movie }).
FocusScope {
    id: screen
    objectName: "movieDetailScreen"
    required property Session session
    required property var movie

    readonly property MovieDetailModel model: MovieDetailModel {
        session: screen.session
        movie: screen.movie
    }

    focus: true

    DetailLayout {
        id: layout
        anchors.fill: parent
        focus: true
        title: screen.model.title
        poster: screen.model.poster
        backdrop: screen.model.backdrop
        facts: screen.model.facts.map(fact => fact.text)
        plot: screen.model.plot
        credits: { Texts.code; return screen.model.credits.map(c => ({ label: qsTrId(c.key), names: c.names })) }
        loading: screen.model.loading
        failure: screen.model.failure
        favourite: screen.model.favourite
        progress: screen.model.progress
        onRetry: screen.model.retry()
        onToggleFavourite: screen.model.toggleFavourite()

        FilledButton {
            objectName: screen.model.resumable ? "resumeButton" : "playButton"
            focus: true
            iconName: "play_arrow"
            text: screen.model.resumable ? Texts.fill(qsTrId("vod.resumeFrom"), { time: screen.model.resumeStamp })
                                         : qsTrId("vod.play")
            onClicked: screen.model.play(false)
        }
        OutlinedButton {
            objectName: "startOverButton"
            visible: screen.model.resumable
            iconName: "replay"
            text: qsTrId("vod.startOver")
            onClicked: screen.model.play(true)
        }
    }
}
