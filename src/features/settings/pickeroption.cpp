/*
 * Converts picker rows to and from the variant maps that dialog inputs carry, and filters them by
 * a search text. toMap and fromMap have to use the same keys; a missing key reads as an empty
 * string.
 */
#include "pickeroption.h"

using namespace Qt::StringLiterals;

QVariantMap PickerOption::toMap() const
{
    return {{u"value"_s, value}, {u"label"_s, label}, {u"help"_s, help}};
}

PickerOption PickerOption::fromMap(const QVariantMap& map)
{
    return {map.value(u"value"_s).toString(), map.value(u"label"_s).toString(), map.value(u"help"_s).toString()};
}

QVariantList PickerOption::toList(const QList<PickerOption>& options)
{
    QVariantList list;
    list.reserve(options.size());
    for (const PickerOption& option : options)
        list.append(option.toMap());
    return list;
}

QList<PickerOption> PickerOption::fromList(const QVariantList& list)
{
    QList<PickerOption> options;
    options.reserve(list.size());
    for (const QVariant& entry : list)
        options.append(fromMap(entry.toMap()));
    return options;
}

QList<PickerOption> PickerOption::matching(const QList<PickerOption>& options, const QString& query)
{
    const QString wanted = query.trimmed().toLower();
    if (wanted.isEmpty())
        return options;
    QList<PickerOption> kept;
    for (const PickerOption& option : options) {
        // The value itself is not searched, so a code finds its row only if the label or help
        // contains it. " ENG " becomes "eng" and keeps a row labelled "English".
        if (option.label.toLower().contains(wanted) || option.help.toLower().contains(wanted))
            kept.append(option);
    }
    return kept;
}
