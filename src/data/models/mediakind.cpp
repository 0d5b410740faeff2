/*
 * Converts media kinds to their fixed names and back.
 */
#include "data/models/mediakind.h"

using namespace Qt::StringLiterals;

QString mediaKindName(MediaKind kind)
{
    switch (kind) {
    case MediaKind::live:
        return u"live"_s;
    case MediaKind::movie:
        return u"movie"_s;
    case MediaKind::series:
        return u"series"_s;
    }
    return {};
}

std::optional<MediaKind> mediaKindFromName(QStringView name)
{
    // Matching through mediaKindName keeps one spelling for both directions; a new kind must be
    // added to this list too.
    for (auto kind : {MediaKind::live, MediaKind::movie, MediaKind::series}) {
        if (name == mediaKindName(kind))
            return kind;
    }
    return std::nullopt;
}
