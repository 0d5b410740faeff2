#pragma once

#include "core/stacktrace.h"

#include <QMap>
#include <QMetaType>
#include <QString>
#include <optional>

// Why an operation failed, as screens classify it: it picks the title, the icon and whether a
// retry is offered.
enum class FailureKind { network, timeout, auth, badResponse, server, playback, storage, notFound, unknown };

QString failureKindName(FailureKind kind);
// The text key of the title that screens show above a failure of this kind.
QString failureTitleKey(FailureKind kind);

// An immutable description of a failed operation: an English message for logs and the text key
// (with placeholder values) that screens show in the user's language. Can be thrown inside
// Result::guard, which turns it back into an Err.
class Failure
{
public:
    Failure(FailureKind kind, QString message, std::optional<QString> messageKey = std::nullopt,
            QMap<QString, QString> messageArgs = {}, std::optional<QString> cause = std::nullopt,
            std::optional<StackTrace> stackTrace = std::nullopt, std::optional<int> status = std::nullopt);

    FailureKind kind() const { return m_kind; }
    const QString& message() const { return m_message; }
    const std::optional<QString>& messageKey() const { return m_messageKey; }
    const QMap<QString, QString>& messageArgs() const { return m_messageArgs; }
    const std::optional<QString>& cause() const { return m_cause; }
    const std::optional<StackTrace>& stackTrace() const { return m_stackTrace; }
    std::optional<int> status() const { return m_status; }

    bool isRetryable() const;
    // Same failure with other words for the log; keeps the old key unless a new one is given.
    Failure copyWith(QString message, std::optional<QString> messageKey = std::nullopt) const;
    QString toString() const;

private:
    FailureKind m_kind;
    QString m_message;
    std::optional<QString> m_messageKey;
    QMap<QString, QString> m_messageArgs;
    std::optional<QString> m_cause;
    std::optional<StackTrace> m_stackTrace;
    std::optional<int> m_status;
};

Q_DECLARE_METATYPE(Failure)
