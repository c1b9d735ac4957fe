// Writes values through Tarvex from a second process: tarvex_writer <prefix> <count>.
#include "ComponentLoader.h"
#include "DVComponents.h"
#include "ITarvex.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    // Exit code 2 means wrong arguments and 1 a failed write, so the parent test can tell them
    // apart.
    if (argc != 3)
        return 2;
    const QString prefix = QString::fromLocal8Bit(argv[1]);
    const int count = std::atoi(argv[2]);
    try {
        auto tarvex = DV::Platform::createObject<DV::ITarvex>(QString::fromLatin1(DV::ProgId_Tarvex));
        // Each value is a separate write and not part of a batch, which lets another process get
        // in between.
        for (int i = 0; i < count; ++i)
            tarvex->WriteValue(DV::HiveCurrentUser, QStringLiteral("SOFTWARE\\Shared"),
                               prefix + QString::number(i), QString::number(i));
    } catch (const DV::Error &error) {
        // The parent test shows this text when the exit code is not 0.
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
