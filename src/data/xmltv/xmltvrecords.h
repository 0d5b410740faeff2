#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>

// A channel of an XMLTV guide as read: its id and every display name in file order.
struct XmltvChannel
{
    QString id;
    QStringList displayNames;
    std::optional<QString> icon;
};

// A programme of an XMLTV guide as read. Texts are decoded (entities, CDATA) and trimmed; where the
// guide gives a text in several languages the reader kept the interface language's, else the first.
struct XmltvProgramme
{
    QString channel;
    qint64 startMs = 0;
    // Many guides leave it out: the channel's next programme ends this one.
    std::optional<qint64> stopMs;
    QString title;
    std::optional<QString> subTitle;
    std::optional<QString> description;
    QStringList categories;
    // "S2E10" from the xmltv_ns form, or the on-screen form as written.
    std::optional<QString> episode;
    std::optional<QString> icon;
};
