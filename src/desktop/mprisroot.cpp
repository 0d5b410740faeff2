/*
 * Answers the fixed questions a desktop asks of a media player, such as its name and the addresses
 * it takes, and passes raise and quit requests on to the program.
 */
#include "desktop/mprisroot.h"

#include <QCoreApplication>
#include <QTimer>

using namespace Qt::StringLiterals;

MprisRoot::MprisRoot(QObject* object, std::function<void()> raise)
    : QDBusAbstractAdaptor(object), m_raise(std::move(raise))
{
}

QString MprisRoot::identity() const
{
    return u"Talvero Ondril"_s;
}

QString MprisRoot::desktopEntry() const
{
    // MPRIS wants the name of the .desktop file without its extension; the build supplies it.
    return QStringLiteral(ONDRIL_APP_ID);
}

QStringList MprisRoot::supportedUriSchemes() const
{
    return {u"http"_s, u"https"_s, u"file"_s, u"rtsp"_s, u"rtmp"_s, u"udp"_s, u"rtp"_s, u"srt"_s};
}

QStringList MprisRoot::supportedMimeTypes() const
{
    return {u"audio/x-mpegurl"_s, u"audio/mpegurl"_s, u"application/vnd.apple.mpegurl"_s,
            u"video/mp2t"_s,      u"video/mp4"_s,     u"video/x-matroska"_s};
}

void MprisRoot::Raise()
{
    // The same test backs `canRaise`, so the property and the call agree.
    if (m_raise)
        m_raise();
}

void MprisRoot::Quit()
{
    // After the reply has gone out.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}
