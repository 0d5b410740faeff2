/*
 * Shows the log as a list with the last entry on top and copies it as text. The rows are served
 * from m_entries, taken from the log in reload(), so they stay fixed between two resets even while
 * new entries are logged. A change in the log only queues a reload, and the queued flag folds a
 * burst of changes into one.
 */
#include "diagnosticsmodel.h"

#include "features/settings/appversion.h"

#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>

using namespace Qt::StringLiterals;

// LevelRole casts a LogLevel straight to Level, so their numbers must agree; the build stops if
// either end of the scale shifts.
static_assert(int(DiagnosticsModel::Level::Debug) == int(LogLevel::debug));
static_assert(int(DiagnosticsModel::Level::Error) == int(LogLevel::error));

DiagnosticsModel::DiagnosticsModel(QObject* parent) : QAbstractListModel(parent)
{
    // Drawing the list can itself log (a toolkit warning): the rebuild runs from the event loop,
    // once for any number of entries, never inside the log's own notification.
    connect(&log(), &Logger::changed, this, [this] {
        if (m_reloadQueued)
            return;
        m_reloadQueued = true;
        QMetaObject::invokeMethod(this, &DiagnosticsModel::reload, Qt::QueuedConnection);
    });
    reload();
}

void DiagnosticsModel::setAppName(const QString& name)
{
    if (m_appName == name)
        return;
    m_appName = name;
    Q_EMIT appNameChanged();
}

void DiagnosticsModel::reload()
{
    // At most 500 rows: rebuilding them all on every entry is cheaper than tracking the ring.
    m_reloadQueued = false;
    // The flag is down before the views react, so an entry logged during the reset queues another
    // reload instead of being missed.
    beginResetModel();
    m_entries = log().entries();
    endResetModel();
    Q_EMIT changed();
}

const LogEntry* DiagnosticsModel::entryAt(int row) const
{
    if (row < 0 || row >= m_entries.size())
        return nullptr;
    // Rows run against the list's order: with three entries, row 0 is index 2 and row 2 is index
    // 0.
    return &m_entries.at(m_entries.size() - 1 - row);
}

QString DiagnosticsModel::copyText(const QString& appName, const QList<LogEntry>& entries)
{
    // The empty second string puts a blank line between the heading and the entries.
    QStringList lines{appName + u' ' + appVersionText.toString(), QString()};
    for (const LogEntry& entry : entries)
        lines.append(entry.toText());
    return lines.join(u'\n');
}

QString DiagnosticsModel::timeOfDay(const LogEntry& entry)
{
    // The clock's own tick length can vary, so it is converted to milliseconds first; the text is
    // in local time.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(entry.time.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms).toString(u"HH:mm:ss"_s);
}

void DiagnosticsModel::copyAll() const
{
    // Copies in the log's order, the reverse of the rows on screen.
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(copyText(m_appName, m_entries));
}

void DiagnosticsModel::copyEntry(int row) const
{
    const LogEntry* entry = entryAt(row);
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (entry && clipboard)
        clipboard->setText(entry->toText());
}

void DiagnosticsModel::clear()
{
    // Leaves m_entries alone: the rows change only with the next reload.
    log().clear();
}

int DiagnosticsModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: rows exist only under the invalid root index, and an entry has no children.
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant DiagnosticsModel::data(const QModelIndex& index, int role) const
{
    const LogEntry* entry = index.isValid() ? entryAt(index.row()) : nullptr;
    if (!entry)
        return {};
    switch (role) {
    case MessageRole:
        return entry->message;
    case TagRole:
        return entry->tag;
    case TimeRole:
        return timeOfDay(*entry);
    case LevelRole:
        return QVariant::fromValue(static_cast<Level>(entry->level));
    case TextRole:
        return entry->toText();
    }
    return {};
}

QHash<int, QByteArray> DiagnosticsModel::roleNames() const
{
    // The names by which QML delegates read the roles; renaming one breaks its bindings without a
    // build error.
    return {{MessageRole, "message"}, {TagRole, "tag"}, {TimeRole, "time"}, {LevelRole, "level"}, {TextRole, "text"}};
}
