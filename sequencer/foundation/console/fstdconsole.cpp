#include "sequencer/foundation/console/fstdconsole.h"

#include "sequencer/base/strings/codepage.h"
#include "sequencer/base/values/upoint.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {
constexpr uint16 kRed = 4;
constexpr uint16 kGreen = 2;
constexpr uint16 kBlue = 1;
constexpr uint16 kIntensity = 8;
constexpr uint16 kWhite = kRed | kGreen | kBlue;
constexpr uint16 kInitialAttributes = kWhite;
constexpr const char* kResetColours = "\x1b[0m";
constexpr int kCursorAnswerMilliseconds = 200;
constexpr int32 kTabWidth = 8;

// Windows puts blue in bit 0 and red in bit 2; the SGR colour index has them the other way.
int sgrIndex(uint16 bits) {
    return ((bits & kRed) ? 1 : 0) | (bits & kGreen) | ((bits & kBlue) ? 4 : 0);
}

std::string cursorMove(int32 column, int32 row) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "\x1b[%d;%dH", row + 1, column + 1);
    return buffer;
}
} // namespace

uint16 FStdConsole::colourBits(int32 code) {
    switch (code) {
    case 0:
        return 0;
    case 1:
        return kWhite | kIntensity;
    case 12:
    case 14:
        return kRed;
    case 13:
        return kRed | kIntensity;
    case 15:
    case 17:
        return kGreen;
    case 16:
        return kGreen | kIntensity;
    case 18:
    case 20:
        return kBlue;
    case 19:
        return kBlue | kIntensity;
    case 21:
    case 23:
        return kRed | kBlue;
    case 22:
        return kRed | kBlue | kIntensity;
    case 24:
    case 26:
        return kRed | kGreen;
    case 25:
        return kRed | kGreen | kIntensity;
    default:
        return code >= 2 && code <= 11 ? kWhite : 0;
    }
}

FStdConsole::FStdConsole(int outputDescriptor, int inputDescriptor)
    : output(outputDescriptor), input(inputDescriptor),
      terminal(outputDescriptor >= 0 && isatty(outputDescriptor)) {
    updateAttributes();
}

FStdConsole::FStdConsole(const FStdConsole& other)
    : FConsole(other), output(other.output), input(other.input), terminal(other.terminal),
      attributes(other.attributes), cursorVisible(other.cursorVisible), cursorColumn(other.cursorColumn),
      cursorRow(other.cursorRow) {}

void FStdConsole::updateAttributes() {
    attributes = static_cast<uint16>(colourBits(foreground) | (colourBits(background) << 4));
}

void FStdConsole::setForeground(int32 code) {
    FConsole::setForeground(code);
    updateAttributes();
}

void FStdConsole::setBackground(int32 code) {
    FConsole::setBackground(code);
    updateAttributes();
}

void FStdConsole::swapColours() {
    FConsole::swapColours();
    updateAttributes();
}

std::string FStdConsole::colourEscape() const {
    if (attributes == kInitialAttributes) return {};
    uint16 front = attributes & 0x0F;
    uint16 back = (attributes >> 4) & 0x0F;
    int frontCode = ((front & kIntensity) ? 90 : 30) + sgrIndex(front);
    int backCode = ((back & kIntensity) ? 100 : 40) + sgrIndex(back);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "\x1b[%d;%dm", frontCode, backCode);
    return buffer;
}

bool FStdConsole::writeBytes(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(output, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

void FStdConsole::countText(const char16* text) {
    UPoint size;
    getSize(size);
    for (const char16* c = text; *c; ++c) {
        if (*c >= 0xDC00 && *c <= 0xDFFF) continue; // the second half of a pair takes no cell
        if (*c == '\n') {
            cursorColumn = 0;
            ++cursorRow;
        } else if (*c == '\r') {
            cursorColumn = 0;
        } else if (*c == '\b') {
            if (cursorColumn > 0) --cursorColumn;
        } else if (*c == '\t') {
            cursorColumn = (cursorColumn / kTabWidth + 1) * kTabWidth;
            if (size.x > 0 && cursorColumn >= size.x) cursorColumn = size.x - 1;
        } else if (*c >= 0x20) {
            if (++cursorColumn >= size.x && size.x > 0) {
                cursorColumn = 0;
                ++cursorRow;
            }
        }
        if (size.y > 0 && cursorRow >= size.y) cursorRow = size.y - 1; // the screen scrolled
    }
}

int32 FStdConsole::write(const char16* text) {
    if (output < 0 || !text || !*text) return 0;
    int32 length = 0;
    while (text[length]) ++length;
    std::string bytes;
    std::string colours = terminal ? colourEscape() : std::string();
    bytes = colours + utf16ToUtf8(text, length);
    if (!colours.empty()) bytes += kResetColours;
    if (!writeBytes(bytes)) return 0;
    countText(text);
    return length;
}

int FStdConsole::readByte() {
    if (!pendingInput.empty()) {
        auto byte = static_cast<unsigned char>(pendingInput.front());
        pendingInput.erase(0, 1);
        return byte;
    }
    if (input < 0) return -1;
    for (;;) {
        unsigned char byte = 0;
        ssize_t n = ::read(input, &byte, 1);
        if (n == 1) return byte;
        if (n < 0 && errno == EINTR) continue;
        return -1;
    }
}

int32 FStdConsole::takeLineFeedAfterReturn() {
    if (pendingLowSurrogate) return 0;
    if (pendingInput.empty()) {
        if (input < 0) return -1;
        pollfd wait{input, POLLIN, 0};
        int ready;
        do {
            ready = poll(&wait, 1, 0);
        } while (ready < 0 && errno == EINTR);
        if (ready <= 0 || !(wait.revents & POLLIN)) return -1;
        unsigned char byte = 0;
        ssize_t n;
        do {
            n = ::read(input, &byte, 1);
        } while (n < 0 && errno == EINTR);
        if (n != 1) return -1;
        pendingInput.push_back(static_cast<char>(byte));
    }
    if (pendingInput.front() != '\n') return 0;
    pendingInput.erase(0, 1);
    return 1;
}

char16 FStdConsole::readChar() {
    if (pendingLowSurrogate) {
        char16 low = pendingLowSurrogate;
        pendingLowSurrogate = 0;
        return low;
    }
    int lead = readByte();
    if (lead < 0) return 0;
    if (lead < 0x80) return static_cast<char16>(lead);
    int following = 0;
    uint32 code = 0;
    if ((lead & 0xE0) == 0xC0) {
        following = 1;
        code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        following = 2;
        code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        following = 3;
        code = lead & 0x07;
    } else {
        return 0xFFFD;
    }
    for (int i = 0; i < following; ++i) {
        int next = readByte();
        if (next < 0) return 0xFFFD;
        if ((next & 0xC0) != 0x80) {
            // Not part of this character: it starts the next one.
            pendingInput.insert(pendingInput.begin(), static_cast<char>(next));
            return 0xFFFD;
        }
        code = (code << 6) | (next & 0x3F);
    }
    if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0xFFFD;
    if (code < 0x10000) return static_cast<char16>(code);
    code -= 0x10000;
    pendingLowSurrogate = static_cast<char16>(0xDC00 | (code & 0x3FF));
    return static_cast<char16>(0xD800 | (code >> 10));
}

void FStdConsole::getSize(UPoint& size) {
    size.set(0, 0);
    if (!terminal) return;
    winsize window{};
    if (ioctl(output, TIOCGWINSZ, &window) == 0) size.set(window.ws_col, window.ws_row);
}

void FStdConsole::clearScreen() {
    if (output < 0) return;
    if (terminal) {
        std::string colours = colourEscape();
        writeBytes(colours + "\x1b[2J\x1b[H" + (colours.empty() ? "" : kResetColours));
    }
    cursorColumn = 0;
    cursorRow = 0;
}

void FStdConsole::clearLine(int32 row) {
    if (output < 0) return;
    if (terminal) {
        std::string colours = colourEscape();
        writeBytes(colours + cursorMove(0, row) + "\x1b[2K" + (colours.empty() ? "" : kResetColours));
    }
    cursorColumn = 0;
    cursorRow = row;
}

bool FStdConsole::askCursorPosition(int32& column, int32& row) {
    if (!terminal || input < 0 || !isatty(input)) return false;
    termios saved{};
    if (tcgetattr(input, &saved) != 0) return false;
    // The answer arrives as input: no line editing and no echo while it is read.
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    quiet.c_cc[VMIN] = 0;
    quiet.c_cc[VTIME] = 0;
    if (tcsetattr(input, TCSANOW, &quiet) != 0) return false;

    bool answered = false;
    if (writeBytes("\x1b[6n")) {
        // The answer is ESC [ row ; column R; anything else read meanwhile is kept for readChar.
        std::string candidate;
        auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(kCursorAnswerMilliseconds);
        while (!answered) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            pollfd wait{input, POLLIN, 0};
            int ready = poll(&wait, 1, static_cast<int>(left.count()));
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0) break;
            char byte = 0;
            ssize_t n = ::read(input, &byte, 1);
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (n <= 0) break;
            candidate += byte;
            bool fits = candidate[0] == '\x1b' && (candidate.size() < 2 || candidate[1] == '[');
            if (fits && candidate.size() > 2) {
                char last = candidate.back();
                if (last == 'R') {
                    int r = 0;
                    int c = 0;
                    if (std::sscanf(candidate.c_str() + 2, "%d;%dR", &r, &c) == 2 && r > 0 && c > 0) {
                        row = r - 1;
                        column = c - 1;
                        answered = true;
                    } else {
                        fits = false;
                    }
                } else if (!((last >= '0' && last <= '9') || last == ';') || candidate.size() > 16) {
                    fits = false;
                }
            }
            if (!fits) {
                pendingInput += candidate;
                candidate.clear();
            }
        }
        if (!answered) pendingInput += candidate;
    }
    tcsetattr(input, TCSANOW, &saved);
    return answered;
}

void FStdConsole::getCursorPosition(UPoint& position) {
    if (output < 0) {
        position.set(0, 0);
        return;
    }
    int32 column = 0;
    int32 row = 0;
    if (askCursorPosition(column, row)) {
        cursorColumn = column;
        cursorRow = row;
    }
    position.set(cursorColumn, cursorRow);
}

void FStdConsole::setCursorPosition(const UPoint& position) {
    if (output < 0) return;
    if (terminal) writeBytes(cursorMove(position.x, position.y));
    cursorColumn = position.x;
    cursorRow = position.y;
}

void FStdConsole::showCursor(bool state) {
    if (output < 0) return;
    if (terminal) writeBytes(state ? "\x1b[?25h" : "\x1b[?25l");
    cursorVisible = state;
}

void FStdConsole::setCursorShape(int32 shape) {
    if (output < 0 || !terminal) return;
    // DECSCUSR: 4 a steady underline, 2 a steady block (terminals have no half block).
    if (shape == 0)
        writeBytes("\x1b[4 q");
    else if (shape == 1 || shape == 2)
        writeBytes("\x1b[2 q");
}
