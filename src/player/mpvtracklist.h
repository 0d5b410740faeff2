#pragma once

#include "player/mediatrack.h"

#include <QList>
#include <QString>

struct mpv_node;

// The audio and subtitle tracks of libmpv's "track-list" property, each list led by the "auto"
// and "no" entries, with the ids of the tracks that play.
struct MpvTrackList
{
    QList<MediaTrack> audio{MediaTrack::automatic(), MediaTrack::none()};
    QList<MediaTrack> subtitles{MediaTrack::automatic(), MediaTrack::none()};
    QString playingAudio;
    QString playingSubtitle;

    // An absent or malformed node gives the two fixed entries only.
    static MpvTrackList fromNode(const mpv_node* node);

    // The entry for what plays: the playing track, else "no" when the choice ("aid"/"sid") switched
    // tracks off, else "auto".
    static MediaTrack pick(const QList<MediaTrack>& tracks, const QString& playing, const QString& choice);
};
