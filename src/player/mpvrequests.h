#pragma once

#include "core/result.h"
#include "player/mpvreply.h"

#include <QCoroTask>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>

struct mpv_event;
struct mpv_handle;

// The asynchronous calls into one libmpv player. Each call returns at once with a task that
// finishes when the engine's event pump passes libmpv's reply to answer(). Event-loop thread only.
// The tasks touch nothing here once they wait, so they finish safely even after this is gone.
class MpvRequests
{
public:
    void setHandle(mpv_handle* handle) { m_handle = handle; }
    // Every waiting call finishes with `reason` as its error, and so does every later call.
    void close(const QString& reason);

    QCoro::Task<Result<void>> command(QStringList args);
    QCoro::Task<Result<void>> set(QString name, QString value);
    // A list property, each item kept whole (no splitting at commas).
    QCoro::Task<Result<void>> setList(QString name, QStringList items);
    // The value as text; empty when libmpv has none at the moment.
    QCoro::Task<Result<QString>> get(QString name);

    // A reply event (get, set or command) from the pump.
    void answer(const mpv_event& event);

private:
    struct Request
    {
        std::uint64_t id = 0;
        std::shared_ptr<MpvReply> reply;
    };

    std::optional<Failure> unavailable() const;
    Request begin();
    // Completes at once when issuing failed (`issued` below zero), else waits for the reply.
    QCoro::Task<MpvReply> finish(Request request, int issued);

    mpv_handle* m_handle = nullptr;
    std::optional<QString> m_closed;
    std::uint64_t m_nextId = 1;
    std::unordered_map<std::uint64_t, std::shared_ptr<MpvReply>> m_waiting;
};
