/*
 * Turns one channel's full guide into list rows. The constructor only stores its arguments; load()
 * fetches through the controller and then replaces the guide, the failure and the headings
 * together inside one model reset. The state is derived from which of these is set, and the texts
 * and flags are worked out whenever a view reads a row.
 */
#include "guidesheetmodel.h"

#include "epgcontroller.h"
#include "guiderows.h"
#include "l10n/dateformatter.h"

using namespace Qt::StringLiterals;

GuideSheetModel::GuideSheetModel(Channel channel, EpgController* guides, QObject* parent)
    : QAbstractListModel(parent), m_channel(std::move(channel)), m_guides(guides)
{
}

GuideSheetModel::~GuideSheetModel() = default;

GuideSheetModel::State GuideSheetModel::state() const
{
    // Tested first; load() leaves the old failure in place while it waits, so a retry does not
    // return to Loading.
    if (m_failure)
        return State::Failed;
    if (!m_guide)
        return State::Loading;
    return m_guide->isEmpty() ? State::NoEntries : State::Entries;
}

QVariant GuideSheetModel::failureValue() const
{
    return m_failure ? QVariant::fromValue(*m_failure) : QVariant();
}

int GuideSheetModel::nowRow() const
{
    return m_guide ? GuideRows::nowRow(m_guide->programmes()) : -1;
}

void GuideSheetModel::setLocaleCode(const QString& code)
{
    if (code == m_localeCode)
        return;
    m_localeCode = code;
    Q_EMIT localeCodeChanged();
    // Just these two roles depend on the language. The check matters because without rows the last
    // index would be -1; with 12 rows the range is 0 to 11.
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0), index(rowCount() - 1), {DayHeadingRole, StartTextRole});
}

std::optional<Programme> GuideSheetModel::programmeAt(int row) const
{
    if (!m_guide || row < 0 || row >= m_guide->programmes().size())
        return std::nullopt;
    return m_guide->programmes()[row];
}

void GuideSheetModel::retry()
{
    [[maybe_unused]] auto detached = load(true);
}

QCoro::Task<void> GuideSheetModel::load(bool forceRefresh)
{
    if (!m_guides)
        co_return;
    // Each load takes a new number, and an answer whose number is no longer the latest is
    // discarded. If a retry starts as load 2 while load 1 is waiting, only load 2 may change the
    // rows, whichever answers first.
    const int generation = ++m_generation;
    QPointer<GuideSheetModel> self = this;
    QPointer<EpgController> guides = m_guides;
    auto task = guides->fullGuide(m_channel.streamId, forceRefresh);
    Result<ChannelGuide> result = co_await std::move(task);
    if (!self || generation != m_generation)
        co_return;
    beginResetModel();
    if (result.isOk()) {
        m_guide = std::move(result).value();
        m_failure.reset();
        // Has one entry per programme, which data() relies on when it indexes both by the same
        // row, so it must change together with m_guide.
        m_headings = GuideRows::headings(m_guide->programmes());
    } else {
        m_failure = result.failure();
        m_guide.reset();
        m_headings.clear();
    }
    endResetModel();
    // Sent after the reset has ended, so whoever reads nowRow in response finds the matching rows
    // in the model.
    Q_EMIT stateChanged();
}

int GuideSheetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_guide ? 0 : int(m_guide->programmes().size());
}

QVariant GuideSheetModel::data(const QModelIndex& index, int role) const
{
    // Also protects the use of m_guide below: without a guide rowCount() is 0, so no index passes.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Programme& programme = m_guide->programmes()[index.row()];
    switch (role) {
    case DayHeadingRole:
        return m_headings[std::size_t(index.row())] ? DateFormatter::format(programme.start, u"MMMEd", m_localeCode)
                                                    : QString();
    case StartTextRole:
        return DateFormatter::format(programme.start, u"Hm", m_localeCode);
    case TitleRole:
        return programme.title;
    case DescriptionRole:
        return programme.description.value_or(QString());
    case OnAirRole:
        return programme.isLive();
    case FinishedRole:
        return programme.isFinished();
    case CatchupRole:
        return GuideRows::catchupAvailable(m_channel, programme);
    }
    return {};
}

QHash<int, QByteArray> GuideSheetModel::roleNames() const
{
    return {{DayHeadingRole, "dayHeading"}, {StartTextRole, "startText"},   {TitleRole, "title"},
            {DescriptionRole, "description"}, {OnAirRole, "onAir"},         {FinishedRole, "finished"},
            {CatchupRole, "catchup"}};
}
