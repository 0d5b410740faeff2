#pragma once

#include "data/repo/recordview.h"
#include "recordlistmodel.h"

#include <QtQml/qqmlregistration.h>

// Not included: the record headers bring names that clash with types of this module.
struct Series;

// The tiles of a series grid: cover, name, rating and favourite heart.
// Shows a view of the shared listing; the screen's view-model decides which rows and their order.
class SeriesListModel : public RecordListModel
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit SeriesListModel(QObject* parent = nullptr);
    ~SeriesListModel() override;

    // Shows the rows of the view. A view whose rows point outside its list shows nothing.
    void setView(RecordView<Series> view);
    // Every record of the list in list order, or the given rows of it.
    void setList(std::shared_ptr<const RecordList<Series>> list, RecordRows rows = {});
    // New rows over the list already shown.
    void setRows(RecordRows rows);
    // What the model shows, shared: hand it on instead of copying records.
    const RecordView<Series>& view() const { return m_view; }
    // The record at a row, or null out of range.
    const Series* seriesAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QHash<int, QByteArray> roleNames() const override;

protected:
    QString idAt(int row) const override;
    QVariant recordData(int row, int role) const override;

private:
    RecordView<Series> m_view;
};
