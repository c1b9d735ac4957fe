// Runs one command as a whole process, its output discarded, and prints its wall time and
// the peak memory of the process tree it waited for: "<seconds> <MB>". Exits with the
// command's own status, so a failed run is never taken for a fast one.
//
//   dvbench_time <program> [arguments...]

#include <cstdio>
#include <ctime>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

double now()
{
    timespec t {};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <program> [arguments...]\n", argv[0]);
        return 2;
    }
    const double start = now();
    const pid_t child = ::fork();
    if (child < 0) {
        std::perror("fork");
        return 2;
    }
    if (child == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::execvp(argv[1], argv + 1);
        std::perror(argv[1]);
        ::_exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (::wait4(child, &status, 0, &usage) < 0) {
        std::perror("wait4");
        return 2;
    }
    const double seconds = now() - start;
    std::printf("%.3f %.1f\n", seconds, double(usage.ru_maxrss) / 1024.0);
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    std::fprintf(stderr, "%s: ended by signal %d\n", argv[1], WTERMSIG(status));
    return 1;
}
