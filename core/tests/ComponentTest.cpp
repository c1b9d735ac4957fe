/*
 * Checks the core library from outside, through objects created by identifier and through its
 * exported DllCanUnloadNow. The tests cover creation, the state of a new collection, and the
 * reference counts that decide when a call back is let go and when the library may be unloaded.
 */
#include "ComponentLoader.h"
#include "DVClassFactory.h"
#include "DVComponents.h"
#include "IFileInfoCompare.h"
#include "IFileInfoCompares.h"
#include "IFileInfos.h"
#include "TestTree.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <dlfcn.h>

namespace {

class DVCoreComponent : public TestTree {
protected:
    // The entry point of the library that createObject loaded beside this program.
    static DV::DllCanUnloadNowFn canUnloadNow()
    {
        const QByteArray library =
            QFile::encodeName(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath() + QStringLiteral("/libdvcore.so"));
        // RTLD_NOLOAD only finds a library that is already in the process, so the function belongs
        // to the same instance, and the same object count, that createObject uses.
        void *handle = ::dlopen(library.constData(), RTLD_NOW | RTLD_NOLOAD);
        return handle ? reinterpret_cast<DV::DllCanUnloadNowFn>(::dlsym(handle, "DllCanUnloadNow")) : nullptr;
    }
};

// DVView creates every object by its programmatic identifier; so do these tests.
TEST_F(DVCoreComponent, CreatesEachClassByProgrammaticIdentifier)
{
    EXPECT_TRUE(DV::Platform::createObject<DV::IFileInfos>(QString::fromLatin1(DV::ProgId_FInfos)));
    EXPECT_TRUE(DV::Platform::createObject<DV::IFileInfoCompares>(QString::fromLatin1(DV::ProgId_FInfoCompares)));
    EXPECT_TRUE(DV::Platform::createObject<DV::IFileInfoCompare>(QString::fromLatin1(DV::ProgId_FInfoCompare)));
    // An unknown identifier raises an error instead of giving a null pointer.
    EXPECT_THROW(DV::Platform::createObject<DV::IFileInfos>(QStringLiteral("DVCore.FInfo")), DV::Error);
}

TEST_F(DVCoreComponent, NewSideCollectionHasItsDefaults)
{
    auto infos = newSide();
    EXPECT_EQ(infos->VerExts(), QStringLiteral("exe,dll,ocx,tlb"));
    EXPECT_EQ(infos->Count(), 0);
    EXPECT_TRUE(infos->IsBOF());
    EXPECT_TRUE(infos->IsEOF());
    EXPECT_FALSE(infos->IsSnapshot());
    EXPECT_FALSE(infos->Cancel());
    EXPECT_EQ(infos->SubLevel(), 0);
}

TEST_F(DVCoreComponent, LibraryCountsItsLiveObjectsRecordsIncluded)
{
    file(QStringLiteral("a.txt"));
    auto side = newSide();
    // Fetched after newSide(), because the lookup does not load the library itself.
    const DV::DllCanUnloadNowFn canUnload = canUnloadNow();
    ASSERT_TRUE(canUnload);
    EXPECT_EQ(canUnload(), DV::StatusFalse);
    side->GetInfo(root());
    DV::Ptr<DV::IFileInfo> record = side->Item(1);
    side.reset();
    EXPECT_EQ(canUnload(), DV::StatusFalse); // the record still lives
    record.reset();
    EXPECT_EQ(canUnload(), DV::StatusOk);
}

TEST_F(DVCoreComponent, DestroyingAComparisonDropsItsCallBack)
{
    auto callBack = DV::make<RecordingCallBack>();
    {
        auto comparison = DV::Platform::createObject<DV::IFileInfoCompares>(QString::fromLatin1(DV::ProgId_FInfoCompares));
        comparison->SetObjRef(callBack.get());
        // AddRef serves as a probe for the count: one reference of callBack, one of the comparison
        // and the probe itself make 3. After the comparison is gone the same probe gives 2,
        // without ReleaseObjRef having been called.
        EXPECT_EQ(callBack->AddRef(), 3u);
        callBack->Release();
    }
    EXPECT_EQ(callBack->AddRef(), 2u);
    callBack->Release();
}

} // namespace
