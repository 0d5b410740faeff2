/*
 * Turns the parsed JSON of a panel's answers into the client's own records. Each function wraps
 * the root in Json, picks out the part it needs and leaves the checking of single entries to the
 * record's fromJson. No state is kept between calls.
 */
#include "data/xtream/xtreamanswers.h"

#include "core/json/json.h"

using namespace Qt::StringLiterals;

namespace XtreamAnswers {

AccountInfo account(simdjson::dom::element answer)
{
    const Json user = Json::of(answer).object("user_info");
    AccountInfo info;
    // Read before auth, because the fallback below compares it without regard to case: with no
    // auth key, "ACTIVE" counts as signed in and a missing status does not.
    info.status = user.str("status");
    // Some panels leave out auth and only say "Active".
    info.auth = user.has("auth") ? user.boolean("auth") : info.status.value_or(QString()).toLower() == u"active"_s;
    info.expiresAt = user.dateTime("exp_date");
    info.isTrial = user.boolean("is_trial");
    info.activeConnections = user.integer("active_cons");
    info.maxConnections = user.integer("max_connections");
    info.message = user.str("message");
    const Json server = Json::of(answer).object("server_info");
    info.serverTimezone = server.str("timezone");
    info.serverTimeNow = server.str("time_now");
    info.serverTimestampNow = server.integer("timestamp_now");
    return info;
}

QList<Category> categories(simdjson::dom::element answer, MediaKind kind)
{
    QList<Category> out;
    for (const Json& element : Json::listOf(answer)) {
        if (auto category = Category::fromJson(element, kind))
            out.append(std::move(*category));
    }
    return out;
}

ChannelGuide guide(simdjson::dom::element answer, const QString& streamId)
{
    const Json object = Json::of(answer);
    // An answer with no object members takes the list route, which is how a bare array gets read;
    // otherwise only epg_listings is looked at.
    const std::vector<Json> elements =
        object.raw().size() == 0 ? Json::listOf(answer) : object.objects("epg_listings");
    QList<Programme> programmes;
    programmes.reserve(qsizetype(elements.size()));
    for (const Json& element : elements) {
        if (auto programme = Programme::fromJson(element, streamId))
            programmes.append(std::move(*programme));
    }
    return ChannelGuide::normalised(std::move(programmes));
}

} // namespace XtreamAnswers
