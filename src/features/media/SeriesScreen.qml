import QtQuick
import Ondril.Ui
import Ondril.Features

// The Series section: the series posters of the playlist.
MediaBrowser {
    id: screen
    objectName: "seriesScreen"
    required property Session session

    model: SeriesScreenModel { session: screen.session }
    namePrefix: "series"
    titleKey: "home.series"
    searchHintKey: "vod.searchSeries"
    loadingKey: "vod.loadingSeries"
    noFavouritesKey: "vod.noFavouriteSeries"
    noItemsKey: "vod.noSeriesInCategory"
    emptyIcon: "video_library"
}
