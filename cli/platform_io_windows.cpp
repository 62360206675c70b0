#include "platform_io.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <thread>
#include <utility>
#include <windows.h>

#include <shellapi.h> // needs <windows.h> first

namespace nerlo::cli::platform {

namespace {

// The standard streams that are consoles taking escape sequences (Windows 10 and later).
std::array<bool, 3> consoleTakesEscapes{};

// The console's own settings, put back at exit: the console outlives the program.
UINT originalOutputCodePage = 0;
std::array<DWORD, 3> originalConsoleModes{};

HANDLE consoleOf(int fd) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) ? handle : nullptr;
}

void restoreConsole() {
    for (int fd = standardOutput; fd <= standardError; ++fd) {
        if (consoleTakesEscapes[static_cast<std::size_t>(fd)]) {
            SetConsoleMode(consoleOf(fd), originalConsoleModes[static_cast<std::size_t>(fd)]);
        }
    }
    if (originalOutputCodePage != 0) {
        SetConsoleOutputCP(originalOutputCodePage);
    }
}

std::string utf8FromWide(const wchar_t* text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string converted(static_cast<std::size_t>(std::max(size, 1)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, converted.data(), size, nullptr, nullptr);
    converted.pop_back(); // the terminating NUL
    return converted;
}

std::wstring wideFromUtf8(const std::string& text) {
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    std::wstring converted(static_cast<std::size_t>(std::max(size, 1)), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, converted.data(), size);
    converted.pop_back();
    return converted;
}

// A write to a pipe whose reader has gone: Windows says "being closed", Wine "not connected".
bool readerHasGone(DWORD error) {
    return error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED;
}

// The C runtime counts in unsigned int.
unsigned chunk(std::size_t size) {
    return static_cast<unsigned>(std::min<std::size_t>(size, INT_MAX));
}

volatile LONG caughtSignal = 0;

BOOL WINAPI catchConsoleEvent(DWORD event) {
    InterlockedExchange(&caughtSignal, event == CTRL_C_EVENT ? SIGINT : SIGTERM);
    return TRUE; // handled: the program stops by itself, at a line end
}

} // namespace

void catchStopSignals() {
    SetConsoleCtrlHandler(catchConsoleEvent, TRUE);
}

int stopSignal() {
    return static_cast<int>(InterlockedCompareExchange(&caughtSignal, 0, 0));
}

void releaseStopSignals() {
    SetConsoleCtrlHandler(catchConsoleEvent, FALSE);
    if (stopSignal() != 0) {
        ExitProcess(static_cast<UINT>(128 + stopSignal()));
    }
}

// Console events come on a thread of their own: no thread needs to be kept from them.
StopSignalsHeldBack::StopSignalsHeldBack() = default;
StopSignalsHeldBack::~StopSignalsHeldBack() = default;

bool inputReady(int fd, int waitMilliseconds) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    switch (GetFileType(handle)) {
    case FILE_TYPE_PIPE: {
        // Pipes cannot be waited on: looked at again every millisecond.
        for (int waited = 0;; ++waited) {
            DWORD available = 0;
            // A pipe whose writer has gone fails here: the read then sees its end.
            if (PeekNamedPipe(handle, nullptr, 0, nullptr, &available, nullptr) == 0 || available > 0 ||
                stopSignal() != 0) {
                return true;
            }
            if (waited >= waitMilliseconds) {
                return false;
            }
            Sleep(1);
        }
    }
    case FILE_TYPE_CHAR:
        return consoleOf(fd) == nullptr; // a console waits for a person; a device such as NUL does not
    default:
        return true;
    }
}

void prepareStandardStreams() {
    for (const int fd : {standardInput, standardOutput, standardError}) {
        _setmode(fd, _O_BINARY);
    }
    bool anyConsole = false;
    for (const int fd : {standardOutput, standardError}) {
        const HANDLE console = consoleOf(fd);
        if (console == nullptr) {
            continue;
        }
        anyConsole = true;
        DWORD mode = 0;
        GetConsoleMode(console, &mode);
        originalConsoleModes[static_cast<std::size_t>(fd)] = mode;
        consoleTakesEscapes[static_cast<std::size_t>(fd)] =
            SetConsoleMode(console, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
    }
    if (anyConsole) {
        // The program writes UTF-8 (property names, degree signs, quoted input).
        originalOutputCodePage = GetConsoleOutputCP();
        SetConsoleOutputCP(CP_UTF8);
        std::atexit(restoreConsole);
    }
}

std::vector<std::string> commandLine(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) {
        return {argv, argv + argc};
    }
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i) {
        arguments.push_back(utf8FromWide(wide[i]));
    }
    LocalFree(wide);
    return arguments;
}

std::ptrdiff_t readSome(int fd, char* buffer, std::size_t size) {
    for (;;) {
        const int count = _read(fd, buffer, chunk(size));
        if (count >= 0 || errno != EINTR || stopSignal() != 0) {
            return count;
        }
    }
}

std::ptrdiff_t writeSome(int fd, const char* data, std::size_t size) {
    for (;;) {
        const int count = _write(fd, data, chunk(size));
        if (count >= 0 || errno != EINTR) {
            if (count < 0 && readerHasGone(GetLastError())) {
                errno = EPIPE; // the C runtime says EINVAL
            }
            return count;
        }
    }
}

bool takeBackWritten(int fd, std::uint64_t count) {
    struct _stati64 status {};
    if (_fstati64(fd, &status) != 0 || (status.st_mode & _S_IFMT) != _S_IFREG) {
        return false;
    }
    const __int64 end = _lseeki64(fd, 0, SEEK_CUR);
    if (end < 0 || static_cast<std::uint64_t>(end) < count) {
        return false;
    }
    const __int64 kept = end - static_cast<__int64>(count);
    return _chsize_s(fd, kept) == 0 && _lseeki64(fd, kept, SEEK_SET) == kept;
}

bool isTerminal(int fd) {
    // _isatty is true for every character device, the NUL device too: ask for a console instead.
    return consoleOf(fd) != nullptr;
}

bool terminalTakesEscapes(int fd) {
    return (fd == standardOutput || fd == standardError) && consoleTakesEscapes[static_cast<std::size_t>(fd)];
}

std::size_t terminalColumns(int fd) {
    if (const std::optional<std::size_t> width = columnsFromEnvironment()) {
        return *width;
    }
    CONSOLE_SCREEN_BUFFER_INFO console{};
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    if (handle != INVALID_HANDLE_VALUE && GetConsoleScreenBufferInfo(handle, &console) &&
        console.srWindow.Right >= console.srWindow.Left) {
        return static_cast<std::size_t>(console.srWindow.Right - console.srWindow.Left + 1);
    }
    return 80;
}

int openForReading(const std::string& path) {
    return _wopen(wideFromUtf8(path).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}

void closeDescriptor(int fd) {
    _close(fd);
}

int openForWriting(const std::string& path, bool append) {
    return _wopen(wideFromUtf8(path).c_str(),
                  _O_WRONLY | _O_CREAT | _O_BINARY | _O_NOINHERIT | (append ? _O_APPEND : _O_TRUNC),
                  _S_IREAD | _S_IWRITE);
}

int openTemporaryFile() {
    std::array<wchar_t, MAX_PATH + 1> folder{};
    std::array<wchar_t, MAX_PATH + 1> path{};
    if (GetTempPathW(static_cast<DWORD>(folder.size()), folder.data()) == 0 ||
        GetTempFileNameW(folder.data(), L"nrl", 0, path.data()) == 0) {
        errno = ENOENT;
        return -1;
    }
    // _O_TEMPORARY: deleted when the last descriptor on it is closed.
    return _wopen(path.data(), _O_RDWR | _O_BINARY | _O_NOINHERIT | _O_TRUNC | _O_TEMPORARY,
                  _S_IREAD | _S_IWRITE);
}

bool rewind(int fd) {
    return _lseeki64(fd, 0, SEEK_SET) == 0;
}

std::optional<std::uint64_t> plainFileSize(int fd) {
    struct _stati64 status {};
    if (_fstati64(fd, &status) != 0 || (status.st_mode & _S_IFMT) != _S_IFREG) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(status.st_size);
}

bool samePlainFile(int first, int second) {
    // A file on disk is known by its volume's serial number and its file number: FileIdInfo from Windows
    // 8 on (and under Wine, where the older call fails on inherited handles), the older call on Windows 7.
    using Identity = std::pair<ULONGLONG, std::array<BYTE, 16>>;
    const auto identity = [](int fd) -> std::optional<Identity> {
        const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
        if (handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_DISK) {
            return std::nullopt;
        }
        FILE_BASIC_INFO basic{};
        if (GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic) &&
            (basic.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            return std::nullopt;
        }
        Identity known{};
        FILE_ID_INFO id{};
        BY_HANDLE_FILE_INFORMATION information{};
        if (GetFileInformationByHandleEx(handle, FileIdInfo, &id, sizeof id)) {
            known.first = id.VolumeSerialNumber;
            std::copy(std::begin(id.FileId.Identifier), std::end(id.FileId.Identifier), known.second.begin());
        } else if (GetFileInformationByHandle(handle, &information)) {
            known.first = information.dwVolumeSerialNumber;
            const std::array<DWORD, 2> index{information.nFileIndexHigh, information.nFileIndexLow};
            std::memcpy(known.second.data(), index.data(), sizeof index);
        } else {
            return std::nullopt;
        }
        return known;
    };
    // Wine gives the handles a Unix parent passes on (a shell's < and >) the volume serial number 0, and
    // the file's own serial to a file it opens: 0 is taken as unknown.
    const std::optional<Identity> firstIdentity = identity(first), secondIdentity = identity(second);
    return firstIdentity && secondIdentity && firstIdentity->second == secondIdentity->second &&
           (firstIdentity->first == secondIdentity->first || firstIdentity->first == 0 ||
            secondIdentity->first == 0);
}

void adviseSequentialReading(int) {
    // Windows reads ahead in files that are read in order by itself.
}

unsigned usableProcessors() {
    // The processors of the process's affinity mask (its processor group's: a process runs in one group
    // unless it spreads its threads over several itself).
    DWORD_PTR processMask = 0;
    DWORD_PTR systemMask = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &processMask, &systemMask) != 0 && processMask != 0) {
        unsigned count = 0;
        for (; processMask != 0; processMask &= processMask - 1) {
            ++count;
        }
        return count;
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

} // namespace nerlo::cli::platform
