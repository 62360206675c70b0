// Everything nerlo-calc asks of the operating system, in one place: files and the standard streams as
// numbered descriptors, read and written as bytes. platform_io_posix.cpp implements it over POSIX,
// platform_io_windows.cpp over the Windows C runtime; the rest of the program calls only these.
#pragma once

#include "byte_source.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace nerlo::cli::platform {

inline constexpr int standardInput = 0;
inline constexpr int standardOutput = 1;
inline constexpr int standardError = 2;

// Called once at start. A write to an output whose reader has gone (EPIPE), or beyond a file size limit
// (EFBIG), fails instead of ending the program; the standard streams pass bytes unchanged (on Windows: binary
// mode, so no CR is added before LF and a Ctrl-Z byte does not end the input); a Windows console takes the
// progress bar's escapes.
void prepareStandardStreams();

// The command line as UTF-8 strings, the program's name first. On Windows it is read in UTF-16 from the
// system, so that any name or path survives whatever the ANSI code page; elsewhere it is argv as given.
std::vector<std::string> commandLine(int argc, char** argv);

// At most `size` bytes read: their count, 0 at the end of the input, or -1 with errno set. Reads that
// are interrupted or told to try again (a non-blocking input) are retried.
std::ptrdiff_t readSome(int fd, char* buffer, std::size_t size);

// At most `size` bytes written: their count, or -1 with errno set; retried as readSome.
std::ptrdiff_t writeSome(int fd, const char* data, std::size_t size);

// The bytes of a file descriptor, for the readers.
class DescriptorSource final : public readers::ByteSource {
public:
    explicit DescriptorSource(int fd) : fd_(fd) {}
    std::ptrdiff_t readSome(char* buffer, std::size_t size) override {
        return platform::readSome(fd_, buffer, size);
    }

private:
    int fd_;
};

// False where a read of fd would still wait for input after waitMilliseconds (a pipe or a terminal with
// nothing to read for that long); true where it would not, or cannot tell. A stop signal ends the wait.
bool inputReady(int fd, int waitMilliseconds);

// From the call on, SIGINT and SIGTERM (on Windows, Ctrl-C, Ctrl-Break and the console closed) no longer
// end the program: stopSignal() says which came, and a read waiting for input returns -1 with errno
// EINTR once one has.
void catchStopSignals();
// The signal caught, or 0.
int stopSignal();
// The stop signals end the program again, as before catchStopSignals (at once if one has come).
void releaseStopSignals();

// While it lives, the calling thread takes no stop signal, nor do the threads it starts meanwhile: the
// signals go to the threads that read, whose waiting reads they end.
class StopSignalsHeldBack {
public:
    StopSignalsHeldBack();
    ~StopSignalsHeldBack();
    StopSignalsHeldBack(const StopSignalsHeldBack&) = delete;
    StopSignalsHeldBack& operator=(const StopSignalsHeldBack&) = delete;

private:
    unsigned saved_ = 0; // a bit per stop signal held back already before
};

// Takes back the last `count` bytes written to fd, if it is a plain file (cut to that length, the file
// position with it); false where it cannot.
bool takeBackWritten(int fd, std::uint64_t count);

// True for a terminal (a console on Windows), where a person reads as the program writes.
bool isTerminal(int fd);
// True if the terminal at fd takes the escape that erases the rest of a line (a Windows console only
// with its virtual-terminal mode, which Windows 10 and later have; elsewhere not where TERM is unset or
// "dumb", as in an editor's shell buffer).
bool terminalTakesEscapes(int fd);
// The width of the terminal at fd in columns, as it is now: the COLUMNS variable where it holds a
// width, else the terminal's own (TIOCGWINSZ; a Windows console's window), else 80.
std::size_t terminalColumns(int fd);

// The width the COLUMNS variable gives, where it holds one (a shell's, or a user's own).
inline std::optional<std::size_t> columnsFromEnvironment() {
    const char* const columns = std::getenv("COLUMNS");
    if (columns == nullptr) {
        return std::nullopt;
    }
    char* end = nullptr;
    const unsigned long width = std::strtoul(columns, &end, 10);
    if (end == columns || *end != '\0' || width == 0 || width >= 100000) {
        return std::nullopt;
    }
    return width;
}

// The file (its path in UTF-8) opened for reading: its descriptor, or -1 with errno set.
int openForReading(const std::string& path);
// A file to write, made anew (or, with append, written after what it holds); -1 with errno on failure.
int openForWriting(const std::string& path, bool append = false);
// A file of the system's temporary folder that goes when it is closed, open for reading and writing.
int openTemporaryFile();
// Back to the start of a file, for reading what was written.
bool rewind(int fd);

void closeDescriptor(int fd);

// The size of the file behind fd if it is a plain file (not a pipe, terminal or device).
std::optional<std::uint64_t> plainFileSize(int fd);

// True if both descriptors are open on the same plain file (same device and file number): a table read
// from the file its output goes to. Pipes, terminals and devices are never the same file here.
bool samePlainFile(int first, int second);

// A hint that the file is read once from start to end; nothing happens where there is no such hint.
void adviseSequentialReading(int fd);

// The number of processors this process may run on (its CPU affinity: taskset, a container's cpuset, a
// Windows job or affinity mask), at least 1; all the machine's where the system does not say. The
// tables' default number of jobs.
unsigned usableProcessors();

} // namespace nerlo::cli::platform
