#include "core/licences.h"

using namespace Qt::StringLiterals;

LicenceRegistry& LicenceRegistry::instance()
{
    static LicenceRegistry registry;
    return registry;
}

void LicenceRegistry::addSource(Source source)
{
    m_sources.append(std::move(source));
}

QList<LicenceEntry> LicenceRegistry::entries() const
{
    QList<LicenceEntry> all;
    for (const Source& source : m_sources)
        all += source();
    return all;
}

namespace {

QList<LicenceEntry> nativeLicences()
{
    const QString mpv =
        u"libmpv (mpv), the media engine library, is licensed under the GNU Lesser General Public License, "
        u"version 2.1 or later.\n\n"
        u"This application uses the LGPL build of libmpv, configured with \"-Dgpl=false\", and not the GPL "
        u"build. libmpv is linked dynamically and delivered as a separate file (\"libmpv-2.dll\" on Windows, "
        u"\"libmpv.so\" inside the package on Android; the system's libmpv on Linux), which you may replace "
        u"with your own build of the library.\n\n"
        u"Copyright (C) the mpv developers (see the AUTHORS and Copyright files of the mpv project). "
        u"Portions derived from MPlayer, Copyright (C) 2000-2013 MPlayer team.\n\n"
        u"Project: https://mpv.io/  Source: https://github.com/mpv-player/mpv\n"
        u"Full licence text: https://www.gnu.org/licenses/old-licenses/lgpl-2.1.html"_s;
    const QString ffmpeg =
        u"FFmpeg, the codec libraries, is licensed under the GNU Lesser General Public License.\n\n"
        u"This application uses the LGPL build of FFmpeg, configured with \"--disable-gpl --disable-nonfree "
        u"--enable-version3\", so version 3 or later of the LGPL applies to the components that require it. "
        u"The GPL build (which enables libx264) is not used. FFmpeg is contained in libmpv, which is linked "
        u"dynamically, delivered as a separate file and replaceable.\n\n"
        u"Copyright (C) 2000-2024 the FFmpeg developers (Fabrice Bellard and the contributors listed in the "
        u"FFmpeg source tree).\n\n"
        u"Project: https://ffmpeg.org/  Licensing details: https://ffmpeg.org/legal.html"_s;
    return {{u"libmpv (mpv)"_s, mpv}, {u"FFmpeg"_s, ffmpeg}};
}

} // namespace

void registerNativeLicenses()
{
    LicenceRegistry::instance().addSource(nativeLicences);
}
