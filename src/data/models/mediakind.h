#pragma once

#include <QString>
#include <QStringView>
#include <optional>

// What a listing holds. The name is part of cache keys, so it never changes.
enum class MediaKind { live, movie, series };

QString mediaKindName(MediaKind kind);
std::optional<MediaKind> mediaKindFromName(QStringView name);
