/*
 * Runs one sign-in and a series of timed catalogue loads, printing a JSON line after each stage.
 * connect() turns the arguments into a ConnectOptions or a message, reads a password if one is
 * needed, and blocks on the run() coroutine. run() starts the session, selects the profile, and
 * then loads the listings one after another through runListing(), which works out from the log and
 * the cache's write time where each listing came from. The first failure ends the run with an
 * error object, and the lines printed before it stand.
 */
#include "commands.h"
#include "output.h"

#include "core/log.h"
#include "data/models/serverurl.h"
#include "data/repo/catalogrepository.h"
#include "data/repo/cataloglistings.h"
#include "state/session.h"

#include <QCoroTimer>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>
#include <boost/json/object.hpp>
#include <cstdio>
#include <termios.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

struct ConnectOptions
{
    Profile profile;
    QString store;
    QList<MediaKind> load{MediaKind::live};
    bool forceRefresh = false;
};

// One line from standard input, without echo when it is a terminal.
QString readPassword()
{
    const bool terminal = isatty(STDIN_FILENO);
    termios saved{};
    if (terminal) {
        std::fprintf(stderr, "Password: ");
        tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    QTextStream in(stdin);
    const QString line = in.readLine();
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        // The Enter key was not echoed either, so the cursor is still on the prompt's line.
        std::fprintf(stderr, "\n");
    }
    return line;
}

// The same playlist gets the same id on every run, so later runs find its caches.
QString profileIdFor(PlaylistKind kind, const QUrl& url, const QString& username)
{
    // The password is left out, so changing it keeps the id and its caches. The id is "cli" plus
    // 12 hex digits, or 48 bits of the hash; altering this recipe cuts existing stores off from
    // later runs.
    const QByteArray identity =
        (kind == PlaylistKind::m3u ? u"m3u|"_s : u"xtream|"_s).toUtf8() + url.toEncoded() + '|' + username.toUtf8();
    return u"cli"_s + QString::fromLatin1(QCryptographicHash::hash(identity, QCryptographicHash::Sha256).toHex().left(12));
}

std::variant<ConnectOptions, QString> readOptions(const QStringList& arguments)
{
    ConnectOptions options;
    std::optional<QString> xtream, m3u, username;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // An option that comes last without its value falls through to the unexpected argument
        // error.
        const bool hasValue = i + 1 < arguments.size();
        if (argument == u"--xtream"_s && hasValue)
            xtream = arguments[++i];
        else if (argument == u"--m3u"_s && hasValue)
            m3u = arguments[++i];
        else if (argument == u"--username"_s && hasValue)
            username = arguments[++i];
        else if (argument == u"--store"_s && hasValue)
            options.store = arguments[++i];
        else if (argument == u"--force-refresh"_s)
            options.forceRefresh = true;
        else if (argument == u"--load"_s && hasValue) {
            // Replaces the default of live, and a later --load replaces an earlier one. Empty
            // parts are skipped, so "live,,movie" loads two listings, and "," loads none, leaving
            // only the sign-in.
            options.load.clear();
            for (const QString& name : arguments[++i].split(u',', Qt::SkipEmptyParts)) {
                const std::optional<MediaKind> kind = mediaKindFromName(name.trimmed());
                if (!kind)
                    return u"unknown listing: "_s + name;
                options.load << *kind;
            }
        } else {
            return u"unexpected argument: "_s + argument;
        }
    }
    // The two optionals compare equal when both or neither are given, so exactly one source
    // passes.
    if (options.store.isEmpty() || bool(xtream) == bool(m3u) || (xtream && !username))
        return u"connect takes --xtream URL --username USER or --m3u URL, and --store DIR"_s;

    Profile& profile = options.profile;
    profile.name = u"ondril-cli"_s;
    profile.createdAt = QDateTime::currentDateTimeUtc();
    if (xtream) {
        const std::optional<ParsedServer> parsed = ServerUrl::parse(*xtream);
        if (!parsed)
            return u"That server address could not be understood."_s;
        profile.kind = PlaylistKind::xtream;
        profile.baseUrl = parsed->baseUrl;
        profile.username = *username;
    } else {
        profile.kind = PlaylistKind::m3u;
        profile.baseUrl = QUrl(*m3u);
        if (profile.baseUrl.scheme().isEmpty())
            return u"the --m3u link needs a scheme"_s;
    }
    // Comes last because it hashes the parsed address: spellings that parse to the same base URL
    // share an id.
    profile.id = profileIdFor(profile.kind, profile.baseUrl, profile.username);
    return options;
}

boost::json::value accountJson(const AccountInfo& account)
{
    // Unknown numbers are written as null, so the keys are present in every account line.
    const auto optionalInt = [](const std::optional<qint64>& n) {
        return n ? boost::json::value(*n) : boost::json::value(nullptr);
    };
    boost::json::object json;
    json["auth"] = account.auth;
    json["status"] = Output::text(account.status);
    json["expiresAt"] =
        account.expiresAt ? Output::text(account.expiresAt->toUTC().toString(Qt::ISODate)) : boost::json::value(nullptr);
    json["isTrial"] = account.isTrial;
    json["activeConnections"] = optionalInt(account.activeConnections);
    json["maxConnections"] = optionalInt(account.maxConnections);
    json["message"] = Output::text(account.message);
    return boost::json::object{{"account", std::move(json)}};
}

bool loggedSince(int revision, const std::function<bool(const LogEntry&)>& test)
{
    const QList<LogEntry> entries = log().entries();
    // Each entry is taken to raise the revision by one. If it went from 40 to 45 with 200 entries
    // held, indexes 195 to 199 are tested; the minimum keeps the start from going below zero when
    // fewer are held.
    const qsizetype fresh = std::min<qsizetype>(entries.size(), log().revision() - revision);
    for (qsizetype i = entries.size() - fresh; i < entries.size(); ++i) {
        if (test(entries[i]))
            return true;
    }
    return false;
}

// A loaded listing, held until its time is taken: freeing 300k records is not part of loading them.
struct LoadedListing
{
    qsizetype count = 0;
    // The void pointer shares ownership, so it keeps a list of whatever type alive and still
    // destroys it as its real type.
    std::shared_ptr<const void> records;
};

// Awaits a typed load and drops the type, so runListing() can treat the three kinds alike. A
// failure is passed on.
template <typename T>
QCoro::Task<Result<LoadedListing>> held(QCoro::Task<Result<SharedList<T>>> load)
{
    const Result<SharedList<T>> loaded = co_await std::move(load);
    if (!loaded.isOk())
        co_return Err{loaded.failure()};
    co_return Ok(LoadedListing{qsizetype(loaded.value()->size()), loaded.value()});
}

QCoro::Task<Result<LoadedListing>> loadListing(const CatalogRepository& catalog, MediaKind kind, bool force)
{
    switch (kind) {
    case MediaKind::live: return held(catalog.channels(force));
    case MediaKind::movie: return held(catalog.movies(force));
    case MediaKind::series: return held(catalog.series(force));
    }
    return held(catalog.channels(force));
}

std::optional<qint64> peakResidentKb()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // A line such as "VmHWM: 51200 kB" yields 51200: the six-character label is cut, then the
        // unit.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return std::nullopt;
}

// One listing: its line, and for a parse of the raw file the wait for its compact copy, so the next
// run can read it.
QCoro::Task<std::optional<Failure>> runListing(const Session& session, MediaKind kind, bool force)
{
    const CatalogRepository& catalog = session.catalog();
    const QString name = CatalogListings::nameOf(kind);
    const QString key = u"p_"_s + catalog.profile().id + u'_' + name;
    // This time and the log revision must be read before the load begins, as they are the marks it
    // is compared with afterwards.
    const std::optional<QDateTime> rawBefore = session.store()->cacheWrittenAt(key);
    const int revision = log().revision();

    QElapsedTimer elapsed;
    elapsed.start();
    auto load = loadListing(catalog, kind, force);
    Result<LoadedListing> loaded = co_await std::move(load);
    const qint64 elapsedMs = elapsed.elapsed();
    if (!loaded.isOk())
        co_return loaded.failure();

    // The log text is matched word for word. If its wording changed, a compact load would be
    // reported as raw and then wait below for a message that does not come.
    const QString compactParse = u"parsed \""_s + name + u" (compact)\""_s;
    const bool fromCompact = loggedSince(revision, [&](const LogEntry& e) { return e.message.startsWith(compactParse); });
    const std::optional<QDateTime> rawAfter = session.store()->cacheWrittenAt(key);
    // A raw cache written during the load means a download; an unchanged time means the existing
    // file was parsed.
    const QString source = fromCompact ? u"compact"_s : (rawAfter != rawBefore ? u"download"_s : u"raw"_s);

    boost::json::object line{{"kind", Output::text(mediaKindName(kind))},
                             {"count", loaded.value().count},
                             {"elapsedMs", elapsedMs},
                             {"source", Output::text(source)}};
    if (!fromCompact) {
        const QString compacted = u"compacted \""_s + name + u'"';
        const QString failedTag = u"store.writeCompact:"_s + key + u"_c"_s;
        QElapsedTimer waited;
        waited.start();
        // The sleep gives control back to the event loop. The wait ends on the success message, on
        // a logged write failure or after 600000 ms, ten minutes, and compactMs is the time since
        // the load returned in each case.
        while (!loggedSince(revision, [&](const LogEntry& e) {
            return e.message.startsWith(compacted) || e.tag == failedTag;
        }) && waited.elapsed() < 600000)
            co_await QCoro::sleepFor(10ms);
        line["compactMs"] = waited.elapsed();
    }
    Output::print(line);
    co_return std::nullopt;
}

QCoro::Task<int> run(ConnectOptions options)
{
    Session session(SessionOptions{options.store, {}});
    auto start = session.start();
    co_await std::move(start);
    if (session.phase() == Session::Phase::Failed)
        co_return Output::error(*session.failure());

    auto use = session.use(options.profile);
    co_await std::move(use);
    if (session.phase() != Session::Phase::Ready)
        co_return Output::error(session.failure().value_or(Failures::unknown()));
    Output::print(accountJson(*session.account()));

    for (const MediaKind kind : options.load) {
        auto listing = runListing(session, kind, options.forceRefresh);
        const std::optional<Failure> failed = co_await std::move(listing);
        if (failed)
            co_return Output::error(*failed);
    }
    boost::json::object done{{"done", true}};
    if (const std::optional<qint64> peak = peakResidentKb())
        done["peakRssKb"] = *peak;
    Output::print(done);
    session.dispose();
    co_return 0;
}

} // namespace

int Commands::connect(const QStringList& arguments)
{
    auto read = readOptions(arguments);
    if (const QString* problem = std::get_if<QString>(&read))
        return Output::usage(*problem);
    ConnectOptions options = std::get<ConnectOptions>(std::move(read));
    // Never from the command line, where other users of the machine could see it.
    if (options.profile.kind == PlaylistKind::xtream)
        options.profile.password = readPassword();
    // waitFor runs an event loop until the coroutine ends, so the command stays synchronous for
    // main(), whose application object must already exist.
    return QCoro::waitFor(run(std::move(options)));
}
