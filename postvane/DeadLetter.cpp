/*
 * Turns a message into one mbox entry and appends it to a file in the home folder.
 * keepNotHandedOver() calls keep(), which chooses the sender and has mboxEntry() build the
 * complete entry before the file is opened; the outcome is then logged.
 */
#include "DeadLetter.h"

#include "DVError.h"
#include "SystemLog.h"

#include <QDir>
#include <QFile>
#include <QLocale>

namespace Postvane {

QString DeadLetter::filePath()
{
    return QDir::homePath() + QStringLiteral("/dead.letter");
}

QByteArray DeadLetter::mboxEntry(const QByteArray &message, const QByteArray &sender, const QDateTime &date)
{
    const QLocale c = QLocale::c();
    // The C locale keeps day and month names English whatever the user's language. The day is
    // padded to two places with a blank.
    const QString stamp = c.toString(date, QStringLiteral("ddd MMM")) + QStringLiteral(" %1 ").arg(date.date().day(), 2)
                          + c.toString(date, QStringLiteral("HH:mm:ss yyyy"));
    QByteArray out = "From " + sender + ' ' + stamp.toLatin1() + '\n';
    QList<QByteArray> lines = message.split('\n');
    // A closing line break leaves an empty last piece: "a\nb\n" splits into "a", "b" and "".
    // Keeping it would add a second blank line.
    if (message.endsWith('\n'))
        lines.removeLast();
    for (const QByteArray &line : std::as_const(lines)) {
        // Counting the ">"s first keeps the quoting reversible: ">From x" becomes ">>From x",
        // while "> From x" stays as it is.
        qsizetype quotes = 0;
        while (quotes < line.size() && line[quotes] == '>')
            ++quotes;
        if (line.mid(quotes).startsWith("From "))
            out += '>';
        out += line + '\n';
    }
    return out + '\n';
}

QString DeadLetter::keep(const QByteArray &message, const QDateTime &now)
{
    const QString path = filePath();
    QByteArray sender = qgetenv("LOGNAME");
    if (sender.isEmpty())
        sender = qgetenv("USER");
    // A blank in the name would break up the fields of the "From " line.
    if (sender.isEmpty() || sender.contains(' '))
        sender = "MAILER-DAEMON";
    const QByteArray entry = mboxEntry(message, sender, now);
    QFile file(path);
    // Unbuffered: the entry goes out in one appending write, whole, beside other writers'.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || file.write(entry) != entry.size())
        throw DV::Error(DV::ErrBase, QStringLiteral("postvane"),
                        QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    return path;
}

QString DeadLetter::keepNotHandedOver(const QByteArray &message, QString reason, const QString &program)
{
    if (!message.isEmpty()) {
        // A failure to keep the message must not hide the first reason: its text is added and the
        // log entry is still written.
        try {
            reason += QStringLiteral(" The message was kept in %1.").arg(keep(message));
        } catch (const DV::Error &error) {
            reason += QStringLiteral(" It could not be kept either: %1").arg(error.description());
        }
    }
    DV::Platform::SystemLog::mailError(program, reason);
    return reason;
}

} // namespace Postvane
