#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <optional>

// A picker's answer: the chosen value, which may be empty ("Stream default", "Match system").
// Carried in a QVariant so that it differs from the invalid QVariant of a cancelled picker.
struct Choice
{
    QString value;

    // The choice inside a dialog's answer; none for a cancelled dialog or any other answer.
    static std::optional<Choice> fromAnswer(const QVariant& answer);
    QVariant toAnswer() const;

    bool operator==(const Choice&) const = default;
};
Q_DECLARE_METATYPE(Choice)

// Defined after the declaration above: the meta-type must be known before it is used.
inline std::optional<Choice> Choice::fromAnswer(const QVariant& answer)
{
    if (answer.metaType() != QMetaType::fromType<Choice>())
        return std::nullopt;
    return answer.value<Choice>();
}

inline QVariant Choice::toAnswer() const
{
    return QVariant::fromValue(*this);
}
