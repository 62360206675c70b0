#include "platform_io.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace nerlo::cli::platform {

namespace {

// True if errno (after a failed read or write) asks for a retry: an interrupted call, or the "try
// again" of a descriptor another program made non-blocking, waited on until it is ready for `events`.
// errno is kept on false.
bool retryAfter(int fd, short events) {
    if (errno == EINTR) {
        return true;
    }
    if (errno != EAGAIN && errno != EWOULDBLOCK) {
        return false;
    }
    pollfd descriptor{fd, events, 0};
    for (;;) {
        if (::poll(&descriptor, 1, -1) >= 0) {
            return true; // ready, or an error the next read or write reports
        }
        if (errno != EINTR) {
            return false;
        }
    }
}

volatile std::sig_atomic_t caughtSignal = 0;
// Written to by the handler, so that a read waiting for input also wakes for a signal that came just
// before it began to wait.
int signalPipe[2] = {-1, -1};

extern "C" void catchSignal(int number) {
    caughtSignal = number;
    const int savedErrno = errno;
    [[maybe_unused]] const ssize_t ignored = ::write(signalPipe[1], "", 1);
    errno = savedErrno;
}

// Waits until fd has input or a stop signal has come; false (errno EINTR) for the signal.
bool awaitInputOrSignal(int fd) {
    if (signalPipe[0] < 0) {
        return true;
    }
    pollfd descriptors[2] = {{fd, POLLIN, 0}, {signalPipe[0], POLLIN, 0}};
    while (caughtSignal == 0 && ::poll(descriptors, 2, -1) < 0 && errno == EINTR) {
    }
    if (caughtSignal != 0) {
        errno = EINTR;
        return false;
    }
    return true;
}

sigset_t stopSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    return signals;
}

} // namespace

void catchStopSignals() {
    if (signalPipe[0] < 0 && ::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        signalPipe[0] = signalPipe[1] = -1;
    }
    struct sigaction action {};
    action.sa_handler = catchSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no SA_RESTART: a read waiting for input returns
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int stopSignal() {
    return caughtSignal;
}

void releaseStopSignals() {
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    if (caughtSignal != 0) {
        std::raise(caughtSignal);
    }
}

StopSignalsHeldBack::StopSignalsHeldBack() {
    const sigset_t signals = stopSignals();
    sigset_t saved;
    pthread_sigmask(SIG_BLOCK, &signals, &saved);
    saved_ = (sigismember(&saved, SIGINT) ? 1u : 0u) | (sigismember(&saved, SIGTERM) ? 2u : 0u);
}

StopSignalsHeldBack::~StopSignalsHeldBack() {
    sigset_t unblock;
    sigemptyset(&unblock);
    if ((saved_ & 1u) == 0) {
        sigaddset(&unblock, SIGINT);
    }
    if ((saved_ & 2u) == 0) {
        sigaddset(&unblock, SIGTERM);
    }
    pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
}

bool inputReady(int fd, int waitMilliseconds) {
    pollfd descriptors[2] = {{fd, POLLIN, 0}, {signalPipe[0], POLLIN, 0}};
    // Ready, at its end, an error the read reports, or a signal (the read then returns at once).
    return ::poll(descriptors, signalPipe[0] >= 0 ? 2 : 1, waitMilliseconds) != 0;
}

void prepareStandardStreams() {
    std::signal(SIGPIPE, SIG_IGN);
    // A file size limit (ulimit -f) then fails the write with EFBIG, reported as a full disk is, instead
    // of ending the program part way through a line.
    std::signal(SIGXFSZ, SIG_IGN);
}

std::vector<std::string> commandLine(int argc, char** argv) {
    return {argv, argv + argc};
}

std::ptrdiff_t readSome(int fd, char* buffer, std::size_t size) {
    for (;;) {
        if (!awaitInputOrSignal(fd)) {
            return -1;
        }
        const ssize_t count = ::read(fd, buffer, size);
        if (count >= 0 || (errno == EINTR && caughtSignal != 0) || !retryAfter(fd, POLLIN)) {
            return count;
        }
    }
}

std::ptrdiff_t writeSome(int fd, const char* data, std::size_t size) {
    for (;;) {
        const ssize_t count = ::write(fd, data, size);
        if (count >= 0 || !retryAfter(fd, POLLOUT)) {
            return count;
        }
    }
}

bool takeBackWritten(int fd, std::uint64_t count) {
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        return false;
    }
    const off_t end = ::lseek(fd, 0, SEEK_CUR);
    if (end < 0 || static_cast<std::uint64_t>(end) < count) {
        return false;
    }
    const off_t kept = end - static_cast<off_t>(count);
    return ::ftruncate(fd, kept) == 0 && ::lseek(fd, kept, SEEK_SET) == kept;
}

bool isTerminal(int fd) {
    return ::isatty(fd) == 1;
}

bool terminalTakesEscapes(int) {
    const char* const term = std::getenv("TERM");
    return term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
}

std::size_t terminalColumns(int fd) {
    if (const std::optional<std::size_t> width = columnsFromEnvironment()) {
        return *width;
    }
    winsize size{};
    if (::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
        return size.ws_col;
    }
    return 80;
}

int openForReading(const std::string& path) {
    return ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
}

void closeDescriptor(int fd) {
    ::close(fd);
}

int openForWriting(const std::string& path, bool append) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC), 0666);
}

int openTemporaryFile() {
    const char* folder = std::getenv("TMPDIR");
    std::string path = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/nerlo-XXXXXX";
    const int fd = ::mkstemp(path.data());
    if (fd >= 0) {
        ::unlink(path.c_str()); // gone once closed
    }
    return fd;
}

bool rewind(int fd) {
    return ::lseek(fd, 0, SEEK_SET) == 0;
}

std::optional<std::uint64_t> plainFileSize(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(status.st_size);
}

bool samePlainFile(int first, int second) {
    struct stat firstStatus {
    }, secondStatus{};
    return ::fstat(first, &firstStatus) == 0 && ::fstat(second, &secondStatus) == 0 &&
           S_ISREG(firstStatus.st_mode) && S_ISREG(secondStatus.st_mode) &&
           firstStatus.st_dev == secondStatus.st_dev && firstStatus.st_ino == secondStatus.st_ino;
}

void adviseSequentialReading(int fd) {
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
}

unsigned usableProcessors() {
#ifdef __linux__
    // The set is as large as the kernel's: grown until sched_getaffinity takes it (EINVAL: too small).
    for (int size = 1024; size <= (1 << 20); size *= 2) {
        cpu_set_t* set = CPU_ALLOC(static_cast<std::size_t>(size));
        if (set == nullptr) {
            break;
        }
        const std::size_t bytes = CPU_ALLOC_SIZE(static_cast<std::size_t>(size));
        const int result = ::sched_getaffinity(0, bytes, set);
        const int count = result == 0 ? CPU_COUNT_S(bytes, set) : 0;
        const int error = errno;
        CPU_FREE(set);
        if (result == 0) {
            return count > 0 ? static_cast<unsigned>(count) : 1u;
        }
        if (error != EINVAL) {
            break;
        }
    }
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

} // namespace nerlo::cli::platform
