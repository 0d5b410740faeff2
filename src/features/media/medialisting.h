#pragma once

#include "core/failures.h"
#include "data/models/titletags.h"
#include "data/repo/catalogrepository.h"
#include "features/media/mediaitems.h"
#include "state/loadable.h"

#include <QPointer>

// The typed half of a film or series section: the listing's loadable, the visible-item rules over it
// and the list model that shows them. Owned by the section's model, which forwards to it.
template <typename T, typename ListModel> class MediaListing
{
public:
    using Fetch = QCoro::Task<Result<SharedList<T>>> (CatalogRepository::*)(bool) const;

    explicit MediaListing(ListModel* model) : m_model(model) {}
    ~MediaListing()
    {
        if (m_load)
            m_load->dispose();
    }
    MediaListing(const MediaListing&) = delete;
    MediaListing& operator=(const MediaListing&) = delete;

    void start(QPointer<CatalogRepository> repository, Fetch fetch, QObject* parent)
    {
        m_load = new Loadable<SharedList<T>>(
            [repository, fetch](bool force) -> QCoro::Task<Result<SharedList<T>>> {
                if (!repository)
                    return []() -> QCoro::Task<Result<SharedList<T>>> { co_return Err{Failures::unknown()}; }();
                return ((*repository).*fetch)(force);
            },
            parent);
    }

    LoadableBase* load() const { return m_load; }
    QCoro::Task<void> loadItems(bool forceRefresh)
    {
        if (!m_load)
            return []() -> QCoro::Task<void> { co_return; }();
        return m_load->load(forceRefresh);
    }

    // Takes the loaded listing when it is not the one already sorted.
    bool take()
    {
        if (!m_load || !m_load->value() || *m_load->value() == m_items.list())
            return false;
        m_items.setList(*m_load->value());
        return true;
    }
    bool has() const { return bool(m_items.list()); }
    RecordRows visible(const MediaSelection& selection) { return m_items.visible(selection); }

    // False when the model already shows these rows of this listing: a heart toggled under "All" must
    // not reset the grid to its top.
    bool show(RecordRows rows)
    {
        const RecordView<T>& shown = m_model->view();
        if (shown.list() == m_items.list() && shown.rows() && *shown.rows() == *rows)
            return false;
        m_model->setList(m_items.list(), std::move(rows));
        return true;
    }

    QList<LanguageTagCount> languages() { return m_items.languages(); }
    bool workOutFacts(int budget) { return m_items.workOutFacts(budget); }
    bool factsReady() const { return m_items.factsReady(); }

    const T* at(int row) const
    {
        const RecordView<T>& shown = m_model->view();
        return row >= 0 && row < shown.size() ? &shown[row] : nullptr;
    }

private:
    ListModel* m_model;
    Loadable<SharedList<T>>* m_load = nullptr;
    MediaItems<T> m_items;
};
