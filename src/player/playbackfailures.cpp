/*
 * Turns an engine's error text or a reconnect reason into a Failure with a message for the viewer.
 * fromEngineText searches the text for the words of an ordered table; the first row with a hit
 * supplies the message and the key, and a generic failure covers texts that match no row. lost has
 * one fixed message. Both pass the raw text along beside their own wording.
 */
#include "player/playbackfailures.h"

#include "core/failures.h"

#include <array>

using namespace Qt::StringLiterals;

namespace {

struct Reason
{
    std::array<QStringView, 3> words; // unused places stay empty
    QStringView key;
    QStringView message;
};

// First match wins: "403" in a text about a timed-out retry is still a refusal.
const std::array reasons{
    Reason{{u"401", u"403", u"unauthorized"},
           u"failure.playback.refused",
           u"The server refused this stream. The subscription may have expired, or too many devices may be "
           u"connected."},
    Reason{{u"404"}, u"failure.playback.gone", u"This stream is no longer on the server."},
    Reason{{u"timed out", u"timeout"},
           u"failure.playback.timeout",
           u"The server stopped responding while opening this stream."},
    Reason{{u"connection refused", u"unreachable"},
           u"failure.playback.unreachable",
           u"Could not reach the streaming server."},
    Reason{{u"format", u"demux", u"codec"},
           u"failure.playback.format",
           u"This stream is in a format the player could not decode."},
};

} // namespace

Failure PlaybackFailures::fromEngineText(const QString& text)
{
    // The table's words are in lower case, so this makes the search ignore case; the failure still
    // receives the text as it came.
    const QString lower = text.toLower();
    for (const Reason& reason : reasons) {
        for (QStringView word : reason.words) {
            // contains() is true for an empty word, so without the isEmpty test the unused places
            // of the 404 row would claim every text that got past the first row.
            if (!word.isEmpty() && lower.contains(word))
                return Failures::playback(reason.message.toString(), text, reason.key.toString());
        }
    }
    return Failures::playback(u"This stream could not be played."_s, text, u"failure.playback.generic"_s);
}

Failure PlaybackFailures::lost(const QString& reason)
{
    return Failures::playback(
        u"Lost the connection to this stream and could not get it back. The channel may be "
        u"down, or the account may be at its connection limit."_s,
        reason, u"failure.playback.lost"_s);
}
