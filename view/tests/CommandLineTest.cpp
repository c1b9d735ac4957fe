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
    void initTestCase();
    void parse_data();
    void parse();
    void program_data();
    void program();

private:
    QString resolve(const QString &text) const { return QString(text).replace(u'@', m_root); }

    TestEnvironment m_env;
    QTemporaryDir m_dir;
    QString m_root;
};

void CommandLineTest::initTestCase()
{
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
    QTest::addColumn<QString>("left");   // "-": the left box is not set
    QTest::addColumn<QString>("right");  // "-": not set
    QTest::addColumn<QString>("filter"); // "-": not set
    QTest::addColumn<int>("lastAction");
    QTest::addColumn<bool>("timer");
    QTest::addColumn<QString>("files"); // the two held files, joined by "|"

    QTest::newRow("no words") << QStringList{} << false << "" << "-" << "-" << "-" << 0 << false << "|";
    QTest::newRow("one folder") << QStringList{"@/A"} << false << "" << "@/A" << "-" << "-" << 0 << false << "|";
    QTest::newRow("one file") << QStringList{"@/A/x.txt"} << false << "" << "@/A" << "-" << "x.txt" << 0 << false << "|";
    QTest::newRow("snapshot") << QStringList{"@/A/snap.snp"} << false << "" << "@/A/snap.snp" << "-" << "-" << 1 << true
                              << "|";
    QTest::newRow("two folders") << QStringList{"@/A", "@/B"} << false << "" << "@/A" << "@/B" << "-" << 4 << true << "|";
    QTest::newRow("two files") << QStringList{"@/A/x.txt", "@/B/y.txt"} << false << "" << "-" << "-" << "-" << 7 << true
                               << "@/A/x.txt|@/B/y.txt";
    QTest::newRow("folder and two files") << QStringList{"@/C", "@/A/x.txt", "@/B/y.txt"} << false << "" << "@/C"
                                          << "@/A" << "x.txt, y.txt" << 4 << true << "|";
    QTest::newRow("three folders") << QStringList{"@/A", "@/B", "@/C"} << false << "" << "@/A" << "@/B" << "" << 4 << true
                                   << "|";
    QTest::newRow("blank inside one word") << QStringList{"@/My Files"} << false << "" << "@/My Files" << "-" << "-" << 0
                                           << false << "|";
    QTest::newRow("nothing usable") << QStringList{"@/none", ""} << true << "" << "-" << "-" << "-" << 0 << false << "|";
    QTest::newRow("unusable words dropped") << QStringList{"@/none", "@/A"} << false << "" << "@/A" << "-" << "-" << 0
                                            << false << "|";
    QTest::newRow("existing ini") << QStringList{"@/A/job.ini"} << true << "@/A/job.ini" << "-" << "-" << "-" << 0
                                  << false << "|";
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
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("runLog");

    QTest::newRow("no usable word closes at once") << QStringList{"@/none"} << 0 << false;
    QTest::newRow("missing action INI file") << QStringList{"@/run.ini"} << 2 << true;
}

// The real program, without a display: it must end by itself with the exit code, having
// saved its settings and written the run log where one is due.
void CommandLineTest::program()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(bool, runLog);
    for (QString &a : arguments)
        a = resolve(a);

    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("TMPDIR"), home.path());
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    QProcess dvview;
    dvview.setProcessEnvironment(env);
    dvview.start(QStringLiteral(DVVIEW_PROGRAM), arguments);
    QVERIFY(dvview.waitForFinished(20000));
    QCOMPARE(dvview.exitStatus(), QProcess::NormalExit);
    QCOMPARE(dvview.exitCode(), exitCode);

    QFile registry(home.filePath(QStringLiteral("config/dorvanel/user.reg")));
    QVERIFY(registry.open(QIODevice::ReadOnly));
    QVERIFY(registry.readAll().contains("\"History Count\"=\"10\""));
    const QString uid = QString::number(::getuid());
    QCOMPARE(QFile::exists(home.filePath(QStringLiteral("dorvanel-") + uid + QStringLiteral("/IniErr.log"))), runLog);
}

QTEST_MAIN(CommandLineTest)
#include "CommandLineTest.moc"
