/*
 * Decides which keys seal and open stored passwords. On Linux obtainWith reads the key file, asks
 * the Secret Service and combines the two answers; elsewhere only the file counts. obtain runs
 * that search on a worker thread and gets the result back through a promise, while obtainBlocking
 * runs it in place.
 */
#include "data/secrets/userkey.h"

#include "core/log.h"
#include "data/secrets/keyfile.h"
#include "data/secrets/secretbox.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFuture>
#include <QPromise>
#include <QThread>
#include <QTimer>

#ifdef Q_OS_LINUX
#include "data/secrets/secretservicekey.h"
#endif

using namespace Qt::StringLiterals;

namespace {

constexpr int busTimeoutMs = 1000;
// Long enough for a person to answer an unlock prompt of the keyring.
constexpr int serviceTimeoutMs = 120000;

// What a search found; the notes are logged by the caller on the event loop, since the log
// belongs to that thread.
struct Found
{
    QList<QByteArray> keys;
    QStringList notes;
};

// Returns an existing key without writing anything. Otherwise it makes one, and gives no key at
// all when the file cannot be written, since texts sealed with a lost key could not be opened
// after a restart.
Found fromFile(const KeyFile& file, std::optional<QByteArray> existing, QStringList notes = {})
{
    if (existing)
        return {{*existing}, notes};
    QByteArray key = SecretBox::newKey();
    QString error;
    if (!file.write(key, &error))
        return {{}, notes << u"could not keep the password key: "_s + error};
    return {{key}, notes};
}

void logNotes(const QStringList& notes)
{
    for (const QString& note : notes)
        log().warn(u"secrets"_s, note);
}

#ifdef Q_OS_LINUX
Found obtainWith(SecretServiceKey& service, const UserKey::Location& location)
{
    const KeyFile file(location.keyFilePath);
    const std::optional<QByteArray> fileKey = file.read();
    if (!location.useSecretService || !service.reachable(busTimeoutMs))
        return fromFile(file, fileKey);

    QByteArray serviceKey;
    switch (service.lookup(&serviceKey)) {
    case SecretServiceKey::Lookup::found:
        // The service's key stands first and so seals new values; the file's key is there to open
        // older ones.
        if (fileKey && *fileKey != serviceKey)
            return {{serviceKey, *fileKey}, {}};
        return {{serviceKey}, {}};
    case SecretServiceKey::Lookup::missing: {
        // Move a key from the file into the Secret Service, or make the first one there.
        const QByteArray key = fileKey.value_or(SecretBox::newKey());
        if (service.store(key)) {
            // The file goes only after the service has accepted its key, so a refusal cannot cost
            // the stored copy.
            if (fileKey)
                QFile::remove(location.keyFilePath);
            return {{key}, {}};
        }
        return fromFile(file, fileKey ? fileKey : std::optional<QByteArray>(key),
                        {u"Secret Service refused the key, using a key file: "_s + service.lastError()});
    }
    // A failure does not prove that the service holds no key, so nothing is stored there. If a key
    // file is made now and a later lookup finds a different key, that run returns both.
    case SecretServiceKey::Lookup::failed:
        break;
    }
    return fromFile(file, fileKey,
                    {u"Secret Service lookup failed, using a key file: "_s + service.lastError()});
}
#endif

} // namespace

QList<QByteArray> UserKey::obtainBlocking(const Location& location)
{
#ifdef Q_OS_LINUX
    SecretServiceKey service;
    Found found = obtainWith(service, location);
#else
    const KeyFile file(location.keyFilePath);
    Found found = fromFile(file, file.read());
#endif
    logNotes(found.notes);
    return found.keys;
}

QCoro::Task<QList<QByteArray>> UserKey::obtain(Location location)
{
#ifdef Q_OS_LINUX
    auto service = std::make_shared<SecretServiceKey>();
    auto promise = std::make_shared<QPromise<Found>>();
    QFuture<Found> future = promise->future();
    promise->start();
    QThread* worker = QThread::create([service, promise, location] {
        promise->addResult(obtainWith(*service, location));
        promise->finish();
    });
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    // The worker object belongs to the thread that created it, so cancel runs there while the
    // worker itself is blocked. If the search ends first, deleting the worker drops the timer's
    // call.
    QTimer::singleShot(serviceTimeoutMs, worker, [service] { service->cancel(); });
    worker->start();
    Found found = co_await future;
    logNotes(found.notes);
    co_return found.keys;
#else
    co_return obtainBlocking(location);
#endif
}
