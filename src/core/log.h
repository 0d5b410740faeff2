#pragma once

#include "core/stacktrace.h"

#include <QList>
#include <QObject>
#include <QString>
#include <chrono>
#include <deque>
#include <optional>

enum class LogLevel { debug, info, warn, error };

// One line of the in-memory log.
struct LogEntry
{
    LogLevel level = LogLevel::info;
    QString tag;
    QString message;
    std::optional<QString> error;
    std::optional<StackTrace> stackTrace;
    std::chrono::system_clock::time_point time;

    // "2024-03-05T20:30:00.123 [INFO] tag: message", plus "\n  cause: …" when an error is attached.
    QString toText() const;
};

QString logLevelName(LogLevel level);

// The process-wide log: the last 500 entries, echoed to the console (all but debug). Knows the
// connected playlist's secrets and masks them in every entry, so they never reach any output.
// Lives on the event-loop thread; messages from other threads are queued to it by the Qt router.
class Logger : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int revision READ revision NOTIFY changed)

public:
    static constexpr int capacity = 500;
    static constexpr auto mask = u"•••••";

    void debug(const QString& tag, const QString& message) { add(LogLevel::debug, tag, message); }
    void info(const QString& tag, const QString& message) { add(LogLevel::info, tag, message); }
    void warn(const QString& tag, const QString& message) { add(LogLevel::warn, tag, message); }
    // The entry's message is the error's own text form.
    void error(const QString& tag, const QString& error, std::optional<StackTrace> stack = std::nullopt);

    QList<LogEntry> entries() const;
    int revision() const { return m_revision; }
    void clear();

    // The texts to keep out of every entry from now on, in place of the ones before; an empty list
    // stops masking.
    void setSecrets(const QStringList& secrets);
    QString masked(QString text) const;

    // Whether entries are printed to the console (tests turn it off to keep output readable).
    void setEcho(bool on) { m_echo = on; }

Q_SIGNALS:
    void changed();

private:
    friend Logger& log();
    Logger() = default;
    void add(LogLevel level, const QString& tag, const QString& message, std::optional<QString> error = {},
             std::optional<StackTrace> stack = {});

    std::deque<LogEntry> m_entries;
    int m_revision = 0;
    bool m_echo = true;
    QStringList m_secretForms;
};

// The one Logger, made on first use.
Logger& log();

// Sends Qt's own messages (qWarning, QML warnings printed by Qt, ...) into the log under "qt".
void routeQtMessagesToLog();
