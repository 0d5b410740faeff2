#pragma once

#include <QTemporaryDir>
#include <gtest/gtest.h>

// A fresh folder per test, removed afterwards.
class TempDirTest : public ::testing::Test
{
protected:
    QTemporaryDir tempDir;
    QString path(const QString& name) const { return tempDir.filePath(name); }
};
