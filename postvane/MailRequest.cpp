/*
 * Builds a MailRequest from one argument by two routes. The key route reads a registry key with
 * its subkeys and gathers numbered values into lists; the field route cuts the argument at its
 * first three bars. Both hand the recipient text to parseRecipients, so a bad address ends either
 * one with DV::Error. Callers ask namesHandoffKey first, because fromHandoffKey throws for an
 * argument that names no key.
 */
#include "MailRequest.h"

#include "DVError.h"
#include "ITarvex.h"
#include "RecipientList.h"
#include "RegistryStore.h"

#include <QRegularExpression>

#include <map>

namespace Postvane {

namespace {

[[noreturn]] void fail(const QString &description)
{
    throw DV::Error(DV::ErrBase, QStringLiteral("postvane"), description);
}

struct KeyName {
    int32_t hive = -1;
    QString path;
};

// Exactly one bar is required, so the four-field form is never taken for a key. Hive -1 marks "no
// key" for both callers.
KeyName splitKeyName(const QString &argument, DV::ITarvex &registry)
{
    const QStringList fields = argument.split(QLatin1Char('|'));
    if (fields.size() != 2)
        return {};
    return {registry.HiveFromName(fields[0]), fields[1].trimmed()};
}

// The values of a key, ordered by the number that follows their common prefix
// ("MsgLine1", "MsgLine2", ... "MsgLine10"); other names are ignored.
QStringList numberedValues(const DV::Platform::RegistryStore::Values &values, const QString &prefix)
{
    // The map sorts by value, so 10 follows 9. Names with equal numbers, such as "MsgLine1" and
    // "MsgLine01", share one slot and the one visited last stays.
    std::map<qlonglong, QString> byNumber;
    for (const auto &[name, value] : values) {
        if (!name.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        bool ok = false;
        const qlonglong number = name.mid(prefix.size()).toLongLong(&ok);
        // The entire rest of the name must be a number: "MsgLine" or "MsgLineX" is dropped.
        if (ok)
            byNumber[number] = value;
    }
    QStringList ordered;
    for (const auto &[number, value] : byNumber)
        ordered.append(value);
    return ordered;
}

// A missing name gives a null string, so an absent "ShowEmailWindow" reads as false.
QString valueOf(const DV::Platform::RegistryStore::Values &values, const QString &wanted)
{
    for (const auto &[name, value] : values) {
        if (name.compare(wanted, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

// A registry value may hold line breaks; each becomes a line of its own.
QStringList splitLines(const QStringList &lines)
{
    // "\r\n" has to come first, or a CRLF pair would count as two breaks and add an empty line.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList result;
    for (const QString &line : lines)
        result.append(line.split(lineBreak));
    return result;
}

} // namespace

bool MailRequest::namesHandoffKey(const QString &argument, DV::ITarvex &registry)
{
    return splitKeyName(argument, registry).hive != -1;
}

MailRequest MailRequest::fromHandoffKey(const QString &argument, DV::ITarvex &registry)
{
    const KeyName key = splitKeyName(argument, registry);
    // "HKCU|" passes namesHandoffKey but has no path, so it is refused here.
    if (key.hive == -1 || key.path.isEmpty())
        fail(QStringLiteral("\"%1\" does not name a registry key.").arg(argument));
    const QString fullName = argument.section(QLatin1Char('|'), 0, 0) + QLatin1Char('\\') + key.path;

    // One read of the store: the whole key as one run wrote it.
    const DV::Platform::RegistryStore::Location location = DV::Platform::RegistryStore::forHive(key.hive);
    const QHash<QString, DV::Platform::RegistryStore::Values> tree =
        location.store ? location.store->readKeyTree(location.qualified(key.path))
                       : QHash<QString, DV::Platform::RegistryStore::Values>();
    const QStringList to = numberedValues(tree.value(QStringLiteral("to")), QStringLiteral("EmailTo"));
    if (tree.isEmpty())
        fail(QStringLiteral("The hand-off key %1 does not exist or is empty.").arg(fullName));
    if (to.isEmpty())
        fail(QStringLiteral("The hand-off key %1 names no recipient (value \"EmailTo1\" of \"To\").")
                 .arg(fullName));

    // The key's own values are stored under the empty path, its subkeys under lower-case names.
    const DV::Platform::RegistryStore::Values &top = tree.value(QString());
    MailRequest request;
    // ";" is also a separator inside a value, so "EmailTo1" may itself hold several recipients.
    request.recipients = parseRecipients(to.join(QLatin1Char(';')));
    request.subject = valueOf(top, QStringLiteral("Subject"));
    request.showWindow = valueOf(top, QStringLiteral("ShowEmailWindow")).trimmed() == QLatin1String("1");
    request.bodyLines = splitLines(numberedValues(tree.value(QStringLiteral("msgbody")), QStringLiteral("MsgLine")));
    request.attachments = numberedValues(tree.value(QStringLiteral("attach")), QStringLiteral("Attach"));
    return request;
}

MailRequest MailRequest::fromFields(const QString &argument)
{
    const qsizetype first = argument.indexOf(QLatin1Char('|'));
    const qsizetype second = first < 0 ? -1 : argument.indexOf(QLatin1Char('|'), first + 1);
    const qsizetype third = second < 0 ? -1 : argument.indexOf(QLatin1Char('|'), second + 1);
    if (third < 0)
        fail(QStringLiteral("Expected \"recipient|display name|subject|body\" or \"HKCU|key\", got \"%1\".")
                 .arg(argument));

    MailRequest request;
    request.recipients = parseRecipients(argument.left(first));
    // One name cannot belong to several recipients, so it is used only for a single one.
    if (request.recipients.size() == 1)
        request.recipients.first().displayName = argument.mid(first + 1, second - first - 1).trimmed();
    request.subject = argument.mid(second + 1, third - second - 1);
    request.bodyLines = splitLines({argument.mid(third + 1)});
    request.showWindow = true;
    return request;
}

} // namespace Postvane
