import QtQuick
import Ondril.Ui
import Ondril.Features

// The Movies section: the film posters of the playlist, with resume progress.
MediaBrowser {
    id: screen
    objectName: "moviesScreen"
    required property Session session

    model: MoviesScreenModel { session: screen.session }
    namePrefix: "movies"
    titleKey: "home.movies"
    searchHintKey: "vod.searchFilms"
    loadingKey: "vod.loadingFilms"
    noFavouritesKey: "vod.noFavouriteFilms"
    noItemsKey: "vod.noFilmsInCategory"
    emptyIcon: "movie_filter"
}
