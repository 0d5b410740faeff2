#pragma once

#include "data/repo/recordview.h"
#include "recordlistmodel.h"

#include <QtQml/qqmlregistration.h>

// Not included: the record headers bring names that clash with types of this module.
struct Channel;

// The rows of a channel list: number, logo, name, catch-up mark and favourite heart.
// Shows a view of the shared listing; the screen's view-model decides which rows and their order.
class ChannelListModel : public RecordListModel
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit ChannelListModel(QObject* parent = nullptr);
    ~ChannelListModel() override;

    // Shows the rows of the view. A view whose rows point outside its list shows nothing.
    void setView(RecordView<Channel> view);
    // Every record of the list in list order, or the given rows of it.
    void setList(std::shared_ptr<const RecordList<Channel>> list, RecordRows rows = {});
    // New rows over the list already shown.
    void setRows(RecordRows rows);
    // What the model shows, shared: hand it on instead of copying records.
    const RecordView<Channel>& view() const { return m_view; }
    // The record at a row, or null out of range.
    const Channel* channelAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QHash<int, QByteArray> roleNames() const override;

protected:
    QString idAt(int row) const override;
    QVariant recordData(int row, int role) const override;

private:
    RecordView<Channel> m_view;
};
