/*
 * Shows the categories of all three media kinds as one flat list, with a heading row before each
 * kind, and lets each category be locked. loadAsync() fills m_categories, and rebuild() filters
 * them by the query into m_rows. The rows do not store the lock: data() asks the session's user
 * data each time, so a changed lock needs only a dataChanged for LockedRole and no rebuild.
 */
#include "lockedcategoriesmodel.h"

#include "data/repo/catalogrepository.h"
#include "data/repo/userdatarepository.h"

using namespace Qt::StringLiterals;

namespace {

// Sets the order of the sections and also the index into m_categories: entry i there belongs to
// kinds[i].
constexpr std::array<MediaKind, 3> kinds{MediaKind::live, MediaKind::movie, MediaKind::series};

QString headingKey(MediaKind kind)
{
    switch (kind) {
    case MediaKind::live:
        return u"home.liveTv"_s;
    case MediaKind::movie:
        return u"home.movies"_s;
    case MediaKind::series:
        return u"home.series"_s;
    }
    return {};
}

} // namespace

LockedCategoriesModel::LockedCategoriesModel(QObject* parent) : QAbstractListModel(parent) {}

void LockedCategoriesModel::setSession(Session* session)
{
    if (m_session == session)
        return;
    // Drops the old session's connection, so its changes no longer redraw this list.
    if (m_session)
        disconnect(m_session, nullptr, this, nullptr);
    m_session = session;
    // A lock changed (here or for another viewer after a switch): redraw the ticks in place.
    if (m_session)
        connect(m_session, &Session::changed, this, [this] {
            // An empty list has no first and last index to report.
            if (!m_rows.isEmpty())
                Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1), {LockedRole});
        });
    Q_EMIT sessionChanged();
}

void LockedCategoriesModel::setQuery(const QString& query)
{
    if (m_query == query)
        return;
    m_query = query;
    Q_EMIT queryChanged();
    rebuild();
}

QCoro::Task<void> LockedCategoriesModel::loadAsync()
{
    if (!m_session || !m_session->hasCatalog())
        co_return;
    // The model can be destroyed while a request is awaited, so self is checked after each await
    // before a member is touched.
    QPointer self = this;
    m_loading = true;
    Q_EMIT loadingChanged();
    std::array<QList<Category>, 3> found;
    // The kinds are asked one after another, and the session is checked again each time because it
    // may have gone or lost its catalog meanwhile.
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        if (!self || !m_session || !m_session->hasCatalog())
            break;
        auto asking = m_session->catalog().categories(kinds[i]);
        Result<QList<Category>> result = co_await std::move(asking);
        if (!self)
            co_return;
        // A failed kind keeps an empty list and shows no heading; the others still appear.
        if (result.isOk())
            found[i] = std::move(result).value();
    }
    if (!self)
        co_return;
    // Also reached after the break above, so loading ends in that case too. Until here the rows of
    // an earlier load stay visible.
    m_categories = std::move(found);
    m_loading = false;
    rebuild();
    Q_EMIT loadingChanged();
}

void LockedCategoriesModel::rebuild()
{
    // Spaces around the query and letter case do not count: " Kids " finds "UK KIDS".
    const QString needle = m_query.trimmed().toLower();
    QList<Row> rows;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        QList<Row> matching;
        for (const Category& category : m_categories[i])
            if (needle.isEmpty() || category.categoryName.toLower().contains(needle))
                matching.append({false, kinds[i], category.categoryId, category.categoryName});
        // A heading appears only above matches. Two live, no film and one series match give five
        // rows: heading, two, heading, one.
        if (matching.isEmpty())
            continue;
        rows.append({true, kinds[i], {}, {}});
        rows.append(matching);
    }
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

bool LockedCategoriesModel::isLocked(const Row& row) const
{
    if (row.heading || !m_session || m_session->phase() != Session::Phase::Ready)
        return false;
    try {
        return m_session->userData().isCategoryLocked(row.kind, row.categoryId);
    } catch (const SessionStateError&) {
        return false;
    }
}

void LockedCategoriesModel::setLocked(int row, bool locked)
{
    // Headings, rows out of range and a session that is not ready are ignored.
    if (row < 0 || row >= m_rows.size() || m_rows.at(row).heading || !m_session ||
        m_session->phase() != Session::Phase::Ready)
        return;
    const Row& r = m_rows.at(row);
    m_session->userData().setCategoryLocked(r.kind, r.categoryId, locked);
    Q_EMIT dataChanged(index(row), index(row), {LockedRole});
}

int LockedCategoriesModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: rows have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant LockedCategoriesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row& r = m_rows.at(index.row());
    switch (role) {
    case HeadingRole:
        return r.heading;
    case TitleKeyRole:
        // Headings carry a translation key and an empty name; category rows carry the provider's
        // name and no key.
        return r.heading ? headingKey(r.kind) : QString();
    case KindRole:
        return mediaKindName(r.kind);
    case CategoryIdRole:
        return r.categoryId;
    case NameRole:
        return r.name;
    case LockedRole:
        return isLocked(r);
    }
    return {};
}

QHash<int, QByteArray> LockedCategoriesModel::roleNames() const
{
    return {{HeadingRole, "heading"},       {TitleKeyRole, "titleKey"}, {KindRole, "kind"},
            {CategoryIdRole, "categoryId"}, {NameRole, "name"},         {LockedRole, "locked"}};
}
