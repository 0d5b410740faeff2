#pragma once

#include "data/repo/recordview.h"
#include "recordlistmodel.h"

#include <QtQml/qqmlregistration.h>

// Not included: the record headers bring names that clash with types of this module.
struct Movie;

// The tiles of a film grid: poster, name, rating, progress and favourite heart.
// Shows a view of the shared listing; the screen's view-model decides which rows and their order.
class MovieListModel : public RecordListModel
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit MovieListModel(QObject* parent = nullptr);
    ~MovieListModel() override;

    // Shows the rows of the view. A view whose rows point outside its list shows nothing.
    void setView(RecordView<Movie> view);
    // Every record of the list in list order, or the given rows of it.
    void setList(std::shared_ptr<const RecordList<Movie>> list, RecordRows rows = {});
    // New rows over the list already shown.
    void setRows(RecordRows rows);
    // What the model shows, shared: hand it on instead of copying records.
    const RecordView<Movie>& view() const { return m_view; }
    // The record at a row, or null out of range.
    const Movie* movieAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QHash<int, QByteArray> roleNames() const override;

protected:
    QString idAt(int row) const override;
    QVariant recordData(int row, int role) const override;
    QList<int> userDataRoles() const override { return {FavouriteRole, ProgressRole}; }

private:
    // The resume fraction of a film that can be resumed, else 0.
    double progressOf(const Movie& movie) const;
    RecordView<Movie> m_view;
};
