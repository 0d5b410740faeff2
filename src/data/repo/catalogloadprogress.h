#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>
#include <optional>

// How far a listing load has got: bytes while downloading, records while parsing. Published by the
// catalog repository for the loading screens.
struct CatalogLoadProgress
{
    Q_GADGET
    Q_PROPERTY(bool downloading MEMBER downloading)
    Q_PROPERTY(qint64 receivedBytes MEMBER receivedBytes)
    Q_PROPERTY(qint64 items MEMBER items)
    Q_PROPERTY(bool hasFraction READ hasFraction)
    Q_PROPERTY(double fraction READ fractionOrZero)
    Q_PROPERTY(QString megabytes READ megabytes)

public:
    bool downloading = false;
    qint64 receivedBytes = 0;
    std::optional<qint64> totalBytes;
    qint64 items = 0;

    static CatalogLoadProgress download(qint64 received, std::optional<qint64> total);
    static CatalogLoadProgress parsing(qint64 items);

    // received / total within 0..1, only while downloading with an announced size above 0; absent
    // means the bar turns without end.
    std::optional<double> fraction() const;
    bool hasFraction() const { return fraction().has_value(); }
    double fractionOrZero() const { return fraction().value_or(0.0); }
    // Received bytes in MiB with one decimal, e.g. "12.5".
    QString megabytes() const;

    bool operator==(const CatalogLoadProgress&) const = default;
};

Q_DECLARE_METATYPE(CatalogLoadProgress)
