#include "Process.h"

#include "NativeName.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace DV::Platform {

namespace {

bool readAll(int fd, void *data, size_t size)
{
    auto *p = static_cast<char *>(data);
    while (size > 0) {
        const ssize_t got = ::read(fd, p, size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        p += got;
        size -= size_t(got);
    }
    return true;
}

// Runs in the forked child: only calls that are safe after fork. The grandchild runs the
// program, so it is never left for this process to wait for; an exec failure is written to
// the pipe as errno.
[[noreturn]] void runGrandchild(const char *program, char *const *argv, int report)
{
    const pid_t grandchild = ::fork();
    if (grandchild == 0) {
        ::setsid();
        // A signal mask survives exec, as does an ignored SIGPIPE, so both are reset before the
        // program takes over.
        sigset_t none;
        ::sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::signal(SIGPIPE, SIG_DFL);
        ::execvp(program, argv);
        const int error = errno;
        ssize_t ignored = ::write(report, &error, sizeof error);
        (void)ignored;
        ::_exit(127);
    }
    if (grandchild < 0) {
        const int error = errno;
        ssize_t ignored = ::write(report, &error, sizeof error);
        (void)ignored;
    }
    ::_exit(0);
}

void ignoreSignal(int)
{
}

} // namespace

void Process::ignoreBrokenPipes()
{
    // Caught rather than ignored: exec resets a caught signal, an ignored one is inherited.
    struct sigaction action {};
    action.sa_handler = ignoreSignal;
    action.sa_flags = SA_RESTART;
    ::sigemptyset(&action.sa_mask);
    ::sigaction(SIGPIPE, &action, nullptr);
}

bool Process::startDetached(const QString &program, const QStringList &arguments, QString *error)
{
    // argv points into the arrays in words, so words stays unchanged until the fork has copied it.
    std::vector<QByteArray> words{NativeName::encode(program)};
    for (const QString &argument : arguments)
        words.push_back(NativeName::encode(argument));
    std::vector<char *> argv;
    for (QByteArray &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    int pipe[2];
    // Close-on-exec makes a successful exec close the write end, which the parent reads as end of
    // file.
    if (::pipe2(pipe, O_CLOEXEC) != 0) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe[0]);
        runGrandchild(argv[0], argv.data(), pipe[1]);
    }
    // Saved before close, which may overwrite errno.
    const int forkError = errno;
    ::close(pipe[1]);
    int failure = 0;
    if (child < 0) {
        failure = forkError;
    } else {
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        // The parent's own write end is closed by now; otherwise this read would never see end of
        // file.
        if (!readAll(pipe[0], &failure, sizeof failure))
            failure = 0;
    }
    ::close(pipe[0]);
    if (failure != 0 && error)
        *error = QString::fromLocal8Bit(std::strerror(failure));
    return failure == 0;
}

QStringList Process::arguments(int argc, const char *const *argv)
{
    QStringList words;
    for (int i = 1; i < argc; ++i)
        words << NativeName::decode(argv[i]);
    return words;
}

} // namespace DV::Platform
