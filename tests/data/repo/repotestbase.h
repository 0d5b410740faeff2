#pragma once

#include "core/gzip.h"
#include "data/store/localstore.h"
#include "support/taskrunner.h"
#include "support/tempdir.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

// A store in a temporary folder, with helpers to look at and plant its documents directly.
class StoreTest : public TempDirTest
{
protected:
    // Each call is a new handle over the same folder, as a new run would make.
    LocalStore openStore() const
    {
        Result<LocalStore> opened = runTask(LocalStore::open(path(QStringLiteral("store"))));
        EXPECT_TRUE(opened.isOk());
        return opened.value();
    }

    QString documentPath(const QString& name) const
    {
        return QDir(path(QStringLiteral("store"))).filePath(name + QStringLiteral(".json"));
    }

    // The document's JSON text, decompressed; empty when there is none.
    QByteArray documentText(const QString& name) const
    {
        QFile file(documentPath(name));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QByteArray bytes = file.readAll();
        return Gzip::looksCompressed(bytes) ? Gzip::decompress(bytes).value_or(QByteArray()) : bytes;
    }

    void plantDocument(const QString& name, const QByteArray& json) const
    {
        QFile file(documentPath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(json);
    }

    LocalStore store = openStore();
};
