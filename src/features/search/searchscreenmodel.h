#pragma once

#include "data/models/channel.h"
#include "data/models/movie.h"
#include "data/models/series.h"
#include "data/repo/cataloglistings.h"
#include "features/search/searchindex.h"
#include "state/session.h"
#include "ui/qmltask.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <vector>

class Playable;

// The search page: the typed text settles into the query after a pause, the first query of two or
// more characters loads the three listings once, and every rebuild lists up to 40 matches per kind
// by name, leaving out categories hidden from the viewer. Opens what the user picks.
class SearchScreenModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Session* session READ session WRITE setSession NOTIFY sessionChanged)
    // The text box as typed; each change restarts the pause.
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    // The trimmed text once typing paused.
    Q_PROPERTY(QString query READ query NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
    Q_PROPERTY(Body body READ body NOTIFY changed)
    // { name, image } per match, in listing order.
    Q_PROPERTY(QVariantList channels READ channels NOTIFY changed)
    Q_PROPERTY(QVariantList films READ films NOTIFY changed)
    Q_PROPERTY(QVariantList series READ series NOTIFY changed)
    Q_PROPERTY(bool hasVod READ hasVod NOTIFY changed)

public:
    static constexpr int pauseMs = 260;
    static constexpr std::size_t maxMatches = 40;
    static constexpr int minQueryLength = 2;

    // What the page body shows.
    enum class Body { Results, Loading, NoResults };
    Q_ENUM(Body)

    explicit SearchScreenModel(QObject* parent = nullptr);

    Session* session() const { return m_session; }
    void setSession(Session* session);
    QString text() const { return m_text; }
    void setText(const QString& text);
    QString query() const { return m_query; }
    bool loading() const { return m_loading; }
    bool loaded() const { return m_loaded; }
    Body body() const;
    QVariantList channels() const { return m_channelRows; }
    QVariantList films() const { return m_filmRows; }
    QVariantList series() const { return m_seriesRows; }
    bool hasVod() const;
    // How many times the listings were loaded (at most once per page).
    int loadsStarted() const { return m_loadsStarted; }

    // Sets the query as if the pause had just ended (the timer's own step).
    void settle();
    // Gives the listings directly, as a finished load would (tests and benchmarks).
    void setListings(SharedList<Channel> channels, SharedList<Movie> films, SharedList<Series> series);
    // Recomputes the matches of the current query.
    void rebuild();

    // The channel at the row becomes recently watched, then plays.
    Q_INVOKABLE QCoro::QmlTask openChannel(int row) { return qmlTask(openChannelAsync(row)); }
    Q_INVOKABLE QCoro::QmlTask openFilm(int row) { return qmlTask(openFilmAsync(row)); }
    Q_INVOKABLE QCoro::QmlTask openSeries(int row) { return qmlTask(openSeriesAsync(row)); }
    QCoro::Task<void> openChannelAsync(int row);
    QCoro::Task<void> openFilmAsync(int row);
    QCoro::Task<void> openSeriesAsync(int row);
    QCoro::Task<void> loadAsync();

    const std::vector<std::size_t>& channelMatches() const { return m_channels.matches; }

Q_SIGNALS:
    void sessionChanged();
    void textChanged();
    void changed();

private:
    template <typename T>
    struct Kind
    {
        SharedList<T> list;
        SearchIndex index;
        std::vector<std::size_t> matches;
    };

    bool ready() const;
    template <typename T>
    void match(Kind<T>& kind, MediaKind mediaKind);
    QCoro::Task<void> openPage(int page, QVariantMap inputs);

    QPointer<Session> m_session;
    QTimer m_pause;
    QString m_text;
    QString m_query;
    bool m_loading = false;
    bool m_loaded = false;
    int m_loadsStarted = 0;
    Kind<Channel> m_channels;
    Kind<Movie> m_films;
    Kind<Series> m_series;
    QVariantList m_channelRows;
    QVariantList m_filmRows;
    QVariantList m_seriesRows;
};
