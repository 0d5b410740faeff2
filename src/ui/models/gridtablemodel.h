#pragma once

#include <QAbstractTableModel>
#include <QPoint>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <functional>

// A list model laid out as the cells of a table, row by row, `columns` to a row (right to left
// when `mirrored`), so a TableView can draw a list as a grid: Qt's TableView reuses its delegates
// while it scrolls, where Qt 6.4's GridView destroys and builds them anew. Every role of the list
// reads through; the `itemIndex` role gives a cell's row in the list, -1 for the empty cells that
// end the last row (their other roles hold empty values of the right types).
class GridTableModel : public QAbstractTableModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QAbstractItemModel* source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(int columns READ columns WRITE setColumns NOTIFY columnsChanged)
    Q_PROPERTY(bool mirrored READ mirrored WRITE setMirrored NOTIFY mirroredChanged)
    // The number of list rows (not of cells).
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    explicit GridTableModel(QObject* parent = nullptr);

    QAbstractItemModel* source() const { return m_source; }
    void setSource(QAbstractItemModel* source);
    int columns() const { return m_columns; }
    // At least 1.
    void setColumns(int columns);
    bool mirrored() const { return m_mirrored; }
    void setMirrored(bool mirrored);
    int count() const;

    // The list row shown in a cell, or -1 for an empty cell or one outside the table.
    Q_INVOKABLE int itemIndex(int row, int column) const;
    // The cell showing a list row: (column, row) as a point, or (-1, -1) for a row out of range.
    Q_INVOKABLE QPoint cellOf(int itemIndex) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void sourceChanged();
    void columnsChanged();
    void mirroredChanged();
    void countChanged();

private:
    void relayout(const std::function<void()>& change);
    void sourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles);
    int indexRole() const;

    QPointer<QAbstractItemModel> m_source;
    QList<QMetaObject::Connection> m_connections;
    int m_columns = 1;
    bool m_mirrored = false;
    int m_count = 0;
    // The itemIndex role: a number after the source's roles (read once per source).
    int m_indexRole = Qt::UserRole + 1;
    // Set between a source's "about to change" and "changed" signals.
    bool m_resetting = false;
};
