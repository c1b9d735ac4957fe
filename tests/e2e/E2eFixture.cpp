/*
 * Gives each test its own folder tree, environment and registry hive, then runs programs inside
 * them and hands back their exit code and error output. SetUp must run first: it creates the
 * folders, points the environment at them and registers a fake mail command. Tests then add files
 * and hive values, call runProgram, and read the results from disk. The environment and the
 * collected hive values are shared state, so a change made by a test holds for its later runs too.
 */
#include "E2eFixture.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <unistd.h>

void E2eFixture::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    QDir().mkpath(path("config/dorvanel"));
    QDir().mkpath(path("tmp"));
    QDir().mkpath(path("mail"));
    QDir().mkpath(path("home"));
    m_env = QProcessEnvironment::systemEnvironment();
    // Tests start without a display or runtime folder, whatever session launched them; a test that
    // needs one inserts it into m_env again.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "QT_QPA_PLATFORM"})
        m_env.remove(QString::fromLatin1(name));
    m_env.insert("XDG_CONFIG_HOME", path("config"));
    m_env.insert("TMPDIR", path("tmp"));
    m_env.insert("XDG_CACHE_HOME", path("cache"));
    m_env.insert("HOME", path("home"));

    // Records its arguments and its input, as a mail transfer agent would receive them.
    writeExecutable("bin/fake-sendmail", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + path("mail/args").toUtf8()
                                             + "\"\ncat > \"" + mailFile().toUtf8() + ".part\"\nmv \"" + mailFile().toUtf8()
                                             + ".part\" \"" + mailFile().toUtf8() + "\"\n");
    setUserValue("SOFTWARE\\Dorvanel\\V2.0", "MailCommand", path("bin/fake-sendmail") + " -t");
}

QString E2eFixture::path(const QString &relative) const
{
    return m_dir.filePath(relative);
}

void E2eFixture::writeFile(const QString &relative, const QByteArray &content) const
{
    // An absolute path is taken as it is, so a result of userTemp() can be passed too.
    const QString target = QFileInfo(relative).isAbsolute() ? relative : path(relative);
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(target);
    file.write(content);
}

QByteArray E2eFixture::readFile(const QString &absolute) const
{
    QFile file(absolute);
    // A missing file and an empty one both give an empty array; callers that must tell them apart
    // check QFile::exists.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void E2eFixture::writeExecutable(const QString &relative, const QByteArray &script) const
{
    writeFile(relative, script);
    QFile::setPermissions(path(relative), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void E2eFixture::setUserValue(const QString &key, const QString &name, const QString &value)
{
    // Backslashes are doubled before quotes are escaped; the other way round, the backslash added
    // for a quote would be doubled too. So a"b\c becomes a\"b\\c.
    auto escaped = [](QString s) { return s.replace("\\", "\\\\").replace("\"", "\\\"").toUtf8(); };
    // The same key and name replace the earlier value, and the whole hive is then rewritten from
    // this map.
    m_userValues[key][name] = value;
    QByteArray text = "REGEDIT4\n";
    for (auto k = m_userValues.cbegin(); k != m_userValues.cend(); ++k) {
        text += "\n[HKEY_CURRENT_USER\\" + k.key().toUtf8() + "]\n";
        for (auto v = k->cbegin(); v != k->cend(); ++v)
            text += "\"" + escaped(v.key()) + "\"=\"" + escaped(v.value()) + "\"\n";
    }
    writeFile("config/dorvanel/user.reg", text);
}

E2eFixture::Run E2eFixture::runProgram(const QString &program, const QStringList &arguments) const
{
    QProcess process;
    process.setProcessEnvironment(m_env);
    process.setWorkingDirectory(m_dir.path());
    process.start(program, arguments);
    Run run;
    // This is also false when the program could not be started, so exitCode stays -1 in both
    // cases; -2 below means it crashed.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << qPrintable(program) << " did not finish";
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    run.errorOutput = process.readAllStandardError();
    return run;
}

QString E2eFixture::userTemp() const
{
    return path("tmp") + QStringLiteral("/dorvanel-%1").arg(::getuid());
}

QByteArray E2eFixture::waitForMail(int timeoutMs) const
{
    const QDeadlineTimer deadline(timeoutMs);
    // The fake command renames a finished .part file to this name, so once the file exists it is
    // complete.
    while (!QFile::exists(mailFile()) && !deadline.hasExpired())
        QThread::msleep(20);
    return readFile(mailFile());
}
