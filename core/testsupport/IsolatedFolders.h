#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <utility>
#include <vector>

namespace DV::Test {

// A temporary folder that holds the registry store (XDG_CONFIG_HOME is its "config"), the
// user's cache folder (XDG_CACHE_HOME is its "cache") and the user's temporary folder
// (TMPDIR, with XDG_RUNTIME_DIR unset) while this lives.
class IsolatedFolders {
public:
    IsolatedFolders();
    ~IsolatedFolders();
    IsolatedFolders(const IsolatedFolders &) = delete;
    IsolatedFolders &operator=(const IsolatedFolders &) = delete;

    bool isValid() const { return m_base.isValid(); }
    QString path() const { return m_base.path(); }
    QString filePath(const QString &name) const { return m_base.filePath(name); }
    QString configHome() const;

private:
    QTemporaryDir m_base;
    std::vector<std::pair<const char *, QByteArray>> m_savedEnvironment;
};

} // namespace DV::Test
