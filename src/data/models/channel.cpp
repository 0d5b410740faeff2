/*
 * Converts a channel to and from its JSON form, and catch-up forms to and from their names.
 * Reading refuses a record only for a missing id or name; other fields fall back to absent, zero
 * or none. Writing leaves out headers and catch-up fields that hold nothing, and reading takes
 * their absence as exactly that, so both directions must change together.
 */
#include "data/models/channel.h"

#include "core/json/textscan.h"
#include "data/models/catalogfields.h"
#include "data/models/cleanurl.h"

using namespace Qt::StringLiterals;

std::optional<Channel> Channel::fromJson(const Json& json)
{
    // Goes through the shared id rule because the id may arrive as a number or as text.
    auto streamId = CatalogFields::id(json, "stream_id");
    auto name = json.str("name");
    if (!streamId || !name)
        return std::nullopt;
    Channel channel;
    channel.streamId = std::move(*streamId);
    channel.name = std::move(*name);
    channel.num = json.integer("num").value_or(0);
    channel.categoryId = json.str("category_id");
    channel.streamIcon = cleanUrl(json.str("stream_icon"));
    channel.epgChannelId = json.str("epg_channel_id");
    channel.tvArchiveDuration = json.integer("tv_archive_duration").value_or(0);
    // Either sign is enough: a false flag with a duration of 3 still gives an archive. Writing
    // stores the combined result, so it reads back the same.
    channel.hasArchive = json.boolean("tv_archive") || channel.tvArchiveDuration >= 1;
    channel.added = json.dateTime("added");
    channel.url = cleanUrl(json.str("url"));
    // The keys below came later; caches written before simply lack them.
    if (auto headers = json["headers"]; headers && headers->is_object()) {
        for (const auto field : simdjson::dom::object(*headers)) {
            // A non-string value drops only that header, not the channel.
            if (!field.value.is_string())
                continue;
            const std::string_view name = field.key;
            const std::string_view value = std::string_view(field.value);
            // Both views point into the parsed document, so they are converted to owned strings
            // here. A repeated name keeps the last value.
            if (!name.empty())
                channel.headers.insert(TextScan::toQString(name), TextScan::toQString(value));
        }
    }
    if (auto form = json.str("catchup"))
        channel.catchup = catchupFormFromName(*form).value_or(CatchupForm::none);
    channel.catchupSource = json.str("catchup_source");
    return channel;
}

boost::json::object Channel::toJson() const
{
    using namespace CatalogFields;
    boost::json::object json;
    json["stream_id"] = text(streamId);
    json["name"] = text(name);
    json["num"] = num;
    json["category_id"] = text(categoryId);
    json["stream_icon"] = text(streamIcon);
    json["epg_channel_id"] = text(epgChannelId);
    json["tv_archive"] = hasArchive;
    json["tv_archive_duration"] = tvArchiveDuration;
    json["added"] = instant(added);
    json["url"] = url ? text(*url) : boost::json::value(nullptr);
    // Written only when present: every Xtream channel of a big listing would otherwise carry three nulls.
    if (!headers.isEmpty()) {
        boost::json::object fields;
        for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
            // Holds the bytes alive while the key view below refers to them; the object makes its
            // own copy of the key.
            const QByteArray name = it.key().toUtf8();
            fields[boost::json::string_view(name.constData(), size_t(name.size()))] = text(it.value());
        }
        json["headers"] = std::move(fields);
    }
    if (catchup != CatchupForm::none)
        json["catchup"] = text(catchupFormName(catchup));
    if (catchupSource)
        json["catchup_source"] = text(*catchupSource);
    return json;
}

QString catchupFormName(CatchupForm form)
{
    // There is no default case, so compilers that check enum switches can point out a form added
    // without a name.
    switch (form) {
    case CatchupForm::none: return {};
    case CatchupForm::replace: return u"default"_s;
    case CatchupForm::append: return u"append"_s;
    case CatchupForm::shift: return u"shift"_s;
    case CatchupForm::flussonic: return u"flussonic"_s;
    case CatchupForm::xc: return u"xc"_s;
    }
    // Reached only by a value outside the enumerators.
    return {};
}

// Every name written by catchupFormName, except the empty one, must be accepted here, or a cached
// channel loses its form. Aliases are not kept: "timeshift" is read as shift and written back as
// "shift".
std::optional<CatchupForm> catchupFormFromName(QStringView name)
{
    name = name.trimmed();
    const auto is = [&](QStringView other) { return name.compare(other, Qt::CaseInsensitive) == 0; };
    if (is(u"default"))
        return CatchupForm::replace;
    if (is(u"append"))
        return CatchupForm::append;
    if (is(u"shift") || is(u"timeshift"))
        return CatchupForm::shift;
    if (is(u"flussonic") || is(u"fs") || is(u"flussonic-hls") || is(u"flussonic-ts"))
        return CatchupForm::flussonic;
    if (is(u"xc"))
        return CatchupForm::xc;
    return std::nullopt;
}
