#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QDir>
#include <QList>
#include <QStandardPaths>
#include <QString>

// Finds (or makes, once) the per-user key that seals stored passwords. The Secret Service is
// preferred when it is reachable; otherwise a 0600 key file outside the store folder is used.
// The blocking look-ups run on a short-lived thread so the event loop keeps running.
class UserKey
{
public:
    struct Location
    {
        QString keyFilePath;
        bool useSecretService = true;

        // The key file in the per-user configuration folder, and the Secret Service.
        static Location standard()
        {
            const QDir folder(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
            return {folder.filePath(QStringLiteral("password.key")), true};
        }
    };

    // The keys to try when opening, the one to seal with first; empty when no key could be kept
    // anywhere. A second key appears when both places hold one (the file from a run without the
    // Secret Service), so values sealed with either still open.
    static QCoro::Task<QList<QByteArray>> obtain(Location location);
    // The same, on the calling thread.
    static QList<QByteArray> obtainBlocking(const Location& location);
};
