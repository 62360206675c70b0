// Waiting on a non-blocking descriptor (a pipe or terminal another program set so) until it is ready,
// so that a temporary "try again" is waited out instead of failing the run.
#pragma once

#include <cerrno>
#include <poll.h>

namespace nerlo::cli {

// True if errno (after a failed read or write) is the "try again" of a non-blocking descriptor and the
// descriptor has become ready for `events` (POLLIN or POLLOUT); errno is kept on false.
inline bool waitedUntilReady(int fd, short events) {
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

} // namespace nerlo::cli
