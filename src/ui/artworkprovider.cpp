/*
 * Loads network pictures for image addresses and returns them scaled and cut to rounded corners.
 * ArtworkProvider::imageUrl packs the crop flag, radius and source address into an id, and parseId
 * unpacks it when a response is created. The response fetches through the network manager of its
 * thread, decodes the body and passes the picture to compose. Success and failure both end with
 * the finished signal, with either the image or the error text set beforehand. ArtworkSource
 * installs the provider, so the cache folder has to be chosen before that.
 */
#include "ui/artworkprovider.h"

#include <QBuffer>
#include <QDir>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QQmlEngine>
#include <QStandardPaths>
#include <QThreadStorage>
#include <QTimer>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Name of the dynamic property on the engine that carries the folder from useCacheFolder to
// ArtworkSource::create.
constexpr const char* folderProperty = "_ondrilArtworkCache";
constexpr qint64 cacheBytes = 200LL * 1024 * 1024;
constexpr int transferTimeoutMs = 30000;

// One network access per image-loading thread, with the disk cache of the folder it serves.
struct ThreadNetwork
{
    QString folder;
    std::unique_ptr<QNetworkAccessManager> manager;
};
// A network manager may only be used from its own thread, hence one per thread. QThreadStorage
// owns the pointer and deletes it when the thread ends or another value is set.
QThreadStorage<ThreadNetwork*> threadNetworks;

QNetworkAccessManager& networkFor(const QString& folder)
{
    // hasLocalData is tested first because localData returns null on a thread that has no entry
    // yet.
    if (!threadNetworks.hasLocalData() || threadNetworks.localData()->folder != folder) {
        auto* network = new ThreadNetwork{folder, std::make_unique<QNetworkAccessManager>()};
        // An empty folder leaves the manager without a disk cache, so pictures then come from the
        // network each time.
        if (!folder.isEmpty()) {
            auto* cache = new QNetworkDiskCache(network->manager.get());
            cache->setCacheDirectory(folder);
            cache->setMaximumCacheSize(cacheBytes);
            network->manager->setCache(cache);
        }
        threadNetworks.setLocalData(network);
    }
    return *threadNetworks.localData()->manager;
}

struct Request
{
    QUrl address;
    double radius = 0;
    bool crop = true;
};

// "<crop>/<radius>/<address as Base64url>"
std::optional<Request> parseId(const QString& id)
{
    // The Base64url alphabet has no slash, so a well-formed id always splits into exactly three
    // parts; plain Base64 could add more.
    const QStringList parts = id.split(u'/');
    if (parts.size() != 3)
        return std::nullopt;
    bool radiusOk = false;
    Request request{QUrl(QString::fromUtf8(QByteArray::fromBase64(
                        parts[2].toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals))),
                    parts[1].toDouble(&radiusOk), parts[0] == u"1"};
    // A relative address has no scheme to fetch with. Text that is not a number in the radius part
    // clears radiusOk and is rejected here too.
    if (!radiusOk || !request.address.isValid() || request.address.isRelative())
        return std::nullopt;
    return request;
}

// Fetches (disk cache first) and decodes one picture; lives on the image-loading thread.
class ArtworkResponse : public QQuickImageResponse
{
public:
    ArtworkResponse(const QString& folder, const QString& id, QSize box) : m_box(box)
    {
        const std::optional<Request> request = parseId(id);
        if (!request) {
            // The caller cannot connect to finished until this constructor has returned, so the
            // signal must not be emitted from here directly.
            failLater(u"Not an artwork address: "_s + id);
            return;
        }
        m_request = *request;
        QNetworkRequest get(m_request.address);
        // Artwork at an address does not change; serve what is on disk without asking again.
        get.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
        // Limits the time without any data arriving, not the whole download; when it expires the
        // reply ends with an error and reaches onFinished.
        get.setTransferTimeout(transferTimeoutMs);
        m_reply = networkFor(folder).get(get);
        // Ties the reply to this response, so it is deleted along with it instead of staying with
        // the manager.
        m_reply->setParent(this);
        connect(m_reply, &QNetworkReply::finished, this, &ArtworkResponse::onFinished);
    }

    QQuickTextureFactory* textureFactory() const override
    {
        return QQuickTextureFactory::textureFactoryForImage(m_image);
    }
    QString errorString() const override { return m_error; }
    void cancel() override
    {
        // Aborting makes the reply emit finished, so a cancelled load still reports its end
        // through the error branch of onFinished. After a bad id there is no reply to abort.
        if (m_reply)
            m_reply->abort();
    }

private:
    void failLater(const QString& error)
    {
        m_error = error;
        // Fires on the next pass of this thread's event loop; with this as context, it is dropped
        // if the response is deleted first.
        QTimer::singleShot(0, this, [this] { Q_EMIT finished(); });
    }

    void onFinished()
    {
        if (m_reply->error() != QNetworkReply::NoError) {
            m_error = m_reply->errorString();
            Q_EMIT finished();
            return;
        }
        // The buffer gives the reader a seekable device, which a network reply is not.
        QBuffer body;
        body.setData(m_reply->readAll());
        body.open(QIODevice::ReadOnly);
        QImageReader reader(&body);
        reader.setAutoTransform(true);
        const QSize natural = reader.size();
        if (m_box.isValid() && natural.isValid() && !natural.isEmpty()) {
            // Decode no larger than shown (JPEG decodes straight to the smaller size).
            const double sx = double(m_box.width()) / natural.width();
            const double sy = double(m_box.height()) / natural.height();
            // A 400x200 picture in a 100x100 box gives sx 0.25 and sy 0.5. Cropping takes 0.5, so
            // 200x100 covers the box; showing it whole takes 0.25, so 100x50 fits inside.
            const double scale = m_request.crop ? std::max(sx, sy) : std::min(sx, sy);
            // Only shrinks; enlarging is left to compose. The minimum of 1 keeps a very thin
            // picture from rounding to a zero side.
            if (scale < 1)
                reader.setScaledSize(QSize(std::max(1, int(std::lround(natural.width() * scale))),
                                           std::max(1, int(std::lround(natural.height() * scale)))));
        }
        const QImage picture = reader.read();
        if (picture.isNull()) {
            m_error = u"Unreadable picture at "_s + m_request.address.toString() + u": "_s + reader.errorString();
            Q_EMIT finished();
            return;
        }
        m_image = ArtworkProvider::compose(picture, m_box, m_request.crop, m_request.radius);
        Q_EMIT finished();
    }

    QSize m_box;
    Request m_request;
    QPointer<QNetworkReply> m_reply;
    QImage m_image;
    QString m_error;
};

} // namespace

ArtworkProvider::ArtworkProvider(QString cacheFolder) : m_cacheFolder(std::move(cacheFolder)) {}

QQuickImageResponse* ArtworkProvider::requestImageResponse(const QString& id, const QSize& requestedSize)
{
    return new ArtworkResponse(m_cacheFolder, id, requestedSize);
}

QUrl ArtworkProvider::imageUrl(const QString& address, double radius, bool crop)
{
    if (address.trimmed().isEmpty())
        return {};
    const QByteArray encoded =
        address.toUtf8().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    QUrl url;
    url.setScheme(u"image"_s);
    url.setHost(QString::fromLatin1(providerId));
    // The layout must match parseId. A negative radius becomes 0, and one decimal is kept, so
    // cropping with radius 12 starts the path with "/1/12.0/".
    url.setPath(u"/%1/%2/%3"_s.arg(crop ? u"1"_s : u"0"_s, QString::number(std::max(0.0, radius), 'f', 1),
                                   QString::fromLatin1(encoded)));
    return url;
}

QImage ArtworkProvider::compose(const QImage& picture, QSize box, bool crop, double radius)
{
    if (picture.isNull())
        return {};
    if (!box.isValid() || box.isEmpty())
        box = picture.size();
    const double scale = crop ? std::max(double(box.width()) / picture.width(), double(box.height()) / picture.height())
                              : std::min(double(box.width()) / picture.width(), double(box.height()) / picture.height());
    const QSizeF drawn(picture.width() * scale, picture.height() * scale);
    // Centres the drawn picture. Cropping 400x200 into 100x100 draws 200x100 at x = -50, so 50
    // pixels are lost on each side.
    const QRectF target((box.width() - drawn.width()) / 2, (box.height() - drawn.height()) / 2, drawn.width(),
                        drawn.height());

    QPainterPath shape;
    shape.addRoundedRect(QRectF(QPointF(0, 0), box), radius, radius);
    // A picture brush repeats outside the picture, so without this cut the empty bands beside a
    // whole picture would be filled with copies of it.
    if (!crop) {
        QPainterPath inside;
        inside.addRect(target);
        shape = shape.intersected(inside);
    }

    QImage out(box, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, and the area outside the shape is never painted.
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QBrush brush(picture);
    // The scale acts on a point first and the shift second: in the example above, the picture's
    // corner (400, 200) goes to (200, 100) and then to (150, 100).
    brush.setTransform(QTransform::fromTranslate(target.x(), target.y()).scale(scale, scale));
    painter.fillPath(shape, brush);
    return out;
}

QString ArtworkProvider::defaultCacheFolder()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    // QDir with an empty path means the current directory, so an empty base is returned as empty
    // instead.
    return base.isEmpty() ? QString() : QDir(base).filePath(u"artwork"_s);
}

ArtworkSource* ArtworkSource::create(QQmlEngine* engine, QJSEngine*)
{
    if (!engine->imageProvider(QString::fromLatin1(ArtworkProvider::providerId))) {
        // An unset property yields an invalid QVariant, so a folder deliberately set to empty is
        // told apart from none chosen and turns the disk cache off.
        const QVariant chosen = engine->property(folderProperty);
        const QString folder = chosen.isValid() ? chosen.toString() : ArtworkProvider::defaultCacheFolder();
        // The engine takes ownership of the provider.
        engine->addImageProvider(QString::fromLatin1(ArtworkProvider::providerId), new ArtworkProvider(folder));
    }
    return new ArtworkSource(nullptr);
}

void ArtworkSource::useCacheFolder(QQmlEngine& engine, const QString& folder)
{
    engine.setProperty(folderProperty, folder);
}
