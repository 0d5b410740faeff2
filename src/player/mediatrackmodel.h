#pragma once

#include "player/mediatrack.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

// An engine's audio or subtitle track list for QML lists, with the selected entry marked.
class MediaTrackModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Track lists come from a playback controller")

public:
    enum Role
    {
        IdRole = Qt::UserRole + 1,
        TitleRole,
        LanguageRole,
        SelectedRole
    };

    using QAbstractListModel::QAbstractListModel;

    // Resets the view only when the list itself changed; a new selection updates its rows.
    void setTracks(const QList<MediaTrack>& tracks, const MediaTrack& selected);
    const QList<MediaTrack>& tracks() const { return m_tracks; }
    Q_INVOKABLE MediaTrack at(int row) const { return m_tracks.value(row); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<MediaTrack> m_tracks;
    MediaTrack m_selected;
};
