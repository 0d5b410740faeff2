/*
 * Answers time queries through one replaceable function kept in a static, falling back to the
 * system's local time while that function is empty.
 */
#include "data/models/clock.h"

namespace {

std::function<QDateTime()>& source()
{
    static std::function<QDateTime()> current;
    return current;
}

} // namespace

QDateTime Clock::now()
{
    const auto& current = source();
    return current ? current() : QDateTime::currentDateTime();
}

void Clock::setSource(std::function<QDateTime()> next)
{
    source() = std::move(next);
}

Clock::Pinned::Pinned(const QDateTime& at) : m_at(at)
{
    // Reads the member at each call, so set() takes effect without installing the source again.
    setSource([this] { return m_at; });
}

Clock::Pinned::~Pinned()
{
    setSource({});
}

void Clock::Pinned::set(const QDateTime& at)
{
    m_at = at;
}
