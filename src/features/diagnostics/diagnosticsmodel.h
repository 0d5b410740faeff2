#pragma once

#include "core/log.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

// The Diagnostics list: the in-memory log, newest entry first, rebuilt whenever the log changes so
// entries appear while the page is open. Copies one entry or the whole log to the clipboard and
// clears the log.
class DiagnosticsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    // The application's name in the interface language, the first line of the copied log.
    Q_PROPERTY(QString appName READ appName WRITE setAppName NOTIFY appNameChanged)
    Q_PROPERTY(bool empty READ isEmpty NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)

public:
    enum class Level { Debug, Info, Warn, Error };
    Q_ENUM(Level)
    enum Role { MessageRole = Qt::UserRole + 1, TagRole, TimeRole, LevelRole, TextRole };

    explicit DiagnosticsModel(QObject* parent = nullptr);

    QString appName() const { return m_appName; }
    void setAppName(const QString& name);
    bool isEmpty() const { return m_entries.isEmpty(); }
    int count() const { return int(m_entries.size()); }

    // The name and version, an empty line, then each entry's text form, oldest first.
    static QString copyText(const QString& appName, const QList<LogEntry>& entries);
    // The entry's local time of day, "HH:mm:ss".
    static QString timeOfDay(const LogEntry& entry);

    // The whole log to the clipboard.
    Q_INVOKABLE void copyAll() const;
    // One row's text form to the clipboard.
    Q_INVOKABLE void copyEntry(int row) const;
    Q_INVOKABLE void clear();

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void appNameChanged();
    void changed();

private:
    void reload();
    const LogEntry* entryAt(int row) const;

    QString m_appName;
    // Oldest first, as the log keeps them; rows count from the end.
    QList<LogEntry> m_entries;
    bool m_reloadQueued = false;
};
