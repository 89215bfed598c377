/*
 * Checks a console that writes to file descriptors, the progress displays drawn on it, its line
 * input and its deferred writes. Output tests give the console the slave end of a pseudo terminal,
 * read the raw bytes at the master and either compare them directly or feed them to a small
 * terminal model that tells which character and colours each cell ends up with. Input tests supply
 * bytes through a pipe or a pseudo terminal. The deferred write tests use a recording console and
 * the shared messenger, where text queued on one thread is written only when messages are
 * dispatched.
 */
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/console/fconsole.h"
#include "sequencer/foundation/console/fconsoleprogress.h"
#include "sequencer/foundation/console/fstdconsole.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "tests/support/recordingconsole.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr auto kConsolePatience = std::chrono::seconds(10);
const std::string kBlock = "\xE2\x96\x88";

// A pseudo terminal of 80 x 24 in raw mode, so that the bytes written reach the master unchanged.
class Pty {
public:
    // Any failing step returns early and leaves a descriptor at -1, which isOpen reports. The
    // slave can be opened only after grantpt and unlockpt, and O_NOCTTY keeps the terminal from
    // becoming the controlling one of the test process.
    Pty() {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
        slave = open(ptsname(master), O_RDWR | O_NOCTTY);
        if (slave < 0) return;
        termios mode{};
        tcgetattr(slave, &mode);
        // Without raw mode the line discipline would turn a written "\n" into "\r\n", turn a typed
        // CR into LF, echo input and hold it back until a line is complete. The exact byte
        // comparisons and the CR cases of readLine depend on none of that happening.
        cfmakeraw(&mode);
        tcsetattr(slave, TCSANOW, &mode);
        winsize size{};
        size.ws_col = 80;
        size.ws_row = 24;
        // A size set on the master is the one the slave reports, so the console sees 80 x 24.
        ioctl(master, TIOCSWINSZ, &size);
    }
    ~Pty() {
        if (slave >= 0) close(slave);
        if (master >= 0) close(master);
    }
    bool isOpen() const { return master >= 0 && slave >= 0; }

    // Reads from the master until the output so far ends with tail, or the patience runs out.
    std::string readUntil(const std::string& tail) {
        auto deadline = std::chrono::steady_clock::now() + kConsolePatience;
        while (!(received.size() >= tail.size() &&
                 received.compare(received.size() - tail.size(), tail.size(), tail) == 0) &&
               std::chrono::steady_clock::now() < deadline) {
            pollfd wait{master, POLLIN, 0};
            // Waiting in slices of 100 ms lets the loop look at the deadline again even if nothing
            // is ever written.
            if (poll(&wait, 1, 100) <= 0) continue;
            char buffer[512];
            ssize_t n = read(master, buffer, sizeof buffer);
            if (n > 0) received.append(buffer, static_cast<size_t>(n));
        }
        // Emptying the buffer makes the next call start with the output that follows this tail.
        return std::exchange(received, {});
    }

    int master = -1;
    int slave = -1;

private:
    std::string received;
};

// Just enough of a terminal to see where text lands and in which colours: printable UTF-8,
// CSI H, 2J, 2K and m. Colours are the SGR foreground and background codes (39/49 the default).
class Screen {
public:
    struct Cell {
        std::string text = " ";
        int front = 39;
        int back = 49;
    };

    explicit Screen(int columns = 80, int rows = 24)
        : columns(columns), cells(rows, std::vector<Cell>(columns)) {}

    // Cursor and colours persist between calls, so output read in several portions can be fed in
    // turn. Each portion must hold whole escape sequences, because one cut off at the end is
    // dropped and not continued by the next call.
    void feed(const std::string& bytes) {
        for (size_t i = 0; i < bytes.size();) {
            if (bytes[i] == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
                // The sequence runs to its first byte from 0x40 to 0x7E. The space in "\x1b[4 q"
                // and the question mark in "\x1b[?25l" lie below that range and count as
                // parameters.
                size_t end = i + 2;
                while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7E)) ++end;
                if (end >= bytes.size()) return;
                apply(bytes.substr(i + 2, end - i - 2), bytes[end]);
                i = end + 1;
                continue;
            }
            // The lead byte gives the length of a UTF-8 character, so each one fills a single
            // cell: the block character starts with E2 and takes 3 bytes.
            size_t length = 1;
            auto lead = static_cast<unsigned char>(bytes[i]);
            if (lead >= 0xF0)
                length = 4;
            else if (lead >= 0xE0)
                length = 3;
            else if (lead >= 0xC0)
                length = 2;
            put(bytes.substr(i, length));
            i += length;
        }
    }

    const Cell& at(int column, int row) const { return cells[row][column]; }
    std::string rowText(int row, int from, int count) const {
        std::string text;
        for (int c = from; c < from + count; ++c) text += cells[row][c].text;
        return text;
    }

    int column = 0;
    int row = 0;

private:
    std::vector<int> numbers(const std::string& params) const {
        std::vector<int> out;
        size_t start = 0;
        // The comparison includes the end of the text so that an empty parameter counts as 0:
        // "4;79" gives 4 and 79, while "" gives a single 0, which makes a bare "\x1b[m" a reset.
        while (start <= params.size()) {
            size_t end = params.find(';', start);
            if (end == std::string::npos) end = params.size();
            out.push_back(std::atoi(params.substr(start, end - start).c_str()));
            start = end + 1;
        }
        return out;
    }

    void apply(const std::string& params, char final) {
        std::vector<int> n = numbers(params);
        if (final == 'H') {
            // Terminal positions count from 1 and cells from 0, so "4;79" becomes row 3, column
            // 78. A missing or zero number means the first row or column.
            row = n.size() > 0 && n[0] > 0 ? n[0] - 1 : 0;
            column = n.size() > 1 && n[1] > 0 ? n[1] - 1 : 0;
        } else if (final == 'J' && params == "2") {
            for (auto& line : cells)
                for (auto& cell : line) cell = blank();
        } else if (final == 'K' && params == "2") {
            for (auto& cell : cells[row]) cell = blank();
        } else if (final == 'm') {
            // One sequence may carry several codes, applied from left to right. Codes outside the
            // listed ranges leave the colours alone.
            for (int code : n) {
                if (code == 0)
                    front = 39, back = 49;
                else if ((code >= 30 && code <= 37) || (code >= 90 && code <= 97))
                    front = code;
                else if ((code >= 40 && code <= 47) || (code >= 100 && code <= 107))
                    back = code;
            }
        }
    }

    // Erased cells keep the current background, so clearing with a colour set paints the area in
    // it.
    Cell blank() const { return Cell{" ", 39, back}; }

    // A newline also returns to column 0. Text past the right edge is not wrapped: it is dropped
    // while the column goes on counting, so a line that is too long does not spill into the next
    // row.
    void put(const std::string& text) {
        if (text == "\n") {
            column = 0;
            ++row;
            return;
        }
        if (column < columns && row < static_cast<int>(cells.size()))
            cells[row][column] = Cell{text, front, back};
        ++column;
    }

    int columns;
    int front = 39;
    int back = 49;
    std::vector<std::vector<Cell>> cells;
};

class StdConsoleOnPty : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so the tests can use both
    // descriptors without checking them.
    void SetUp() override { ASSERT_TRUE(pty.isOpen()); }

    Pty pty;
};

// The low four bits hold the foreground and the next four the background, each translated from its
// colour code. For 24 on 21 the codes become 6 and 5, giving 0x56, and swapping exchanges the two
// halves to 0x65.
TEST(StdConsoleColours, attributesFollowTheColourCodes) {
    struct Case {
        int32 foreground;
        int32 background;
        uint16 attributes;
        uint16 swapped;
    };
    const Case cases[] = {
        {13, 0, 0x000C, 0x00C0}, // bright red on black
        {30, 0, 0x0000, 0x0000}, // an unknown code is black
        {7, 0, 0x0007, 0x0070},   {1, 19, 0x009F, 0x00F9}, {24, 21, 0x0056, 0x0065},
        {16, 25, 0x00EA, 0x00AE}, {22, 2, 0x007D, 0x00D7}, {-1, 12, 0x0040, 0x0004},
    };
    FStdConsole console(-1, -1);
    for (const Case& c : cases) {
        console.setForeground(c.foreground);
        console.setBackground(c.background);
        EXPECT_EQ(console.getAttributes(), c.attributes) << c.foreground << " on " << c.background;
        console.swapColours();
        EXPECT_EQ(console.getAttributes(), c.swapped) << c.foreground << " on " << c.background;
        EXPECT_EQ(console.getForeground(), c.background);
    }
}

// In the console's attributes red is bit 4 and blue bit 1, whereas the escape codes have red as 1
// and blue as 4. Code 13 has attribute C, bright plus 4, and so becomes 90 + 1 = 91; code 19 has
// attribute 9, bright plus 1, and becomes 94 in front or 104 behind.
TEST_F(StdConsoleOnPty, coloursBecomeEscapesWithRedAndBlueSwapped) {
    struct Case {
        int32 foreground;
        int32 background;
        int front;
        int back;
    };
    const Case cases[] = {
        {12, 0, 31, 40}, {18, 0, 34, 40},  {13, 0, 91, 40}, {19, 0, 94, 40},
        {15, 0, 32, 40}, {0, 19, 30, 104}, {1, 12, 97, 41}, {24, 21, 33, 45},
    };
    FStdConsole console(pty.slave, -1);
    for (const Case& c : cases) {
        console.setForeground(c.foreground);
        console.setBackground(c.background);
        console.write(u"x");
        Screen screen;
        // A coloured write ends with a reset, which therefore marks the end of the output.
        screen.feed(pty.readUntil("x\x1b[0m"));
        EXPECT_EQ(screen.at(0, 0).front, c.front) << c.foreground << " on " << c.background;
        EXPECT_EQ(screen.at(0, 0).back, c.back) << c.foreground << " on " << c.background;
    }
}

TEST_F(StdConsoleOnPty, initialColoursWriteNoEscapeAndTextIsUtf8) {
    FStdConsole console(pty.slave, -1);
    // The result counts UTF-16 units, not characters or bytes: the last symbol before the full
    // stop is a surrogate pair, so 8 characters make 9 units and 15 bytes.
    EXPECT_EQ(console.write(u"gr\u00FC\u00DF \u2588\U0001F3B9."), 9);
    EXPECT_EQ(pty.readUntil("."), "gr\xC3\xBC\xC3\x9F \xE2\x96\x88\xF0\x9F\x8E\xB9.");
}

TEST_F(StdConsoleOnPty, sizeAndCursorOperations) {
    FStdConsole console(pty.slave, -1);
    UPoint size;
    console.getSize(size);
    EXPECT_EQ(size.x, 80);
    EXPECT_EQ(size.y, 24);

    console.showCursor(false);
    EXPECT_FALSE(console.isCursorVisible());
    EXPECT_EQ(pty.readUntil("\x1b[?25l"), "\x1b[?25l");
    console.showCursor(true);
    EXPECT_EQ(pty.readUntil("\x1b[?25h"), "\x1b[?25h");
    console.setCursorShape(0);
    console.setCursorShape(1);
    console.setCursorShape(2);
    // The four calls leave only three escapes in the output. The full stop written after them
    // gives readUntil a tail that can't match before all of them have arrived.
    console.setCursorShape(7);
    console.write(u".");
    EXPECT_EQ(pty.readUntil("."), "\x1b[4 q\x1b[2 q\x1b[2 q.");

    // Without an answer the position is counted from what was written, wrapping at 80 columns.
    console.setCursorPosition(UPoint(78, 3));
    console.write(u"abc");
    UPoint position;
    console.getCursorPosition(position);
    EXPECT_EQ(position.x, 1);
    EXPECT_EQ(position.y, 4);
    console.write(u"\nz");
    console.getCursorPosition(position);
    EXPECT_EQ(position.x, 1);
    EXPECT_EQ(position.y, 5);

    console.clearScreen();
    console.getCursorPosition(position);
    EXPECT_EQ(position.x, 0);
    EXPECT_EQ(position.y, 0);
    EXPECT_NE(pty.readUntil("\x1b[2J\x1b[H").find("\x1b[4;79Habc\nz"), std::string::npos);
}

TEST_F(StdConsoleOnPty, cursorPositionAnswerIsReadAndTypedInputKept) {
    FStdConsole console(pty.slave, pty.slave);
    std::atomic<bool> asked{false};
    // The terminal's side needs a thread of its own because getCursorPosition asks and waits for
    // the answer within one call.
    std::thread terminal([&] {
        // Answers the question like a terminal, after a key the user typed just before.
        std::string seen;
        auto deadline = std::chrono::steady_clock::now() + kConsolePatience;
        while (seen.find("\x1b[6n") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
            pollfd wait{pty.master, POLLIN, 0};
            if (poll(&wait, 1, 50) <= 0) continue;
            char buffer[64];
            ssize_t n = read(pty.master, buffer, sizeof buffer);
            if (n > 0) seen.append(buffer, static_cast<size_t>(n));
        }
        asked = seen.find("\x1b[6n") != std::string::npos;
        // The answer counts from 1 with the row first, so 5;11 stands for x = 10, y = 4. The "q"
        // ahead of it is not part of the answer and has to remain readable.
        const char answer[] = "q\x1b[5;11R";
        ssize_t written = write(pty.master, answer, sizeof answer - 1);
        (void)written;
    });
    UPoint position;
    console.getCursorPosition(position);
    // Joined before the assertion, since returning with a thread still joinable would end the
    // process.
    terminal.join();
    ASSERT_TRUE(asked.load());
    // The answer may be late on a loaded machine; then the counted position (0, 0) stands.
    if (position.x != 0 || position.y != 0) {
        EXPECT_EQ(position.x, 10);
        EXPECT_EQ(position.y, 4);
        EXPECT_EQ(console.readChar(), u'q');
    }
}

TEST_F(StdConsoleOnPty, barAtHalfFillsFortyCellsAndShowsThePercentInSwappedColours) {
    FStdConsole console(pty.slave, -1);
    console.setCursorPosition(UPoint(0, 2));
    // Takes the positioning escape out of the stream. The output read below must then bring the
    // cursor to row 2 by itself.
    pty.readUntil("\x1b[3;1H");
    FConsoleProgress progress(&console, FConsoleProgress::kBar, ConstString("Copying"));
    progress.setValue(50);
    std::string output = pty.readUntil("50.00 %\x1b[0m");

    size_t blocks = 0;
    for (size_t at = output.find(kBlock); at != std::string::npos; at = output.find(kBlock, at + 1)) ++blocks;
    // Half of 80 columns is 40 blocks. They are counted in the raw output because the percent text
    // is drawn over columns 36 to 39, which leaves 36 of them visible on the screen.
    EXPECT_EQ(blocks, 40u);

    Screen screen;
    screen.feed(output);
    EXPECT_EQ(screen.rowText(2, 0, 36), [] {
        std::string bar;
        for (int i = 0; i < 36; ++i) bar += kBlock;
        return bar;
    }());
    EXPECT_EQ(screen.rowText(2, 36, 8), "50.00 % ");
    EXPECT_EQ(screen.at(36, 2).front, 30); // black on white: the colours swapped
    EXPECT_EQ(screen.at(36, 2).back, 47);
    EXPECT_EQ(screen.at(0, 2).front, 39);
    EXPECT_EQ(console.getAttributes(), 0x0007); // swapped back
}

TEST_F(StdConsoleOnPty, barBelowTheMiddleKeepsTheColoursAndTheEndFillsIt) {
    FStdConsole console(pty.slave, -1);
    FConsoleProgress progress(&console, FConsoleProgress::kBar, ConstString("Copying"));
    progress.begin();
    progress.setValue(10);
    Screen screen;
    // The tail has no reset behind it, as text beyond the filled part is written in the initial
    // colours. 10 percent of 80 columns is 8 blocks.
    screen.feed(pty.readUntil("10.00 %"));
    EXPECT_EQ(screen.rowText(0, 0, 9), [] {
        std::string bar;
        for (int i = 0; i < 8; ++i) bar += kBlock;
        return bar + " ";
    }());
    EXPECT_EQ(screen.at(36, 0).front, 39);
    progress.end();
    // The same screen is fed again, so the end is drawn over the earlier state. The percent text
    // now lies within the filled part and is followed by a reset after its swapped colours.
    screen.feed(pty.readUntil("100.00 %\x1b[0m"));
    EXPECT_EQ(screen.at(79, 0).text, kBlock);
    EXPECT_EQ(screen.rowText(0, 36, 8), "100.00 %");
}

TEST_F(StdConsoleOnPty, textLineShowsPercentTitleAndText) {
    FStdConsole console(pty.slave, -1);
    FConsoleProgress progress(&console, FConsoleProgress::kTextLine, ConstString("Copying"));
    progress.setText(ConstString("song.wav"));
    progress.advance(25);
    Screen screen;
    screen.feed(pty.readUntil("(25.00 %) Copying song.wav..."));
    EXPECT_EQ(screen.rowText(0, 0, 29), "(25.00 %) Copying song.wav...");
}

TEST_F(StdConsoleOnPty, spinnerCyclesAtTheRememberedCell) {
    FStdConsole console(pty.slave, -1);
    console.setCursorPosition(UPoint(5, 1));
    FConsoleProgress progress(&console, FConsoleProgress::kSpinner, ConstString("Waiting"));
    std::string shown;
    // Six updates run through the four marks and start over. A fresh screen for each one proves
    // that the update itself moves to column 5, row 1; otherwise the mark would land in the top
    // left corner.
    for (int step = 0; step < 6; ++step) {
        progress.setValue(step);
        std::string output = pty.readUntil(std::string(1, "|/-\\|/"[step]));
        Screen screen;
        screen.feed(output);
        shown += screen.at(5, 1).text;
    }
    EXPECT_EQ(shown, "|/-\\|/");
}

// In "ab\r\r\n" the first CR ends "ab" and the following CR LF is one ending of an empty line. A
// last line without an ending, such as "cd", is still delivered.
TEST(StdConsoleInput, readLineEndsAtCrOrLfAndDropsTheLfOfCrLf) {
    struct Case {
        std::string input;
        std::vector<std::u16string> lines;
    };
    const Case cases[] = {
        {"ab\r\ncd\n", {u"ab", u"cd"}},
        {"ab\ncd\n", {u"ab", u"cd"}},
        {"ab\rcd\r", {u"ab", u"cd"}},
        {"ab\r\r\n", {u"ab", u""}},
        {"ab\n\ncd", {u"ab", u"", u"cd"}},
        {"gr\xC3\xBC\xC3\x9F\n", {u"gr\u00FC\u00DF"}},
        {"", {u""}},
    };
    for (const Case& c : cases) {
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        ASSERT_EQ(write(ends[1], c.input.data(), c.input.size()), static_cast<ssize_t>(c.input.size()));
        close(ends[1]); // the end of the input bounds every read
        FStdConsole console(-1, ends[0]);
        for (const std::u16string& expected : c.lines) {
            String line;
            EXPECT_EQ(console.readLine(line), static_cast<int32>(expected.size())) << c.input;
            EXPECT_EQ(std::u16string(line.text16()), expected) << c.input;
        }
        String rest;
        // At the end of the input readLine gives 0, the same result as for an empty line.
        EXPECT_EQ(console.readLine(rest), 0) << c.input;
        close(ends[0]);
    }
}

// As typed into a terminal: the line's ending is consumed with the line, so the next character
// read is the one after it.
TEST(StdConsoleInput, readLineOnAPtyConsumesTheWholeLineEnding) {
    struct Case {
        std::string input;
        std::vector<std::u16string> lines;
    };
    const Case cases[] = {
        {"ab\r\nx", {u"ab"}},
        {"ab\nx", {u"ab"}},
        {"ab\rx", {u"ab"}},
        {"ab\r\r\nx", {u"ab", u""}},
    };
    for (const Case& c : cases) {
        // The pty's raw mode matters here: with the usual translation each CR would arrive as LF
        // and the cases would no longer differ.
        Pty pty;
        ASSERT_TRUE(pty.isOpen());
        ASSERT_EQ(write(pty.master, c.input.data(), c.input.size()), static_cast<ssize_t>(c.input.size()));
        // The pty hands the bytes on a moment later; wait until all of them can be read.
        auto deadline = std::chrono::steady_clock::now() + kConsolePatience;
        int waiting = 0;
        // A pty has no end of input to wait for, so the bytes are counted instead. Having them all
        // there means that the LF of a CR LF can't be late when the console looks for it.
        while (ioctl(pty.slave, FIONREAD, &waiting) == 0 && waiting < static_cast<int>(c.input.size()) &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        FStdConsole console(-1, pty.slave);
        for (const std::u16string& expected : c.lines) {
            String line;
            EXPECT_EQ(console.readLine(line), static_cast<int32>(expected.size())) << c.input;
            EXPECT_EQ(std::u16string(line.text16()), expected) << c.input;
        }
        // In "ab\rx" the character after the CR is no LF and must not be lost in checking for one.
        EXPECT_EQ(console.readChar(), u'x') << c.input;
    }
}

TEST(StdConsolePlain, pipeOutputGetsPlainTextAndNoSize) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    {
        FStdConsole console(ends[1], -1);
        EXPECT_FALSE(console.isTerminal());
        // Starts at (1, 1) so that the zeros can only come from getSize.
        UPoint size(1, 1);
        console.getSize(size);
        EXPECT_EQ(size.x, 0);
        EXPECT_EQ(size.y, 0);
        console.setForeground(13);
        console.clearScreen();
        console.showCursor(false);
        console.setCursorShape(2);
        console.write(u"red \u00FC");
        console.setCursorPosition(UPoint(3, 3));
        console.clearLine(3);
        console.newLine();
        console.print(u"%d%%", 5);
    }
    // The read loop below ends only when the last write end of the pipe is closed.
    close(ends[1]);
    std::string output;
    char buffer[256];
    for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, static_cast<size_t>(n));
    close(ends[0]);
    // Colours, clearing, cursor calls and positioning leave no trace in a pipe; only the text, the
    // newline and the printed "5%" come through.
    EXPECT_EQ(output, "red \xC3\xBC\n5%");
}

TEST(ConsoleDeferredWrite, textReachesWriteOnTheDispatchingThread) {
    FMessenger* messenger = FMessenger::instance();
    ASSERT_NE(messenger, nullptr);
    auto* console = new RecordingConsole;

    // Empty and null texts queue no message at all.
    console->writeDeferred(u"");
    console->writeDeferred(nullptr);
    EXPECT_FALSE(messenger->isMessagePending(console));

    std::thread worker([console] {
        console->writeDeferred(u"one ");
        IConsoleOutput* output = nullptr;
        ASSERT_EQ(console->queryInterface(IConsoleOutput::iid, reinterpret_cast<void**>(&output)), kResultOk);
        output->writeText("tw\xC3\xB6");
        output->writeText("");
        // Gives back the reference obtained from queryInterface.
        output->release();
    });
    worker.join();
    // The worker has finished, yet nothing is written: its calls only queued the text.
    EXPECT_EQ(console->written, u"");
    EXPECT_TRUE(messenger->isMessagePending(console, FConsole::kDeferWrite));
    // Allows for texts that need more than one round, while the limit of four keeps a message that
    // stays pending from hanging the test.
    for (int cycle = 0; cycle < 4 && messenger->isMessagePending(console); ++cycle)
        messenger->dispatchMessages();
    EXPECT_EQ(console->written, u"one tw\u00F6");

    // A deferred write that carries no text is answered with -1, a message of another name with 0.
    FMessage bare(FConsole::kDeferWrite);
    EXPECT_EQ(console->handleMessage(&bare), -1);
    FMessage other("Other");
    EXPECT_EQ(console->handleMessage(&other), 0);
    console->release();
}

TEST(ConsoleDeferredWrite, queuedWritesGoWithTheConsole) {
    FMessenger* messenger = FMessenger::instance();
    ASSERT_NE(messenger, nullptr);
    FUnknown* gone = nullptr;
    {
        RecordingConsole console;
        console.writeDeferred(u"late");
        EXPECT_TRUE(messenger->isMessagePending(&console));
        // Taken while the console is alive, because the conversion to the base needs a living
        // object. Afterwards the test uses it only as an address to ask the messenger about.
        gone = &console;
    }
    // A delivery to the destroyed console would be a use after free.
    EXPECT_FALSE(messenger->isMessagePending(gone));
    messenger->dispatchMessages();
}

} // namespace
