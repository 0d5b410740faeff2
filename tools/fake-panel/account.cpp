/*
 * Turns a JSON object into an account, judges whether it is in good standing and writes it out as
 * the JSON object of a sign-in answer. fromJson starts from the constructor's defaults, applies
 * the preset chosen by the state and then lets the other keys override it one by one; the first
 * bad key ends the reading with a text in error and no account. Expiry is set and judged by the
 * same panelclock, in epoch seconds.
 */
#include "account.h"

#include "jsonwriter.h"
#include "panelclock.h"

#include <boost/json.hpp>

namespace json = boost::json;

namespace {

constexpr std::int64_t day = 24 * 3600;

// Takes integers, doubles and booleans: 2.9 is cut to 2 and true becomes 1. A text or null returns
// false and leaves out untouched, so "auth": "1" ends as a malformed key in fromJson.
bool readInt(const json::value& v, std::int64_t& out)
{
    if (v.is_int64())
        out = v.as_int64();
    else if (v.is_uint64())
        out = static_cast<std::int64_t>(v.as_uint64());
    else if (v.is_double())
        out = static_cast<std::int64_t>(v.as_double());
    else if (v.is_bool())
        out = v.as_bool() ? 1 : 0;
    else
        return false;
    return true;
}

} // namespace

Account::Account()
    : expDate(panelclock::epochSeconds() + 30 * day), createdAt(panelclock::epochSeconds() - 200 * day)
{
}

bool Account::inGoodStanding() const
{
    if (auth != 1)
        return false;
    // No expDate means the line never runs out. The comparison is strict, so an account is still
    // good in the very second it expires.
    if (expDate && *expDate < panelclock::epochSeconds())
        return false;
    // An expired preset given "exp_days": 5 passes the date check but still fails here, because
    // its status stays "Expired".
    return status == "Active";
}

std::optional<Account> Account::fromJson(const json::value& value, std::string& error)
{
    if (!value.is_object()) {
        error = "an account must be an object";
        return std::nullopt;
    }
    const json::object& o = value.as_object();
    Account a;
    // Read once, so that presets and exp_days count from the same second.
    const std::int64_t now = panelclock::epochSeconds();
    // The preset goes in before the loop so that key order does not matter: {"exp_days": 3,
    // "state": "trial"} expires in three days, not one.
    if (const auto* state = o.if_contains("state")) {
        if (!state->is_string()) {
            error = "account state must be a text";
            return std::nullopt;
        }
        a.state = std::string(state->as_string());
        if (a.state == "trial") {
            a.isTrial = true;
            a.maxConnections = 1;
            a.expDate = now + day;
        } else if (a.state == "expired") {
            a.status = "Expired";
            a.expDate = now - 2 * day;
        } else if (a.state == "banned") {
            a.status = "Banned";
        } else if (a.state == "disabled") {
            a.status = "Disabled";
        } else if (a.state != "active") {
            error = "unknown account state " + a.state;
            return std::nullopt;
        }
    }
    for (const auto& member : o) {
        const std::string key(member.key());
        const json::value& v = member.value();
        std::int64_t n = 0;
        // Already applied above; without the skip it would reach the last branch and be refused as
        // unknown.
        if (key == "state")
            continue;
        if ((key == "username" || key == "password" || key == "status" || key == "message") &&
            !v.is_string()) {
            error = "account key " + key + " wants a text";
            return std::nullopt;
        }
        if (key == "username")
            a.username = std::string(v.as_string());
        else if (key == "password")
            a.password = std::string(v.as_string());
        else if (key == "status")
            a.status = std::string(v.as_string());
        else if (key == "message")
            a.message = std::string(v.as_string());
        else if (key == "auth" && readInt(v, n))
            a.auth = static_cast<int>(n);
        else if (key == "exp_days" && readInt(v, n))
            a.expDate = now + n * day;
        else if (key == "exp_date" && v.is_null())
            a.expDate.reset();
        else if (key == "exp_date" && readInt(v, n))
            a.expDate = n;
        else if (key == "is_trial" && readInt(v, n))
            a.isTrial = n != 0;
        else if (key == "max_connections" && readInt(v, n))
            a.maxConnections = static_cast<int>(n);
        else if (key == "active_cons" && readInt(v, n))
            a.activeCons = static_cast<int>(n);
        else if (key == "enforce_max_connections" && v.is_bool())
            a.enforceMaxConnections = v.as_bool();
        else if (key == "allowed_output_formats" && v.is_array()) {
            // A given list replaces the default formats, and entries that are not texts are
            // dropped, so [] and [1] both leave none.
            a.allowedOutputFormats.clear();
            for (const auto& f : v.as_array())
                if (f.is_string())
                    a.allowedOutputFormats.emplace_back(f.as_string());
        } else {
            // Known keys of the wrong type land here too, since the branches for numbers, booleans
            // and lists test the type along with the name: enforce_max_connections takes true but
            // not 1.
            error = "unknown or malformed account key " + key;
            return std::nullopt;
        }
    }
    return a;
}

void Account::writeUserInfo(JsonWriter& out, int openStreams) const
{
    out.beginObject();
    out.str("username", username).str("password", password).str("message", message);
    out.num("auth", auth).str("status", status);
    if (expDate)
        out.str("exp_date", std::to_string(*expDate));
    else
        out.null("exp_date");
    out.str("is_trial", isTrial ? "1" : "0");
    // The configured activeCons is a base on which the open streams are added: 1 and 2 give "3".
    out.str("active_cons", std::to_string(activeCons + openStreams));
    out.str("created_at", std::to_string(createdAt));
    out.str("max_connections", std::to_string(maxConnections));
    out.key("allowed_output_formats").beginArray();
    for (const auto& f : allowedOutputFormats)
        out.str(f);
    out.endArray();
    out.endObject();
}
