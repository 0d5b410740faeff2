#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>
#include <optional>

// How far a listing load has got: bytes while downloading; records, and the bytes of the stored file
// read so far, while parsing. Published by the catalog repository for the loading screens.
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
    static CatalogLoadProgress parsing(qint64 items, qint64 readBytes = 0, std::optional<qint64> fileBytes = {});

    // received (or read) / total within 0..1, only with a size above 0; absent means the bar turns
    // without end.
    std::optional<double> fraction() const;
    bool hasFraction() const { return fraction().has_value(); }
    double fractionOrZero() const { return fraction().value_or(0.0); }
    // Received bytes in MiB with one decimal, e.g. "12.5".
    QString megabytes() const;

    bool operator==(const CatalogLoadProgress&) const = default;
};

Q_DECLARE_METATYPE(CatalogLoadProgress)
