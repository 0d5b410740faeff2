/*
 * Builds the two kinds of progress value and derives from them a fraction kept within 0 to 1 and a
 * size text.
 */
#include "data/repo/catalogloadprogress.h"

#include <algorithm>

CatalogLoadProgress CatalogLoadProgress::download(qint64 received, std::optional<qint64> total)
{
    return {true, received, total, 0};
}

CatalogLoadProgress CatalogLoadProgress::parsing(qint64 items, qint64 readBytes, std::optional<qint64> fileBytes)
{
    return {false, readBytes, fileBytes, items};
}

std::optional<double> CatalogLoadProgress::fraction() const
{
    if (!totalBytes || *totalBytes <= 0)
        return std::nullopt;
    return std::clamp(double(receivedBytes) / double(*totalBytes), 0.0, 1.0);
}

QString CatalogLoadProgress::megabytes() const
{
    // 1048576 is the number of bytes in a MiB, so 13107200 bytes give "12.5".
    return QString::number(double(receivedBytes) / 1048576.0, 'f', 1);
}
