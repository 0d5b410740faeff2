/*
 * Maps the endpoint name and HTTP method to a call on the request log, fault book or account book,
 * and answers in JSON. Posted lists are read and converted in full before a book is touched, so a
 * 400 answer means nothing changed. Each path through handle sends exactly one reply.
 */
#include "controlapi.h"

#include "accountbook.h"
#include "faultbook.h"
#include "httprequest.h"
#include "requestlog.h"
#include "responsewriter.h"

#include <boost/json.hpp>
#include <cstdlib>

namespace json = boost::json;

namespace {

Response answer(int status, const json::value& value)
{
    Response r = Response::text(status, "application/json", json::serialize(value));
    return r;
}

Response failure(const std::string& message)
{
    return answer(400, json::object{{"error", message}});
}

// The body as a list of objects: a list, or one object.
bool readList(const std::string& body, json::array& out, std::string& error)
{
    // An empty body counts as an empty list, so posting nothing to faults or accounts replaces the
    // contents with nothing. The error code overload reports bad syntax without throwing.
    boost::system::error_code code;
    json::value v = json::parse(body.empty() ? std::string("[]") : body, code);
    if (code) {
        error = "the body is not JSON: " + code.message();
        return false;
    }
    // A single object becomes a list of one, so {"status":503} is handled like [{"status":503}].
    // The items themselves are not checked here; that is left to fromJson.
    if (v.is_object())
        out.push_back(std::move(v));
    else if (v.is_array())
        out = std::move(v.as_array());
    else {
        error = "the body must be a JSON list or object";
        return false;
    }
    return true;
}

} // namespace

ControlApi::ControlApi(RequestLog& log, FaultBook& faults, AccountBook& accounts)
    : m_log(log), m_faults(faults), m_accounts(accounts)
{
}

void ControlApi::handle(const HttpRequest& request, ResponseWriter& writer)
{
    // The path must begin with this prefix: only its length is used, and substr throws if the path
    // is shorter. /_control/faults/add gives faults/add.
    const std::string what = request.path.substr(std::string("/_control/").size());
    const bool get = request.method == "GET";
    const bool post = request.method == "POST" || request.method == "PUT";
    // Unlike the other endpoints, this one answers to any method.
    if (what == "health") {
        writer.reply(answer(200, json::object{{"ok", true}}));
    } else if (what == "requests" && get) {
        const auto since = request.param("since");
        // A missing since means 0, and so does text that does not start with a number.
        writer.reply(answer(200, m_log.entries(since ? std::strtoll(since->c_str(), nullptr, 10) : 0)));
    } else if (what == "stats" && get) {
        writer.reply(answer(200, m_log.stats()));
    } else if (what == "reset" && post) {
        m_log.reset();
        // The stats are read after the reset, so the reply shows the fresh state.
        writer.reply(answer(200, m_log.stats()));
    } else if (what == "faults" && get) {
        json::array list;
        for (const auto& f : m_faults.list())
            list.push_back(f.toJson());
        writer.reply(answer(200, list));
    } else if (what == "faults" && request.method == "DELETE") {
        m_faults.replace({});
        writer.reply(answer(200, json::array{}));
    } else if ((what == "faults" || what == "faults/add") && post) {
        json::array items;
        std::string error;
        if (!readList(request.body, items, error))
            return writer.reply(failure(error));
        // Faults gather here first, so a bad third item cannot leave the first two installed.
        std::vector<Fault> faults;
        for (const auto& item : items) {
            auto fault = Fault::fromJson(item, error);
            if (!fault)
                return writer.reply(failure(error));
            faults.push_back(*fault);
        }
        // Counted before the vector is moved away. The reply gives the number of faults posted,
        // not the total in the book.
        const auto count = static_cast<std::int64_t>(faults.size());
        if (what == "faults")
            m_faults.replace(std::move(faults));
        else
            m_faults.add(std::move(faults));
        writer.reply(answer(200, json::object{{"faults", count}}));
    } else if (what == "accounts" && get) {
        json::array list;
        for (const auto& a : m_accounts.list())
            list.push_back(
                json::object{{"username", a.username}, {"password", a.password}, {"status", a.status}});
        writer.reply(answer(200, list));
    } else if (what == "accounts" && post) {
        json::array items;
        std::string error;
        if (!readList(request.body, items, error))
            return writer.reply(failure(error));
        std::vector<Account> accounts;
        for (const auto& item : items) {
            auto account = Account::fromJson(item, error);
            if (!account)
                return writer.reply(failure(error));
            accounts.push_back(*account);
        }
        // Passed without a move because the reply still needs the size.
        m_accounts.replace(accounts);
        writer.reply(answer(200, json::object{{"accounts", static_cast<std::int64_t>(accounts.size())}}));
    } else {
        // A known name with an unsupported method ends here too, such as a POST to stats.
        writer.reply(answer(404, json::object{{"error", "no such control endpoint"}}));
    }
}
