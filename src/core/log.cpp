/*
 * Turns messages into masked entries in a bounded list and echoes them to stderr. Direct calls and
 * Qt's own messages meet in Logger::add, which masks the message and error first, then stores,
 * trims, raises the revision, signals and prints, so the list and the console get the same masked
 * text. Secrets have to be set before the messages that may hold them, since stored entries are
 * not masked again. Qt's messages arrive through a handler that moves them to the application's
 * thread.
 */
#include "core/log.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QThread>
#include <QUrl>
#include <cstdio>

using namespace Qt::StringLiterals;

QString logLevelName(LogLevel level)
{
    switch (level) {
    case LogLevel::debug: return u"DEBUG"_s;
    case LogLevel::info: return u"INFO"_s;
    case LogLevel::warn: return u"WARN"_s;
    case LogLevel::error: return u"ERROR"_s;
    }
    return u"INFO"_s;
}

QString LogEntry::toText() const
{
    using namespace std::chrono;
    const auto sinceEpoch = duration_cast<microseconds>(time.time_since_epoch()).count();
    // Rounds down, also before 1970, so the microsecond rest stays within 0 to 999: -1 µs gives
    // (-1 - 999) / 1000 = -1 ms and a rest of 999.
    const qint64 ms = sinceEpoch >= 0 ? sinceEpoch / 1000 : (sinceEpoch - 999) / 1000;
    const int micros = int(sinceEpoch - ms * 1000);
    QString text = QDateTime::fromMSecsSinceEpoch(ms).toLocalTime().toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s);
    // Padded so the digits continue the milliseconds: a rest of 45 after .123 reads .123045.
    if (micros != 0)
        text += QString::number(micros).rightJustified(3, u'0');
    text += u" ["_s + logLevelName(level) + u"] "_s + tag + u": "_s + message;
    if (error)
        text += u"\n  cause: "_s + *error;
    return text;
}

Logger& log()
{
    static Logger* instance = new Logger; // never destroyed: late static destructors may still log
    return *instance;
}

void Logger::error(const QString& tag, const QString& error, std::optional<StackTrace> stack)
{
    // The text goes in twice, so toText() shows it as the message and again as the cause.
    add(LogLevel::error, tag, error, error, std::move(stack));
}

void Logger::add(LogLevel level, const QString& tag, const QString& message, std::optional<QString> error,
                 std::optional<StackTrace> stack)
{
    LogEntry entry{level, tag, masked(message), error ? std::optional(masked(*error)) : std::nullopt,
                   std::move(stack), std::chrono::system_clock::now()};
    m_entries.push_back(entry);
    while (m_entries.size() > capacity)
        m_entries.pop_front();
    ++m_revision;
    Q_EMIT changed();
    if (level == LogLevel::debug || !m_echo)
        return;
    // Prints the local entry, not the stored one, which a slot on changed() may have cleared by
    // now.
    const QByteArray line = entry.toText().toUtf8();
    std::fprintf(stderr, "%s\n", line.constData());
    std::fflush(stderr);
}

QList<LogEntry> Logger::entries() const
{
    return QList<LogEntry>(m_entries.begin(), m_entries.end());
}

void Logger::clear()
{
    m_entries.clear();
    // Counts on rather than going back to 0, so a reader comparing revisions notices the clearing.
    ++m_revision;
    Q_EMIT changed();
}

void Logger::setSecrets(const QStringList& secrets)
{
    m_secretForms.clear();
    for (const QString& secret : secrets) {
        if (secret.isEmpty())
            continue;
        // How the secret looks inside a logged address or form body.
        const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(secret));
        // The space is left unencoded and then becomes a plus; a plus in the secret is already %2B
        // by then. For "a b/c" the forms are "a b/c", "a%20b%2Fc", "a%20b%2fc" and "a+b%2Fc".
        const QString formEncoded = QString::fromLatin1(QUrl::toPercentEncoding(secret, " ")).replace(u' ', u'+');
        for (const QString& form : {secret, encoded, encoded.toLower(), formEncoded})
            if (!m_secretForms.contains(form))
                m_secretForms << form;
    }
    // Longest first, so a shorter form never leaves part of a longer one behind.
    std::sort(m_secretForms.begin(), m_secretForms.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });
}

QString Logger::masked(QString text) const
{
    for (const QString& form : m_secretForms)
        text.replace(form, QString::fromUtf16(mask));
    return text;
}

namespace {

LogLevel levelOf(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg: return LogLevel::debug;
    case QtInfoMsg: return LogLevel::info;
    case QtWarningMsg: return LogLevel::warn;
    case QtCriticalMsg:
    case QtFatalMsg: return LogLevel::error;
    }
    return LogLevel::warn;
}

void addFromQt(LogLevel level, const QString& message)
{
    Logger& logger = log();
    switch (level) {
    case LogLevel::debug: logger.debug(u"qt"_s, message); break;
    case LogLevel::info: logger.info(u"qt"_s, message); break;
    case LogLevel::warn: logger.warn(u"qt"_s, message); break;
    case LogLevel::error: logger.error(u"qt"_s, message, StackTrace::current(3)); break;
    }
}

void qtMessageHandler(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    const LogLevel level = levelOf(type);
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application object there is no loop to queue to, so the message is logged
    // directly.
    if (app && QThread::currentThread() != app->thread()) {
        // The log belongs to the event loop; hand messages from other threads (render thread) over.
        QMetaObject::invokeMethod(app, [level, message] { addFromQt(level, message); }, Qt::QueuedConnection);
        return;
    }
    addFromQt(level, message);
}

} // namespace

void routeQtMessagesToLog()
{
    qInstallMessageHandler(qtMessageHandler);
}
