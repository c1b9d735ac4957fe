/*
 * Tests the way from recipient text and hand-off key to the finished message, and the helpers that
 * deliver or keep it. Recipient parsing runs from a table of cases, while the message tests
 * compose a request and read the result back with headerValue and decodeWords. The hand-off tests
 * write values through a registry object in a temporary configuration folder and read them with
 * MailRequest. The delivery tests start programs such as cat, false and sleep, so these must be
 * installed.
 */
#include "ComponentLoader.h"
#include "DVComponents.h"
#include "DVError.h"
#include "DeadLetter.h"
#include "ITarvex.h"
#include "MailDelivery.h"
#include "MailRequest.h"
#include "MimeMessage.h"
#include "RecipientList.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Postvane;

namespace {

struct RecipientCase {
    const char *text;
    QList<Recipient> expected; // empty: refused
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RecipientCase. Bytes outside printable ASCII are shown as "?", two of them for "ä", which keeps
// line breaks and odd characters out of the test output.
void PrintTo(const RecipientCase &c, std::ostream *os)
{
    for (const char *p = c.text; *p; ++p)
        *os << (*p >= 0x20 && *p < 0x7f ? *p : '?');
}

class RecipientListTest : public testing::TestWithParam<RecipientCase> { };

TEST_P(RecipientListTest, ParsesOrRefuses)
{
    const RecipientCase &c = GetParam();
    // An empty list can stand for "refused" because parseRecipients throws rather than return one.
    if (c.expected.isEmpty()) {
        EXPECT_THROW(parseRecipients(QString::fromUtf8(c.text)), DV::Error);
    } else {
        EXPECT_EQ(parseRecipients(QString::fromUtf8(c.text)), c.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lists, RecipientListTest,
    testing::Values(RecipientCase{"a@example.org", {{"a@example.org", ""}}},
                    RecipientCase{" a@example.org; b.c@mail.example.net ,d+x@example.org ",
                                  {{"a@example.org", ""}, {"b.c@mail.example.net", ""}, {"d+x@example.org", ""}}},
                    RecipientCase{"ops@example.com|Ops", {{"ops@example.com", "Ops"}}},
                    RecipientCase{" jane.doe@example.com | Jane Doe ;; b@example.org|, c@example.org|Zoë",
                                  {{"jane.doe@example.com", "Jane Doe"}, {"b@example.org", ""},
                                   {"c@example.org", QString::fromUtf8("Zoë")}}},
                    RecipientCase{"a@example.org|First;A@EXAMPLE.ORG|Second", {{"a@example.org", "First"}}},
                    RecipientCase{"", {}}, RecipientCase{" ; , ", {}}, RecipientCase{"nonsense", {}},
                    RecipientCase{"a@example.org b@example.org", {}}, RecipientCase{"Jane Doe|jane@example.org", {}},
                    RecipientCase{"|Jane Doe", {}}, RecipientCase{"a@example.org\nBcc: evil@example.org", {}},
                    RecipientCase{"-oQ/tmp@example.org", {}}, RecipientCase{"-oQ/tmp@example.org|x", {}},
                    RecipientCase{"a@@example.org", {}}, RecipientCase{"a@example..org", {}},
                    RecipientCase{"\"a b\"@example.org", {}}, RecipientCase{"ä@example.org", {}}));

// Returns the value still folded, with "\n " between its lines, since the pattern also takes
// following lines that begin with a blank. The first match counts, so "Content-Type" gives the
// header of the message and not that of a part. A missing header gives an empty result.
QByteArray headerValue(const QByteArray &message, const QByteArray &name)
{
    const QRegularExpression header(QStringLiteral("^%1: (.*(?:\\n .*)*)$").arg(QString::fromLatin1(name)),
                                    QRegularExpression::MultilineOption);
    return header.match(QString::fromLatin1(message)).captured(1).toLatin1();
}

// Only the encoded words are picked out, so the folds between them vanish. Their bytes are joined
// first and then decoded as UTF-8.
QString decodeWords(const QByteArray &encoded)
{
    QByteArray utf8;
    static const QRegularExpression word(QStringLiteral("=\\?UTF-8\\?B\\?([^?]*)\\?="));
    for (auto it = word.globalMatch(QString::fromLatin1(encoded)); it.hasNext();)
        utf8 += QByteArray::fromBase64(it.next().captured(1).toLatin1());
    return QString::fromUtf8(utf8);
}

TEST(MimeMessageTest, PlainMessageHasHeadersAndBodyLines)
{
    MailRequest request;
    request.recipients = {{"a@example.org", ""}, {"b@example.org", ""}};
    request.subject = "Attached Info from Dorvanel - 12/21/2026";
    request.bodyLines = {"Requested files", "", "Action 1 - Comp", "    No files produced"};
    const QByteArray message = MimeMessage::compose(request);

    // The line feed and blank are the fold that toHeader puts between entries.
    EXPECT_EQ(headerValue(message, "To"), "a@example.org,\n b@example.org");
    EXPECT_EQ(headerValue(message, "Subject"), "Attached Info from Dorvanel - 12/21/2026");
    EXPECT_EQ(headerValue(message, "MIME-Version"), "1.0");
    EXPECT_TRUE(message.contains("Content-Type: text/plain; charset=UTF-8\n"));
    // The first "\n\n" ends the headers; the second comes from the empty body line. The last line
    // ends with a line feed too.
    EXPECT_TRUE(message.endsWith("\n\nRequested files\n\nAction 1 - Comp\n    No files produced\n"));
    EXPECT_FALSE(message.contains('\r'));
}

TEST(MimeMessageTest, DisplayNamesGoIntoTheToHeader)
{
    MailRequest request;
    // One recipient for each form of entry: a quoted name with escaped quotes, a bare address and
    // an encoded name.
    request.recipients = {{"jane@example.org", "Jane \"JD\" Doe"},
                          {"ops@example.org", ""},
                          {"zoe@example.org", QString::fromUtf8("Zoë Ünal")}};
    const QByteArray to = headerValue(MimeMessage::compose(request), "To");
    // Splitting at the fold leaves the comma at the end of a line and the blank at the start of
    // the next, so the expected texts contain them.
    const QList<QByteArray> entries = to.split('\n');
    ASSERT_EQ(entries.size(), 3) << to.constData();
    EXPECT_EQ(entries[0], "\"Jane \\\"JD\\\" Doe\" <jane@example.org>,");
    EXPECT_EQ(entries[1], " ops@example.org,");
    ASSERT_TRUE(entries[2].endsWith(" <zoe@example.org>")) << to.constData();
    EXPECT_EQ(decodeWords(entries[2]), QString::fromUtf8("Zoë Ünal"));
}

TEST(MimeMessageTest, NonAsciiSubjectIsEncodedInWholeCharacters)
{
    // The subject is 107 bytes of UTF-8: 23 for the words, 80 for the forty "é" and 4 for the last
    // character, which is a surrogate pair in the QString. It is cut into words of 45, 44 and 18
    // bytes, the second one short because another "é" would not fit.
    const QString subject = QString::fromUtf8("Übersicht – Größe ") + QString(40, QChar(0x00e9))
                            + QString::fromUtf8("\xf0\x9f\x93\x81");
    const QByteArray encoded = MimeMessage::encodeHeaderText(subject);
    EXPECT_EQ(decodeWords(encoded), subject);
    // A full word has 60 base64 characters and 12 of framing; with the blank of a continuation
    // line that makes 73.
    for (const QByteArray &line : encoded.split('\n'))
        EXPECT_LE(line.size(), 76);
}

TEST(MimeMessageTest, LineBreaksInHeaderTextsCannotAddHeaders)
{
    MailRequest request;
    request.recipients = {{"a@example.org", "Evil\nBcc: x@example.org"}};
    request.subject = "Hello\r\nBcc: x@example.org";
    const QByteArray message = MimeMessage::compose(request);
    // The text itself may remain in the header, only not at the start of a line.
    EXPECT_FALSE(message.contains("\nBcc:"));
    // Two blanks, one for each character of "\r\n"; the name below has a lone "\n" and gets one.
    EXPECT_EQ(headerValue(message, "Subject"), "Hello  Bcc: x@example.org");
    EXPECT_EQ(headerValue(message, "To"), "\"Evil Bcc: x@example.org\" <a@example.org>");
}

TEST(MimeMessageTest, BodyThatIsNotPlainIsBase64)
{
    MailRequest request;
    request.recipients = {{"a@example.org", ""}};
    // The lone "." and the non-ASCII line would each be enough to switch the part to base64.
    request.bodyLines = {"first", ".", QString::fromUtf8("größer")};
    const QByteArray message = MimeMessage::compose(request);
    ASSERT_TRUE(message.contains("Content-Transfer-Encoding: base64\n\n"));
    // The body begins after the first blank line. fromBase64 skips the line feeds between the
    // encoded lines.
    const QByteArray body = message.mid(message.indexOf("\n\n") + 2);
    EXPECT_EQ(QString::fromUtf8(QByteArray::fromBase64(body)), QString::fromUtf8("first\r\n.\r\ngrößer\r\n"));
}

TEST(MimeMessageTest, AttachmentsAreNamedBase64Parts)
{
    QTemporaryDir dir;
    const QString plain = dir.filePath("snap shot.snp");
    const QString accented = dir.filePath(QString::fromUtf8("Journal \"é\".log"));
    QByteArray binary(3000, '\0');
    // The cast keeps the low eight bits. As 7 is odd, 256 steps run through all byte values, so
    // zero bytes and line breaks are in the data too.
    for (int i = 0; i < binary.size(); ++i)
        binary[i] = char(i * 7);
    for (const QString &path : {plain, accented}) {
        // The file is closed at the end of each pass, which writes out its data before compose
        // reads it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(binary);
    }
    MailRequest request;
    request.recipients = {{"a@example.org", ""}};
    request.bodyLines = {"Requested files"};
    request.attachments = {plain, accented};
    const QByteArray message = MimeMessage::compose(request);

    const QByteArray type = headerValue(message, "Content-Type");
    // 10 is the length of boundary=" and chopped removes the closing quote.
    const QByteArray boundary = type.mid(type.indexOf("boundary=\"") + 10).chopped(1);
    ASSERT_FALSE(boundary.isEmpty());
    EXPECT_TRUE(message.contains("Content-Disposition: attachment; filename=\"snap shot.snp\"\n"));
    EXPECT_TRUE(message.contains("Content-Disposition: attachment; filename*=UTF-8''"
                                 + QString::fromUtf8("Journal \"é\".log").toUtf8().toPercentEncoding() + '\n'));

    const QByteArray separator = "\n--" + boundary;
    int attachments = 0;
    // Each pass takes the text between two neighbouring separators. Three parts and the closing
    // line give four separators, so the loop sees the text part and both attachments, then stops
    // at the last separator, which has no successor.
    for (qsizetype pos = message.indexOf(separator); pos >= 0;) {
        const qsizetype next = message.indexOf(separator, pos + separator.size());
        if (next < 0)
            break;
        // The extra 1 skips the line feed that ends the boundary line.
        const QByteArray part = message.mid(pos + separator.size() + 1, next - pos - separator.size() - 1);
        if (part.contains("Content-Disposition: attachment")) {
            ++attachments;
            EXPECT_TRUE(part.contains("Content-Transfer-Encoding: base64\n"));
            EXPECT_EQ(QByteArray::fromBase64(part.mid(part.indexOf("\n\n") + 2)), binary);
        }
        pos = next;
    }
    EXPECT_EQ(attachments, 2);
}

TEST(MimeMessageTest, MissingAttachmentIsAnError)
{
    MailRequest request;
    request.recipients = {{"a@example.org", ""}};
    request.attachments = {"/nonexistent/file.snp"};
    try {
        MimeMessage::compose(request);
        // Reached only when compose returns normally. The catch block then checks that the error
        // names the file, which EXPECT_THROW could not do.
        FAIL() << "no error";
    } catch (const DV::Error &error) {
        EXPECT_TRUE(error.description().contains("/nonexistent/file.snp"));
    }
}

TEST(MimeMessageTest, DateHeaderIsEnglishWithOffset)
{
    // A fixed offset makes the result independent of the time zone of the machine.
    const QDateTime date(QDate(2026, 12, 7), QTime(19, 3, 4), Qt::OffsetFromUTC, 3600);
    EXPECT_EQ(MimeMessage::dateHeader(date), "Mon, 07 Dec 2026 19:03:04 +0100");
}

TEST(DeadLetterTest, EntryIsMboxWithFromLinesQuoted)
{
    const QDateTime date(QDate(2026, 12, 6), QTime(8, 3, 4));
    // Lines starting with "From " get a ">", and one that already has it gets another, so the
    // quoting can be undone. "From" without a blank stays as it is. The day is padded with a
    // blank, and an empty line closes the entry.
    EXPECT_EQ(DeadLetter::mboxEntry("Subject: x\n\nFrom here\n>From there\nFrom\n", "ops", date),
              "From ops Sun Dec  6 08:03:04 2026\nSubject: x\n\n>From here\n>>From there\nFrom\n\n");
}

TEST(MailRequestTest, FieldFormSplitsAtTheFirstThreeBars)
{
    const MailRequest request =
        MailRequest::fromFields("fb@example.org|Dorvanel Feedback|Feedback on Dorvanel Version 2.0.0|Please\r\n\r\nx|y");
    EXPECT_EQ(request.recipients, (QList<Recipient>{{"fb@example.org", "Dorvanel Feedback"}}));
    EXPECT_EQ(request.subject, "Feedback on Dorvanel Version 2.0.0");
    // The pair of line breaks leaves an empty line, and the fourth bar stays in the body.
    EXPECT_EQ(request.bodyLines, (QStringList{"Please", "", "x|y"}));
    EXPECT_TRUE(request.showWindow);
    // One bar is too few for the field form. The next argument has all three bars but an empty
    // recipient, which parseRecipients refuses.
    EXPECT_THROW(MailRequest::fromFields("fb@example.org|name"), DV::Error);
    EXPECT_THROW(MailRequest::fromFields("|name|subject|body"), DV::Error);
}

// Gives each test its own empty registry below a temporary folder.
class HandoffKeyTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_config.isValid());
        // Set before the registry object is created, so that it works in the temporary folder and
        // not in the user's own configuration.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
        m_registry = DV::Platform::createObject<DV::ITarvex>(QLatin1String(DV::ProgId_Tarvex));
    }
    void write(const QString &key, const QString &name, const QString &value)
    {
        m_registry->WriteValue(DV::HiveCurrentUser, key, name, value);
    }

    // Declared before m_registry and so destroyed after it: the folder is still there when the
    // fixture lets go of the registry.
    QTemporaryDir m_config;
    DV::Ptr<DV::ITarvex> m_registry;
};

TEST_F(HandoffKeyTest, ReadsTheWholeKeyInNumberOrder)
{
    const QString key = "SOFTWARE\\TmpPostvane";
    write(key + "\\To", "EmailTo1", "a@example.org; b@example.org|B");
    write(key, "Subject", "Attached Info from Dorvanel - 12/21/2026");
    write(key, "ShowEmailWindow", "0");
    for (int i = 1; i <= 11; ++i)
        write(key + "\\MsgBody", QStringLiteral("MsgLine%1").arg(i), QStringLiteral("line %1").arg(i));
    // Written in reverse, so that the order of writing cannot pass for the order by number.
    write(key + "\\Attach", "Attach2", "/b");
    write(key + "\\Attach", "Attach1", "/a");

    ASSERT_TRUE(MailRequest::namesHandoffKey("HKCU|SOFTWARE\\TmpPostvane", *m_registry));
    const MailRequest request = MailRequest::fromHandoffKey("HKCU|SOFTWARE\\TmpPostvane", *m_registry);
    EXPECT_EQ(request.recipients, (QList<Recipient>{{"a@example.org", ""}, {"b@example.org", "B"}}));
    EXPECT_EQ(request.subject, "Attached Info from Dorvanel - 12/21/2026");
    EXPECT_FALSE(request.showWindow);
    ASSERT_EQ(request.bodyLines.size(), 11);
    EXPECT_EQ(request.bodyLines[9], "line 10");
    EXPECT_EQ(request.attachments, (QStringList{"/a", "/b"}));
}

// The steps build on each other and must keep their order: first there is no key, then a key
// without a recipient, then a recipient that is not an address. Each write removes the previous
// reason for the error.
TEST_F(HandoffKeyTest, MissingKeyOrRecipientIsAnError)
{
    EXPECT_THROW(MailRequest::fromHandoffKey("HKCU|SOFTWARE\\TmpPostvane", *m_registry), DV::Error);
    write("SOFTWARE\\TmpPostvane", "Subject", "x");
    EXPECT_THROW(MailRequest::fromHandoffKey("HKCU|SOFTWARE\\TmpPostvane", *m_registry), DV::Error);
    write("SOFTWARE\\TmpPostvane\\To", "EmailTo1", "not an address");
    EXPECT_THROW(MailRequest::fromHandoffKey("HKCU|SOFTWARE\\TmpPostvane", *m_registry), DV::Error);
    EXPECT_FALSE(MailRequest::namesHandoffKey("a@example.org|x|y|z", *m_registry));
}

TEST_F(HandoffKeyTest, MailCommandComesFromTheSettingWithoutAShell)
{
    // Nothing has been written yet, so this is the default command.
    EXPECT_EQ(MailDelivery::mailCommand(*m_registry), (QStringList{"sendmail", "-t"}));
    // The quotes hold the path with its blank together. The ";" stays an ordinary character of an
    // argument, as the text is split into a list and not given to a shell. Nothing is run here.
    write("SOFTWARE\\Dorvanel\\V2.0", "MailCommand", "\"/opt/my mail/send\" -t -i; rm -rf /");
    EXPECT_EQ(MailDelivery::mailCommand(*m_registry),
              (QStringList{"/opt/my mail/send", "-t", "-i;", "rm", "-rf", "/"}));
}

TEST(MailDeliveryTest, ProgramIsLookedUpOnPathThenInTheSystemFolders)
{
    QTemporaryDir dir;
    for (const char *folder : {"path", "sbin", "lib"})
        QDir().mkpath(dir.filePath(folder));
    // The files only have to exist and be executable; they are never started.
    auto install = [&](const QString &relative) {
        QFile file(dir.filePath(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    };
    install("sbin/mta");
    install("lib/mta");
    install("lib/other");
    const QByteArray savedPath = qgetenv("PATH");
    // PATH holds nothing but the temporary folder, so programs installed on the machine cannot
    // affect the lookup. The old value is put back at the end for the tests that follow.
    qputenv("PATH", QFile::encodeName(dir.filePath("path")));
    const QStringList system{dir.filePath("sbin"), dir.filePath("lib")};
    // "mta" is in both folders, so this shows that the first one listed wins.
    EXPECT_EQ(MailDelivery::findProgram("mta", system), dir.filePath("sbin/mta"));
    EXPECT_EQ(MailDelivery::findProgram("other", system), dir.filePath("lib/other"));
    // Added only now: the same lookup changes its answer, which proves that PATH goes before the
    // system folders.
    install("path/mta");
    EXPECT_EQ(MailDelivery::findProgram("mta", system), dir.filePath("path/mta"));
    // A name found nowhere comes back unchanged, as does one that contains a path.
    EXPECT_EQ(MailDelivery::findProgram("none", system), "none");
    EXPECT_EQ(MailDelivery::findProgram("./lib/mta", system), "./lib/mta");
    qputenv("PATH", savedPath);
}

TEST(MailDeliveryTest, FailingOrMissingCommandIsReported)
{
    EXPECT_THROW(MailDelivery::sendWithCommand({"/nonexistent/sendmail", "-t"}, "x", 5000), DV::Error);
    EXPECT_THROW(MailDelivery::sendWithCommand({"false"}, "x", 5000), DV::Error);
    // 1 MiB is more than a pipe usually holds, and cat writes all of it back, so the sender must
    // cope with a long message and with output from the command.
    EXPECT_NO_THROW(MailDelivery::sendWithCommand({"cat"}, QByteArray(1 << 20, 'x'), 5000));
    // The command would run for 10 seconds but is given 300 milliseconds, so the timeout must end
    // the call with an error.
    EXPECT_THROW(MailDelivery::sendWithCommand({"sleep", "10"}, "x", 300), DV::Error);
}

} // namespace
