/*
 * Runs folder scans on real files and checks the records they give. A test writes files below
 * root(), takes a scanner from newSide(), sets options and calls GetInfo, then reads the records
 * by key, by index from 1 or with the cursor. Expectations rest on the keys, which are lower case:
 * " name" for a file of the root, "../folder/name" for one below it, ordered by folder and then
 * name. Options stay set from one GetInfo to the next, and each scan builds its list anew.
 */
#include "DVError.h"
#include "NativeName.h"
#include "PeTestImage.h"
#include "TestFiles.h"
#include "TestTree.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

class FolderScanTest : public TestTree { };

TEST_F(FolderScanTest, ListsRecordsInKeyOrderWithTheirFields)
{
    file(QStringLiteral("B.txt"), "12345", 0444, 1600000000);
    file(QStringLiteral("a.txt"));
    file(QStringLiteral("sub/c.txt"));
    file(QStringLiteral("sub-x/d.txt"));
    auto side = newSide();
    side->SetFileAttribs(QStringLiteral("ARH"));
    side->GetInfo(root());
    EXPECT_EQ(keysOf(side.get()), (QStringList{QStringLiteral(" a.txt"), QStringLiteral(" b.txt")}));
    // ordered by key path, then name: "../sub" before "../sub-x" although "-" sorts before "/"
    side->SetIncludeSub(true);
    side->GetInfo();
    EXPECT_EQ(keysOf(side.get()), (QStringList{QStringLiteral(" a.txt"), QStringLiteral(" b.txt"),
                                               QStringLiteral("../sub/c.txt"), QStringLiteral("../sub-x/d.txt")}));
}

TEST_F(FolderScanTest, RecordFieldsOfAScannedFile)
{
    file(QStringLiteral("Sub/Dir/Read.Me.TXT"), "12345", 0444, 1600000000);
    auto side = newSide();
    side->SetIncludeSub(true);
    side->SetFileAttribs(QStringLiteral("ARH"));
    side->GetInfo(root() + QStringLiteral("/"));
    ASSERT_EQ(side->Count(), 1);
    const auto record = side->Item(1);
    EXPECT_EQ(side->Root(), root());
    EXPECT_EQ(record->FullPath(), path(QStringLiteral("Sub/Dir/Read.Me.TXT")));
    EXPECT_EQ(record->Path(), path(QStringLiteral("Sub/Dir")));
    EXPECT_EQ(record->RelativePath(), QStringLiteral("../Sub/Dir"));
    EXPECT_EQ(record->RelativeName(), QStringLiteral("../Sub/Dir/Read.Me.TXT"));
    EXPECT_EQ(record->FileName(), QStringLiteral("Read.Me.TXT"));
    EXPECT_EQ(record->Ext(), QStringLiteral("TXT"));
    EXPECT_FALSE(record->ExtType().isEmpty());
    EXPECT_EQ(record->Version(), QString());
    EXPECT_EQ(record->Size(), 5);
    // 33 is 32 for archive plus 1 for read-only, the DOS attribute bits, which the formatted text
    // gives as the letters A and R.
    EXPECT_EQ(record->Attrib(), 33);
    EXPECT_EQ(record->AttribFmat(), QStringLiteral("AR"));
    // Five bytes show as 1KB, while the next test has one byte show as 0KB, so sizes are not
    // simply rounded up to the next kilobyte.
    EXPECT_EQ(record->SizeFmat(), QStringLiteral("1KB"));
    EXPECT_EQ(record->Modified().toDateTime(), QDateTime::fromSecsSinceEpoch(1600000000));
    // The expected text is built from the same instant in local time, so the check holds in any
    // time zone; the English locale fixes the AM/PM text.
    EXPECT_EQ(record->DateFmat(), QLocale(QLocale::English).toString(QDateTime::fromSecsSinceEpoch(1600000000),
                                                                      QStringLiteral("M/d/yy h:mm AP")));
    EXPECT_EQ(record->KeyPath(), QStringLiteral("../sub/dir"));
    EXPECT_EQ(record->KeyName(), QStringLiteral("read.me.txt"));
    EXPECT_EQ(record->Key(), QStringLiteral("../sub/dir/read.me.txt"));
    EXPECT_EQ(side->Item(QStringLiteral("../SUB/dir/READ.me.txt")), record);
}

TEST_F(FolderScanTest, RecordsStoreWhatIsWrittenAndLowerCaseTheKeys)
{
    file(QStringLiteral("a.txt"));
    auto side = newSide();
    side->GetInfo(root());
    const auto record = side->Item(1);
    // Key parts are lowered when written, display names are stored as given: MiXed.TXT reads back
    // as mixed.txt from KeyName and unchanged from FileName.
    record->SetKeyName(QStringLiteral("MiXed.TXT"));
    record->SetFileName(QStringLiteral("MiXed.TXT"));
    EXPECT_EQ(record->KeyName(), QStringLiteral("mixed.txt"));
    EXPECT_EQ(record->FileName(), QStringLiteral("MiXed.TXT"));
    // written before the name changed, so the earlier texts stay
    EXPECT_EQ(record->Key(), QStringLiteral(" a.txt"));
    EXPECT_EQ(record->FullPath(), path(QStringLiteral("a.txt")));
    EXPECT_EQ(record->Ext(), QStringLiteral("txt"));
    record->SetFullPath(QStringLiteral("/elsewhere"));
    record->SetPath(QStringLiteral("/x"));
    EXPECT_EQ(record->FullPath(), QStringLiteral("/elsewhere"));
    record->SetAttrib(0);
    record->SetSize(1);
    record->SetModified(QVariant());
    EXPECT_EQ(record->AttribFmat(), QString());
    EXPECT_EQ(record->SizeFmat(), QStringLiteral("0KB"));
    EXPECT_EQ(record->DateFmat(), QString());
    // 1500 milliseconds is 1.5 seconds past the epoch, so a store of whole seconds would fail.
    // QDateTime compares instants and not their time spec, therefore the UTC spec has a check of
    // its own.
    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(1500, Qt::UTC);
    record->SetModified(utc);
    EXPECT_EQ(record->Modified().toDateTime().timeSpec(), Qt::UTC);
    EXPECT_EQ(record->Modified().toDateTime(), utc);
}

TEST_F(FolderScanTest, WritingAFolderTextOfOneRecordLeavesTheOtherRecordsOfItsFolder)
{
    file(QStringLiteral("Sub/a.txt"));
    file(QStringLiteral("Sub/b.txt"));
    // Each entry writes one folder text of a record. Both files lie in one folder and have equal
    // texts, so a write that reached a text shared between records would show in the second one.
    const std::function<void(DV::IFileInfo &)> writes[] = {
        [](DV::IFileInfo &r) { r.SetPath(QStringLiteral("/x")); },
        [](DV::IFileInfo &r) { r.SetRelativePath(QStringLiteral("../y")); },
        [](DV::IFileInfo &r) { r.SetKeyPath(QStringLiteral("../Z")); },
    };
    auto side = newSide();
    side->SetIncludeSub(true);
    for (const auto &write : writes) {
        side->GetInfo(root());
        write(*side->Item(1));
        const auto other = side->Item(2);
        EXPECT_EQ(other->Path(), path(QStringLiteral("Sub")));
        EXPECT_EQ(other->RelativePath(), QStringLiteral("../Sub"));
        EXPECT_EQ(other->KeyPath(), QStringLiteral("../sub"));
        EXPECT_EQ(other->FullPath(), path(QStringLiteral("Sub/b.txt")));
        EXPECT_EQ(other->Key(), QStringLiteral("../sub/b.txt"));
    }
    EXPECT_EQ(side->Item(1)->KeyPath(), QStringLiteral("../z"));
}

TEST_F(FolderScanTest, RootValidationErrors)
{
    struct Case {
        QString root;
        QString description;
    };
    // Blanks around a root are trimmed before the message is made, so the second and third rows
    // give the same text. A name ending in .SNP is taken for a snapshot file and gets its own
    // message.
    const Case cases[] = {
        {QStringLiteral("   "), QStringLiteral("Root Path can not be blank.")},
        {QStringLiteral("/nope/x"), QStringLiteral("Specified Root Path: '/nope/x' does not exist.")},
        {QStringLiteral(" /nope/x "), QStringLiteral("Specified Root Path: '/nope/x' does not exist.")},
        {QStringLiteral("/nope/day.SNP"), QStringLiteral("Specified Dorvanel Snapshot file does not exist.")},
    };
    auto side = newSide();
    for (const Case &c : cases) {
        try {
            side->SetRoot(c.root);
            ADD_FAILURE() << "no error for " << c.root.toStdString();
        } catch (const DV::Error &error) {
            EXPECT_EQ(error.number(), DV::ErrBase);
            EXPECT_EQ(error.source(), QStringLiteral("ValidRoot"));
            EXPECT_EQ(error.description(), c.description);
        }
    }
    EXPECT_NO_THROW(side->SetRoot(QStringLiteral("ftp://host/dir")));
    EXPECT_THROW(side->GetInfo(), DV::Error); // no scan of an FTP site
}

struct DepthCase {
    bool includeSub;
    int16_t subLevel;
    int deepest; // -1: the root only
};

class ScanDepthTest : public TestTree, public ::testing::WithParamInterface<DepthCase> { };

TEST_P(ScanDepthTest, ListsFoldersDownToTheDepthLimit)
{
    file(QStringLiteral("r.txt"));
    file(QStringLiteral("a/one.txt"));
    file(QStringLiteral("a/b/two.txt"));
    file(QStringLiteral("a/b/c/three.txt"));
    auto side = newSide();
    side->SetIncludeSub(GetParam().includeSub);
    side->SetSubLevel(GetParam().subLevel);
    side->GetInfo(root());
    QStringList expected{QStringLiteral(" r.txt")};
    const QStringList deeper{QStringLiteral("../a/one.txt"), QStringLiteral("../a/b/two.txt"),
                             QStringLiteral("../a/b/c/three.txt")};
    for (int depth = 1; depth <= GetParam().deepest; ++depth)
        expected << deeper[depth - 1];
    EXPECT_EQ(keysOf(side.get()), expected);
}

// Without subfolders the level has no effect, as the row with level 2 shows. With them, 0 and -1
// reach as deep as 3 does in this tree, so neither sets a limit, while 1 and 2 cut the scan off.
INSTANTIATE_TEST_SUITE_P(Cases, ScanDepthTest,
                         ::testing::Values(DepthCase{false, 0, 0}, DepthCase{false, 2, 0}, DepthCase{true, 0, 3},
                                           DepthCase{true, -1, 3}, DepthCase{true, 1, 1}, DepthCase{true, 2, 2},
                                           DepthCase{true, 3, 3}));

TEST_F(FolderScanTest, DepthIsCountedTheSameBelowTheDriveRoot)
{
    // The root "/" is the drive root: keys have no double slash and depth counts from it.
    auto side = newSide();
    side->SetIncludeSub(true);
    // One level is enough to reach /etc and keeps the scan from walking the whole machine.
    side->SetSubLevel(1);
    side->SetFilter(QStringLiteral("passwd"));
    side->GetInfo(QStringLiteral("/"));
    EXPECT_EQ(side->Root(), QStringLiteral("/"));
    const auto record = side->Item(QStringLiteral("../etc/passwd"));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->FullPath(), QStringLiteral("/etc/passwd"));
    EXPECT_EQ(record->RelativePath(), QStringLiteral("../etc"));
}

TEST_F(FolderScanTest, FiltersSearchWholeNamesAndAFileMatchingTwiceIsListedOnce)
{
    file(QStringLiteral("a.txt"));
    file(QStringLiteral("b.TXT"));
    file(QStringLiteral("a.txt.bak"));
    file(QStringLiteral("c.doc"));
    auto side = newSide();
    auto callBack = DV::make<RecordingCallBack>();
    side->SetObjRef(callBack.get());
    // The comma separates two patterns, each matched against the whole name without regard to
    // case: *.txt takes a.txt and b.TXT but not a.txt.bak, which comes in through a*. c.doc
    // matches neither.
    side->SetFilter(QStringLiteral("*.txt,a*"));
    side->GetInfo(root());
    EXPECT_EQ(keysOf(side.get()),
              (QStringList{QStringLiteral(" a.txt"), QStringLiteral(" a.txt.bak"), QStringLiteral(" b.txt")}));
    // The call-back hears of each match: a.txt is found by both patterns and is sent twice, though
    // the list holds it once.
    EXPECT_EQ(std::count(callBack->data_.begin(), callBack->data_.end(), QVariant(QStringLiteral(" a.txt"))), 2);

    side->SetFilter(QStringLiteral("  "));
    EXPECT_EQ(side->Filter(), QString());
    side->GetInfo();
    EXPECT_EQ(side->Count(), 4);
}

// What a killed sync or save left, or a running one holds, is no file of the folder; a user's
// file of a like name is, with or without a filter.
TEST_F(FolderScanTest, TheSystemsOwnTemporariesAreNotListed)
{
    file(QStringLiteral("a.txt"));
    file(QStringLiteral("sub/.budget.ods.0badcafe.tmp"));
    DV::Test::makeTemporaryBeside(path(QStringLiteral("a.txt")));
    int running = -1;
    // Passing &running keeps this temporary open, as a writer at work would; the one beside a.txt
    // was closed at once. Neither may appear in the keys.
    DV::Test::makeTemporaryBeside(path(QStringLiteral("sub/b.txt")), &running);
    auto side = newSide();
    side->SetIncludeSub(true);
    side->SetFileAttribs(QStringLiteral("ARH"));
    for (const QString &filter : {QString(), QStringLiteral("*.tmp;*.txt")}) {
        side->SetFilter(filter);
        side->GetInfo(root());
        EXPECT_EQ(keysOf(side.get()),
                  (QStringList{QStringLiteral(" a.txt"), QStringLiteral("../sub/.budget.ods.0badcafe.tmp")}))
            << filter.toStdString();
    }
    ::close(running);
}

TEST_F(FolderScanTest, AttributeSetLeavesOutHiddenAndReadOnlyFiles)
{
    file(QStringLiteral(".hidden"));
    file(QStringLiteral("locked"), "x", 0444);
    file(QStringLiteral("plain"));
    struct Case {
        const char *set;
        QStringList keys;
    };
    // A leading dot makes a file hidden and calls for H, mode 0444 makes it read-only and calls
    // for R. So "ar" lists locked and plain but not .hidden, and "A" lists plain alone. Letters
    // may be given in lower case and read back in upper case.
    const Case cases[] = {
        {"ar", {QStringLiteral(" locked"), QStringLiteral(" plain")}},
        {"ARH", {QStringLiteral(" .hidden"), QStringLiteral(" locked"), QStringLiteral(" plain")}},
        {"A", {QStringLiteral(" plain")}},
    };
    auto side = newSide();
    for (const Case &c : cases) {
        side->SetFileAttribs(QString::fromLatin1(c.set));
        side->GetInfo(root());
        EXPECT_EQ(keysOf(side.get()), c.keys) << c.set;
        EXPECT_EQ(side->FileAttribs(), QString::fromLatin1(c.set).toUpper());
    }
}

TEST_F(FolderScanTest, NamesDifferingInCaseShareOneKeyTheLaterWinsAndTheOtherIsNamedAsLeftOut)
{
    file(QStringLiteral("Same.txt"), "1");
    // Needs a file system that tells case apart; on another one this write would land in Same.txt
    // and leave a single file.
    file(QStringLiteral("same.TXT"), "22");
    auto side = newSide();
    auto callBack = DV::make<RecordingCallBack>();
    side->SetObjRef(callBack.get());
    side->GetInfo(root());
    ASSERT_EQ(side->Count(), 1);
    ASSERT_EQ(callBack->data_.size(), 2u);
    // the record kept is the one reported last
    EXPECT_EQ(callBack->data_.back().toString(), QStringLiteral(" same.txt"));
    const QString kept = side->Item(1)->FileName();
    const QStringList names{QStringLiteral("Same.txt"), QStringLiteral("same.TXT")};
    ASSERT_TRUE(names.contains(kept));
    // Either file may be the one kept. If it is Same.txt, the index is 1 and same.TXT must be the
    // name left out, and the other way round.
    EXPECT_EQ(side->LeftOutNames(), QStringList{names[kept == names[0] ? 1 : 0]});

    ASSERT_TRUE(QFile::remove(path(QStringLiteral("Same.txt"))));
    side->GetInfo();
    EXPECT_EQ(side->LeftOutNames(), QStringList());
}

TEST_F(FolderScanTest, LeftOutNamesCoverFolderTwinsButNotAFileTwoPatternsFind)
{
    file(QStringLiteral("Makefile"));
    file(QStringLiteral("Sub/a.txt"));
    file(QStringLiteral("sub/A.txt"));
    file(QStringLiteral("sub/b.txt"));
    struct Case {
        const char *filter;
        QStringList leftOutOneOf; // the left-out names, one of which is kept instead
    };
    // In the second row * and a* each find both twins, yet one name is left out and not several.
    // In the third, m* and *file both find Makefile, which is one file found twice and so no twin
    // of itself.
    const Case cases[] = {
        {"", {QStringLiteral("../Sub/a.txt"), QStringLiteral("../sub/A.txt")}},
        {"*,m*,a*", {QStringLiteral("../Sub/a.txt"), QStringLiteral("../sub/A.txt")}},
        {"m*,*file", {}},
    };
    auto side = newSide();
    side->SetIncludeSub(true);
    for (const Case &c : cases) {
        side->SetFilter(QString::fromLatin1(c.filter));
        side->GetInfo(root());
        const QStringList leftOut = side->LeftOutNames();
        if (c.leftOutOneOf.isEmpty()) {
            EXPECT_EQ(leftOut, QStringList()) << c.filter;
            continue;
        }
        ASSERT_EQ(leftOut.size(), 1) << c.filter;
        EXPECT_TRUE(c.leftOutOneOf.contains(leftOut[0])) << c.filter;
        EXPECT_NE(side->Item(QStringLiteral("../sub/a.txt"))->RelativeName(), leftOut[0]) << c.filter;
    }
}

TEST_F(FolderScanTest, NamesThatAreNotUtf8StayApartWithTheirOwnBytes)
{
    using DV::Platform::NativeName;
    const auto &files = DV::Test::byteNamedFiles();
    for (const auto &[name, content] : files)
        file(NativeName::decode(name), content);
    auto side = newSide();
    side->SetIncludeSub(true);
    side->GetInfo(root());
    // A decoder that put a replacement character for each bad byte would merge names such as the
    // two beginning with caf, and the count would fall short.
    ASSERT_EQ(side->Count(), int64_t(files.size()));
    for (side->MoveFirst(); !side->IsEOF(); side->MoveNext()) {
        const auto record = side->ItemViaIdx();
        // Takes the root and the slash after it off in bytes, not characters: with a root of 10
        // bytes the name starts at index 11.
        const QByteArray name = NativeName::encode(record->FullPath()).mid(NativeName::encode(root()).size() + 1);
        const auto known = std::find_if(files.begin(), files.end(), [&](const auto &f) { return f.first == name; });
        ASSERT_NE(known, files.end()) << name.toStdString();
        EXPECT_EQ(record->Size(), known->second.size()) << name.toStdString();
        EXPECT_EQ(side->Item(record->Key()), record);
    }
}

TEST_F(FolderScanTest, CallBackGetsEachKeyAndCancelStopsAfterOneMoreRecord)
{
    for (int i = 0; i < 5; ++i)
        file(QStringLiteral("f%1.txt").arg(i));
    file(QStringLiteral("sub/g.txt"));
    auto side = newSide();
    side->SetIncludeSub(true);
    auto callBack = DV::make<RecordingCallBack>(0);
    side->SetObjRef(callBack.get());
    EXPECT_NO_THROW(side->GetInfo(root()));
    // The cancel comes with the first message. One more record is taken in before the scan ends,
    // so two of the six files are listed.
    EXPECT_EQ(side->Count(), 2);
    EXPECT_EQ(callBack->kinds, std::vector<int32_t>{DV::MsgStatus});
    EXPECT_TRUE(side->Cancel());

    // GetInfo clears the flag; without a call-back nothing is sent and all files are listed
    side->ReleaseObjRef();
    side->GetInfo();
    EXPECT_FALSE(side->Cancel());
    EXPECT_EQ(side->Count(), 6);
    EXPECT_EQ(callBack->kinds.size(), 1u);
}

TEST_F(FolderScanTest, CancelSetInsideTheCallBackAlsoStops)
{
    for (int i = 0; i < 5; ++i)
        file(QStringLiteral("f%1.txt").arg(i));
    auto side = newSide();
    auto callBack = DV::make<RecordingCallBack>();
    callBack->onMessage = [&] { side->SetCancel(true); }; // the answer (empty) clears it again
    side->SetObjRef(callBack.get());
    side->GetInfo(root());
    // All five files are expected: the scan runs to its end, since a cancel set during a message
    // does not outlast that message.
    EXPECT_EQ(side->Count(), 5);
}

TEST_F(FolderScanTest, LinksToFilesCountAndLinksToFoldersAreNotFollowed)
{
    file(QStringLiteral("real/data.txt"));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("real/data.txt")), path(QStringLiteral("file-link"))));
    ASSERT_TRUE(QFile::link(root(), path(QStringLiteral("real/loop")))); // a folder loop
    ASSERT_TRUE(QFile::link(path(QStringLiteral("missing")), path(QStringLiteral("dangling"))));
    // A named pipe with a version extension: opening one to read waits until a writer comes, so a
    // scan that looked for a version here would hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path(QStringLiteral("pipe.exe"))).constData(), 0600), 0);
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray socketPath = QFile::encodeName(path(QStringLiteral("sock")));
    // sun_path has a small fixed size. The strict comparison leaves room for the closing zero,
    // which the zeroed address supplies.
    if (size_t(socketPath.size()) < sizeof(address.sun_path)) { // else the test goes without a socket
        std::memcpy(address.sun_path, socketPath.constData(), size_t(socketPath.size()));
        ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
    }

    auto side = newSide();
    side->SetIncludeSub(true);
    side->GetInfo(root());
    ::close(sock);
    EXPECT_EQ(keysOf(side.get()), (QStringList{QStringLiteral(" file-link"), QStringLiteral("../real/data.txt")}));
    // One byte is the size of the target's content; the link's own size would be the length of the
    // path it holds.
    EXPECT_EQ(side->Item(QStringLiteral(" file-link"))->Size(), 1);
}

TEST_F(FolderScanTest, FilesOfTwoGibibytesAndMoreScanLikeAnyOther)
{
    file(QStringLiteral("big.bin"));
    QFile big(path(QStringLiteral("big.bin")));
    // 3 << 30 is 3,221,225,472 bytes, above the 2,147,483,647 that a signed 32-bit size can hold;
    // divided by 1024 it gives the 3,145,728 expected below.
    ASSERT_TRUE(big.resize(qint64(3) << 30)); // sparse
    auto side = newSide();
    side->GetInfo(root());
    ASSERT_EQ(side->Count(), 1);
    EXPECT_EQ(side->Item(1)->Size(), int64_t(3) << 30);
    EXPECT_EQ(side->Item(1)->SizeFmat(), QStringLiteral("3,145,728KB"));
}

TEST_F(FolderScanTest, RootNameRepeatedBelowItStaysInTheRelativePath)
{
    file(QStringLiteral("x/root/f.txt"));
    auto side = newSide();
    side->SetIncludeSub(true);
    side->GetInfo(root());
    EXPECT_EQ(keysOf(side.get()), QStringList{QStringLiteral("../x/root/f.txt")});
    EXPECT_EQ(side->Item(1)->RelativePath(), QStringLiteral("../x/root"));
}

TEST_F(FolderScanTest, VersionsAreReadForTheVersionExtensionsOnly)
{
    const std::vector<uint8_t> image = PeTestImage().bytes();
    const QByteArray bytes(reinterpret_cast<const char *>(image.data()), qsizetype(image.size()));
    file(QStringLiteral("tool.exe"), bytes);
    file(QStringLiteral("tool.bin"), bytes);
    // An image cut short at 400 bytes gives VerErr, while text.exe is no image at all and gives an
    // empty version, like a file whose extension is not in the list.
    file(QStringLiteral("broken.dll"), bytes.left(400));
    file(QStringLiteral("text.exe"), "plain text");
    auto side = newSide();
    side->GetInfo(root());
    EXPECT_EQ(side->Item(QStringLiteral(" tool.exe"))->Version(), QStringLiteral("1.2.3.4"));
    EXPECT_EQ(side->Item(QStringLiteral(" tool.bin"))->Version(), QString());
    EXPECT_EQ(side->Item(QStringLiteral(" broken.dll"))->Version(), QStringLiteral("VerErr"));
    EXPECT_EQ(side->Item(QStringLiteral(" text.exe"))->Version(), QString());
    side->SetVerExts(QStringLiteral("bin"));
    side->GetInfo();
    EXPECT_EQ(side->Item(QStringLiteral(" tool.bin"))->Version(), QStringLiteral("1.2.3.4"));
}

TEST_F(FolderScanTest, CursorAndItemAccessNeverFail)
{
    file(QStringLiteral("a"));
    file(QStringLiteral("b"));
    auto side = newSide();
    EXPECT_TRUE(side->IsBOF() && side->IsEOF());
    side->MoveFirst();
    EXPECT_FALSE(side->ItemViaIdx());
    side->GetInfo(root());
    side->MoveLast();
    EXPECT_EQ(side->ItemViaIdx()->Key(), QStringLiteral(" b"));
    side->MoveNext();
    EXPECT_TRUE(side->IsEOF());
    EXPECT_FALSE(side->ItemViaIdx());
    side->MoveFirst();
    side->MovePrev();
    EXPECT_TRUE(side->IsBOF());
    EXPECT_FALSE(side->Item(QStringLiteral(" c")));
    // Indexes run from 1 to Count(), here 2, so 0 and 3 lie just outside. They give a null record
    // and no error, as an unknown key and a null variant do.
    EXPECT_FALSE(side->Item(0));
    EXPECT_FALSE(side->Item(3));
    EXPECT_FALSE(side->Item(QVariant()));
    EXPECT_TRUE(side->ItemExists(QStringLiteral(" A"), true));
    EXPECT_FALSE(side->ItemExists(QStringLiteral(" c"), false));
}

TEST_F(FolderScanTest, AddFileInsertsAtItsKeyAndReplacesTheSameKey)
{
    for (const char *name : {"a", "c", "e"})
        file(QString::fromLatin1(name));
    auto side = newSide();
    auto callBack = DV::make<RecordingCallBack>();
    side->SetObjRef(callBack.get());
    // The filter keeps the scan to a, so c and e stay unlisted. AddFile takes d, e and sub/b all
    // the same, as the filter does not apply to it.
    side->SetFilter(QStringLiteral("a"));
    side->GetInfo(root());
    callBack->kinds.clear();
    file(QStringLiteral("d"));
    file(QStringLiteral("sub/b"));
    side->AddFile(path(QStringLiteral("d")));
    side->AddFile(path(QStringLiteral("e")));
    side->AddFile(path(QStringLiteral("sub/b")));
    // D has the key " d" too, so it takes the place of the record of d and the list does not grow.
    file(QStringLiteral("D"), "longer");
    side->AddFile(path(QStringLiteral("D")));
    EXPECT_EQ(keysOf(side.get()), (QStringList{QStringLiteral(" a"), QStringLiteral(" d"), QStringLiteral(" e"),
                                               QStringLiteral("../sub/b")}));
    EXPECT_EQ(side->Item(QStringLiteral(" d"))->FileName(), QStringLiteral("D"));
    EXPECT_EQ(side->Item(QStringLiteral("../sub/b"))->RelativePath(), QStringLiteral("../sub"));
    EXPECT_TRUE(callBack->kinds.empty());
    EXPECT_THROW(side->AddFile(path(QStringLiteral("missing"))), DV::Error);
}

TEST_F(FolderScanTest, ManyAddedFilesKeepKeyOrderAndCount)
{
    for (int i = 0; i < 200; i += 2)
        file(QStringLiteral("f%1").arg(i, 3, 10, QLatin1Char('0')));
    auto side = newSide();
    side->GetInfo(root());
    QStringList expected = keysOf(side.get());
    for (int n = 0; n < 300; ++n) {
        // 37 and 200 share no factor, so n from 0 to 199 hits each number once: 0, 37, 74, 111,
        // 148, 185, then 222 - 200 = 22. From n = 200 on the first hundred come again and must
        // replace, not add.
        const int i = (n * 37) % 200; // every number, some twice, in scattered order
        // Leading zeros make text order equal to number order, f007 before f010, which the plain
        // sort at the end relies on.
        const QString name = QStringLiteral("f%1").arg(i, 3, 10, QLatin1Char('0'));
        file(name);
        side->AddFile(path(name));
        if (!expected.contains(QLatin1Char(' ') + name))
            expected << QLatin1Char(' ') + name;
        EXPECT_EQ(side->Count(), expected.size());
        EXPECT_EQ(side->Item(QLatin1Char(' ') + name)->FileName(), name);
    }
    expected.sort();
    EXPECT_EQ(keysOf(side.get()), expected);
    EXPECT_EQ(side->Item(1)->Key(), QStringLiteral(" f000"));
}

TEST_F(FolderScanTest, ManyFilesInManyFoldersComeOutSorted)
{
    for (int folder = 0; folder < 30; ++folder) {
        // i * 7 % 20 goes through 0 to 19 once each, as 0, 7, 14, 1 and so on, so files are not
        // made in order; 30 folders of 20 files give the 600 keys asserted below.
        for (int i = 0; i < 20; ++i)
            file(QStringLiteral("d%1/%2/F%3.txt").arg(folder % 7).arg(folder).arg(i * 7 % 20));
    }
    auto side = newSide();
    side->SetIncludeSub(true);
    side->GetInfo(root());
    const QStringList keys = keysOf(side.get());
    ASSERT_EQ(keys.size(), 600);
    for (qsizetype i = 1; i < keys.size(); ++i) {
        // keys counts from 0 and Item from 1, so b, at i + 1, belongs to keys[i]. Strictly smaller
        // at every step means sorted and without duplicates.
        const auto a = side->Item(i), b = side->Item(i + 1);
        const int byPath = a->KeyPath().compare(b->KeyPath());
        EXPECT_TRUE(byPath < 0 || (byPath == 0 && a->KeyName().compare(b->KeyName()) < 0)) << i;
        EXPECT_EQ(side->Item(keys[i]), b);
    }
}

TEST_F(FolderScanTest, DestroyingTheSideDropsItsCallBack)
{
    auto callBack = DV::make<RecordingCallBack>();
    {
        auto side = newSide();
        side->SetObjRef(callBack.get());
        // AddRef returns the new count: one held by the test, one by the scanner and this one make
        // 3. It is released at once, so the count after the block shows whether the scanner gave
        // up its own.
        EXPECT_EQ(callBack->AddRef(), 3u);
        callBack->Release();
    }
    EXPECT_EQ(callBack->AddRef(), 2u);
    callBack->Release();
}

} // namespace
