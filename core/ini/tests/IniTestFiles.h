#pragma once

#include "IsolatedFolders.h"
#include "QtPrinters.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

// A temporary folder for action INI files, the registry store (XDG_CONFIG_HOME) and the
// user's temporary folder (TMPDIR).
class IniTestFolder : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }

    QString path(const QString &name) const { return m_folder.filePath(name); }

    QString write(const QString &name, const QByteArray &content) const
    {
        DV::Test::writeFile(path(name), content);
        return path(name);
    }

    static QByteArray read(const QString &filePath) { return DV::Test::readFile(filePath); }

    DV::Test::IsolatedFolders m_folder;
};
