/*
 * Loads, saves and copies playlist profiles, and prepares what the log may show of them. The vault
 * sits on the path between memory and storage: fromJson() opens the protected password and
 * toJson() protects it again. The two fail differently, as an unreadable password still yields a
 * profile, while one that cannot be protected stops the whole save.
 */
#include "data/models/profile.h"

#include "core/json/json.h"
#include "data/models/jsontext.h"
#include "data/secrets/passwordvault.h"

#include <QUrlQuery>

using namespace Qt::StringLiterals;

Profile Profile::copyWith(const Changes& changes) const
{
    Profile copy = *this;
    copy.name = changes.name.value_or(name);
    copy.baseUrl = changes.baseUrl.value_or(baseUrl);
    copy.username = changes.username.value_or(username);
    copy.password = changes.password.value_or(password);
    // An absent time keeps the old one, so a copy cannot go back to never used.
    copy.lastUsedAt = changes.lastUsedAt ? changes.lastUsedAt : lastUsedAt;
    return copy;
}

QString Profile::redacted() const
{
    // An address without an explicit port shows the usual one: 443 for https, 80 for any other
    // scheme.
    const int port = baseUrl.port(baseUrl.scheme() == u"https" ? 443 : 80);
    return name + u" <"_s + baseUrl.host() + u':' + QString::number(port) + u'>';
}

QStringList Profile::secrets() const
{
    QStringList secrets;
    if (!password.isEmpty())
        secrets << password;
    if (kind == PlaylistKind::m3u) {
        static const QStringList credentialKeys = {u"password"_s, u"pass"_s, u"pwd"_s, u"token"_s};
        // Values are taken decoded, so "a%2Bb" in the link is listed as "a+b". Empty values and
        // repeats are left out.
        for (const auto& [key, value] : QUrlQuery(baseUrl).queryItems(QUrl::FullyDecoded))
            if (credentialKeys.contains(key, Qt::CaseInsensitive) && !value.isEmpty() && !secrets.contains(value))
                secrets << value;
    }
    return secrets;
}

std::optional<Profile> Profile::fromJson(const Json& json, const PasswordVault& vault)
{
    auto id = json.str("id");
    const auto base = json.str("baseUrl");
    if (!id || !base)
        return std::nullopt;
    const QUrl baseUrl(*base);
    // QUrl counts a relative address such as "host/path" as valid, so the scheme is checked
    // separately.
    if (!baseUrl.isValid() || baseUrl.scheme().isEmpty())
        return std::nullopt;

    Profile profile;
    profile.id = std::move(*id);
    profile.name = json.text("name", u"Playlist"_s);
    // A missing or unknown kind reads as xtream, which also decides below whether credentials are
    // read.
    profile.kind = enumNamed(json.str("kind"), PlaylistKind::xtream);
    profile.baseUrl = baseUrl;
    // An M3U profile keeps both fields empty here, whatever the record holds.
    if (profile.kind == PlaylistKind::xtream) {
        profile.username = json.text("username");
        profile.password = vault.unprotect(json.text("password")).value_or(QString());
    }
    // A missing guide address is an empty one; only a text that is not an address is absent.
    const QString epgText = json.text("epgUrl");
    const QUrl epg(epgText);
    if (epgText.isEmpty() || epg.isValid())
        profile.epgUrl = epg;
    profile.format = streamFormatFromName(json.text("format")).value_or(StreamFormat::automatic);
    profile.userAgent = json.str("userAgent");
    // Without a stored creation time the moment of reading stands in, so the value differs between
    // reads until the profile is saved.
    profile.createdAt = json.dateTime("createdAt").value_or(QDateTime::currentDateTimeUtc()).toUTC();
    if (const auto used = json.dateTime("lastUsedAt"))
        profile.lastUsedAt = used->toUTC();
    return profile;
}

std::optional<boost::json::object> Profile::toJson(const PasswordVault& vault) const
{
    // An empty password has nothing to hide and needs no key.
    std::optional<QString> storedPassword = password.isEmpty() ? QString() : vault.protect(password);
    // Gives up before any field is written, so the caller never gets a record lacking its
    // password.
    if (!storedPassword)
        return std::nullopt;
    boost::json::object object;
    object["id"] = jsonText(id);
    object["name"] = jsonText(name);
    object["kind"] = jsonText(nameOf(kind));
    // The fully encoded form keeps escaped characters escaped, so reading the text gives the same
    // address.
    object["baseUrl"] = jsonText(baseUrl.toString(QUrl::FullyEncoded));
    object["username"] = jsonText(username);
    object["password"] = jsonText(*storedPassword);
    object["epgUrl"] = epgUrl ? jsonText(epgUrl->toString(QUrl::FullyEncoded)) : boost::json::value(nullptr);
    object["format"] = jsonText(streamFormatName(format));
    object["userAgent"] = jsonText(userAgent);
    object["createdAt"] = jsonUtc(createdAt);
    object["lastUsedAt"] = jsonUtc(lastUsedAt);
    return object;
}
