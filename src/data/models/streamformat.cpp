/*
 * Converts stream formats to their names and back; reading a name compares it with the output of
 * streamFormatName, so the spellings live in one place. The match is case-sensitive.
 */
#include "data/models/streamformat.h"

using namespace Qt::StringLiterals;

QString streamFormatName(StreamFormat format)
{
    switch (format) {
    case StreamFormat::automatic:
        return u"auto"_s;
    case StreamFormat::ts:
        return u"ts"_s;
    case StreamFormat::hls:
        return u"hls"_s;
    }
    return {};
}

std::optional<StreamFormat> streamFormatFromName(QStringView name)
{
    for (auto format : {StreamFormat::automatic, StreamFormat::ts, StreamFormat::hls}) {
        if (name == streamFormatName(format))
            return format;
    }
    return std::nullopt;
}
