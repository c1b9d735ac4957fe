/*
 * Takes an exclusive flock by polling and lets a child process drop it through an inherited
 * descriptor. The constructor opens the file and retries until the deadline; descriptorText()
 * names the descriptor for the helper, where releaseInherited() reads it back from the
 * environment. The flock belongs to the open file description, so it ends when the last copy of
 * the descriptor is closed.
 */
#include "HandoffLock.h"

#include "DVError.h"
#include "ITarvex.h"
#include "RegistryStore.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace DV::Platform {

namespace {

constexpr int PollMs = 20;

[[noreturn]] void fail(const QString &description)
{
    throw Error(ErrBase, QStringLiteral("HandoffLock"), description);
}

} // namespace

QString HandoffLock::lockFilePath()
{
    const QString store = RegistryStore::forHive(HiveCurrentUser).store->filePath();
    return QFileInfo(store).absolutePath() + QStringLiteral("/handoff.lock");
}

HandoffLock::HandoffLock(int timeoutMs)
{
    // O_CREAT makes the file but not its folder, so the folder has to exist first.
    RegistryStore::forHive(HiveCurrentUser).store->makeFolder();
    const QString path = lockFilePath();
    // Not close-on-exec: the helper inherits the descriptor and with it the lock.
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT, 0600);
    if (m_fd < 0)
        fail(QStringLiteral("Cannot open the lock file %1: %2").arg(path, QString::fromLocal8Bit(strerror(errno))));
    const QDeadlineTimer deadline(timeoutMs);
    while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        // EINTR is retried like a busy lock. A constructor that throws gets no destructor call, so
        // the descriptor is closed here.
        if ((errno != EWOULDBLOCK && errno != EINTR) || deadline.hasExpired()) {
            ::close(m_fd);
            m_fd = -1;
            fail(QStringLiteral("The e-mail hand-off stayed busy for %1 seconds (lock file %2).")
                     .arg(timeoutMs / 1000)
                     .arg(path));
        }
        QThread::msleep(PollMs);
    }
}

HandoffLock::~HandoffLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void HandoffLock::releaseInherited()
{
    bool ok = false;
    const int fd = qEnvironmentVariable(qPrintable(EnvironmentName)).toInt(&ok);
    // Cleared even when the value is refused, so that processes started later do not inherit it.
    qunsetenv(qPrintable(EnvironmentName));
    if (!ok || fd <= STDERR_FILENO)
        return;
    // Only a descriptor of the lock file itself: the variable may have leaked from elsewhere.
    struct stat held {}, file {};
    if (::fstat(fd, &held) == 0 && ::stat(QFile::encodeName(lockFilePath()).constData(), &file) == 0
        && held.st_dev == file.st_dev && held.st_ino == file.st_ino)
        ::close(fd);
}

} // namespace DV::Platform
