#pragma once

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

// A temporary folder that the window tests write their files into.
class TestFolder {
public:
    QString write(const QString &name, const QByteArray &bytes)
    {
        QFile f(m_dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return f.fileName();
    }

    QString path(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};
