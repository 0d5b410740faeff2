/*
 * Keeps the accounts and a count of open streams per username behind one mutex. Lookups hand out
 * copies, so a caller's account stays valid when replace swaps the list; the counts are kept apart
 * and survive that swap.
 */
#include "accountbook.h"

AccountBook::AccountBook(std::vector<Account> accounts) : m_accounts(std::move(accounts)) {}

void AccountBook::replace(std::vector<Account> accounts)
{
    std::lock_guard lock(m_mutex);
    m_accounts = std::move(accounts);
}

std::optional<Account> AccountBook::find(const std::string& username, const std::string& password) const
{
    std::lock_guard lock(m_mutex);
    for (const auto& a : m_accounts)
        if (a.username == username && a.password == password)
            return a;
    return std::nullopt;
}

std::vector<Account> AccountBook::list() const
{
    std::lock_guard lock(m_mutex);
    return m_accounts;
}

int AccountBook::openStreams(const std::string& username) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_open.find(username);
    return it == m_open.end() ? 0 : it->second;
}

bool AccountBook::openStream(const Account& account)
{
    std::lock_guard lock(m_mutex);
    int& open = m_open[account.username];
    // With maxConnections 2 and activeCons 1 the first stream is accepted (0 + 1) and the second
    // refused (1 + 1). A limit of 0 or less means no limit.
    if (account.enforceMaxConnections && account.maxConnections > 0 &&
        open + account.activeCons >= account.maxConnections)
        return false;
    ++open;
    return true;
}

void AccountBook::closeStream(const std::string& username)
{
    std::lock_guard lock(m_mutex);
    // A close without a matching open leaves the count at 0.
    if (int& open = m_open[username]; open > 0)
        --open;
}
