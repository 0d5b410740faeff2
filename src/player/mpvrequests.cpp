/*
 * Turns libmpv's asynchronous commands and property calls into awaitable results. Every call
 * checks that a player is available, registers a reply under a fresh id, issues the request with
 * that id and waits in finish(). The reply event later finds its entry in m_waiting by id, and
 * close() completes whatever is still there. Text crosses into libmpv as UTF-8.
 */
#include "player/mpvrequests.h"

#include "player/mediaengine.h"
#include "player/mpvstringlist.h"

#include <mpv/client.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

QString errorText(int code)
{
    return QString::fromUtf8(mpv_error_string(code));
}

Result<void> toResult(const MpvReply& reply)
{
    // Only codes below zero are failures; for those, value holds the error text instead of a
    // result.
    if (reply.error < 0)
        return Err{MediaEngine::engineFailure(reply.value)};
    return Ok();
}

} // namespace

void MpvRequests::close(const QString& reason)
{
    m_closed = reason;
    m_handle = nullptr;
    // The map is emptied before any reply completes, so a reply event that still arrives finds no
    // entry and is ignored.
    auto waiting = std::exchange(m_waiting, {});
    for (auto& [id, reply] : waiting)
        reply->complete(MPV_ERROR_GENERIC, reason);
}

std::optional<Failure> MpvRequests::unavailable() const
{
    // Checked before the handle because close() also clears the handle, and the caller should get
    // the specific reason.
    if (m_closed)
        return MediaEngine::engineFailure(*m_closed);
    if (!m_handle)
        return MediaEngine::engineFailure(u"libmpv is not available"_s);
    return std::nullopt;
}

MpvRequests::Request MpvRequests::begin()
{
    // Ids start at 1, so a command sent with id 0, like the engine's final "stop", never matches
    // an entry.
    Request request{m_nextId++, std::make_shared<MpvReply>()};
    m_waiting.emplace(request.id, request.reply);
    return request;
}

QCoro::Task<MpvReply> MpvRequests::finish(Request request, int issued)
{
    // A request libmpv refused gets no reply event, so it is completed here and the await below
    // does not suspend.
    if (issued < 0) {
        m_waiting.erase(request.id);
        request.reply->complete(issued, errorText(issued));
    }
    // Named results throughout: GCC 12 mishandles some temporaries across co_await.
    const MpvReply reply = co_await MpvReplyAwaiter(request.reply.get());
    co_return reply;
}

void MpvRequests::answer(const mpv_event& event)
{
    const auto found = m_waiting.find(event.reply_userdata);
    if (found == m_waiting.end())
        return;
    // This copy keeps the reply alive once its map entry is erased.
    const std::shared_ptr<MpvReply> reply = found->second;
    m_waiting.erase(found);
    QString value;
    if (event.error < 0) {
        value = errorText(event.error);
    } else if (event.event_id == MPV_EVENT_GET_PROPERTY_REPLY) {
        const auto* property = static_cast<const mpv_event_property*>(event.data);
        if (property->format == MPV_FORMAT_STRING)
            value = QString::fromUtf8(*static_cast<char**>(property->data));
    }
    reply->complete(event.error, value);
}

QCoro::Task<Result<void>> MpvRequests::command(QStringList args)
{
    if (auto failure = unavailable())
        co_return Err{*failure};
    std::vector<QByteArray> bytes;
    std::vector<const char*> argv;
    for (const QString& arg : args)
        bytes.push_back(arg.toUtf8());
    for (const QByteArray& arg : bytes)
        argv.push_back(arg.constData());
    // libmpv finds the end of the arguments by this null: "cycle", "pause" becomes three pointers.
    argv.push_back(nullptr);
    const Request request = begin();
    // libmpv copies what it needs before returning.
    const int issued = mpv_command_async(m_handle, request.id, argv.data());
    const MpvReply reply = co_await finish(request, issued);
    co_return toResult(reply);
}

QCoro::Task<Result<void>> MpvRequests::set(QString name, QString value)
{
    if (auto failure = unavailable())
        co_return Err{*failure};
    const QByteArray nameBytes = name.toUtf8();
    QByteArray valueBytes = value.toUtf8();
    // The string format expects a pointer to a char pointer, hence &data in the call.
    char* data = valueBytes.data();
    const Request request = begin();
    const int issued = mpv_set_property_async(m_handle, request.id, nameBytes.constData(), MPV_FORMAT_STRING, &data);
    const MpvReply reply = co_await finish(request, issued);
    co_return toResult(reply);
}

QCoro::Task<Result<void>> MpvRequests::setList(QString name, QStringList items)
{
    if (auto failure = unavailable())
        co_return Err{*failure};
    const QByteArray nameBytes = name.toUtf8();
    MpvStringList list(items);
    const Request request = begin();
    const int issued = mpv_set_property_async(m_handle, request.id, nameBytes.constData(), MPV_FORMAT_NODE, list.node());
    const MpvReply reply = co_await finish(request, issued);
    co_return toResult(reply);
}

QCoro::Task<Result<QString>> MpvRequests::get(QString name)
{
    if (auto failure = unavailable())
        co_return Err{*failure};
    const QByteArray nameBytes = name.toUtf8();
    const Request request = begin();
    const int issued = mpv_get_property_async(m_handle, request.id, nameBytes.constData(), MPV_FORMAT_STRING);
    const MpvReply reply = co_await finish(request, issued);
    // This code is also below zero, so it must be tested before the general failure check.
    if (reply.error == MPV_ERROR_PROPERTY_UNAVAILABLE)
        co_return Ok(QString());
    if (reply.error < 0)
        co_return Err{MediaEngine::engineFailure(reply.value)};
    co_return Ok(reply.value);
}
