#pragma once

#include "fault.h"

#include <mutex>
#include <optional>
#include <vector>

// The faults in force, shared by every request thread and replaced at run time through the control
// endpoint. The first matching rule with uses left wins; "skip" lets that many matches pass first.
class FaultBook
{
public:
    void replace(std::vector<Fault> faults);
    void add(std::vector<Fault> faults);
    std::optional<Fault> take(const std::string& action, bool isApi, const std::string& path);
    std::vector<Fault> list() const;

private:
    mutable std::mutex m_mutex;
    std::vector<Fault> m_faults;
};
