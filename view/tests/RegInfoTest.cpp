/*
 * Checks how RegInfo loads, defaults, converts and saves its settings, using a real store instead
 * of a mock. Most tests put raw text in with store(), or set fields through the setters, then call
 * Load() and Save() and look at the outcome both through the getters and directly in the store.
 * The direct look matters because a loader and a saver with matching mistakes would still agree
 * with each other. The tests share one store, so init() clears it before each test function and
 * data row.
 */
#include "ComponentLoader.h"
#include "DVComponents.h"
#include "RegInfo.h"
#include "TestEnvironment.h"

#include <QTest>

#include <sys/inotify.h>
#include <unistd.h>

namespace {

DV::Ptr<DV::ITarvex> tarvex()
{
    return DV::Platform::createObject<DV::ITarvex>(QString::fromLatin1(DV::ProgId_Tarvex));
}

void store(const QString &name, const QString &text)
{
    tarvex()->WriteValue(DV::HiveCurrentUser, RegInfo::SettingsKey, name, text);
}

// The fallback text "<missing>" keeps an absent value apart from one stored as empty text, which
// emptyAttributesAndViewer() relies on.
QVariant stored(const QString &name)
{
    return tarvex()->ReadValue(DV::HiveCurrentUser, RegInfo::SettingsKey, name, QStringLiteral("<missing>"));
}

// Each entry is a name and value pair, with the name first. An invalid result turns into an empty
// list here, so an empty return does not tell a missing key from a key without values.
QStringList storedNames(const QString &subkey)
{
    QStringList names;
    const QVariant pairs = tarvex()->ReadAllValues(DV::HiveCurrentUser, RegInfo::SettingsKey + u'\\' + subkey);
    for (const QVariant &pair : pairs.toList())
        names << pair.toList().value(0).toString();
    return names;
}

} // namespace

class RegInfoTest : public QObject {
    Q_OBJECT

private slots:
    void init() { tarvex()->DeleteKey(DV::HiveCurrentUser, QStringLiteral("SOFTWARE\\Dorvanel")); }
    void defaultsWithoutKey();
    void booleanConversions_data();
    void booleanConversions();
    void savedScalarsReadBack();
    void listsShrinkAndVanish();
    void listWithOtherValueNames();
    void emptyAttributesAndViewer();
    void rejectedTextStopsLoad();
    void webHelpAddressIsASettingWithoutDefault();
    void saveWritesTheStoreOnce();

private:
    TestEnvironment m_env;
};

void RegInfoTest::defaultsWithoutKey()
{
    RegInfo s;
    s.Load();
    QVERIFY(s.IsLoaded());
    // QCOMPARE needs the same type on both sides, hence the int16_t casts.
    QCOMPARE(s.HistCount(), int16_t(10));
    QVERIFY(s.ShowToolbar() && s.ShowLegend() && !s.ShowDiffOnly());
    QVERIFY(s.Size() && s.ModDate() && s.Ver() && !s.Attrib());
    QVERIFY(s.IncMisLft() && s.IncMisRgt() && s.ValidateIniOnSave() && s.IniShowEmailDlg());
    QCOMPARE(s.FileAttribs(), QStringLiteral("ARH"));
    QCOMPARE(s.VerExts(), QStringLiteral("exe,dll,ocx,tlb"));
    QCOMPARE(s.IniErrFile(), QStringLiteral("%TMP%/IniErr.log"));
    QCOMPARE(s.TextViewer(), QStringLiteral("xdg-open"));
    QCOMPARE(s.ZipRatio(), int16_t(5));
    QCOMPARE(s.SyncSide(), 0);
    QVERIFY(s.LeftSideList().isEmpty() && s.FilterList().isEmpty());
}

void RegInfoTest::booleanConversions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expected");
    QTest::newRow("False") << "False" << false;
    QTest::newRow("0") << "0" << false;
    QTest::newRow("1") << "1" << true;
    QTest::newRow("-1") << "-1" << true;
    QTest::newRow("True") << "True" << true;
    QTest::newRow("lower true") << "true" << true;
    QTest::newRow("other number") << "7" << true;
}

// Any accepted spelling is normalised on saving: "-1" loads as true and is written back as "True",
// so the original text is not kept.
void RegInfoTest::booleanConversions()
{
    QFETCH(QString, text);
    QFETCH(bool, expected);
    store(QStringLiteral("ValidateINIOnSave"), text);
    RegInfo s;
    s.Load();
    QCOMPARE(s.ValidateIniOnSave(), expected);
    s.Save();
    QCOMPARE(stored(QStringLiteral("ValidateINIOnSave")).toString(),
             expected ? QStringLiteral("True") : QStringLiteral("False"));
}

void RegInfoTest::savedScalarsReadBack()
{
    {
        // The inner scope destroys this object before the second one loads, so the values below
        // can have come only through the store.
        RegInfo s;
        s.Load();
        s.SetHistCount(4);
        s.SetSubfolders(1);
        s.SetSubLevel(3);
        s.SetFileAttribs(QStringLiteral("ARHS"));
        s.SetAttrib(true);
        s.SetSize(false);
        s.SetSyncSide(1);
        s.SetLastSnpLoc(QStringLiteral("/data/snaps"));
        s.SetZipRatio(9);
        s.Save();
    }
    QCOMPARE(stored(QStringLiteral("History Count")).toString(), QStringLiteral("4"));
    // The trailing space belongs to the value name; without it the lookup would address a
    // different value.
    QCOMPARE(stored(QStringLiteral("FileAttributes ")).toString(), QStringLiteral("ARHS"));
    QCOMPARE(stored(QStringLiteral("Size")).toString(), QStringLiteral("False"));
    QCOMPARE(stored(QStringLiteral("Attribute")).toString(), QStringLiteral("True"));
    RegInfo again;
    again.Load();
    QCOMPARE(again.HistCount(), int16_t(4));
    QCOMPARE(again.Subfolders(), int16_t(1));
    QCOMPARE(again.SubLevel(), int16_t(3));
    QCOMPARE(again.FileAttribs(), QStringLiteral("ARHS"));
    QVERIFY(again.Attrib() && !again.Size());
    QCOMPARE(again.SyncSide(), 1);
    QCOMPARE(again.LastSnpLoc(), QStringLiteral("/data/snaps"));
    QCOMPARE(again.ZipRatio(), int16_t(9));
}

void RegInfoTest::listsShrinkAndVanish()
{
    RegInfo s;
    s.Load();
    s.SetLeftSideList({QStringLiteral("/a"), QStringLiteral("/b"), QStringLiteral("/c")});
    s.Save();
    QCOMPARE(storedNames(QStringLiteral("Left Side List")), (QStringList{"Item0", "Item1", "Item2"}));
    // Going from three entries to one must also remove Item1 and Item2, or a later load would
    // bring "/b" and "/c" back.
    s.SetLeftSideList({QStringLiteral("/z")});
    s.Save();
    QCOMPARE(storedNames(QStringLiteral("Left Side List")), QStringList{"Item0"});
    RegInfo reread;
    reread.Load();
    QCOMPARE(reread.LeftSideList(), QStringList{"/z"});
    s.SetLeftSideList({});
    s.Save();
    QVERIFY(storedNames(QStringLiteral("Left Side List")).isEmpty());
    // An empty name list would also fit a key that still exists without values; the invalid result
    // shows that the key itself is gone.
    QVERIFY(!tarvex()->ReadAllValues(DV::HiveCurrentUser, RegInfo::SettingsKey + QStringLiteral("\\Left Side List")).isValid());
}

// List entries are accepted whatever their value names are, and keep the order in which they were
// written. Sorting by name would put "Item7" before "second" and fail the comparison.
void RegInfoTest::listWithOtherValueNames()
{
    const QString key = RegInfo::SettingsKey + QStringLiteral("\\Filter List");
    tarvex()->WriteValue(DV::HiveCurrentUser, key, QStringLiteral("second"), QStringLiteral("*.txt"));
    tarvex()->WriteValue(DV::HiveCurrentUser, key, QStringLiteral("Item7"), QStringLiteral("*.cpp"));
    RegInfo s;
    s.Load();
    QCOMPARE(s.FilterList(), (QStringList{"*.txt", "*.cpp"}));
}

// Empty text is handled in two ways. Empty attributes are replaced by "ARH", and that is saved
// back, while an empty viewer yields "xdg-open" from the getter but stays empty in the store.
void RegInfoTest::emptyAttributesAndViewer()
{
    store(QStringLiteral("FileAttributes "), QString());
    store(QStringLiteral("TextViewer"), QString());
    RegInfo s;
    s.Load();
    QCOMPARE(s.TextViewer(), QStringLiteral("xdg-open"));
    QCOMPARE(s.FileAttribs(), QStringLiteral("ARH"));
    s.Save();
    QCOMPARE(stored(QStringLiteral("FileAttributes ")).toString(), QStringLiteral("ARH"));
    QCOMPARE(stored(QStringLiteral("TextViewer")).toString(), QString());
}

// Load() reads these three values in the order stored here and throws at "abc". A failed load
// therefore leaves the object partly filled: 3 has arrived, 5 has not.
void RegInfoTest::rejectedTextStopsLoad()
{
    store(QStringLiteral("History Count"), QStringLiteral("3"));
    store(QStringLiteral("IncludeSubfolders"), QStringLiteral("abc"));
    store(QStringLiteral("SubfolderLevel"), QStringLiteral("5"));
    RegInfo s;
    QVERIFY_THROWS_EXCEPTION(DV::Error, s.Load());
    QVERIFY(!s.IsLoaded());
    QCOMPARE(s.HistCount(), int16_t(3));   // read before the bad value
    QCOMPARE(s.SubLevel(), int16_t(0));    // after it: still the default
}

// The getter works without Load() and sees a value written after its first call, so it must not
// hold on to the earlier empty answer.
void RegInfoTest::webHelpAddressIsASettingWithoutDefault()
{
    RegInfo s;
    QCOMPARE(s.WebHelpAddress(), QString());
    store(QStringLiteral("WebHelpAddress"), QStringLiteral("https://help.example"));
    QCOMPARE(s.WebHelpAddress(), QStringLiteral("https://help.example"));
}

// Counts the times the store file is put in place while the settings are saved.
void RegInfoTest::saveWritesTheStoreOnce()
{
    RegInfo s;
    s.Load();
    s.SetLeftSideList({QStringLiteral("/a"), QStringLiteral("/b")});
    s.SetFilterList({QStringLiteral("*.txt")});
    // This first save makes sure the folder exists, since a watch can be added only to an existing
    // path, and keeps its own writes out of the count.
    s.Save();
    const QString folder = m_env.path(QStringLiteral("config/dorvanel"));
    // Non-blocking mode lets the read loop below end once the queue is empty; a blocking read
    // would hang there.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    QVERIFY(watch >= 0);
    // The creation of each temporary file comes between two renames, so none are merged.
    QVERIFY(::inotify_add_watch(watch, QFile::encodeName(folder).constData(), IN_CREATE | IN_MOVED_TO) >= 0);
    s.SetLeftSideList({QStringLiteral("/c")});
    s.Save();
    int replaced = 0;
    // The buffer is read through inotify_event pointers, so it needs that type's alignment.
    alignas(inotify_event) char buffer[4096];
    for (ssize_t got; (got = ::read(watch, buffer, sizeof buffer)) > 0;) {
        for (char *at = buffer; at < buffer + got;) {
            const auto *event = reinterpret_cast<const inotify_event *>(at);
            replaced += (event->mask & IN_MOVED_TO) && event->len > 0 && qstrcmp(event->name, "user.reg") == 0;
            // Records vary in length: the header is followed by len bytes of name, padding
            // included, so the step must add both.
            at += sizeof(inotify_event) + event->len;
        }
    }
    ::close(watch);
    QCOMPARE(replaced, 1);
    // Confirms that the single replacement carried the whole state, including the filter list that
    // was not changed.
    RegInfo again;
    again.Load();
    QCOMPARE(again.LeftSideList(), QStringList{QStringLiteral("/c")});
    QCOMPARE(again.FilterList(), QStringList{QStringLiteral("*.txt")});
}

// The moc output is included below because the Q_OBJECT class is defined in a source file, not a
// header.
QTEST_MAIN(RegInfoTest)
#include "RegInfoTest.moc"
