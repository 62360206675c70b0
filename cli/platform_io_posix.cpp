#include "platform_io.hpp"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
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

} // namespace

void prepareStandardStreams() {
    std::signal(SIGPIPE, SIG_IGN);
}

std::vector<std::string> commandLine(int argc, char** argv) {
    return {argv, argv + argc};
}

std::ptrdiff_t readSome(int fd, char* buffer, std::size_t size) {
    for (;;) {
        const ssize_t count = ::read(fd, buffer, size);
        if (count >= 0 || !retryAfter(fd, POLLIN)) {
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

bool isTerminal(int fd) {
    return ::isatty(fd) == 1;
}

int openForReading(const std::string& path) {
    return ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
}

void closeDescriptor(int fd) {
    ::close(fd);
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

} // namespace nerlo::cli::platform
