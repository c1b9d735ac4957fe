// Unattended runs started together share the one hand-off key: each mail must still be its own.

#include "E2eFixture.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <memory>

namespace {

// Sets up a mail command that keeps messages apart, so that a mix-up between runs can be seen
// afterwards.
class ConcurrentRunTest : public E2eFixture {
protected:
    void SetUp() override
    {
        E2eFixture::SetUp();
        writeFile("src/a.txt", "alpha\n");
        // Keeps every message in a file of its own.
        writeExecutable("bin/sendmail-each", "#!/bin/sh\nf=$(mktemp \"" + path("mail").toUtf8()
                                                 + "/msg.XXXXXX\")\ncat > \"$f\"\nmv \"$f\" \"$f.eml\"\n");
        // Replaces the mail command for this test's user, so the runs hand their messages to the
        // script above.
        setUserValue("SOFTWARE\\Dorvanel\\V2.0", "MailCommand", path("bin/sendmail-each") + " -t");
    }

    QString writeJob(int n)
    {
        const QString name = QStringLiteral("job-%1").arg(n);
        writeFile(name + ".ini", QStringLiteral("[Dorvanel]\r\nVersion = 2.0\r\nErrLog = %1\r\nEmailFiles = %2@example.org\r\n"
                                                "ShowEmailWindow = 0\r\n\r\n[Action1]\r\nActionType = List\r\n"
                                                "SourcePath = %3\r\nOutputFileName = %4\r\n")
                                     .arg(path("logs/" + name + ".log"), name, path("src"), path("out/" + name + ".txt"))
                                     .toUtf8());
        return path(name + ".ini");
    }

    // Returns without waiting, so that a second run can start beside it. The caller must keep the
    // pointer until the run is over, since destroying a QProcess kills a process that is still
    // running.
    std::unique_ptr<QProcess> startDvview(const QString &ini) const
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(m_env);
        process->setWorkingDirectory(m_dir.path());
        process->start(DVVIEW_PROGRAM, {ini});
        return process;
    }

    // Looks at least once and stops early when enough messages are there. At the deadline it
    // returns what it has, so the caller must check the number.
    QStringList mails(int expected, int timeoutMs) const
    {
        const QDeadlineTimer deadline(timeoutMs);
        QStringList names;
        do {
            // The script writes under another name and renames to .eml when done, so a
            // half-written message is not counted.
            names = QDir(path("mail")).entryList({"*.eml"});
            if (names.size() >= expected)
                break;
            QThread::msleep(50);
        } while (!deadline.hasExpired());
        return names;
    }
};

TEST_F(ConcurrentRunTest, EveryMailHasItsOwnRecipientAndOnlyItsOwnAttachments)
{
    QDir().mkpath(path("logs"));
    QDir().mkpath(path("out"));
    constexpr int Pairs = 20;
    // Runs two jobs at a time, 0 and 1 first and 38 and 39 last. Repeating this 20 times gives a
    // mix-up that depends on timing more chances to appear.
    for (int pair = 0; pair < Pairs; ++pair) {
        const auto first = startDvview(writeJob(2 * pair));
        const auto second = startDvview(writeJob(2 * pair + 1));
        // Both must end before the next pair starts, which also keeps the two processes alive
        // until they are done.
        for (QProcess *run : {first.get(), second.get()}) {
            ASSERT_TRUE(run->waitForFinished(60000));
            EXPECT_EQ(run->exitCode(), 0) << run->readAllStandardError().constData();
        }
    }

    // A run may end before its mail has been stored, so all 40 are waited for here.
    const QStringList names = mails(2 * Pairs, 60000);
    ASSERT_EQ(names.size(), 2 * Pairs);
    static const QRegularExpression to("^To: job-(\\d+)@example.org\\n", QRegularExpression::MultilineOption);
    static const QRegularExpression attachment("filename=\"([^\"]+)\"");
    QSet<int> seen;
    QStringList wrong;
    for (const QString &name : names) {
        const QString mail = QString::fromUtf8(readFile(path("mail/" + name)));
        QStringList recipients;
        for (auto it = to.globalMatch(mail); it.hasNext();)
            recipients << it.next().captured(1);
        QStringList files;
        for (auto it = attachment.globalMatch(mail); it.hasNext();)
            files << it.next().captured(1);
        // A mail without a recipient gets -1, which matches no job.
        const int job = recipients.value(0, "-1").toInt();
        // A mail is wrong if it has no recipient or several, repeats a job already seen, or lacks
        // exactly its own list and log in that order. With 40 mails and no repeats, each job has
        // its one mail.
        if (recipients.size() != 1 || seen.contains(job)
            || files != QStringList{QStringLiteral("job-%1.txt").arg(job), QStringLiteral("job-%1.log").arg(job)})
            wrong << "to " + recipients.join(" and ") + " with " + files.join(", ");
        seen.insert(job);
    }
    // Wrong mails are collected and reported together, so one failure shows how widespread the
    // mix-up is.
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " of " << names.size() << " mails wrong:\n"
                                 << qPrintable(wrong.join('\n'));
}

} // namespace
