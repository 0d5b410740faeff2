/*
 * Turns libmpv's track-list node into lists of MediaTrack and finds the entry to show as selected.
 * The helpers read one key of a map node and answer with nothing or false when the shape or format
 * is wrong, so fromNode can walk the array without checking each field. pick then matches ids as
 * text against a list that fromNode built.
 */
#include "player/mpvtracklist.h"

#include <mpv/client.h>

using namespace Qt::StringLiterals;

namespace {

// The result points into the caller's node and lives only as long as it. With a repeated key the
// first one wins.
const mpv_node* mapValue(const mpv_node& map, const char* key)
{
    if (map.format != MPV_FORMAT_NODE_MAP || !map.u.list)
        return nullptr;
    for (int i = 0; i < map.u.list->num; ++i) {
        if (qstrcmp(map.u.list->keys[i], key) == 0)
            return &map.u.list->values[i];
    }
    return nullptr;
}

QString textValue(const mpv_node& map, const char* key)
{
    const mpv_node* value = mapValue(map, key);
    if (!value)
        return {};
    switch (value->format) {
    case MPV_FORMAT_STRING:
        return QString::fromUtf8(value->u.string);
    // Ids arrive as integers, so 2 becomes "2" and can be compared with the text ids in pick.
    case MPV_FORMAT_INT64:
        return QString::number(value->u.int64);
    default:
        return {};
    }
}

bool flagValue(const mpv_node& map, const char* key)
{
    const mpv_node* value = mapValue(map, key);
    return value && value->format == MPV_FORMAT_FLAG && value->u.flag;
}

} // namespace

MpvTrackList MpvTrackList::fromNode(const mpv_node* node)
{
    MpvTrackList tracks;
    if (!node || node->format != MPV_FORMAT_NODE_ARRAY || !node->u.list)
        return tracks;
    for (int i = 0; i < node->u.list->num; ++i) {
        const mpv_node& entry = node->u.list->values[i];
        const QString type = textValue(entry, "type");
        const MediaTrack track{textValue(entry, "id"), textValue(entry, "title"), textValue(entry, "lang")};
        const bool playing = flagValue(entry, "selected");
        // Other types, such as video, are skipped.
        if (type == u"audio") {
            tracks.audio.append(track);
            if (playing)
                tracks.playingAudio = track.id;
        } else if (type == u"sub") {
            tracks.subtitles.append(track);
            if (playing)
                tracks.playingSubtitle = track.id;
        }
    }
    return tracks;
}

MediaTrack MpvTrackList::pick(const QList<MediaTrack>& tracks, const QString& playing, const QString& choice)
{
    // With playing "" and choice "no" the "no" entry is sought; an id absent from the list falls
    // through to the automatic entry.
    const QString id = !playing.isEmpty() ? playing : choice == u"no" ? u"no"_s : u"auto"_s;
    for (const MediaTrack& track : tracks) {
        if (track.id == id)
            return track;
    }
    return MediaTrack::automatic();
}
