/*
 * Sorts an opened address into playlist or stream by searching the first bytes of its answer for
 * markers, and guesses whether a stream is live.
 */
#include "desktop/addresskind.h"

#include "data/m3u/m3uparser.h"

#include <QSet>

using namespace Qt::StringLiterals;

AddressKind AddressKind::ofHead(QByteArrayView head, bool endless)
{
    AddressKind result;
    const bool m3u = M3uParser::looksLikeM3u(head);
    // Wraps the bytes without copying them, so head must stay valid during the search.
    const bool hls = QByteArray::fromRawData(head.data(), head.size()).contains("#EXT-X-");
    if (m3u && !hls) {
        result.kind = Kind::Playlist;
        return result;
    }
    if (hls) {
        const QByteArray text = QByteArray::fromRawData(head.data(), head.size());
        // A finished media playlist is a film; a live one (or a master list) keeps going.
        result.live = !text.contains("#EXT-X-ENDLIST") && !text.contains("#EXT-X-PLAYLIST-TYPE:VOD");
        return result;
    }
    // Without HLS tags, only the missing length hints at a live stream.
    result.live = endless;
    return result;
}

bool AddressKind::isStreamScheme(const QUrl& url)
{
    static const QSet<QString> fetched{u"http"_s, u"https"_s, u"file"_s};
    return !url.scheme().isEmpty() && !fetched.contains(url.scheme().toLower());
}
