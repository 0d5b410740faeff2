#pragma once

#include <QList>
#include <QString>
#include <QVariant>

// One row of a picker: the value it stands for, its label and an optional help line.
struct PickerOption
{
    QString value;
    QString label;
    QString help;

    QVariantMap toMap() const;
    static PickerOption fromMap(const QVariantMap& map);
    static QVariantList toList(const QList<PickerOption>& options);
    static QList<PickerOption> fromList(const QVariantList& list);

    // The options a search keeps: all for an empty query; otherwise those whose lower-cased label
    // or help contains the trimmed, lower-cased query.
    static QList<PickerOption> matching(const QList<PickerOption>& options, const QString& query);

    bool operator==(const PickerOption&) const = default;
};
