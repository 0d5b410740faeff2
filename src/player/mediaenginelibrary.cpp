/*
 * Prepares the process for libmpv and checks that the loaded library fits the headers. A mismatch
 * is logged, copied to the caller's string if one was given, and answered with false.
 */
#include "player/mediaenginelibrary.h"

#include "core/log.h"

#include <clocale>
#include <mpv/client.h>

using namespace Qt::StringLiterals;

bool initializeMediaEngineLibrary(QString* error)
{
    // libmpv refuses to create a player under locales with a decimal comma.
    std::setlocale(LC_NUMERIC, "C");
    const unsigned long version = mpv_client_api_version();
    // The major version sits above the low 16 bits: 0x20003 is 2.3. Only the major must match, so
    // 2.3 passes against 2.1.
    if ((version >> 16) != MPV_CLIENT_API_VERSION >> 16) {
        const QString text = u"libmpv client API %1.%2 does not match the built-in %3.%4"_s.arg(version >> 16)
                                 .arg(version & 0xffff)
                                 .arg(MPV_CLIENT_API_VERSION >> 16)
                                 .arg(MPV_CLIENT_API_VERSION & 0xffff);
        if (error)
            *error = text;
        log().error(u"player"_s, text);
        return false;
    }
    log().info(u"player"_s, u"libmpv client API %1.%2"_s.arg(version >> 16).arg(version & 0xffff));
    return true;
}
