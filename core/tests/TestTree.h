#pragma once

#include "ComponentLoader.h"
#include "DVComponents.h"
#include "DVObject.h"
#include "IFileInfos.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <functional>
#include <vector>

// A folder tree made by a test in a temporary folder, and the side collection that scans it.
class TestTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        for (const char *name : {"XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "TMPDIR"})
            m_savedEnvironment.emplace_back(name, qgetenv(name));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.path()));
        qunsetenv("XDG_RUNTIME_DIR");
        qputenv("TMPDIR", QFile::encodeName(m_dir.path()));
        QDir(m_dir.path()).mkdir(QStringLiteral("root"));
    }

    void TearDown() override
    {
        for (const auto &[name, value] : m_savedEnvironment) {
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        }
    }

    static DV::Ptr<DV::IFileInfos> newSide()
    {
        return DV::Platform::createObject<DV::IFileInfos>(QString::fromLatin1(DV::ProgId_FInfos));
    }

    QString root() const { return m_dir.filePath(QStringLiteral("root")); }
    QString path(const QString &relative) const { return root() + QLatin1Char('/') + relative; }

    void file(const QString &relative, const QByteArray &content = "x", mode_t mode = 0644,
              time_t modified = 1000000000)
    {
        const QString full = path(relative);
        QDir().mkpath(QFileInfo(full).absolutePath());
        QFile f(full);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
        f.close();
        ASSERT_EQ(::chmod(QFile::encodeName(full).constData(), mode), 0);
        setTime(relative, modified);
    }

    void setTime(const QString &relative, time_t modified)
    {
        const struct timespec times[2] = {{modified, 0}, {modified, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path(relative)).constData(), times, 0), 0);
    }

    static QStringList keysOf(DV::IFileInfos *side)
    {
        QStringList keys;
        for (side->MoveFirst(); !side->IsEOF(); side->MoveNext())
            keys << side->ItemViaIdx()->Key();
        return keys;
    }

    QTemporaryDir m_dir;
    std::vector<std::pair<const char *, QByteArray>> m_savedEnvironment;
};

// A call-back that records what it is sent and answers true from a given message on.
class RecordingCallBack : public DV::Object<DV::ICallBack> {
public:
    explicit RecordingCallBack(int cancelAt = -1) : m_cancelAt(cancelAt) { }

    QVariant SendMsg(int32_t kind, const QVariant &data) override
    {
        kinds.push_back(kind);
        data_.push_back(data);
        if (onMessage)
            onMessage();
        return m_cancelAt >= 0 && int(kinds.size()) > m_cancelAt ? QVariant(true) : QVariant();
    }

    std::vector<int32_t> kinds;
    std::vector<QVariant> data_;
    std::function<void()> onMessage;

private:
    int m_cancelAt;
};
