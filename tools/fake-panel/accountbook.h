#pragma once

#include "account.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// The panel's accounts, replaceable at run time, and the streams each one has open (which real
// panels report as active_cons and may refuse past max_connections). Shared by all request threads.
class AccountBook
{
public:
    explicit AccountBook(std::vector<Account> accounts);

    void replace(std::vector<Account> accounts);
    std::optional<Account> find(const std::string& username, const std::string& password) const;
    std::vector<Account> list() const;
    int openStreams(const std::string& username) const;
    // Counts a stream as open unless the account enforces its limit and is full; false when refused.
    bool openStream(const Account& account);
    void closeStream(const std::string& username);

private:
    mutable std::mutex m_mutex;
    std::vector<Account> m_accounts;
    std::map<std::string, int> m_open;
};
