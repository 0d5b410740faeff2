#include "realdata.h"

#include <QDir>

QString RealData::folder()
{
    const QString named = qEnvironmentVariable("ONDRIL_REALDATA");
    // The default keeps its "..": the checkout may sit behind a symlink, and the folder beside it is
    // the physical one.
    return named.isEmpty() ? QStringLiteral(ONDRIL_DEFAULT_REALDATA) : QDir::fromNativeSeparators(named);
}

QString RealData::path(const QString& relative)
{
    return QDir(folder()).filePath(relative);
}

bool RealData::present()
{
    return QDir(folder()).exists();
}
