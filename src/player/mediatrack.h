#pragma once

#include <QMetaType>
#include <QString>

// One entry of an engine's audio or subtitle track list. The lists start with the engine's own
// "auto" and "no" entries, which carry an empty title and language.
struct MediaTrack
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString language MEMBER language CONSTANT)

public:
    QString id;
    QString title;
    QString language;

    static MediaTrack automatic() { return {QStringLiteral("auto"), {}, {}}; }
    static MediaTrack none() { return {QStringLiteral("no"), {}, {}}; }

    bool operator==(const MediaTrack&) const = default;
};

Q_DECLARE_METATYPE(MediaTrack)
