#pragma once

#include "response.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

class AccountBook;
class Catalog;
class DetailWriter;
class GuideWriter;
class ListingWriter;
class RecordedAnswers;
struct HttpRequest;
struct Scenario;

// player_api.php: checks the credentials and the account, then answers the sign-in or the action
// from the generated catalogue or the recorded folder. Whole listings are built once and shared.
class XtreamApi
{
public:
    struct Server
    {
        int port = 0;
        bool https = false;
    };

    XtreamApi(const Scenario& scenario, AccountBook& accounts, const Catalog* catalog,
              RecordedAnswers* recorded, Server server);
    ~XtreamApi();

    // credentials receives "ok", "bad" or "missing" for the request log.
    Response handle(const HttpRequest& request, std::string& credentials);

private:
    Response signIn(const std::string& username, const std::string& password);
    Response action(const std::string& action, const HttpRequest& request);
    Response recordedAction(const std::string& action, const HttpRequest& request);
    Response json(std::string text) const;
    Response sharedJson(std::shared_ptr<const std::string> text) const;
    std::shared_ptr<const std::string> cachedListing(const std::string& action);

    const Scenario& m_scenario;
    AccountBook& m_accounts;
    const Catalog* m_catalog;
    RecordedAnswers* m_recorded;
    Server m_server;
    std::unique_ptr<ListingWriter> m_listings;
    std::unique_ptr<DetailWriter> m_details;
    std::unique_ptr<GuideWriter> m_guide;
    std::mutex m_cacheMutex;
    std::map<std::string, std::shared_ptr<const std::string>> m_cache;
};
