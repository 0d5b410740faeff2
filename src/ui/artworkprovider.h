#pragma once

#include <QImage>
#include <QObject>
#include <QQuickAsyncImageProvider>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// Network artwork for QML as "image://artwork/...": each picture is fetched once into a disk
// cache (later loads, at any size and on later launches, come from disk), decoded at the size it
// is shown and cut to rounded corners, so the rounding works on every scene-graph backend.
// Requests run on the engine's image-loading thread, each thread with its own network access.
class ArtworkProvider : public QQuickAsyncImageProvider
{
public:
    static constexpr const char* providerId = "artwork";

    explicit ArtworkProvider(QString cacheFolder);
    QQuickImageResponse* requestImageResponse(const QString& id, const QSize& requestedSize) override;

    // The image address that shows `address` cropped to fill (or whole) with corners of `radius`
    // pixels of the requested size; empty for an empty address.
    static QUrl imageUrl(const QString& address, double radius, bool crop);
    // The picture placed in a box of `box` (fill-and-crop or whole, centred) and cut to the box's
    // rounded corners; outside the shape is transparent. An empty box keeps the picture's size.
    static QImage compose(const QImage& picture, QSize box, bool crop, double radius);
    // The per-user cache folder, or empty where the platform has none.
    static QString defaultCacheFolder();

private:
    QString m_cacheFolder;
};

// Artwork addresses for QML, as the singleton ArtworkSource. Making it installs the provider in
// the engine (with the cache folder given to useCacheFolder, or the default).
class ArtworkSource : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static ArtworkSource* create(QQmlEngine* engine, QJSEngine*);
    // Call before the engine builds anything that shows artwork.
    static void useCacheFolder(QQmlEngine& engine, const QString& folder);

    Q_INVOKABLE QUrl url(const QString& address, double radius, bool crop) const
    {
        return ArtworkProvider::imageUrl(address, radius, crop);
    }

private:
    explicit ArtworkSource(QObject* parent) : QObject(parent) {}
};
