/*
 * Offers a picker's options as a filtered list and hands the chosen value to the dialog request.
 * load replaces the options and refilter derives the shown rows from them and the query. Row
 * numbers in choose, currentRow and data refer to the shown rows, not to all options.
 */
#include "pickermodel.h"

#include "choice.h"

using namespace Qt::StringLiterals;

PickerModel::PickerModel(QObject* parent) : QAbstractListModel(parent) {}

void PickerModel::setRequest(DialogRequest* request)
{
    if (m_request == request)
        return;
    m_request = request;
    Q_EMIT requestChanged();
}

void PickerModel::load(const QVariantMap& inputs)
{
    m_title = inputs.value(u"title"_s).toString();
    m_current = inputs.value(u"current"_s).toString();
    m_searchHint = inputs.value(u"searchHint"_s).toString();
    m_noMatchText = inputs.value(u"noMatch"_s).toString();
    m_options = PickerOption::fromList(inputs.value(u"options"_s).toList());
    // Cleared directly: setQuery would return early on a query that is already empty, and the new
    // options would never reach the shown rows.
    m_query.clear();
    Q_EMIT loaded();
    refilter();
}

void PickerModel::setQuery(const QString& query)
{
    if (m_query == query)
        return;
    m_query = query;
    refilter();
}

void PickerModel::refilter()
{
    beginResetModel();
    m_shown = PickerOption::matching(m_options, m_query);
    endResetModel();
    // Also announces count and showsNoMatch, so it follows the reset even when the query itself
    // stayed the same.
    Q_EMIT queryChanged();
}

void PickerModel::choose(int row)
{
    if (row < 0 || row >= m_shown.size() || !m_request)
        return;
    m_request->finish(Choice{m_shown.at(row).value}.toAnswer());
}

void PickerModel::cancel()
{
    if (m_request)
        m_request->dismiss();
}

int PickerModel::currentRow() const
{
    for (qsizetype row = 0; row < m_shown.size(); ++row) {
        if (m_shown.at(row).value == m_current)
            return int(row);
    }
    return -1;
}

int PickerModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: only the invisible root has rows.
    return parent.isValid() ? 0 : int(m_shown.size());
}

QVariant PickerModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_shown.size())
        return {};
    const PickerOption& option = m_shown.at(index.row());
    switch (role) {
    case ValueRole:
        return option.value;
    case LabelRole:
        return option.label;
    case HelpRole:
        return option.help;
    case SelectedRole:
        return option.value == m_current;
    }
    return {};
}

QHash<int, QByteArray> PickerModel::roleNames() const
{
    return {{ValueRole, "value"}, {LabelRole, "label"}, {HelpRole, "help"}, {SelectedRole, "selected"}};
}
