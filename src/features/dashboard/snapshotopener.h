#pragma once

#include "data/models/mediasnapshot.h"
#include "player/playable.h"

#include <QCoroTask>
#include <QPointer>
#include <chrono>
#include <optional>

class PlaylistClient;
class Session;
class UserDataRepository;

// Turns a snapshot saved in the viewer's data back into something to watch: plays it, fetches it
// first when it was only ever a favourite, opens a series' page, or says why it cannot. Pages open
// through the navigator of the context's QML engine, messages go to its short messages.
class SnapshotOpener
{
public:
    // Completes when the page it opened has closed, or at once when it opened none.
    static QCoro::Task<void> open(QPointer<Session> session, QPointer<QObject> context,
                                  std::optional<MediaSnapshot> snapshot, bool resume);

    // The stored point of the snapshot when resuming and the point is worth resuming; logged either way.
    static std::optional<std::chrono::milliseconds> resumeAt(const UserDataRepository& data,
                                                             const MediaSnapshot& snapshot, bool resume);

    // A film or episode the player saved with its stream id and extension.
    static Playable savedPlayable(const MediaSnapshot& snapshot, const PlaylistClient& client,
                                  std::optional<std::chrono::milliseconds> start);
    // "movie:ID" or "episode:ID", as snapshots were once saved.
    static bool isEarlierForm(const QString& id);
    // A snapshot of the earlier "movie:ID" / "episode:ID" form: the mkv address, the mp4 one as the
    // alternate. None for any other id.
    static std::optional<Playable> earlierFormPlayable(const MediaSnapshot& snapshot,
                                                       const PlaylistClient& client,
                                                       std::optional<std::chrono::milliseconds> start);
};
