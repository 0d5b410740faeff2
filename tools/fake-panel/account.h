#pragma once

#include <boost/json/fwd.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class JsonWriter;

// One subscriber line of the panel: credentials and the account state its sign-in answer reports.
// "state" presets the usual cases (active, trial, expired, banned, disabled); single keys override.
struct Account
{
    // An active line created 200 days ago, valid for 30 more days.
    Account();

    std::string username = "demo";
    std::string password = "demo";
    std::string state = "active";
    std::string status = "Active";
    int auth = 1;
    std::optional<std::int64_t> expDate;
    bool isTrial = false;
    int maxConnections = 2;
    int activeCons = 0;
    std::string message;
    std::int64_t createdAt = 0;
    std::vector<std::string> allowedOutputFormats{"m3u8", "ts", "rtmp"};
    bool enforceMaxConnections = false;

    // Listings and streams are served only to accounts in good standing.
    bool inGoodStanding() const;

    static std::optional<Account> fromJson(const boost::json::value& value, std::string& error);
    // The user_info object of a sign-in answer; openStreams adds to active_cons.
    void writeUserInfo(JsonWriter& out, int openStreams) const;
};
