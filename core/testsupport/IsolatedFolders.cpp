/*
 * Points the process's config, cache and temporary folders into one temporary folder, and puts the
 * old values back on destruction.
 */
#include "IsolatedFolders.h"

#include "TestFiles.h"

#include <QFile>

namespace DV::Test {

IsolatedFolders::IsolatedFolders()
{
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "TMPDIR"})
        m_savedEnvironment.emplace_back(name, qgetenv(name));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome()));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(filePath(QStringLiteral("cache"))));
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", QFile::encodeName(path()));
}

IsolatedFolders::~IsolatedFolders()
{
    removeTree(path());
    for (const auto &[name, value] : m_savedEnvironment) {
        // Null stands for a variable that was not set, so it is removed again and not left behind
        // with an empty value.
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
}

QString IsolatedFolders::configHome() const
{
    return filePath(QStringLiteral("config"));
}

} // namespace DV::Test
