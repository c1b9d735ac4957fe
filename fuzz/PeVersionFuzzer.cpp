// libFuzzer target for the PE version reader: any input gives "", "VerErr" or four numbers.

#include "PeVersionReader.h"

#include <QRegularExpression>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QRegularExpression version(QStringLiteral("^-?\\d+\\.-?\\d+\\.-?\\d+\\.-?\\d+$"));
    const QString text = DV::Platform::PeVersionReader::fileVersion(std::span<const uint8_t>(data, size));
    if (!text.isEmpty() && text != QLatin1String("VerErr") && !version.match(text).hasMatch())
        std::abort();
    return 0;
}
