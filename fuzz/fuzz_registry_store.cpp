// Feeds arbitrary bytes to the registry store as its file. Reading never fails; a value
// written into the store reads back from a new store on the same file, and every value
// that was there before is still there. Bytes before a first NUL name the value written.

#include "DVError.h"
#include "RegistryStore.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

QTemporaryDir *workFolder = nullptr;
const QString Root = QStringLiteral("HKEY_CURRENT_USER");
const QString WrittenKey = QStringLiteral("software\\fuzz");

void check(bool condition)
{
    if (!condition)
        std::abort();
}

bool holds(const DV::Platform::RegistryStore::Values &values, const QString &name, const QString &value)
{
    for (const auto &[storedName, storedValue] : values) {
        if (storedName == name && storedValue == value)
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    workFolder = new QTemporaryDir;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype nul = input.indexOf('\0');
    const QString name = nul < 0 ? QStringLiteral("Fuzzed") : QString::fromUtf8(input.left(nul));
    const QString path = workFolder->filePath(QStringLiteral("user.reg"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(nul < 0 ? input : input.mid(nul + 1));
    file.close();

    DV::Platform::RegistryStore store(path, false);
    const QHash<QString, DV::Platform::RegistryStore::Values> before = store.readKeyTree(Root);
    store.keyExists(Root + QStringLiteral("\\SOFTWARE"));
    store.readAllValues(Root + QStringLiteral("\\SOFTWARE\\Dorvanel\\V2.0"));

    const QString key = Root + QLatin1Char('\\') + WrittenKey;
    const QString value = name + QStringLiteral("\r\n\"\\ =");
    try {
        store.writeValue(key, name, value);
    } catch (const DV::Error &) {
        return 0;
    }
    DV::Platform::RegistryStore reread(path, true);
    check(reread.readValue(key, name) == value);
    const QHash<QString, DV::Platform::RegistryStore::Values> after = reread.readKeyTree(Root);
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        for (const auto &[storedName, storedValue] : it.value()) {
            if (it.key() == WrittenKey && storedName.compare(name, Qt::CaseInsensitive) == 0)
                continue;
            check(holds(after.value(it.key()), storedName, storedValue));
        }
    }
    return 0;
}
