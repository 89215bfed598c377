/*
 * Copies text between UTF-16, the Windows-1252 page and plain bytes, and reads numbers out of free
 * text. The functions that fill a buffer do nothing without one or with a size below one, treat
 * null text as empty, and stop one unit short so that the terminator fits. Both number readers go
 * through numberPart, which finds the start and swaps the decimal mark, and let the C library
 * parse that ASCII copy; on failure they leave the caller's value alone.
 */
#include "sequencer/plugins/sdk/pluxtext.h"

#include <cstdlib>
#include <cstring>

namespace {

// Windows-1252's characters 0x80 to 0x9F; 0 where the page has none.
constexpr char16 kHighPage[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                  0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Units the page shares with Latin-1 pass straight through; the rest are searched in the table, so
// 0x20AC at index 0 becomes byte 0x80. The table's 0 gaps cannot match, because unit 0 has already
// returned.
char8 toPageByte(char16 unit) {
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) return static_cast<char8>(unit);
    for (int i = 0; i < 32; i++) {
        if (kHighPage[i] == unit) return static_cast<char8>(0x80 + i);
    }
    return '?';
}

bool isDigit(char16 c) {
    return c >= u'0' && c <= u'9';
}

// The number part of text as ASCII, from its first character that starts a number (a digit, or
// a sign or decimal mark followed by a digit or a decimal mark and a digit); ',' becomes '.'.
std::string numberPart(const char16* text) {
    std::string out;
    if (!text) return out;
    const char16* p = text;
    for (; *p; p++) {
        char16 c = *p;
        bool mark = c == u'.' || c == u',';
        if (isDigit(c)) break;
        if (mark && isDigit(p[1])) break;
        // A sign counts only with a number right behind it: in "A-B -,5" the first minus is passed
        // over and the second starts the part, giving "-.5".
        if ((c == u'-' || c == u'+') && (isDigit(p[1]) || ((p[1] == u'.' || p[1] == u',') && isDigit(p[2]))))
            break;
    }
    // The rest is kept up to 64 characters or the first non-ASCII unit, so "12,5 dB" yields "12.5
    // dB"; the parser itself stops at the blank.
    for (; *p && out.size() < 64; p++) {
        char16 c = *p;
        if (c == u',') c = u'.';
        if (c > 0x7F) break;
        out.push_back(static_cast<char>(c));
    }
    return out;
}

} // namespace

namespace Plux {

void copyText(char16* out, int32 maxUnits, const char16* text) {
    if (!out || maxUnits <= 0) return;
    int32 i = 0;
    if (text) {
        for (; i < maxUnits - 1 && text[i]; i++) out[i] = text[i];
    }
    out[i] = 0;
}

void copyText(char16* out, int32 maxUnits, const std::u16string& text) {
    copyText(out, maxUnits, text.c_str());
}

std::u16string boundedText(const char16* text, int32 maxUnits) {
    std::u16string out;
    if (!text) return out;
    for (int32 i = 0; i < maxUnits && text[i]; i++) out.push_back(text[i]);
    return out;
}

std::u16string widenBytes(const char8* text) {
    std::u16string out;
    if (!text) return out;
    for (; *text; text++) out.push_back(static_cast<char16>(static_cast<uint8>(*text)));
    return out;
}

void copyAscii(char16* out, int32 maxUnits, const char8* text) {
    copyText(out, maxUnits, widenBytes(text));
}

void toCodePage(char8* out, int32 maxBytes, const char16* text) {
    if (!out || maxBytes <= 0) return;
    int32 i = 0;
    if (text) {
        for (; i < maxBytes - 1 && text[i]; i++) out[i] = toPageByte(text[i]);
    }
    out[i] = 0;
}

bool scanDouble(const char16* text, double& value) {
    std::string part = numberPart(text);
    if (part.empty()) return false;
    char* end = nullptr;
    double read = std::strtod(part.c_str(), &end);
    if (end == part.c_str()) return false;
    value = read;
    return true;
}

bool scanInt64(const char16* text, int64& value) {
    std::string part = numberPart(text);
    if (part.empty()) return false;
    char* end = nullptr;
    // Parsing stops at the first character that is no decimal digit: "7,9" arrives as "7.9" and
    // gives 7, cut and not rounded.
    long long read = std::strtoll(part.c_str(), &end, 10);
    if (end == part.c_str()) {
        // ".5" holds no integer digits before the mark: read it as a number and cut it.
        double asDouble = 0;
        if (!scanDouble(text, asDouble)) return false;
        read = static_cast<long long>(asDouble);
    }
    value = static_cast<int64>(read);
    return true;
}

} // namespace Plux
