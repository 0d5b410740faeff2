#pragma once

class AccountBook;
class FaultBook;
class RequestLog;
class ResponseWriter;
struct HttpRequest;

// The /_control/ endpoints tests drive the panel with: read the request log and the concurrency
// high-water marks, reset them, replace or add faults and accounts while the panel runs. These
// requests are never logged and never faulted.
class ControlApi
{
public:
    ControlApi(RequestLog& log, FaultBook& faults, AccountBook& accounts);

    void handle(const HttpRequest& request, ResponseWriter& writer);

private:
    RequestLog& m_log;
    FaultBook& m_faults;
    AccountBook& m_accounts;
};
