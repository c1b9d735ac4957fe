#include "ProgramFolders.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using DV::Platform::ProgramFolders;

namespace {

// An installed program finds its data in share/dorvanel of its own prefix, whatever the
// prefix; a program in the build tree finds it beside itself.
TEST(ProgramFoldersTest, DataFolderIsTheInstalledOneWhenPresent)
{
    struct Case {
        const char *program;
        const char *made;
        const char *expected;
    };
    const Case cases[] = {
        {"opt/dorvanel/bin", "opt/dorvanel/share/dorvanel/Hlp", "opt/dorvanel/share/dorvanel"},
        {"other prefix/bin", "other prefix/share/dorvanel", "other prefix/share/dorvanel"},
        {"build/bin", "build/bin/Hlp", "build/bin"},
        {"nodata/bin", "nodata/bin", "nodata/bin"},
    };
    for (const Case &c : cases) {
        QTemporaryDir root;
        ASSERT_TRUE(QDir(root.path()).mkpath(QString::fromUtf8(c.made)));
        EXPECT_EQ(ProgramFolders::dataFolder(root.filePath(QString::fromUtf8(c.program))),
                  root.filePath(QString::fromUtf8(c.expected)))
            << c.program;
    }
}

TEST(ProgramFoldersTest, ProgramFolderIsTheRunningProgramsFolder)
{
    EXPECT_TRUE(QDir(ProgramFolders::programFolder()).exists(QStringLiteral("dvplatform_tests")));
}

} // namespace
