#pragma once

#include <QString>
#include <QStringView>
#include <optional>

// The container asked of the panel for live streams. `automatic` stands for the name "auto", a C++ keyword.
enum class StreamFormat { automatic, ts, hls };

QString streamFormatName(StreamFormat format);
std::optional<StreamFormat> streamFormatFromName(QStringView name);
