// Prints the scratch folders of its process, one a line, then holds them until its input ends.

#include "TempFolders.h"

#include <cstdio>

int main()
{
    const QString scratch = DV::Platform::TempFolders::scratchFolder();
    const QString bulk = DV::Platform::TempFolders::bulkScratchFolder();
    std::printf("%s\n%s\n", qPrintable(scratch), qPrintable(bulk));
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    return 0;
}
