/*
 * Gives tests a "root" folder to fill with files of known content, mode and time, and a call-back
 * that records messages and can ask for a stop. A test builds the tree with file(), and keysOf()
 * lists what a side holds. The tree lies inside m_dir, so it goes when the fixture does.
 */
#pragma once

#include "DVComponents.h"
#include "DVObject.h"
#include "IFileInfos.h"
#include "IsolatedFolders.h"
#include "TestFiles.h"
#include "TestObjects.h"

#include <QDir>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

// A folder tree made by a test in a temporary folder, and the side collection that scans it.
class TestTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QDir(m_dir.path()).mkdir(QStringLiteral("root"));
    }

    static DV::Ptr<DV::IFileInfos> newSide()
    {
        return DV::Test::create<DV::IFileInfos>(DV::ProgId_FInfos);
    }

    QString root() const { return m_dir.filePath(QStringLiteral("root")); }
    QString path(const QString &relative) const { return root() + QLatin1Char('/') + relative; }

    void file(const QString &relative, const QByteArray &content = "x", mode_t mode = 0644,
              time_t modified = 1000000000)
    {
        DV::Test::writeFile(path(relative), content);
        DV::Test::setMode(path(relative), mode);
        // Set last, since writing the content stamps the file with the present time.
        setTime(relative, modified);
    }

    void setTime(const QString &relative, time_t modified) { DV::Test::setModifiedTime(path(relative), modified); }

    // Moves the side's own cursor: a position the caller had is lost, and the side is left at its
    // end.
    static QStringList keysOf(DV::IFileInfos *side)
    {
        QStringList keys;
        for (side->MoveFirst(); !side->IsEOF(); side->MoveNext())
            keys << side->ItemViaIdx()->Key();
        return keys;
    }

    DV::Test::IsolatedFolders m_dir;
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
        // The message is already counted here: cancelAt 0 answers true from the first message on,
        // 2 from the third, and -1 never does.
        return m_cancelAt >= 0 && int(kinds.size()) > m_cancelAt ? QVariant(true) : QVariant();
    }

    std::vector<int32_t> kinds;
    std::vector<QVariant> data_;
    std::function<void()> onMessage;

private:
    int m_cancelAt;
};
