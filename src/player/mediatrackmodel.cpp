/*
 * Presents a track list and its selection as rows with roles. setTracks() chooses between a full
 * reset and updates of single rows, and data() works out the selected mark by comparing each track
 * with m_selected.
 */
#include "player/mediatrackmodel.h"

void MediaTrackModel::setTracks(const QList<MediaTrack>& tracks, const MediaTrack& selected)
{
    if (tracks != m_tracks) {
        beginResetModel();
        m_tracks = tracks;
        // Set inside the reset, so views reading the new rows find the matching selection.
        m_selected = selected;
        endResetModel();
        return;
    }
    if (selected == m_selected)
        return;
    const MediaTrack old = std::exchange(m_selected, selected);
    for (int row = 0; row < m_tracks.size(); ++row) {
        // Both the row losing the mark and the one gaining it are announced; equal duplicates are
        // all marked, so all are updated.
        if (m_tracks[row] == old || m_tracks[row] == selected)
            Q_EMIT dataChanged(index(row), index(row), {SelectedRole});
    }
}

int MediaTrackModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a row of this flat list and has no children.
    return parent.isValid() ? 0 : int(m_tracks.size());
}

QVariant MediaTrackModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const MediaTrack& track = m_tracks[index.row()];
    switch (role) {
    case IdRole:
        return track.id;
    case TitleRole:
    case Qt::DisplayRole:
        return track.title;
    case LanguageRole:
        return track.language;
    case SelectedRole:
        return track == m_selected;
    default:
        return {};
    }
}

QHash<int, QByteArray> MediaTrackModel::roleNames() const
{
    return {
        {IdRole, "trackId"}, {TitleRole, "title"}, {LanguageRole, "language"}, {SelectedRole, "selected"}};
}
