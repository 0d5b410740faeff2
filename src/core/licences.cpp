/*
 * Collects licence texts through registered functions rather than as stored text. Registering
 * keeps only the function; each listing calls all of them again in turn and joins what they
 * return, so the long texts are built when somebody asks for them and the registry does not keep
 * them. The native entries take the same path as any other source, and they appear only after
 * their registering function has run.
 */
#include "core/licences.h"

using namespace Qt::StringLiterals;

LicenceRegistry& LicenceRegistry::instance()
{
    // A function-local static is built on the first call, so a source can be added from start-up
    // code without depending on the order in which globals are initialised.
    static LicenceRegistry registry;
    return registry;
}

void LicenceRegistry::addSource(Source source)
{
    // Nothing checks for duplicates: a source added twice has its entries listed twice.
    m_sources.append(std::move(source));
}

QList<LicenceEntry> LicenceRegistry::entries() const
{
    // Starts empty on each call, so with no sources the result is an empty list.
    QList<LicenceEntry> all;
    for (const Source& source : m_sources)
        all += source();
    return all;
}

namespace {

QList<LicenceEntry> nativeLicences()
{
    const QString program =
        u"Talvero Ondril is free software: you can redistribute it and/or modify it under the terms of "
        u"the GNU General Public License as published by the Free Software Foundation, either version 3 "
        u"of the License, or (at your option) any later version.\n\n"
        u"It is distributed in the hope that it will be useful, but WITHOUT ANY WARRANTY; without even "
        u"the implied warranty of MERCHANTABILITY or FITNESS FOR A PARTICULAR PURPOSE. See the GNU "
        u"General Public License for more details.\n\n"
        u"Copyright (C) the Talvero Ondril developers.\n\n"
        u"Full licence text: /usr/share/common-licenses/GPL-3 on Debian systems, or "
        u"https://www.gnu.org/licenses/gpl-3.0.html"_s;
    const QString mpv =
        u"libmpv (mpv), the media engine library. Most of its sources are under the GNU Lesser General "
        u"Public License, version 2.1 or later; some parts are under the GNU General Public License, "
        u"version 2 or later.\n\n"
        u"This program uses the system's libmpv from Debian's libmpv2 package, linked dynamically. "
        u"Debian builds it with mpv's GPL parts enabled and distributes it under the GNU General Public "
        u"License, version 3 or later; its notices are in /usr/share/doc/libmpv2/copyright.\n\n"
        u"Copyright (C) the mpv developers (see the AUTHORS and Copyright files of the mpv project). "
        u"Portions derived from MPlayer, Copyright (C) 2000-2013 MPlayer team.\n\n"
        u"Project: https://mpv.io/  Source: https://github.com/mpv-player/mpv\n"
        u"Full licence text: https://www.gnu.org/licenses/gpl-3.0.html"_s;
    const QString ffmpeg =
        u"FFmpeg, the codec libraries. Most of its sources are under the GNU Lesser General Public "
        u"License, version 2.1 or later; optional parts are under the GNU General Public License.\n\n"
        u"libmpv uses the system's FFmpeg libraries from Debian's packages (libavcodec59, "
        u"libavformat59, libavfilter8 and the others). Debian configures them with \"--enable-gpl\", "
        u"and with libx264 and libx265 among others, so these builds are under the GNU General Public "
        u"License, version 2 or later (their -extra flavours version 3 or later); their notices are in "
        u"/usr/share/doc/libavcodec59/copyright.\n\n"
        u"Copyright (C) 2000-2024 the FFmpeg developers (Fabrice Bellard and the contributors listed in "
        u"the FFmpeg source tree).\n\n"
        u"Project: https://ffmpeg.org/  Licensing details: https://ffmpeg.org/legal.html"_s;
    return {{u"Talvero Ondril"_s, program}, {u"libmpv (mpv)"_s, mpv}, {u"FFmpeg"_s, ffmpeg}};
}

} // namespace

void registerNativeLicenses()
{
    LicenceRegistry::instance().addSource(nativeLicences);
}
