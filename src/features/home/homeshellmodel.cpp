/*
 * Keeps the shell's navigation in step with the session. Session changes arrive in follow(), which
 * corrects the selection, while user choices go through selectAsync(), where a locked Settings
 * section waits for the PIN. Both record the selected section in m_built, which never loses an
 * entry. Sections are identified by their enum value, and selectAt() translates from a position
 * among the visible ones.
 */
#include "homeshellmodel.h"

#include "features/parental/askparentalpin.h"
#include "ui/layout.h"

#include <algorithm>

using namespace Qt::StringLiterals;

const std::array<HomeShellModel::Destination, HomeShellModel::sectionCount>& HomeShellModel::destinationTable()
{
    // Indexed by Section value, so the rows must stay in the enum's order.
    static const std::array<Destination, sectionCount> table{{
        {"home.title", "home", "home"},
        {"home.liveTv", "tv", "live_tv"},
        {"home.movies", "movie_creation", "movie"},
        {"home.series", "video_library", "video_library"},
        {"home.settings", "settings", "settings"},
    }};
    return table;
}

HomeShellModel::HomeShellModel(QObject* parent) : QObject(parent) {}

void HomeShellModel::setSession(Session* session)
{
    if (m_session == session)
        return;
    // Without this the previous session would go on triggering follow().
    if (m_session)
        disconnect(m_session, nullptr, this, nullptr);
    m_session = session;
    if (m_session)
        connect(m_session, &Session::changed, this, &HomeShellModel::follow);
    Q_EMIT sessionChanged();
    // Called for a null session as well, so that readers of the changed() properties see that the
    // session is gone.
    follow();
}

bool HomeShellModel::isReady() const
{
    return m_session && m_session->phase() == Session::Phase::Ready && m_session->hasCatalog();
}

QList<int> HomeShellModel::shown() const
{
    // Without a session the full set is shown.
    if (!m_session || m_session->hasVod())
        return {Home, LiveTv, Movies, Series, Settings};
    return {Home, LiveTv, Settings};
}

QVariantMap HomeShellModel::destinationOf(int index) const
{
    if (index < 0 || index >= sectionCount)
        return {};
    const Destination& d = destinationTable()[std::size_t(index)];
    return {{u"index"_s, index},
            {u"textKey"_s, QString::fromLatin1(d.textKey)},
            {u"icon"_s, QString::fromLatin1(d.icon)},
            {u"selectedIcon"_s, QString::fromLatin1(d.selectedIcon)}};
}

QVariantList HomeShellModel::destinations() const
{
    QVariantList out;
    for (int index : shown())
        out.append(destinationOf(index));
    return out;
}

QList<int> HomeShellModel::built() const
{
    QList<int> out(m_built.cbegin(), m_built.cend());
    // A QSet has no defined order; sorting gives readers a stable list.
    std::sort(out.begin(), out.end());
    return out;
}

QString HomeShellModel::playlistName() const
{
    return m_session && m_session->profile() ? m_session->profile()->name : QString();
}

void HomeShellModel::setWidth(double width)
{
    if (m_width == width)
        return;
    // frame() is computed from m_width, so the old frame must be taken before the assignment.
    // Resizing within one size class emits nothing.
    const Frame before = frame();
    m_width = width;
    if (frame() != before)
        Q_EMIT frameChanged();
}

HomeShellModel::Frame HomeShellModel::frame() const
{
    switch (Layout::of(m_width)) {
    case Layout::SizeClass::Compact:
        return Frame::Bar;
    case Layout::SizeClass::Medium:
        return Frame::NarrowRail;
    case Layout::SizeClass::Expanded:
        return Frame::ExtendedRail;
    }
    return Frame::Bar;
}

void HomeShellModel::follow()
{
    // Until the session is ready the selection is left alone, so a temporary loss of readiness
    // does not send the user Home. Once ready, a selected Series (3) becomes Home (0) if the
    // playlist has no VOD.
    if (isReady()) {
        if (!shown().contains(m_selected))
            m_selected = Home;
        m_built.insert(m_selected);
    }
    Q_EMIT changed();
}

QCoro::Task<void> HomeShellModel::selectAsync(int index)
{
    if (!shown().contains(index))
        co_return;
    QPointer self = this;
    if (index == Settings && m_session && m_session->settings().parental.lockSettings) {
        auto asking = askParentalPin(m_session, m_pinDialog);
        const bool allowed = co_await std::move(asking);
        // The shell may be destroyed while the dialog is open, so self is checked before members
        // are touched. Nothing has changed up to here, so a refusal needs no undoing.
        if (!self || !allowed)
            co_return;
    }
    m_selected = index;
    m_built.insert(index);
    Q_EMIT changed();
}

QCoro::QmlTask HomeShellModel::selectAt(int position)
{
    const QList<int> visible = shown();
    // With Home, LiveTv and Settings visible, position 2 selects Settings (4). A position outside
    // the list becomes -1, which selectAsync() ignores.
    return select(position >= 0 && position < visible.size() ? visible.at(position) : -1);
}

bool HomeShellModel::back()
{
    if (m_selected == Home)
        return false;
    // Home is in every shown() list and in m_built from the start, so neither needs checking or
    // updating here.
    m_selected = Home;
    Q_EMIT changed();
    return true;
}
