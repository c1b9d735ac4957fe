/*
 * Writes a MailRequest out as message text: headers first, then either a lone text part or a
 * multipart body with the text and the attachments. Each part helper starts with its own Content
 * headers, so its result fits directly behind the message headers or behind a boundary line. Names
 * and subjects pass through singleLine, which keeps a line break in them from starting a new
 * header. Addresses are written as they are and rely on the check in parseRecipients.
 */
#include "MimeMessage.h"

#include "DVError.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>
#include <QRandomGenerator>

namespace Postvane {

namespace {

constexpr int Base64LineLength = 76;
constexpr int MaxPlainLineLength = 998;
// Lower than the line limit, since only the text is measured and the header name shares its line.
constexpr int MaxPlainHeaderLength = 900;

// Tabs count as not plain, so a body line indented with a tab makes the text part base64. Empty
// text is plain.
bool isPlainAscii(const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    }
    return true;
}

// Characters are replaced one for one: "\r\n" becomes two blanks.
QString singleLine(QString text)
{
    for (QChar &c : text) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('\t'))
            c = QLatin1Char(' ');
    }
    return text;
}

void appendBase64Lines(QByteArray &out, const QByteArray &data)
{
    const QByteArray encoded = data.toBase64();
    // 3000 bytes give 4000 characters, which is 52 full lines and one of 48. Empty data writes no
    // line.
    for (qsizetype pos = 0; pos < encoded.size(); pos += Base64LineLength) {
        out += encoded.mid(pos, Base64LineLength);
        out += '\n';
    }
}

QByteArray quotedString(const QString &text)
{
    QByteArray out = "\"";
    // Callers pass only plain ASCII, so the Latin-1 conversion loses nothing.
    for (char c : text.toLatin1()) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + '"';
}

// RFC 2231 "name*=UTF-8''..." for a name that is not plain ASCII.
QByteArray extendedParameter(const QByteArray &name, const QString &value)
{
    if (isPlainAscii(value))
        return name + '=' + quotedString(value);
    // "é.log" becomes name*=UTF-8''%C3%A9.log, without quotes.
    return name + "*=UTF-8''" + value.toUtf8().toPercentEncoding();
}

QByteArray toHeader(const QList<Recipient> &recipients)
{
    QList<QByteArray> entries;
    for (const Recipient &recipient : recipients) {
        const QByteArray address = recipient.address.toLatin1();
        const QString name = singleLine(recipient.displayName).trimmed();
        if (name.isEmpty())
            entries << address;
        else
            entries << (isPlainAscii(name) ? quotedString(name) : MimeMessage::encodeHeaderText(name)) + " <" + address
                    + '>';
    }
    // The blank after each line feed marks a continuation line; without it the next address would
    // read as a new header.
    return "To: " + entries.join(",\n ") + '\n';
}

// The text part: 7bit when every line is short plain ASCII and none is a lone "." (which
// would end the MTA's input); otherwise base64 of the UTF-8 text.
QByteArray textPart(const QStringList &lines)
{
    bool plain = true;
    for (const QString &line : lines) {
        if (!isPlainAscii(line) || line.size() > MaxPlainLineLength || line == QLatin1String("."))
            plain = false;
    }
    QByteArray out = "Content-Type: text/plain; charset=UTF-8\n";
    if (plain) {
        out += "Content-Transfer-Encoding: 7bit\n\n";
        for (const QString &line : lines)
            out += line.toLatin1() + '\n';
    } else {
        out += "Content-Transfer-Encoding: base64\n\n";
        // Encoded content reaches the reader unchanged, so its line ends must already be the CRLF
        // that mail text uses.
        appendBase64Lines(out, lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n");
    }
    return out;
}

QByteArray attachmentPart(const QString &path)
{
    QFile file(path);
    // isFile refuses folders.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        throw DV::Error(DV::ErrBase, QStringLiteral("postvane"),
                        QStringLiteral("Cannot read the attachment %1.").arg(path));
    const QByteArray data = file.readAll();
    // readAll returns what it got before a failure, so only this check keeps a truncated file from
    // being sent.
    if (file.error() != QFileDevice::NoError)
        throw DV::Error(DV::ErrBase, QStringLiteral("postvane"),
                        QStringLiteral("Cannot read the attachment %1: %2").arg(path, file.errorString()));

    const QString name = singleLine(QFileInfo(path).fileName());
    // Name and content both count; an unrecognized file becomes application/octet-stream.
    const QString type = QMimeDatabase().mimeTypeForFileNameAndData(path, data).name();
    QByteArray out = "Content-Type: " + type.toLatin1() + "; " + extendedParameter("name", name) + '\n';
    out += "Content-Disposition: attachment; " + extendedParameter("filename", name) + '\n';
    out += "Content-Transfer-Encoding: base64\n\n";
    appendBase64Lines(out, data);
    return out;
}

QByteArray makeBoundary()
{
    // "=_" cannot occur in base64 or 7bit text of ours, so the boundary never clashes.
    return "=_dorvanel_" + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
}

} // namespace

QByteArray MimeMessage::encodeHeaderText(const QString &text)
{
    const QString line = singleLine(text);
    // Plain text that is too long is encoded as well, because the encoder also folds it.
    if (isPlainAscii(line) && line.size() <= MaxPlainHeaderLength)
        return line.toLatin1();
    // 45 bytes of UTF-8 give 60 base64 characters: each word stays within 75 characters.
    constexpr qsizetype ChunkBytes = 45;
    QByteArray out;
    QByteArray chunk;
    // Mail readers drop the fold between neighbouring encoded words, so the text joins up again
    // without added blanks.
    auto flush = [&] {
        if (chunk.isEmpty())
            return;
        if (!out.isEmpty())
            out += "\n ";
        out += "=?UTF-8?B?" + chunk.toBase64() + "?=";
        chunk.clear();
    };
    for (qsizetype i = 0; i < line.size(); ++i) {
        // Keep surrogate pairs together so that every word holds whole characters.
        const qsizetype length = line.at(i).isHighSurrogate() && i + 1 < line.size() ? 2 : 1;
        const QByteArray bytes = line.mid(i, length).toUtf8();
        // After 22 "é" the chunk holds 44 bytes; the next would make 46, so the word is closed
        // first.
        if (chunk.size() + bytes.size() > ChunkBytes)
            flush();
        chunk += bytes;
        i += length - 1;
    }
    flush();
    return out;
}

QByteArray MimeMessage::dateHeader(const QDateTime &date)
{
    // The sign is written separately and the digits come from the absolute value: -12600 seconds
    // are -210 minutes and give "-0330".
    const int offset = date.offsetFromUtc() / 60;
    const QString zone = QStringLiteral("%1%2%3")
                             .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                             .arg(qAbs(offset) / 60, 2, 10, QLatin1Char('0'))
                             .arg(qAbs(offset) % 60, 2, 10, QLatin1Char('0'));
    // The C locale keeps day and month names English, as mail dates require, whatever the user's
    // language.
    return QLocale::c().toString(date, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss ")).toLatin1() + zone.toLatin1();
}

QByteArray MimeMessage::compose(const MailRequest &request, const QDateTime &date)
{
    QByteArray out;
    out += toHeader(request.recipients);
    out += "Subject: " + encodeHeaderText(request.subject) + '\n';
    out += "Date: " + dateHeader(date) + '\n';
    out += "MIME-Version: 1.0\n";

    if (request.attachments.isEmpty())
        return out + textPart(request.bodyLines);

    const QByteArray boundary = makeBoundary();
    // The boundary contains "=", so the parameter has to be quoted.
    out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\n\n";
    out += "This is a message in MIME format.\n";
    // The line feed before "--" belongs to the boundary, so the part keeps its own last line end.
    out += "\n--" + boundary + '\n' + textPart(request.bodyLines);
    for (const QString &path : request.attachments)
        out += "\n--" + boundary + '\n' + attachmentPart(path);
    out += "\n--" + boundary + "--\n";
    return out;
}

} // namespace Postvane
