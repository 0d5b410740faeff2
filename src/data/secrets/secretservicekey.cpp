/*
 * Keeps one key as a base64 password item in the desktop's Secret Service and finds out beforehand
 * whether that service can be used. reachable belongs before lookup and store: it looks only at
 * the environment and the bus, while the other two go straight to libsecret. The blocking calls
 * share one cancellable, and a failing call leaves its text in m_lastError for the caller to
 * fetch.
 */
#include "data/secrets/secretservicekey.h"

#include "data/secrets/secretbox.h"

#include <QDir>
#include <QFileInfo>
#include <libsecret/secret.h>

using namespace Qt::StringLiterals;

namespace {

constexpr auto serviceName = "org.freedesktop.secrets";

const SecretSchema* keySchema()
{
    // With SECRET_SCHEMA_NONE the schema name takes part in the match, so after a change of name
    // or attribute a key already stored would be reported as missing. The entry with the null name
    // ends the attribute list.
    static const SecretSchema schema = {
        "org.talvero.Ondril.PasswordKey",
        SECRET_SCHEMA_NONE,
        {{"purpose", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SecretSchemaAttributeType(0)}},
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr};
    return &schema;
}

constexpr auto purpose = "password-key";

QString takeError(GError*& error)
{
    QString text = error ? QString::fromUtf8(error->message) : u"unknown error"_s;
    // Also sets the caller's pointer to null, so the variable can be passed to another GLib call.
    g_clear_error(&error);
    return text;
}

// gio would otherwise try to autolaunch a bus, which can hang or spawn processes on a headless box.
bool sessionBusConfigured()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(QDir(runtime).filePath(u"bus"_s));
}

} // namespace

SecretServiceKey::SecretServiceKey() : m_cancellable(g_cancellable_new()) {}

SecretServiceKey::~SecretServiceKey()
{
    g_object_unref(m_cancellable);
}

void SecretServiceKey::cancel()
{
    // A cancelled GCancellable stays cancelled and nothing here resets it, so later calls on this
    // object fail as well.
    g_cancellable_cancel(m_cancellable);
}

bool SecretServiceKey::reachable(int timeoutMs)
{
    if (!sessionBusConfigured()) {
        m_lastError = u"no session bus"_s;
        return false;
    }
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, m_cancellable, &error);
    if (!bus) {
        m_lastError = takeError(error);
        return false;
    }
    auto call = [&](const char* method, GVariant* arguments, const GVariantType* type) {
        return g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                           "org.freedesktop.DBus", method, arguments, type,
                                           G_DBUS_CALL_FLAGS_NONE, timeoutMs, m_cancellable, &error);
    };
    bool found = false;
    if (GVariant* owned = call("NameHasOwner", g_variant_new("(s)", serviceName), G_VARIANT_TYPE("(b)"))) {
        gboolean has = FALSE;
        g_variant_get(owned, "(b)", &has);
        found = has;
        g_variant_unref(owned);
    }
    // GLib wants a null error on entry, so a failed first call rules out the second. A service
    // that is not running yet still counts when the bus can start it.
    if (!found && !error) {
        if (GVariant* names = call("ListActivatableNames", nullptr, G_VARIANT_TYPE("(as)"))) {
            GVariantIter* iter = nullptr;
            const gchar* name = nullptr;
            g_variant_get(names, "(as)", &iter);
            // With "&s" each name points into `names`, so the comparisons must be over before that
            // is released.
            while (!found && g_variant_iter_next(iter, "&s", &name))
                found = g_strcmp0(name, serviceName) == 0;
            g_variant_iter_free(iter);
            g_variant_unref(names);
        }
    }
    if (error)
        m_lastError = takeError(error);
    else if (!found)
        m_lastError = u"no Secret Service on the session bus"_s;
    g_object_unref(bus);
    return found;
}

SecretServiceKey::Lookup SecretServiceKey::lookup(QByteArray* key)
{
    GError* error = nullptr;
    gchar* text =
        secret_password_lookup_sync(keySchema(), m_cancellable, &error, "purpose", purpose, nullptr);
    if (error) {
        m_lastError = takeError(error);
        return Lookup::failed;
    }
    // No text and no error means the service answered but holds no such item.
    if (!text)
        return Lookup::missing;
    const QByteArray decoded = QByteArray::fromBase64(QByteArray(text));
    secret_password_free(text);
    // Decoding skips characters outside base64 without an error, so the length has to catch a
    // damaged item. *key stays untouched unless the result is found.
    if (std::size_t(decoded.size()) != SecretBox::keySize) {
        m_lastError = u"the stored key has the wrong size"_s;
        return Lookup::failed;
    }
    *key = decoded;
    return Lookup::found;
}

bool SecretServiceKey::store(const QByteArray& key)
{
    GError* error = nullptr;
    const QByteArray text = key.toBase64();
    const gboolean stored =
        secret_password_store_sync(keySchema(), SECRET_COLLECTION_DEFAULT, "Talvero Ondril password key",
                                   text.constData(), m_cancellable, &error, "purpose", purpose, nullptr);
    if (!stored || error) {
        m_lastError = takeError(error);
        return false;
    }
    return true;
}
