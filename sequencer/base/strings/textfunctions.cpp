/*
 * Classifies, case-converts, compares, hashes and scans text, narrow (Windows-1252) and UTF-16.
 * ASCII is handled by plain arithmetic; beyond it, wide units go to ICU and narrow case conversion
 * uses tables built from ICU's answers. The two widths share one template for comparing, while
 * wide scans first make a narrow copy and then run the narrow scan. The only shared state is the
 * case tables, which are constant once built.
 */
#include "sequencer/base/strings/textfunctions.h"

#include "sequencer/base/strings/clocalescope.h"
#include "sequencer/base/strings/codepage.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <unicode/uchar.h>

namespace {

// Lower- and upper-case twins of every Windows-1252 byte, made once.
struct CaseTables {
    uint8 lower[256];
    uint8 upper[256];

    CaseTables() {
        for (int32 b = 0; b < 256; ++b) {
            char16 u = windows1252ToUnicode(static_cast<uint8>(b));
            int32 l = unicodeToWindows1252(static_cast<char16>(u_tolower(u)));
            int32 h = unicodeToWindows1252(static_cast<char16>(u_toupper(u)));
            // A byte keeps its own value when its twin has no place in the code page: 0xB5 (micro
            // sign) has the upper-case form U+039C, which Windows-1252 lacks. The test against
            // 0xFFFF rejects twins that the cast to char16 would have cut.
            lower[b] = static_cast<uint8>(l < 0 || u_tolower(u) > 0xFFFF ? b : l);
            upper[b] = static_cast<uint8>(h < 0 || u_toupper(u) > 0xFFFF ? b : h);
        }
    }
};

// Built on the first call, so static initialisers elsewhere may use it too; C++ makes concurrent
// first calls wait for one construction.
const CaseTables& caseTables() {
    static const CaseTables tables;
    return tables;
}

bool isAsciiChar(char8 c) {
    return static_cast<uint8>(c) < 0x80;
}

bool isDecimal(char8 c) {
    return c >= '0' && c <= '9';
}
bool isDecimal(char16 c) {
    return c >= u'0' && c <= u'9';
}

// Narrow units count as signed whatever the platform's char is, so byte 0xE4 is -28 and sorts
// before ASCII, while the wide unit 0x00E4 is 228 and sorts after it.
template <typename C> int32 unitValue(C c) {
    if constexpr (sizeof(C) == 1)
        return static_cast<int32>(static_cast<signed char>(c));
    else
        return static_cast<int32>(c);
}

template <typename C> int32 upperForCompare(C c) {
    // The C library's toupper: ASCII only in the C locale.
    if (c >= C('a') && c <= C('z')) return unitValue(C(c - 32));
    return unitValue(c);
}

// Only the sign of the result matters. Null sorts before any text, even an empty one, and two
// nulls are equal.
template <typename C> int32 naturalCompareImpl(const C* lhs, const C* rhs, bool caseSensitive) {
    if (!lhs) return rhs ? -1 : 0;
    if (!rhs) return 1;
    while (*lhs) {
        if (!*rhs) return 1;
        if (isDecimal(*lhs) && isDecimal(*rhs)) {
            int32 zerosL = 0, zerosR = 0;
            while (*lhs == C('0')) ++lhs, ++zerosL;
            while (*rhs == C('0')) ++rhs, ++zerosR;
            int32 lenL = 0, lenR = 0;
            while (isDecimal(lhs[lenL])) ++lenL;
            while (isDecimal(rhs[lenR])) ++lenR;
            // With leading zeros gone, the longer run is the larger number, so runs of any length
            // compare without overflow: "file9" against "file10" gives 1 - 2, so "file9" comes
            // first.
            if (lenL != lenR) return lenL - lenR;
            for (int32 i = 0; i < lenL; ++i) {
                if (lhs[i] != rhs[i]) return unitValue(lhs[i]) - unitValue(rhs[i]);
            }
            // Equal numbers are ordered by their leading zeros, before any later text is looked
            // at: "a7" comes before "a007".
            if (zerosL != zerosR) return zerosL - zerosR;
            lhs += lenL;
            rhs += lenR;
            continue;
        }
        int32 l = caseSensitive ? unitValue(*lhs) : upperForCompare(*lhs);
        int32 r = caseSensitive ? unitValue(*rhs) : upperForCompare(*rhs);
        if (l != r) return l - r;
        ++lhs;
        ++rhs;
    }
    return *rhs ? -1 : 0;
}

// One attempt per position; with scanToEnd the next position is tried until one reads.
template <typename T> bool scanNarrow(const char8* text, const char8* format, T& value, bool scanToEnd) {
    if (!text || !*text) return false;
    CLocaleScope scope;
    for (const char8* p = text; *p; ++p) {
        // Parsed into a local so that `value` keeps its old content when nothing reads. For
        // "abc42" with `scanToEnd` the attempts start at 'a', 'b', 'c' and then '4', which gives
        // 42; without it the first failure ends the scan.
        T parsed;
        if (std::sscanf(p, format, &parsed) == 1) {
            value = parsed;
            return true;
        }
        if (!scanToEnd) break;
    }
    return false;
}

// Null gives an empty text, which `scanNarrow` rejects, so the wide scans answer false for null
// just as the narrow ones do.
std::string narrowCopy(const char16* text) {
    std::string out;
    if (!text) return out;
    for (const char16* p = text; *p; ++p) {
        int32 b = unicodeToWindows1252(*p);
        out.push_back(b < 0 ? '?' : static_cast<char8>(b));
    }
    return out;
}

} // namespace

bool isCharSpace(char8 c) {
    // strchr also finds the terminator of its list, so the zero unit has to be excluded
    // separately.
    return isAsciiChar(c) && std::strchr(" \t\n\v\f\r", c) && c != 0;
}
// Unlike the narrow overload, this does not count tab or line breaks; the wide `isCharWhiteSpace`
// covers those through ICU.
bool isCharSpace(char16 c) {
    return c == 0x0020 || c == 0x00A0 || (c >= 0x2002 && c <= 0x200B) || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}
bool isCharWhiteSpace(char8 c) {
    return isCharSpace(c);
}
bool isCharWhiteSpace(char16 c) {
    return u_isspace(c) != 0;
}
bool isCharAlpha(char8 c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isCharAlpha(char16 c) {
    return u_isalpha(c) != 0;
}
bool isCharAlphaNum(char8 c) {
    return isCharAlpha(c) || isDecimal(c);
}
bool isCharAlphaNum(char16 c) {
    return u_isalnum(c) != 0;
}
bool isCharDigit(char8 c) {
    return isDecimal(c);
}
bool isCharDigit(char16 c) {
    return u_isdigit(c) != 0;
}
bool isCharAscii(char8 c) {
    return isAsciiChar(c);
}
bool isCharAscii(char16 c) {
    return c < 0x80;
}
// Units without case, such as '5', answer true both here and in `isCharLower`.
bool isCharUpper(char8 c) {
    return !(c >= 'a' && c <= 'z') && toUpper(c) == c;
}
bool isCharUpper(char16 c) {
    return toUpper(c) == c;
}
bool isCharLower(char8 c) {
    return !(c >= 'A' && c <= 'Z') && toLower(c) == c;
}
bool isCharLower(char16 c) {
    return toLower(c) == c;
}

char8 toLower(char8 c) {
    if (c >= 'A' && c <= 'Z') return static_cast<char8>(c + 32);
    if (isAsciiChar(c)) return c;
    return static_cast<char8>(caseTables().lower[static_cast<uint8>(c)]);
}

char8 toUpper(char8 c) {
    if (c >= 'a' && c <= 'z') return static_cast<char8>(c - 32);
    if (isAsciiChar(c)) return c;
    return static_cast<char8>(caseTables().upper[static_cast<uint8>(c)]);
}

char16 toLower(char16 c) {
    if (c < 0x80) return (c >= u'A' && c <= u'Z') ? static_cast<char16>(c + 32) : c;
    UChar32 l = u_tolower(c);
    // A mapping outside the 16-bit range cannot be returned in one unit, so the unit stays
    // unchanged.
    return l > 0xFFFF ? c : static_cast<char16>(l);
}

char16 toUpper(char16 c) {
    if (c < 0x80) return (c >= u'a' && c <= u'z') ? static_cast<char16>(c - 32) : c;
    UChar32 u = u_toupper(c);
    return u > 0xFFFF ? c : static_cast<char16>(u);
}

int32 naturalCompare(const char8* lhs, const char8* rhs, bool caseSensitive) {
    return naturalCompareImpl(lhs, rhs, caseSensitive);
}

int32 naturalCompare(const char16* lhs, const char16* rhs, bool caseSensitive) {
    return naturalCompareImpl(lhs, rhs, caseSensitive);
}

// Null equals nothing, not even another null.
bool isSameText(const char8* lhs, const char8* rhs) {
    return lhs && rhs && std::strcmp(lhs, rhs) == 0;
}

// The remainder is taken at each step, so the result stays below `buckets`: "ab" with 101 buckets
// gives 97, then (97 * 64 + 98) % 101 = 44. Zero buckets answer 0 instead of dividing by zero.
uint32 hashString(const char8* text, uint32 buckets) {
    if (!text || buckets == 0) return 0;
    uint32 h = 0;
    for (; *text; ++text)
        h = (h * 64 + static_cast<uint32>(static_cast<int32>(static_cast<signed char>(*text)))) % buckets;
    return h;
}

// Agrees with the narrow overload for ASCII text only; from 0x80 up the narrow one adds
// sign-extended values.
uint32 hashString(const char16* text, uint32 buckets) {
    if (!text || buckets == 0) return 0;
    uint32 h = 0;
    for (; *text; ++text) h = (h * 64 + static_cast<uint32>(*text)) % buckets;
    return h;
}

bool scanInt64(const char8* text, int64& value, bool scanToEnd) {
    return scanNarrow(text, "%" SCNd64, value, scanToEnd);
}
bool scanUInt64(const char8* text, uint64& value, bool scanToEnd) {
    return scanNarrow(text, "%" SCNu64, value, scanToEnd);
}
bool scanInt32(const char8* text, int32& value, bool scanToEnd) {
    int64 v;
    if (!scanInt64(text, v, scanToEnd)) return false;
    // Keeps the low 32 bits instead of rejecting large numbers: "4294967295" reads as -1.
    value = static_cast<int32>(static_cast<uint32>(static_cast<uint64>(v)));
    return true;
}
bool scanUInt32(const char8* text, uint32& value, bool scanToEnd) {
    uint64 v;
    if (!scanUInt64(text, v, scanToEnd)) return false;
    value = static_cast<uint32>(v);
    return true;
}
int32 hexDigitValue(char8 c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool scanHex(const char8* text, uint8& value, bool scanToEnd) {
    unsigned int v;
    if (!scanNarrow(text, "%x", v, scanToEnd)) return false;
    // Keeps the low 8 bits: "1FF" reads as 255.
    value = static_cast<uint8>(v);
    return true;
}
bool scanFloat(const char8* text, double& value, bool scanToEnd) {
    if (!text) return false;
    // Copied because the caller's text is constant. The first comma becomes a point, so "3,25"
    // reads as 3.25 under the C locale that `scanNarrow` sets.
    std::string copy(text);
    size_t comma = copy.find(',');
    if (comma != std::string::npos) copy[comma] = '.';
    return scanNarrow(copy.c_str(), "%lf", value, scanToEnd);
}

// The temporary copy lives until the call returns, and the scan keeps no pointer into it.
bool scanInt64(const char16* text, int64& value, bool scanToEnd) {
    return scanInt64(narrowCopy(text).c_str(), value, scanToEnd);
}
bool scanUInt64(const char16* text, uint64& value, bool scanToEnd) {
    return scanUInt64(narrowCopy(text).c_str(), value, scanToEnd);
}
bool scanInt32(const char16* text, int32& value, bool scanToEnd) {
    return scanInt32(narrowCopy(text).c_str(), value, scanToEnd);
}
bool scanUInt32(const char16* text, uint32& value, bool scanToEnd) {
    return scanUInt32(narrowCopy(text).c_str(), value, scanToEnd);
}
bool scanHex(const char16* text, uint8& value, bool scanToEnd) {
    return scanHex(narrowCopy(text).c_str(), value, scanToEnd);
}
bool scanFloat(const char16* text, double& value, bool scanToEnd) {
    return scanFloat(narrowCopy(text).c_str(), value, scanToEnd);
}
