#pragma once

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QUrl>
#include <chrono>
#include <optional>

// Builds a panel's addresses from the server address the user gave: the origin, the folders of its
// path (a trailing script such as "index.php" is dropped), then segments and a query where every
// segment and value is percent-encoded on its own, so a password holding "/", "?" or "#" stays one
// segment. No network; used by the Xtream client and its stream addresses.
class XtreamAddress
{
public:
    XtreamAddress(const QUrl& baseUrl, QString username, QString password);

    // player_api.php with username, password, then the parameters in the order given.
    QUrl api(const QList<QPair<QString, QString>>& parameters) const;
    // "live"/"movie"/"series", user name, password, then the file name.
    QUrl stream(const QString& kindSegment, const QString& fileName) const;
    // streaming/timeshift.php; the start is written in the panel's zone (the device's when it is not
    // known), the length in whole minutes.
    QUrl timeshift(const QString& streamId, const QDateTime& start, std::chrono::milliseconds duration,
                   const std::optional<QTimeZone>& zone = std::nullopt) const;
    // The same archive in the path form: timeshift, user, password, minutes, start, stream id + ".ts".
    QUrl timeshiftPath(const QString& streamId, const QDateTime& start, std::chrono::milliseconds duration,
                       const std::optional<QTimeZone>& zone = std::nullopt) const;

    // "host:port" for request labels: never the credentials or the path.
    QString hostAndPort() const;

    // "2024-03-05:20-30": the start in the zone given, else in the device's local time.
    static QString timeshiftStart(const QDateTime& start, const std::optional<QTimeZone>& zone = std::nullopt);

private:
    QUrl withPath(const QStringList& segments, const QList<QPair<QString, QString>>& query) const;
    QUrl withEncodedPath(const QStringList& segments, const QList<QPair<QString, QString>>& query) const;

    QUrl m_origin;
    // Already in encoded form, as the user's address had them.
    QStringList m_basePath;
    QString m_username;
    QString m_password;
};
