/*
 * Moves an older data folder to the store's place, or copies its files when the move fails. adopt
 * acts only if the store folder holds nothing and the old one holds something, so existing data is
 * never merged or replaced. It has to run before the store creates files of its own.
 */
#include "data/store/legacydata.h"

#include "core/errortext.h"
#include "core/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace LegacyData {

namespace {

constexpr auto everything = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;

bool holdsSomething(const QString& path)
{
    // Hidden and system entries count too, so a folder with just a dot file is not taken for
    // empty.
    const QDir dir(path);
    return dir.exists() && !dir.isEmpty(everything);
}

// Regular files directly inside the old folder; sub-folders stay behind.
void copyFiles(const QString& from, const QString& to)
{
    if (!QDir().mkpath(to))
        throw std::runtime_error((u"Could not create "_s + QDir::toNativeSeparators(to)).toStdString());
    const QFileInfoList files = QDir(from).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo& file : files) {
        QFile source(file.filePath());
        // QFile::copy does not overwrite; a name already present in the target is an error like
        // any other.
        if (!source.copy(QDir(to).filePath(file.fileName())))
            throw std::runtime_error((u"Could not copy "_s + QDir::toNativeSeparators(file.filePath()) +
                                      u": "_s + source.errorString())
                                         .toStdString());
    }
}

} // namespace

void adopt(const QString& storeDirectory, const QString& legacyDirectory)
{
    if (holdsSomething(storeDirectory) || !holdsSomething(legacyDirectory))
        return;

    QDir fs;
    // The check above found nothing in this folder, and rmdir removes only empty ones. It must go
    // so that the rename finds its target name free.
    if (QDir(storeDirectory).exists())
        fs.rmdir(storeDirectory);
    // A rename needs the new parent to exist; on a first start it may not yet.
    fs.mkpath(QFileInfo(storeDirectory).path());
    if (fs.rename(legacyDirectory, storeDirectory)) {
        log().info(u"store"_s, u"moved data from the previous app name"_s);
        return;
    }
    // A rename can fail, for example between two file systems. Copying leaves the old folder as it
    // was.
    try {
        copyFiles(legacyDirectory, storeDirectory);
        log().info(u"store"_s, u"copied data from the previous app name"_s);
    } catch (...) {
        log().error(u"store.migrate"_s, describeException(std::current_exception()), StackTrace::current());
    }
}

} // namespace LegacyData
