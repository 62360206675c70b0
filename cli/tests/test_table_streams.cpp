// nerlo-calc table as a running process: a live feed, signals, a full disk, an endless header. Every wait is
// bounded (CalcProcess); POSIX only (the tests under Wine leave this suite out).
#include "calc_runner.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fmt/format.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace nerlo::testing {
namespace {

constexpr PropertyId density = 10;

std::size_t lineCount(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// An instrument's feed (tail -f, a serial port) stays open: each row must come out soon after it came
// in, with any number of jobs, not once a block of rows has filled or the input has ended.
TEST(TableStreams, WritesEachRowOfALiveFeedAsItComesIn) {
    const std::string row = "10,5,35", cells = "," + shortestText(density, {.S = 35, .T = 5, .P = 10});
    for (const char* jobs : {"1", "4"}) {
        SCOPED_TRACE(jobs);
        CalcProcess calc({"table", "--jobs", jobs, "density"});
        ASSERT_TRUE(calc.write("P,T,S\n"));
        for (std::size_t rows = 1; rows <= 3; ++rows) {
            ASSERT_TRUE(calc.write(row + "\n"));
            ASSERT_TRUE(calc.awaitLines(1 + rows, std::chrono::seconds(10)))
                << "row " << rows << " held back; written so far: " << calc.output();
        }
        calc.closeInput();
        const CalcRun run = calc.finish();
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_EQ(run.out, "P,T,S,density\n" + row + cells + "\n" + row + cells + "\n" + row + cells + "\n");
    }
}

// A .cnv file read as it is written (a FIFO named *.cnv, as an acquisition program may write it): the
// header comes out as soon as it has come in, and each scan then, as a CSV feed's rows do; with a profile
// column the scans wait for their cast's end, the header not.
TEST(TableStreams, WritesEachScanOfALiveCnvFeedAsItComesIn) {
    const std::string header = "* Sea-Bird SBE 9 Data File:\n"
                               "# name 0 = prDM: Pressure, Digiquartz [db]\n"
                               "# name 1 = t090C: Temperature [ITS-90, deg C]\n"
                               "# name 2 = sal00: Salinity, Practical [PSU]\n"
                               "*END*\n";
    const std::string fifo = ::testing::TempDir() + "nerlo-calc-feed-" + std::to_string(::getpid()) + ".cnv";
    for (const bool profile : {false, true}) {
        for (const char* jobs : {"1", "3"}) {
            SCOPED_TRACE(std::string(jobs) + (profile ? " jobs, n2" : " jobs"));
            ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
            std::vector<std::string> arguments{"table", "--jobs", jobs, "density"};
            if (profile) {
                arguments.insert(arguments.end(), {"n2", "--latitude", "10"});
            }
            arguments.push_back(fifo);
            CalcProcess calc(arguments);
            // Opened once nerlo-calc has opened it for reading (bounded: a write end opened without a
            // reader fails at once).
            int feed = -1;
            for (int attempt = 0; attempt < 1000 && feed < 0; ++attempt) {
                feed = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (feed < 0) {
                    ::usleep(10000);
                }
            }
            ASSERT_GE(feed, 0) << "nerlo-calc did not open " << fifo;
            ::fcntl(feed, F_SETFL, 0);
            const auto send = [&](const std::string& text) {
                return ::write(feed, text.data(), text.size()) == static_cast<ssize_t>(text.size());
            };
            ASSERT_TRUE(send(header));
            EXPECT_TRUE(calc.awaitLines(1, std::chrono::seconds(10))) << "the header held back";
            for (int scan = 1; scan <= 3 && !profile; ++scan) {
                ASSERT_TRUE(send(fmt::format("   {}.000    5.0000   35.0000\n", 10 * scan)));
                EXPECT_TRUE(calc.awaitLines(1 + static_cast<std::size_t>(scan), std::chrono::seconds(10)))
                    << "scan " << scan << " held back; written so far: " << calc.output();
            }
            ::close(feed);
            const CalcRun run = calc.finish();
            EXPECT_EQ(run.exitStatus, 0) << run.err;
            EXPECT_TRUE(
                run.out.starts_with(profile ? "prDM,t090C,sal00,density,n2\n" : "prDM,t090C,sal00,density\n"))
                << run.out;
            std::remove(fifo.c_str());
        }
    }
}

// Ctrl-C or a kill mid-run: the rows read so far are written, whole, then one line says where it stopped,
// and the status is the one shells give for the signal.
TEST(TableStreams, StopsAtALineEndOnSigintAndSigterm) {
    std::string rows;
    for (int i = 0; i < 20; ++i) {
        rows += "100," + std::to_string(i) + ",35\n";
    }
    for (const auto& [signal, status] : {std::pair{SIGINT, 130}, std::pair{SIGTERM, 143}}) {
        for (const char* jobs : {"1", "4"}) {
            SCOPED_TRACE(std::string(jobs) + " jobs, signal " + std::to_string(signal));
            CalcProcess calc({"table", "--jobs", jobs, "density"});
            ASSERT_TRUE(calc.write("P,T,S\n" + rows + "100,20,3")); // and the start of a row
            ASSERT_TRUE(calc.awaitLines(21));
            calc.signal(signal);
            const CalcRun run = calc.finish();
            EXPECT_EQ(run.exitStatus, status);
            EXPECT_EQ(lineCount(run.out), 21u);
            EXPECT_TRUE(run.out.ends_with("\n"));
            EXPECT_EQ(run.err, "nerlo-calc: stdin: stopped by a signal after line 21\n");
        }
    }
}

// The cast table the same way: the casts that have ended come out as the feed goes on; a stop signal
// ends the output where it stands (the cast still open, whose rows are held until it ends, is not
// written), whole rows only, before the one line that names the last line written.
TEST(TableStreams, StopsTheCastTableAtALineEndOnSigintAndSigterm) {
    std::string rows;
    for (int i = 0; i < 20; ++i) {
        rows += "a," + std::to_string(10 + i) + ",10,35\n";
    }
    rows += "b,10,10,35\n";
    for (const auto& [signal, status] : {std::pair{SIGINT, 130}, std::pair{SIGTERM, 143}}) {
        for (const char* jobs : {"1", "4"}) {
            SCOPED_TRACE(std::string(jobs) + " jobs, signal " + std::to_string(signal));
            CalcProcess calc({"table", "--jobs", jobs, "n2", "--cast", "station", "--latitude", "10"});
            ASSERT_TRUE(calc.write("station,P,T,S\n" + rows + "b,20,10,3")); // and the start of a row
            ASSERT_TRUE(calc.awaitLines(21)) << "cast a held back; written so far: " << calc.output();
            calc.signal(signal);
            const CalcRun run = calc.finish();
            EXPECT_EQ(run.exitStatus, status);
            EXPECT_EQ(lineCount(run.out), 21u) << run.out;
            ASSERT_TRUE(run.out.ends_with("\n")) << run.out;
            EXPECT_TRUE(splitLines(run.out).back().starts_with("a,29,10,35,")) << run.out;
            EXPECT_EQ(run.err, "nerlo-calc: stdin: stopped by a signal after line 21\n");
        }
    }
}

// A disk that fills up (here a file size limit, which stops a write part way as a full disk does, and
// whose signal would end the program mid-row): the output ends at a line end and the message names the
// first line not written, for any number of jobs.
TEST(TableStreams, EndsTheOutputAtALineEndWhenTheDiskIsFull) {
    std::string input = "station,P,T,S,note\n";
    for (int i = 0; i < 3000; ++i) {
        input += fmt::format("{},{},{},35,{}\n", i / 100, 10 + i % 100, i % 30,
                             i % 50 == 0 ? "\"two\nlines\"" : "x");
    }
    constexpr std::size_t limit = 40 * 512; // ulimit -f counts blocks of 512 bytes
    // The plain table, and the cast table (which holds each cast's rows until it ends).
    const std::vector<std::string> plain{"density"},
        cast{"density", "n2", "--cast", "station", "--latitude", "10"};
    for (const auto* columns : {&plain, &cast}) {
        for (const char* jobs : {"1", "3"}) {
            SCOPED_TRACE(std::string(jobs) + (columns == &cast ? " jobs, cast table" : " jobs"));
            std::vector<std::string> arguments{"table", "--jobs", jobs};
            arguments.insert(arguments.end(), columns->begin(), columns->end());
            const CalcRun whole = runCalc(arguments, input);
            ASSERT_EQ(whole.exitStatus, 0) << whole.err;
            const CalcRun run = runCalc(arguments, input, Output::Captured, "ulimit -f 40");
            EXPECT_EQ(run.exitStatus, 3);
            ASSERT_FALSE(run.out.empty());
            EXPECT_LE(run.out.size(), limit);
            EXPECT_TRUE(run.out.ends_with("\n")) << run.out.substr(run.out.size() - 40);
            EXPECT_TRUE(whole.out.starts_with(run.out));
            const auto linesWritten =
                static_cast<std::size_t>(std::count(run.out.begin(), run.out.end(), '\n'));
            EXPECT_EQ(run.err,
                      fmt::format("nerlo-calc: stdin:{}: stopped: cannot write the output: File too large\n",
                                  linesWritten + 1));
        }
    }
}

// Fewer threads than asked for (a limit on memory keeps their stacks from being made): the run goes on
// with those that started, and says so once.
TEST(TableStreams, GoesOnWithTheThreadsThatCouldStart) {
    std::string input = "P,T,S\n";
    for (int i = 0; i < 2000; ++i) {
        input += "100," + std::to_string(i % 30) + ",35\n";
    }
    const CalcRun unlimited = runCalc({"table", "--jobs", "1", "density"}, input);
    const CalcRun run =
        runCalc({"table", "--jobs", "200", "density"}, input, Output::Captured, "ulimit -v 200000");
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_TRUE(run.out == unlimited.out);
    EXPECT_TRUE(run.err.starts_with("nerlo-calc: only ")) << run.err;
    EXPECT_NE(run.err.find(" of 200 threads could be started ("), std::string::npos) << run.err;
    EXPECT_EQ(lineCount(run.err), 1u) << run.err;
}

// No memory for a record (60 MiB under a limit of about 100 MB): the rows before it are written whole,
// then one message names its line, with status 3, for any number of jobs.
TEST(TableStreams, StopsAtTheRowsBeforeARecordThereIsNoMemoryFor) {
    const std::string good = "0,10,35,x\n";
    std::string head = "P,T,S,note\n";
    for (int i = 0; i < 100; ++i) {
        head += good;
    }
    const std::string input =
        head + "0,10,35," + std::string(std::size_t{60} << 20, 'y') + "\n" + good + good;
    const CalcRun rowsBefore = runCalc({"table", "density"}, head);
    for (const char* jobs : {"1", "3"}) {
        SCOPED_TRACE(jobs);
        const CalcRun run =
            runCalc({"table", "--jobs", jobs, "density"}, input, Output::Captured, "ulimit -v 100000");
        EXPECT_EQ(run.exitStatus, 3);
        EXPECT_TRUE(run.out == rowsBefore.out) << run.out.size();
        EXPECT_EQ(run.err, "nerlo-calc: stdin:102: stopped: out of memory\n");
    }
}

// A header that can never be used is refused once it passes the record limit, not read to its end.
TEST(TableStreams, GivesUpAHeaderAtTheRecordLimit) {
    CalcProcess calc({"table", "density", "/dev/zero"});
    const CalcRun run = calc.finish();
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(run.err, "nerlo-calc: /dev/zero:1: the header row is longer than 64 MiB\n");
}

// What a terminal `width` columns wide shows for what it received: carriage returns, line ends, the
// escape that erases to the end of the line, text written over what was there, and a line that runs
// past the last column wrapped onto the next. Blanks at the ends of lines show as nothing.
std::vector<std::string> screenOf(const std::string& received, std::size_t width = 1000) {
    std::vector<std::string> lines(1);
    std::size_t column = 0;
    for (std::size_t i = 0; i < received.size(); ++i) {
        const char c = received[i];
        std::string& line = lines.back();
        if (c == '\r') {
            column = 0;
        } else if (c == '\n') {
            lines.emplace_back();
            column = 0;
        } else if (received.compare(i, 3, "\x1b[K") == 0) {
            line.resize(std::min(line.size(), column));
            i += 2;
        } else {
            if (column == width) {
                lines.emplace_back();
                column = 0;
            }
            std::string& shown = lines.back();
            if (column >= shown.size()) {
                shown.resize(column + 1, ' ');
            }
            shown[column++] = c;
        }
    }
    for (std::string& line : lines) {
        line.erase(line.find_last_not_of(' ') + 1);
    }
    if (lines.back().empty()) {
        lines.pop_back();
    }
    return lines;
}

// A table of rows at a terminal: its file, and the lines the terminal should show at the end.
struct TerminalTable {
    std::string path;
    std::vector<std::string> expected{"P,T,S,density"};

    TerminalTable(const std::string& name, int rowCount)
        : path(::testing::TempDir() + "nerlo-calc-" + name + "-" + std::to_string(::getpid()) + ".csv") {
        std::ofstream file(path, std::ios::binary);
        file << "P,T,S\n";
        for (int i = 0; i < rowCount; ++i) {
            const std::string row = "100," + std::to_string(i % 30) + ",35";
            file << row << "\n";
            expected.push_back(row + "," +
                               shortestText(density, {.S = 35, .T = static_cast<float>(i % 30), .P = 100}));
        }
    }
    ~TerminalTable() { std::remove(path.c_str()); }
};

// nerlo-calc table FILE at a terminal, no redirection: the bar is taken off before the rows are written
// to the same terminal, and says 100% only when every row has been written.
TEST(TableOnATerminal, ClearsTheProgressBarBeforeTheRowsAndCountsThemRight) {
    const TerminalTable table("terminal", 200000);
    for (const char* jobs : {"1", "4"}) {
        SCOPED_TRACE(jobs);
        const CalcRun run = runCalcOnATerminal({"table", "--jobs", jobs, "density", table.path});
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_NE(run.out.find("rows\x1b[K"), std::string::npos) << "no bar drawn";
        EXPECT_TRUE(screenOf(run.out) == table.expected) << run.out.substr(0, 300);
        // Every bar at 100% counts all the rows.
        for (std::size_t at = run.out.find("100%  "); at != std::string::npos;
             at = run.out.find("100%  ", at + 1)) {
            const std::string_view full = "100%  200000 rows\x1b[K";
            EXPECT_EQ(run.out.substr(at, full.size()), full);
        }
    }
}

// The cast table at a terminal the same way: a bar drawn, taken off before the rows, which read as
// they do in a file.
TEST(TableOnATerminal, ClearsTheCastTablesProgressBarBeforeTheRows) {
    const std::string path =
        ::testing::TempDir() + "nerlo-calc-terminal-cast-" + std::to_string(::getpid()) + ".csv";
    {
        std::ofstream file(path, std::ios::binary);
        file << "station,lat,P,T,C [mS/cm]\n";
        for (int i = 0; i < 100000; ++i) {
            file << "st" << i / 1000 << ",45," << 1 + 2 * (i % 1000) << "," << 2 + (i % 1000) % 17 << ",30\n";
        }
    }
    const std::vector<std::string> cast = {"table", "salinity", "n2", "--cast", "station", path};
    const CalcRun inFile = runCalc(cast, "");
    ASSERT_EQ(inFile.exitStatus, 0) << inFile.err;
    const std::vector<std::string> expected = screenOf(inFile.out);
    for (const char* jobs : {"1", "4"}) {
        SCOPED_TRACE(jobs);
        std::vector<std::string> arguments = cast;
        arguments.insert(arguments.begin() + 1, {"--jobs", jobs});
        const CalcRun run = runCalcOnATerminal(arguments);
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_NE(run.out.find("rows\x1b[K"), std::string::npos) << "no bar drawn";
        EXPECT_TRUE(screenOf(run.out) == expected) << run.out.substr(0, 300);
    }
    std::remove(path.c_str());
}

// The bar fits the terminal's width (its own, or COLUMNS), so that it never wraps and leaves a piece of
// itself between the rows; where even the counts do not fit, none is drawn.
TEST(TableOnATerminal, FitsTheProgressBarToTheTerminalsWidth) {
    const TerminalTable table("narrow", 20000);
    std::string rows; // as the terminal shows them without a bar
    for (const std::string& line : table.expected) {
        rows += line + "\n";
    }
    enum class Bar { WithItsCells, CountsOnly, None };
    struct WidthCase {
        Terminal terminal;
        std::size_t width;
        Bar drawn;
    };
    const WidthCase cases[] = {
        {{.columns = 40, .columnsVariable = {}}, 40, Bar::WithItsCells},
        {{.columns = 200, .columnsVariable = "32"}, 32, Bar::WithItsCells},
        {{.columns = 18, .columnsVariable = {}}, 18, Bar::CountsOnly},
        {{.columns = 12, .columnsVariable = {}}, 12, Bar::None},
    };
    for (const WidthCase& test : cases) {
        SCOPED_TRACE(test.width);
        const CalcRun run = runCalcOnATerminal({"table", "density", table.path}, test.terminal);
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_TRUE(screenOf(run.out, test.width) == screenOf(rows, test.width)) << run.out.substr(0, 300);
        EXPECT_EQ(run.out.find("\r[") != std::string::npos, test.drawn == Bar::WithItsCells);
        EXPECT_EQ(run.out.find(" rows\x1b[K") != std::string::npos, test.drawn != Bar::None);
        // Each drawing of the bar, from its carriage return to its erasing escape, short of the last
        // column.
        for (std::size_t end = run.out.find("\x1b[K"); end != std::string::npos;
             end = run.out.find("\x1b[K", end + 1)) {
            const std::size_t start = run.out.rfind('\r', end);
            ASSERT_NE(start, std::string::npos);
            EXPECT_LT(end - start - 1, test.width);
        }
    }
}

// With TERM=dumb (an editor's shell buffer) the bar is drawn with carriage returns and blanks alone.
TEST(TableOnATerminal, DrawsNoEscapesOnADumbTerminal) {
    const TerminalTable table("dumb", 20000);
    const CalcRun run =
        runCalcOnATerminal({"table", "density", table.path}, {.term = "dumb", .columnsVariable = {}});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.out.find('\x1b'), std::string::npos) << run.out.substr(0, 300);
    EXPECT_NE(run.out.find("\r[...."), std::string::npos) << "no bar drawn";
    EXPECT_TRUE(screenOf(run.out) == table.expected) << run.out.substr(0, 300);
}

// Ctrl-C while the output drains slowly (a terminal over a slow link, a pager): the run stops at the
// next line end of what it writes, not once every row it has read ahead has gone out, and names the
// last line written.
TEST(TableStreams, StopsAtTheNextLineEndOfASlowOutput) {
    const TerminalTable table("slow", 400000);
    // The plain table and the cast table (a cast at each change of T).
    for (const bool cast : {false, true}) {
        for (const char* jobs : {"1", "4"}) {
            SCOPED_TRACE(std::string(jobs) + (cast ? " jobs, cast table" : " jobs"));
            std::vector<std::string> arguments{"table", "--jobs", jobs, "density", table.path};
            if (cast) {
                arguments.insert(arguments.begin() + 4, {"--cast", "T"});
            }
            CalcProcess calc(arguments);
            ASSERT_TRUE(calc.awaitLines(1000));
            calc.signal(SIGINT);
            const CalcRun run = calc.finish();
            EXPECT_EQ(run.exitStatus, 130);
            ASSERT_TRUE(run.out.ends_with("\n"));
            const std::size_t lines = lineCount(run.out);
            // What the pipe held, and a piece being written: some thousands of lines, not 400000.
            EXPECT_LT(lines, 40000u);
            EXPECT_EQ(run.err,
                      fmt::format("nerlo-calc: {}: stopped by a signal after line {}\n", table.path, lines));
        }
    }
}

} // namespace
} // namespace nerlo::testing
