/*
 * Guards the rule list with one mutex, so take() picks a rule and spends its counters in one step.
 */
#include "faultbook.h"

void FaultBook::replace(std::vector<Fault> faults)
{
    std::lock_guard lock(m_mutex);
    m_faults = std::move(faults);
}

void FaultBook::add(std::vector<Fault> faults)
{
    std::lock_guard lock(m_mutex);
    for (auto& f : faults)
        m_faults.push_back(std::move(f));
}

std::optional<Fault> FaultBook::take(const std::string& action, bool isApi, const std::string& path)
{
    std::lock_guard lock(m_mutex);
    for (auto& f : m_faults) {
        if (f.times == 0 || !f.matches(action, isApi, path))
            continue;
        // A skipped match ends the search, later rules included: skip 2 with times 1 passes two
        // requests and hits the third.
        if (f.skip > 0) {
            --f.skip;
            return std::nullopt;
        }
        if (f.times > 0)
            --f.times;
        return f;
    }
    return std::nullopt;
}

std::vector<Fault> FaultBook::list() const
{
    std::lock_guard lock(m_mutex);
    return m_faults;
}
