/*
 * Starts nerlo-calc as a child process and gathers its exit status, output and messages into a
 * CalcRun. Each runner builds the argument array, lists the file actions that join the child's
 * streams to files, pipes or a pseudo-terminal, spawns, collects the output, reaps the child and
 * closes or removes what it opened. Where pipes are used, the parent must close its copies of the
 * child's ends after the spawn, or the end of a stream would not be seen. CalcProcess spreads the
 * same steps over its lifetime, so that a test can write, wait and send signals in between.
 */
#include "calc_runner.hpp"

#include "property_dispatch.hpp"
#include "result_format.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// POSIX leaves the declaration of environ to the program; it is handed to posix_spawn so that the
// child inherits the tests' environment.
extern char** environ;

namespace nerlo::testing {

namespace {

// The process id keeps test programs that run in parallel apart. Within one process the same role
// gives the same path again, so runs that share a role must follow one another.
std::string temporaryPath(const char* role) {
    return ::testing::TempDir() + "nerlo-calc-" + role + "-" + std::to_string(::getpid());
}

// Binary mode keeps CRLF line ends as the program wrote them. A file that cannot be opened gives
// an empty string, not an error.
std::string readWhole(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The program under test: the build's nerlo-calc, or the one NERLO_CALC names (scripts/test-windows.sh
// runs these tests on nerlo-calc.exe under Wine through a script that starts it).
std::string calcProgram() {
    const char* chosen = std::getenv("NERLO_CALC");
    // A variable that is set but empty counts as not set, so both cases fall back to the path
    // compiled in.
    return chosen != nullptr && *chosen != '\0' ? chosen : NERLO_CALC_PATH;
}

// nerlo-calc and its arguments as posix_spawn takes them: the strings and the NUL-ended pointers to
// them, kept alive together. With a shell prefix, through sh -c 'PREFIX; exec "$0" "$@"' nerlo-calc ...
class ProgramArguments {
public:
    explicit ProgramArguments(const std::vector<std::string>& arguments, std::string_view shellPrefix = {}) {
        if (!shellPrefix.empty()) {
            // sh takes the word after the script as $0 and the rest as "$@", so the program and
            // its arguments need no quoting. exec replaces the shell, so the child's process id,
            // signals and exit status are the program's own.
            strings_ = {"/bin/sh", "-c", std::string(shellPrefix) + "; exec \"$0\" \"$@\""};
        }
        strings_.push_back(calcProgram());
        strings_.insert(strings_.end(), arguments.begin(), arguments.end());
        // The pointers are taken only once strings_ has its final size: growing the vector later
        // would move the strings and leave the pointers dangling.
        for (std::string& argument : strings_) {
            pointers_.push_back(argument.data());
        }
        // The exec family finds the end of the arguments by this null pointer.
        pointers_.push_back(nullptr);
    }
    // A copied pointers_ would still point into the strings of the object it was copied from.
    ProgramArguments(const ProgramArguments&) = delete;
    ProgramArguments& operator=(const ProgramArguments&) = delete;

    // The file to execute: /bin/sh with a prefix, otherwise nerlo-calc itself. posix_spawn does
    // not search PATH, so this has to be a path.
    const char* program() const { return strings_.front().c_str(); }
    char* const* pointers() { return pointers_.data(); }

private:
    std::vector<std::string> strings_;
    std::vector<char*> pointers_;
};

} // namespace

// Input, output and messages go through files, so the child cannot block on a full pipe, and it
// can be waited for before anything is read.
CalcRun runCalc(const std::vector<std::string>& arguments, std::string_view input, Output output,
                std::string_view shellPrefix) {
    const std::string inPath = temporaryPath("in"), outPath = temporaryPath("out"),
                      errPath = temporaryPath("err");
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the child opens it.
    std::ofstream(inPath, std::ios::binary).write(input.data(), static_cast<std::streamsize>(input.size()));

    // Only an argument that is exactly "@input" is replaced; one that merely contains it stays as
    // it is.
    std::vector<std::string> named = arguments;
    std::ranges::replace(named, std::string("@input"), inPath);
    ProgramArguments argv(named, shellPrefix);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, inPath.c_str(), O_RDONLY, 0);
    // -1 marks ends that were not opened; only ClosedPipe fills them in.
    int pipeEnds[2] = {-1, -1};
    if (output == Output::ClosedPipe) {
        // A reader that has gone away: every write to the pipe fails with EPIPE.
        EXPECT_EQ(::pipe(pipeEnds), 0);
        ::close(pipeEnds[0]);
        // The read end was closed before the spawn, so the child does not inherit it; a reader
        // left open in the child itself would keep its writes from failing.
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    } else if (output == Output::FullDisk) {
        // Every write fails with ENOSPC.
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/full", O_WRONLY, 0);
    } else if (output == Output::AppendedToInput) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, inPath.c_str(), O_WRONLY | O_APPEND, 0);
    } else if (output == Output::OverwritingInput) {
        // O_TRUNC empties the file in the child before nerlo-calc starts, so the program finds no
        // input left, as with "< file > file" in a shell.
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, inPath.c_str(), O_WRONLY | O_TRUNC, 0);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);

    CalcRun run;
    pid_t child = -1;
    const int spawned = posix_spawn(&child, argv.program(), &actions, nullptr, argv.pointers(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (pipeEnds[1] >= 0) {
        ::close(pipeEnds[1]);
    }
    EXPECT_EQ(spawned, 0) << "cannot start " << argv.program();
    int status = 0;
    // Without a successful spawn child is still -1, which waitpid would take as "any child"; the
    // status then stays -1.
    if (spawned == 0 && ::waitpid(child, &status, 0) == child) {
        // A program ended by SIGTERM (15), for example, gives 128 + 15 = 143.
        run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    // For ClosedPipe and FullDisk nothing can be read back, and run.out stays empty.
    if (output == Output::Captured) {
        run.out = readWhole(outPath);
    } else if (output == Output::AppendedToInput || output == Output::OverwritingInput) {
        run.out = readWhole(inPath);
    }
    run.err = readWhole(errPath);
    std::remove(inPath.c_str());
    // This file exists only for Output::Captured; the failure to remove it in the other cases is
    // ignored.
    std::remove(outPath.c_str());
    std::remove(errPath.c_str());
    return run;
}

// Feeding and reading go on at once, in two threads: a single thread could block on a full input
// pipe while the program blocks on a full output pipe.
CalcRun runCalcThroughSlowPipes(const std::vector<std::string>& arguments, std::string_view input) {
    int inPipe[2], outPipe[2];
    EXPECT_EQ(::pipe(inPipe), 0);
    EXPECT_EQ(::pipe(outPipe), 0);
    // The flag belongs to the program's ends only: the test's own ends block.
    ::fcntl(inPipe[0], F_SETFL, ::fcntl(inPipe[0], F_GETFL) | O_NONBLOCK);
    ::fcntl(outPipe[1], F_SETFL, ::fcntl(outPipe[1], F_GETFL) | O_NONBLOCK);
    const std::string errPath = temporaryPath("err");

    ProgramArguments argv(arguments);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, inPipe[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
    // The child must drop its copy of the writing end, or it would hold its own input open and
    // wait for ever for the end.
    posix_spawn_file_actions_addclose(&actions, inPipe[1]);
    posix_spawn_file_actions_addclose(&actions, outPipe[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    pid_t child = -1;
    const int spawned = posix_spawn(&child, argv.program(), &actions, nullptr, argv.pointers(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(inPipe[0]);
    ::close(outPipe[1]);
    EXPECT_EQ(spawned, 0) << "cannot start " << argv.program();

    // A program that has stopped reading must fail the feeder's write, not end the tests.
    std::signal(SIGPIPE, SIG_IGN);
    // The input in small pieces with pauses; the output read only after a pause, then in small pieces.
    std::thread feeder([&] {
        // A pause of 20 ms follows the first piece and then each 64th one, that is every 256 KiB:
        // an input of 600000 bytes pauses at offsets 0, 262144 and 524288.
        for (std::size_t at = 0; at < input.size(); at += 4096) {
            const std::string_view piece = input.substr(at, 4096);
            if (::write(inPipe[1], piece.data(), piece.size()) != static_cast<ssize_t>(piece.size())) {
                break;
            }
            if (at % (64 * 4096) == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        ::close(inPipe[1]);
    });
    // Time for the output to pile up in the pipe before the first read.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    CalcRun run;
    char piece[512];
    // read returns 0 only when the last writer has closed the pipe, which needs the parent's own
    // copy closed above.
    for (ssize_t count; (count = ::read(outPipe[0], piece, sizeof piece)) != 0;) {
        if (count < 0 && errno != EINTR) {
            break;
        }
        // An interrupted read gives -1, which is taken as 0 bytes; cast to size_t unchanged it
        // would be a huge length.
        run.out.append(piece, static_cast<std::size_t>(std::max<ssize_t>(count, 0)));
    }
    ::close(outPipe[0]);
    // The feeder uses this function's locals by reference, so it has to end before they do. If the
    // program exits early, the feeder's write fails and the thread leaves its loop.
    feeder.join();
    int status = 0;
    if (spawned == 0 && ::waitpid(child, &status, 0) == child) {
        run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    run.err = readWhole(errPath);
    std::remove(errPath.c_str());
    return run;
}

// The role differs from the "err" of runCalc, so a test may call runCalc while a CalcProcess is
// alive without overwriting its messages.
CalcProcess::CalcProcess(const std::vector<std::string>& arguments, std::string_view shellPrefix)
    : errPath_(temporaryPath("process-err")) {
    int inPipe[2], outPipe[2];
    EXPECT_EQ(::pipe(inPipe), 0);
    EXPECT_EQ(::pipe(outPipe), 0);
    ProgramArguments argv(arguments, shellPrefix);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, inPipe[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, inPipe[1]);
    posix_spawn_file_actions_addclose(&actions, outPipe[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    const int spawned = posix_spawn(&child_, argv.program(), &actions, nullptr, argv.pointers(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(inPipe[0]);
    ::close(outPipe[1]);
    EXPECT_EQ(spawned, 0) << "cannot start " << argv.program();
    // After a failed spawn the process id is unspecified; -1 tells the destructor and finish()
    // that there is nothing to kill or reap.
    if (spawned != 0) {
        child_ = -1;
    }
    input_ = inPipe[1];
    output_ = outPipe[0];
    std::signal(SIGPIPE, SIG_IGN); // a program that has stopped reading fails write() instead
}

CalcProcess::~CalcProcess() {
    // finish() sets child_ to -1 once the program is reaped, so a process id the system may have
    // given to another process is not signalled. The wait after the kill leaves no zombie.
    if (child_ > 0) {
        ::kill(child_, SIGKILL);
        ::waitpid(child_, nullptr, 0);
    }
    closeInput();
    if (output_ >= 0) {
        ::close(output_);
    }
    std::remove(errPath_.c_str());
}

// Goes on after a partial write until all the text is in the pipe: if 10 of 30 bytes went, the
// next turn writes the other 20. False means that the program no longer reads; an empty text gives
// true.
bool CalcProcess::write(std::string_view text) {
    while (!text.empty()) {
        const ssize_t count = ::write(input_, text.data(), text.size());
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(count));
    }
    return true;
}

// This is how the program gets to see the end of its input. Setting input_ to -1 makes a second
// call, such as the destructor's, do nothing.
void CalcProcess::closeInput() {
    if (input_ >= 0) {
        ::close(input_);
        input_ = -1;
    }
}

// Reads what the output has until the deadline; false at its end or when the time is up.
bool CalcProcess::readSome(std::chrono::steady_clock::time_point deadline) {
    // The cast drops fractions, so less than one millisecond left counts as time up.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
        return false;
    }
    pollfd ready{output_, POLLIN, 0};
    if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
        return errno == EINTR;
    }
    char piece[65536];
    const ssize_t count = ::read(output_, piece, sizeof piece);
    if (count <= 0) {
        return count < 0 && errno == EINTR;
    }
    out_.append(piece, static_cast<std::size_t>(count));
    return true;
}

// Counts the line ends since the program started, not since the last call: after two lines have
// been awaited, the next one is awaited with a count of 3. Lines already read are enough to return
// at once.
bool CalcProcess::awaitLines(std::size_t count, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (static_cast<std::size_t>(std::count(out_.begin(), out_.end(), '\n')) < count) {
        if (!readSome(deadline)) {
            return false;
        }
    }
    return true;
}

void CalcProcess::signal(int number) {
    ::kill(child_, number);
}

// One deadline covers both the reading and the exit. The input is not closed here, so a program
// that reads to the end of its input needs closeInput() first.
CalcRun CalcProcess::finish(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (readSome(deadline)) {
    }
    CalcRun run;
    int status = 0;
    // The output has ended (or the time is up): the program is given what is left of the time to exit.
    while (child_ > 0) {
        const pid_t done = ::waitpid(child_, &status, WNOHANG);
        if (done == child_) {
            run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            child_ = -1;
        } else if (std::chrono::steady_clock::now() > deadline) {
            // The loop goes round again after the kill, so that waitpid reaps the program; its
            // status is then 128 + 9 = 137.
            ADD_FAILURE() << "nerlo-calc did not end in time: killed";
            ::kill(child_, SIGKILL);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    run.out = out_;
    run.err = readWhole(errPath_);
    return run;
}

CalcRun runCalcOnATerminal(const std::vector<std::string>& arguments, const Terminal& settings) {
    CalcRun run;
    // O_NOCTTY keeps the new terminal from becoming the controlling terminal of the tests. grantpt
    // and unlockpt have to succeed before the other side can be opened.
    const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (terminal < 0 || ::grantpt(terminal) != 0 || ::unlockpt(terminal) != 0) {
        ADD_FAILURE() << "no pseudo-terminal: " << std::strerror(errno);
        return run;
    }
    // Set before the program starts, so that its first question about the width gets this answer.
    winsize size{};
    size.ws_row = 24;
    size.ws_col = settings.columns;
    ::ioctl(terminal, TIOCSWINSZ, &size);
    std::vector<std::string> environment;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string_view entry(*variable);
        // Both variables are taken out, so that only the settings decide them. The "=" in the
        // prefix keeps other names that start alike, such as TERMINFO.
        if (!entry.starts_with("TERM=") && !entry.starts_with("COLUMNS=")) {
            environment.emplace_back(entry);
        }
    }
    environment.push_back("TERM=" + settings.term);
    if (settings.columnsVariable) {
        environment.push_back("COLUMNS=" + *settings.columnsVariable);
    }
    std::vector<char*> environmentPointers;
    for (std::string& entry : environment) {
        environmentPointers.push_back(entry.data());
    }
    environmentPointers.push_back(nullptr);
    // Copied at once, because ptsname returns a buffer that a later call may overwrite.
    const std::string screen = ::ptsname(terminal);
    ProgramArguments argv(arguments);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, screen.c_str(), O_RDWR | O_NOCTTY, 0);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, terminal);
    pid_t child = -1;
    const int spawned =
        posix_spawn(&child, argv.program(), &actions, nullptr, argv.pointers(), environmentPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(spawned, 0) << "cannot start " << argv.program();
    // Everything the program writes, until it has ended and the terminal reports no writer (EIO).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int status = 0;
    // After a failed spawn there is no child to wait for: the loop ends at the first turn that
    // reads nothing.
    bool ended = spawned != 0;
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd ready{terminal, POLLIN, 0};
        // The wait is cut into steps of 100 ms, so that the end of a silent program is noticed
        // too.
        if (::poll(&ready, 1, 100) > 0) {
            char piece[65536];
            const ssize_t count = ::read(terminal, piece, sizeof piece);
            if (count > 0) {
                run.err.append(piece, static_cast<std::size_t>(count));
                continue;
            }
        }
        if (!ended && ::waitpid(child, &status, WNOHANG) == child) {
            ended = true;
            run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            continue; // what it wrote last is still to be read
        }
        // Reached only on a turn without new output after the program was reaped, so its last text
        // has been collected.
        if (ended) {
            break;
        }
    }
    if (!ended) {
        ADD_FAILURE() << "nerlo-calc did not end in time: killed";
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
    ::close(terminal);
    run.out = run.err; // one terminal for both
    return run;
}

std::string resultText(PropertyId property, const SeaState& state, MethodSettings methods) {
    return formatResult(computeProperty(property, state, methods));
}

// to_chars without a precision writes the fewest digits that read back as the same float, so
// 34.5690 becomes "34.569". It writes no NUL; the returned pointer marks the end.
std::string shortestText(float value) {
    char text[32];
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

std::string shortestText(PropertyId property, const SeaState& state, MethodSettings methods) {
    return shortestText(computeProperty(property, state, methods));
}

// A final line end starts no extra line: "a\nb\n" gives "a" and "b", while "a\n\nb" gives an empty
// line in the middle. Empty text gives no lines, and a CR stays at the end of its line.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

} // namespace nerlo::testing
