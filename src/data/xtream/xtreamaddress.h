#pragma once

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <chrono>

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
    // streaming/timeshift.php; the start is written in the device's local time, the length in whole minutes.
    QUrl timeshift(const QString& streamId, const QDateTime& start, std::chrono::milliseconds duration) const;

    // "host:port" for request labels: never the credentials or the path.
    QString hostAndPort() const;

    static QString timeshiftStart(const QDateTime& start);

private:
    QUrl withPath(const QStringList& segments, const QList<QPair<QString, QString>>& query) const;

    QUrl m_origin;
    // Already in encoded form, as the user's address had them.
    QStringList m_basePath;
    QString m_username;
    QString m_password;
};
