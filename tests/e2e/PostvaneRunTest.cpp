// postvane as a process: the hand-off key, the argument form and the mail system's answers.

#include "E2eFixture.h"

#include <QFile>
#include <QRegularExpression>

namespace {

// Each test fills the user hive or passes fields directly, runs postvane once or more, and looks
// at which of the two fakes was called. The mail file is read straight after the run, without
// waitForMail, so the tests also require that the mail command has finished when postvane ends.
class PostvaneRunTest : public E2eFixture {
protected:
    // No shell is involved, so bars, spaces and backslashes reach the program unchanged as one
    // argument.
    Run runPostvane(const QString &argument) const { return runProgram(POSTVANE_PROGRAM, {argument}); }

    // Values are merged into the hive. A second call replaces the subject and the window setting,
    // but attachments of an earlier call with higher numbers would remain. A test can override
    // single values afterwards, as the recipient test does.
    void writeHandoffKey(const QString &subject, const QString &show, const QStringList &attachments)
    {
        const QString key = "SOFTWARE\\TmpPostvane";
        setUserValue(key + "\\To", "EmailTo1", "ops@example.org");
        setUserValue(key, "Subject", subject);
        setUserValue(key, "ShowEmailWindow", show);
        setUserValue(key + "\\MsgBody", "MsgLine1", "Requested files");
        // The empty line must survive as a blank line in the message; several tests check for it.
        setUserValue(key + "\\MsgBody", "MsgLine2", "");
        setUserValue(key + "\\MsgBody", "MsgLine3", "Action 1 - Comp");
        for (int i = 0; i < attachments.size(); ++i)
            setUserValue(key + "\\Attach", QStringLiteral("Attach%1").arg(i + 1), attachments[i]);
    }

    // A stand-in for the desktop's mail client opener, found through PATH.
    void installFakeMailClient()
    {
        // Writes one argument per line, so an argument that itself contains line breaks, like the
        // body, covers several lines.
        writeFile("client/xdg-email", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + path("mail/client-args").toUtf8() + "\"\n");
        QFile::setPermissions(path("client/xdg-email"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // Placed in front, so the fake is found before an installed xdg-email, while the rest of
        // PATH stays usable.
        m_env.insert("PATH", path("client") + ":" + m_env.value("PATH"));
        // SetUp removed DISPLAY; with it set, a mail window counts as possible. The fake opens no
        // window, so no server is started for this number.
        m_env.insert("DISPLAY", ":99");
    }
};

// Only the mail command is in the hive here. The message shows the key with a backslash where the
// argument has a bar.
TEST_F(PostvaneRunTest, MissingKeyIsReportedWithoutSending)
{
    const Run run = runPostvane("HKCU|SOFTWARE\\TmpPostvane");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.errorOutput.contains("HKCU\\SOFTWARE\\TmpPostvane does not exist")) << run.errorOutput.constData();
    EXPECT_FALSE(QFile::exists(mailFile()));
}

TEST_F(PostvaneRunTest, HandoffKeyBecomesAMimeMessageWithEncodedSubject)
{
    writeFile("files/report one.txt", "line\n");
    // The accents and the dash force an encoded subject, and the space in the file name requires
    // quotes in the attachment header.
    writeHandoffKey(QString::fromUtf8("Résultats – 12/21/2026"), "0", {path("files/report one.txt")});
    const Run run = runPostvane("HKCU|SOFTWARE\\TmpPostvane");
    EXPECT_EQ(run.exitCode, 0) << run.errorOutput.constData();
    const QByteArray mail = readFile(mailFile());
    EXPECT_TRUE(mail.startsWith("To: ops@example.org\n"));
    // Captures the Base64 part of the encoded subject, which is decoded below and compared with
    // the original text, so the test doesn't depend on the encoded form.
    const QRegularExpression subject("\\nSubject: =\\?UTF-8\\?B\\?([A-Za-z0-9+/=]+)\\?=\\n");
    const auto match = subject.match(QString::fromLatin1(mail));
    ASSERT_TRUE(match.hasMatch()) << mail.left(400).constData();
    EXPECT_EQ(QString::fromUtf8(QByteArray::fromBase64(match.captured(1).toLatin1())),
              QString::fromUtf8("Résultats – 12/21/2026"));
    EXPECT_TRUE(mail.contains("MIME-Version: 1.0\n"));
    // The first blank line ends the headers; the second is the empty MsgLine2.
    EXPECT_TRUE(mail.contains("\n\nRequested files\n\nAction 1 - Comp\n"));
    EXPECT_TRUE(mail.contains("Content-Disposition: attachment; filename=\"report one.txt\"\n"));
    EXPECT_TRUE(mail.contains(QByteArray("line\n").toBase64()));
}

TEST_F(PostvaneRunTest, RecipientsInTheEditorsFormatAreSentWithTheirNames)
{
    writeHandoffKey("Subject", "0", {});
    // Replaces the recipient written by writeHandoffKey. One value holds two entries of address,
    // bar and name, with uneven spaces and a closing semicolon; the expected header has none of
    // these and puts the second recipient on a folded line beginning with a space.
    setUserValue("SOFTWARE\\TmpPostvane\\To", "EmailTo1", "ops@example.com|Ops , jane.doe@example.com | Jane Doe;");
    const Run run = runPostvane("HKCU|SOFTWARE\\TmpPostvane");
    EXPECT_EQ(run.exitCode, 0) << run.errorOutput.constData();
    EXPECT_TRUE(readFile(mailFile()).startsWith("To: \"Ops\" <ops@example.com>,\n \"Jane Doe\" <jane.doe@example.com>\n"))
        << readFile(mailFile()).left(200).constData();
}

TEST_F(PostvaneRunTest, RefusedOrMissingMailCommandKeepsTheMessageInDeadLetter)
{
    const QString deadLetter = path("home/dead.letter");
    writeHandoffKey("First", "0", {});
    // The standard command false exits with 1, which stands for a mail system that refuses the
    // message.
    setUserValue("SOFTWARE\\Dorvanel\\V2.0", "MailCommand", "false");
    Run run = runPostvane("HKCU|SOFTWARE\\TmpPostvane");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.errorOutput.contains("failed with exit code 1")) << run.errorOutput.constData();
    EXPECT_TRUE(run.errorOutput.contains("The message was kept in " + deadLetter.toUtf8())) << run.errorOutput.constData();

    writeHandoffKey("Second", "0", {});
    // This path doesn't exist, so the command fails at the start instead of by its exit code. The
    // same dead.letter must then receive the second message.
    setUserValue("SOFTWARE\\Dorvanel\\V2.0", "MailCommand", path("no/such/sendmail") + " -t");
    run = runPostvane("HKCU|SOFTWARE\\TmpPostvane");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.errorOutput.contains("could not be started")) << run.errorOutput.constData();

    const QByteArray mbox = readFile(deadLetter);
    // Matches the line that opens a message in an mbox file, with a day below ten padded by a
    // space. Two matches show that the second message was appended and did not replace the first.
    static const QRegularExpression fromLine("^From \\S+ \\w{3} \\w{3} [ \\d]\\d \\d\\d:\\d\\d:\\d\\d \\d{4}$");
    int messages = 0;
    for (const QByteArray &line : mbox.split('\n'))
        messages += fromLine.match(QString::fromLatin1(line)).hasMatch();
    EXPECT_EQ(messages, 2) << mbox.constData();
    EXPECT_TRUE(mbox.contains("\nTo: ops@example.org\nSubject: First\n"));
    EXPECT_TRUE(mbox.contains("\nTo: ops@example.org\nSubject: Second\n"));
    // The closing blank line separates this message from one appended later.
    EXPECT_TRUE(mbox.endsWith("Action 1 - Comp\n\n"));
    EXPECT_FALSE(QFile::exists(mailFile()));
}

// The attachment is named in the key but never created. The run must fail as a whole, not send the
// message without it.
TEST_F(PostvaneRunTest, MissingAttachmentIsAnError)
{
    writeHandoffKey("Subject", "0", {path("files/gone.snp")});
    const Run run = runPostvane("HKCU|SOFTWARE\\TmpPostvane");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.errorOutput.contains(path("files/gone.snp").toUtf8()));
    EXPECT_FALSE(QFile::exists(mailFile()));
}

TEST_F(PostvaneRunTest, ShowEmailWindowOpensTheMailClientWithArguments)
{
    installFakeMailClient();
    // The semicolon and spaces would split the name if it passed through a shell; it must arrive
    // as a single argument.
    writeFile("files/a; rm -rf x.snp", "x");
    writeHandoffKey("Attached Info", "1", {path("files/a; rm -rf x.snp")});
    const Run run = runPostvane("HKCU|SOFTWARE\\TmpPostvane");
    EXPECT_EQ(run.exitCode, 0) << run.errorOutput.constData();
    // The last empty element comes from the line break after the final argument. The three
    // elements after --body are one argument, the message text.
    EXPECT_EQ(QString::fromUtf8(readFile(path("mail/client-args"))).split('\n'),
              (QStringList{"--utf8", "--subject", "Attached Info", "--body", "Requested files", "", "Action 1 - Comp",
                           "--attach", path("files/a; rm -rf x.snp"), "ops@example.org", ""}));
    EXPECT_FALSE(QFile::exists(mailFile()));
}

// The key asks for a window, but SetUp removed both display variables, so the message must go to
// the mail command.
TEST_F(PostvaneRunTest, WithoutADisplayTheMailIsSentInsteadOfShown)
{
    writeHandoffKey("Attached Info", "1", {});
    const Run run = runPostvane("HKCU|SOFTWARE\\TmpPostvane");
    EXPECT_EQ(run.exitCode, 0) << run.errorOutput.constData();
    EXPECT_EQ(run.errorOutput, "") << "a successful unattended run prints nothing";
    EXPECT_TRUE(readFile(mailFile()).contains("\nSubject: Attached Info\n"));
}

TEST_F(PostvaneRunTest, FieldFormOpensTheMailClient)
{
    installFakeMailClient();
    // The four fields are address, name, subject and text. The name doesn't appear among the
    // arguments expected below.
    const Run run = runPostvane("fb@example.org|Dorvanel Feedback|Feedback on Dorvanel Version 2.0|Please enter your message.");
    EXPECT_EQ(run.exitCode, 0) << run.errorOutput.constData();
    EXPECT_EQ(QString::fromUtf8(readFile(path("mail/client-args"))).split('\n'),
              (QStringList{"--utf8", "--subject", "Feedback on Dorvanel Version 2.0", "--body",
                           "Please enter your message.", "fb@example.org", ""}));

    // An address that begins with a dash could be taken for an option by the client, so it has to
    // be refused with exit code 1.
    const Run bad = runPostvane("-oX@example.org|x|y|z");
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_TRUE(bad.errorOutput.contains("is not a mail address"));
}

} // namespace
