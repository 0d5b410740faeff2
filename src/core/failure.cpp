/*
 * Gives failures their stable names, title keys and log text, and decides by kind alone whether a
 * retry makes sense.
 */
#include "core/failure.h"

using namespace Qt::StringLiterals;

QString failureKindName(FailureKind kind)
{
    switch (kind) {
    case FailureKind::network: return u"network"_s;
    case FailureKind::timeout: return u"timeout"_s;
    case FailureKind::auth: return u"auth"_s;
    case FailureKind::badResponse: return u"badResponse"_s;
    case FailureKind::server: return u"server"_s;
    case FailureKind::playback: return u"playback"_s;
    case FailureKind::storage: return u"storage"_s;
    case FailureKind::notFound: return u"notFound"_s;
    case FailureKind::unknown: return u"unknown"_s;
    }
    // Reached only by a value outside the enumerators; a switch without a default lets compilers
    // warn about a new kind.
    return u"unknown"_s;
}

QString failureTitleKey(FailureKind kind)
{
    // For example, timeout gives "failure.timeout.title", so renaming a kind also changes its key.
    return u"failure."_s + failureKindName(kind) + u".title"_s;
}

Failure::Failure(FailureKind kind, QString message, std::optional<QString> messageKey,
                 QMap<QString, QString> messageArgs, std::optional<QString> cause,
                 std::optional<StackTrace> stackTrace, std::optional<int> status)
    : m_kind(kind), m_message(std::move(message)), m_messageKey(std::move(messageKey)),
      m_messageArgs(std::move(messageArgs)), m_cause(std::move(cause)), m_stackTrace(std::move(stackTrace)),
      m_status(status)
{
}

bool Failure::isRetryable() const
{
    switch (m_kind) {
    case FailureKind::auth:
    case FailureKind::notFound:
    case FailureKind::storage: return false;
    // Kinds not listed above, including later additions, count as retryable.
    default: return true;
    }
}

Failure Failure::copyWith(QString message, std::optional<QString> messageKey) const
{
    Failure copy = *this;
    copy.m_message = std::move(message);
    // Without a new key the copy keeps the old one, so a key can't be cleared this way.
    if (messageKey)
        copy.m_messageKey = std::move(messageKey);
    return copy;
}

QString Failure::toString() const
{
    QString head = failureKindName(m_kind);
    // With status 503: "Failure(server 503): message".
    if (m_status)
        head += u' ' + QString::number(*m_status);
    return u"Failure("_s + head + u"): "_s + m_message;
}
