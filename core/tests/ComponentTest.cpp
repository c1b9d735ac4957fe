#include "ComponentLoader.h"
#include "DVComponents.h"
#include "IFileInfoCompare.h"
#include "IFileInfoCompares.h"
#include "IFileInfos.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// DVView creates every object by its programmatic identifier; so do these tests.
TEST(DVCoreComponent, CreatesEachClassByProgrammaticIdentifier)
{
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    EXPECT_TRUE(DV::Platform::createObject<DV::IFileInfos>(QString::fromLatin1(DV::ProgId_FInfos)));
    EXPECT_TRUE(DV::Platform::createObject<DV::IFileInfoCompares>(QString::fromLatin1(DV::ProgId_FInfoCompares)));
    EXPECT_TRUE(DV::Platform::createObject<DV::IFileInfoCompare>(QString::fromLatin1(DV::ProgId_FInfoCompare)));
}

TEST(DVCoreComponent, NewSideCollectionHasItsDefaults)
{
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    auto infos = DV::Platform::createObject<DV::IFileInfos>(QString::fromLatin1(DV::ProgId_FInfos));
    EXPECT_EQ(infos->VerExts(), QStringLiteral("exe,dll,ocx,tlb"));
    EXPECT_EQ(infos->Count(), 0);
    EXPECT_TRUE(infos->IsBOF());
    EXPECT_TRUE(infos->IsEOF());
    EXPECT_FALSE(infos->Item(QStringLiteral(" a.txt")));
}

} // namespace
