/*
 * Checks how command-line words become a startup plan, and how the built program ends when it has
 * no display. One table goes straight to CommandLine::ParseCommandLine and compares the fields of
 * the returned plan. The other starts the program named by DVVIEW_PROGRAM as a child process with
 * its own settings and temporary folder, then looks at the exit code and the files left behind.
 * Both tables share the folder tree that initTestCase builds once, and their rows keep "@" until
 * resolve() puts the real folder in.
 */
#include "CommandLine.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <unistd.h>

// Command-line words are given relative to a fixture folder: A, B, C and "My Files" are
// folders, A/x.txt, B/y.txt, A/snap.snp and A/job.ini files; "@" stands for the folder.
class CommandLineTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test goes by these names: initTestCase() runs once at the start, and parse() and
    // program() run once for each row of the table their _data slot fills.
    void initTestCase();
    void parse_data();
    void parse();
    void program_data();
    void program();

private:
    // Works on a copy and replaces every "@", so "@/A/x.txt|@/B/y.txt" gets the folder in both
    // halves.
    QString resolve(const QString &text) const { return QString(text).replace(u'@', m_root); }

    TestEnvironment m_env;
    QTemporaryDir m_dir;
    QString m_root;
};

void CommandLineTest::initTestCase()
{
    // Paths are compared as plain text later, so symbolic links in the temporary path are resolved
    // first.
    m_root = QDir(m_dir.path()).canonicalPath();
    for (const char *folder : {"A", "B", "C", "My Files"})
        QVERIFY(QDir(m_root).mkdir(QString::fromLatin1(folder)));
    for (const char *file : {"A/x.txt", "B/y.txt", "A/snap.snp", "A/job.ini"}) {
        QFile f(m_root + u'/' + QString::fromLatin1(file));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x\n");
    }
}

void CommandLineTest::parse_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<bool>("close");
    QTest::addColumn<QString>("ini");
    // "-" is different from an empty text: it means the plan leaves the box alone, while "" means
    // the box is set to empty.
    QTest::addColumn<QString>("left");   // "-": the left box is not set
    QTest::addColumn<QString>("right");  // "-": not set
    QTest::addColumn<QString>("filter"); // "-": not set
    QTest::addColumn<int>("lastAction");
    QTest::addColumn<bool>("timer");
    QTest::addColumn<QString>("files"); // the two held files, joined by "|"

    QTest::newRow("no words") << QStringList{} << false << "" << "-" << "-" << "-" << 0 << false << "|";
    QTest::newRow("one folder") << QStringList{"@/A"} << false << "" << "@/A" << "-" << "-" << 0 << false << "|";
    // A single file is split: its folder goes to the left box and its name to the filter.
    QTest::newRow("one file") << QStringList{"@/A/x.txt"} << false << "" << "@/A" << "-" << "x.txt" << 0 << false << "|";
    QTest::newRow("snapshot") << QStringList{"@/A/snap.snp"} << false << "" << "@/A/snap.snp" << "-" << "-" << 1 << true
                              << "|";
    QTest::newRow("two folders") << QStringList{"@/A", "@/B"} << false << "" << "@/A" << "@/B" << "-" << 4 << true << "|";
    // Two files alone leave the boxes and the filter untouched. Their paths are held in file1 and
    // file2.
    QTest::newRow("two files") << QStringList{"@/A/x.txt", "@/B/y.txt"} << false << "" << "-" << "-" << "-" << 7 << true
                               << "@/A/x.txt|@/B/y.txt";
    // The folder goes left and the folder of the first file goes right. The folder of y.txt
    // appears nowhere in the plan; the file adds just its name to the filter.
    QTest::newRow("folder and two files") << QStringList{"@/C", "@/A/x.txt", "@/B/y.txt"} << false << "" << "@/C"
                                          << "@/A" << "x.txt, y.txt" << 4 << true << "|";
    // The third folder is dropped, and the filter is set to empty, not left alone.
    QTest::newRow("three folders") << QStringList{"@/A", "@/B", "@/C"} << false << "" << "@/A" << "@/B" << "" << 4 << true
                                   << "|";
    QTest::newRow("blank inside one word") << QStringList{"@/My Files"} << false << "" << "@/My Files" << "-" << "-" << 0
                                           << false << "|";
    // Words were given but none is usable, so the program closes. With no words at all it stays
    // open, as the first row shows.
    QTest::newRow("nothing usable") << QStringList{"@/none", ""} << true << "" << "-" << "-" << "-" << 0 << false << "|";
    QTest::newRow("unusable words dropped") << QStringList{"@/none", "@/A"} << false << "" << "@/A" << "-" << "-" << 0
                                            << false << "|";
    QTest::newRow("existing ini") << QStringList{"@/A/job.ini"} << true << "@/A/job.ini" << "-" << "-" << "-" << 0
                                  << false << "|";
    // A missing INI file is kept as typed, not dropped like other missing paths, so the later run
    // can report it.
    QTest::newRow("missing ini") << QStringList{"run.ini"} << true << "run.ini" << "-" << "-" << "-" << 0 << false << "|";
}

void CommandLineTest::parse()
{
    QFETCH(QStringList, words);
    QFETCH(bool, close);
    QFETCH(QString, ini);
    QFETCH(QString, left);
    QFETCH(QString, right);
    QFETCH(QString, filter);
    QFETCH(int, lastAction);
    QFETCH(bool, timer);
    QFETCH(QString, files);

    for (QString &word : words)
        word = resolve(word);
    const StartupPlan plan = CommandLine::ParseCommandLine(words);
    QCOMPARE(plan.closeAtOnce, close);
    QCOMPARE(plan.iniPath, resolve(ini));
    // Turns an unset field into "-" before comparing. A box wrongly set to an empty text would
    // then show up as a difference.
    QCOMPARE(plan.setLeft ? plan.left : QStringLiteral("-"), resolve(left));
    QCOMPARE(plan.setRight ? plan.right : QStringLiteral("-"), resolve(right));
    QCOMPARE(plan.setFilter ? plan.filter : QStringLiteral("-"), filter);
    QCOMPARE(plan.lastAction, lastAction);
    QCOMPARE(plan.startTimer, timer);
    QCOMPARE(plan.file1 + u'|' + plan.file2, resolve(files));
}

void CommandLineTest::program_data()
{
    QTest::addColumn<QStringList>("arguments");
    // An empty text means that no settings file is written before the start.
    QTest::addColumn<QString>("registry"); // stored before the run
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<bool>("runLog");

    const QString settings = QStringLiteral("[HKEY_CURRENT_USER\\SOFTWARE\\Dorvanel\\V2.0]\n");
    const QString clsid = QStringLiteral("{E2BD452F-D094-11D6-BDD1-0020358F9E47}");
    // Registers the class behind DVCore.FInfos with libtarvex.so, a library beside the test
    // program, so creating the object must fail.
    const QString notDVCore = QStringLiteral("[HKEY_CURRENT_USER\\Software\\Classes\\DVCore.FInfos\\CLSID]\n@=\"")
        + clsid + QStringLiteral("\"\n\n[HKEY_CURRENT_USER\\Software\\Classes\\CLSID\\") + clsid
        + QStringLiteral("\\InprocServer32]\n@=\"") + QCoreApplication::applicationDirPath()
        + QStringLiteral("/libtarvex.so\"\n");

    QTest::newRow("no usable word without a display") << QStringList{"@/none"} << QString() << 2 << false << false;
    QTest::newRow("missing action INI file") << QStringList{"@/run.ini"} << QString() << 2 << true << true;
    // "abc" is no valid value for IncludeSubfolders. The program has to end with 1 and must not
    // write over the settings it could not fully read.
    QTest::newRow("half-readable settings stay as stored")
        << QStringList{"@/run.ini"} << settings + QStringLiteral("\"History Count\"=\"3\"\n\"IncludeSubfolders\"=\"abc\"\n")
        << 1 << false << false;
    QTest::newRow("DVCore cannot be created") << QStringList{"@/run.ini"} << notDVCore << 1 << false << false;
}

// The real program, without a display: it must end by itself with the exit code, having
// saved its settings and written the run log where one is due.
void CommandLineTest::program()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, registry);
    QFETCH(int, exitCode);
    QFETCH(bool, saved);
    QFETCH(bool, runLog);
    for (QString &a : arguments)
        a = resolve(a);

    // A new home for each row, so settings and logs of one run can't be mistaken for those of
    // another.
    QTemporaryDir home;
    QFile seed(home.filePath(QStringLiteral("config/dorvanel/user.reg")));
    if (!registry.isEmpty()) {
        QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("config/dorvanel"))));
        QVERIFY(seed.open(QIODevice::WriteOnly));
        seed.write("REGEDIT4\n\n" + registry.toUtf8());
        // Closing writes the buffered text out before the program starts, and lets the same QFile
        // be opened for reading later.
        seed.close();
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("TMPDIR"), home.path());
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    // Removes the ways to reach a display, including a platform name the test itself may run with,
    // which the child would otherwise inherit.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    QProcess dvview;
    dvview.setProcessEnvironment(env);
    dvview.start(QStringLiteral(DVVIEW_PROGRAM), arguments);
    // A program that waits for a window or a click fails here after 20 seconds. A program that
    // can't be started fails here too.
    QVERIFY(dvview.waitForFinished(20000));
    // Checked before the exit code, which means nothing after a crash.
    QCOMPARE(dvview.exitStatus(), QProcess::NormalExit);
    QCOMPARE(dvview.exitCode(), exitCode);

    QByteArray stored;
    if (seed.open(QIODevice::ReadOnly))
        stored = seed.readAll();
    // The seeded texts don't contain ShowToolbar, so finding it proves that the program saved its
    // settings. If there is no file, stored stays empty and counts as not saved.
    QCOMPARE(stored.contains("\"ShowToolbar\"=\"True\""), saved);
    if (!registry.isEmpty() && !saved)
        QCOMPARE(QString::fromUtf8(stored), QStringLiteral("REGEDIT4\n\n") + registry);
    // The log goes into a folder of its own for each user below TMPDIR: for user id 1000 it is
    // dorvanel-1000/IniErr.log.
    const QString uid = QString::number(::getuid());
    QCOMPARE(QFile::exists(home.filePath(QStringLiteral("dorvanel-") + uid + QStringLiteral("/IniErr.log"))), runLog);
}

QTEST_MAIN(CommandLineTest)
#include "CommandLineTest.moc"
