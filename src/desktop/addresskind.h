#pragma once

#include <QByteArrayView>
#include <QString>
#include <QUrl>

// Whether an address the user opens is a playlist to add or a stream to play, told by the first
// bytes of its answer, not by its name: an M3U playlist starts with "#EXTM3U" and carries none of
// HLS's "#EXT-X-" tags; an HLS playlist, a transport stream, a film file or anything unreadable is
// a stream. Also a guess at whether the stream is live, for the player's reconnects and seek bar.
struct AddressKind
{
    enum class Kind
    {
        Playlist,
        Stream
    };

    Kind kind = Kind::Stream;
    bool live = false;

    bool isPlaylist() const { return kind == Kind::Playlist; }

    // `head`: the first bytes of the answer (a few kilobytes are enough). `endless`: the answer
    // announced no length (a stream that never ends).
    static AddressKind ofHead(QByteArrayView head, bool endless);
    // Streams that are never fetched as files (rtsp, rtmp, udp, srt, ...): live by nature.
    static bool isStreamScheme(const QUrl& url);
};
