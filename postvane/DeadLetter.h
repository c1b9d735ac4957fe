#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace Postvane {

// Keeps a message that could not be handed over: appended to ~/dead.letter in mbox form,
// as mail(1) does, so the user still has it.
class DeadLetter {
public:
    static QString filePath();
    // Appends the message; gives the file's path. Throws DV::Error when it cannot be written.
    static QString keep(const QByteArray &message, const QDateTime &now = QDateTime::currentDateTime());
    // For a message that was not handed over: keeps it, puts the reason and where the
    // message went in the system log under the program's name, and gives that text.
    static QString keepNotHandedOver(const QByteArray &message, QString reason, const QString &program);
    // "From sender Sat Dec 26 18:11:12 2026", the message with each line that begins with
    // ">"s and "From " given one more ">", and a blank line.
    static QByteArray mboxEntry(const QByteArray &message, const QByteArray &sender, const QDateTime &date);
};

} // namespace Postvane
