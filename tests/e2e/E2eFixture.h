#pragma once

#include <QByteArray>
#include <QMap>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A private world for one test: configuration and temporary folders, a fake mail command
// that records what it is given, and helpers to make files and run the programs.
class E2eFixture : public testing::Test {
protected:
    struct Run {
        int exitCode = -1;
        QByteArray errorOutput;
    };

    void SetUp() override;

    QString path(const QString &relative) const;
    void writeFile(const QString &relative, const QByteArray &content) const;
    QByteArray readFile(const QString &absolute) const;
    // Writes a REGEDIT4 value into the user hive of this test.
    void setUserValue(const QString &key, const QString &name, const QString &value);

    Run runProgram(const QString &program, const QStringList &arguments) const;
    Run runDvview(const QString &iniPath) const { return runProgram(DVVIEW_PROGRAM, {iniPath}); }

    // The user's temporary folder as the programs see it.
    QString userTemp() const;
    // What the fake mail command received, once it has run (empty after the timeout).
    QByteArray waitForMail(int timeoutMs = 15000) const;
    QString mailFile() const { return path("mail/message.eml"); }

    void writeExecutable(const QString &relative, const QByteArray &script) const;

    QTemporaryDir m_dir;
    QProcessEnvironment m_env;

private:
    QMap<QString, QMap<QString, QString>> m_userValues;
};
