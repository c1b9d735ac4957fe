#pragma once

#include <QTemporaryDir>
#include <QtGlobal>

// Points the registry store and the temporary folders at a private folder for one test run.
class TestEnvironment {
public:
    TestEnvironment()
    {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("config"))));
        qputenv("TMPDIR", QFile::encodeName(m_dir.filePath(QStringLiteral("tmp"))));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("cache"))));
        qunsetenv("XDG_RUNTIME_DIR");
        QDir().mkpath(m_dir.filePath(QStringLiteral("tmp")));
    }
    QString path(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};
