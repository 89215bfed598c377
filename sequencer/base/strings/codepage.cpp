/*
 * Converts text between UTF-16 and three byte encodings: Windows-1252, UTF-8 and, through ICU,
 * Japanese Windows-31J. The two general functions validate their arguments, settle the length and
 * pick the encoding, while the std::string helpers go straight to the UTF-8 routines. Those
 * routines and the Windows-1252 ones write through a sink that counts, writes with a bounds check
 * or writes unchecked, so one loop serves both measuring and converting. The functions that return
 * a count give 0 for failure as well as for empty input.
 */
#include "sequencer/base/strings/codepage.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <cstring>

namespace {

// Windows-1252 bytes 0x80..0x9F; the undefined five keep their own value.
constexpr char16 kHigh1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

constexpr char8 kDefaultChar = '?';

// The ANSI pages are fixed to Windows-1252 here; no system or thread setting is consulted.
bool isAnsiPage(uint32 codePage) {
    return codePage == kCodePageAnsi || codePage == kCodePageThreadAnsi || codePage == kCodePageWindows1252;
}

int32 measure8(const char8* in) {
    return static_cast<int32>(std::strlen(in));
}

int32 measure16(const char16* in) {
    const char16* p = in;
    while (*p) ++p;
    return static_cast<int32>(p - in);
}

// Writes units while counting them; writing stops (and the result is failure) when out overflows.
// An unchecked sink is used when the output is known to be large enough.
template <typename Unit, bool checked = true> struct Sink {
    // Null turns a checked sink into a pure counter: nothing is stored, the capacity is ignored,
    // and count ends as the size needed.
    Unit* out;
    int32 capacity;
    int32 count = 0;
    bool overflow = false;

    void put(Unit u) {
        if constexpr (checked) {
            if (out) {
                // A full buffer leaves count at the capacity, so after an overflow it is not the
                // size needed. With capacity 2, the third put stores nothing and sets the flag.
                if (count >= capacity) {
                    overflow = true;
                    return;
                }
                out[count] = u;
            }
        } else {
            // Neither null nor the capacity is tested, so the caller must have proved room for the
            // worst case first.
            out[count] = u;
        }
        ++count;
    }
};

// Expands the 32 special values to all 256 bytes at compile time, so decoding is one lookup: 0x80
// gives 0x20AC, while 0x41 and 0xE9 give themselves.
struct Table1252 {
    char16 units[256];
    constexpr Table1252() : units() {
        for (int32 b = 0; b < 256; ++b) units[b] = (b >= 0x80 && b <= 0x9F) ? kHigh1252[b - 0x80] : char16(b);
    }
};

constexpr Table1252 kTable1252;

int32 decode1252(const char8* in, int32 n, Sink<char16>& sink) {
    // Each byte gives exactly one unit, so a buffer of n units needs no further checks. A smaller
    // one goes through the loop below, which fills what fits and then reports 0.
    if (sink.out && sink.capacity >= n) {
        for (int32 i = 0; i < n; ++i) sink.out[i] = kTable1252.units[static_cast<uint8>(in[i])];
        sink.count = n;
        return n;
    }
    for (int32 i = 0; i < n && !sink.overflow; ++i) sink.put(windows1252ToUnicode(static_cast<uint8>(in[i])));
    return sink.overflow ? 0 : sink.count;
}

// Strict UTF-8 decoding; false on any invalid or truncated sequence.
template <typename S> bool decodeUtf8(const char8* text, int32 n, S& sink) {
    auto in = reinterpret_cast<const uint8*>(text);
    int32 i = 0;
    while (i < n) {
        uint32 c = in[i];
        if (c < 0x80) {
            sink.put(static_cast<char16>(c));
            ++i;
            continue;
        }
        int32 extra;
        uint32 minimum;
        // The lead byte fixes the sequence length and the smallest value that needs it. 0xC0 and
        // 0xC1 could only start overlong forms, and bytes above 0xF4 only values past 0x10FFFF, so
        // both are refused like a stray continuation byte.
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1, minimum = 0x80, c &= 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2, minimum = 0x800, c &= 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3, minimum = 0x10000, c &= 0x07;
        } else {
            return false;
        }
        // The last continuation byte sits at i + extra and must lie inside the input; this also
        // keeps the loop below from reading past it.
        if (i + extra >= n) return false;
        for (int32 k = 1; k <= extra; ++k) {
            uint32 next = in[i + k];
            if ((next & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits: E2 82 AC starts as 0x2, becomes 0x82 and ends
            // as 0x20AC.
            c = (c << 6) | (next & 0x3F);
        }
        // Refuses what the lead byte alone cannot: overlong forms such as E0 80 80, which decodes
        // to 0, values past the Unicode range, and encoded surrogates.
        if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
        if (c >= 0x10000) {
            // Values beyond 16 bits become a surrogate pair: 0x1F600 leaves 0xF600, whose upper
            // bits give 0xD83D and whose lower ten give 0xDE00.
            c -= 0x10000;
            sink.put(static_cast<char16>(0xD800 + (c >> 10)));
            sink.put(static_cast<char16>(0xDC00 + (c & 0x3FF)));
        } else {
            sink.put(static_cast<char16>(c));
        }
        i += extra + 1;
        if (sink.overflow) return false;
    }
    return !sink.overflow;
}

template <typename S> void encode1252(const char16* in, int32 n, S& sink, bool& usedDefault) {
    for (int32 i = 0; i < n && !sink.overflow; ++i) {
        char16 u = in[i];
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            sink.put(static_cast<char8>(u));
            continue;
        }
        // Only units from 0x80 to 0x9F and above 0xFF get here, so the table search is skipped for
        // ASCII and Latin-1 text.
        int32 b = unicodeToWindows1252(u);
        if (b < 0) {
            // A surrogate pair is one character and gets one replacement.
            if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) ++i;
            usedDefault = true;
            b = static_cast<uint8>(kDefaultChar);
        }
        sink.put(static_cast<char8>(b));
    }
}

template <typename S> void encodeUtf8(const char16* in, int32 n, S& sink) {
    for (int32 i = 0; i < n && !sink.overflow; ++i) {
        uint32 c = in[i];
        if (c < 0x80) {
            sink.put(static_cast<char8>(c));
            continue;
        }
        if (c >= 0xD800 && c <= 0xDFFF) {
            if (c <= 0xDBFF && i + 1 < n && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
                // Joins the pair into one code point and steps over its second half: 0xD83D and
                // 0xDE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
                c = 0x10000 + ((c - 0xD800) << 10) + (in[i + 1] - 0xDC00);
                ++i;
            } else {
                // An unpaired surrogate has no UTF-8 form, so the replacement character stands in
                // and encoding goes on. Unlike decoding, this direction never fails on its input.
                c = 0xFFFD;
            }
        }
        if (c < 0x800) {
            sink.put(static_cast<char8>(0xC0 | (c >> 6)));
            sink.put(static_cast<char8>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            sink.put(static_cast<char8>(0xE0 | (c >> 12)));
            sink.put(static_cast<char8>(0x80 | ((c >> 6) & 0x3F)));
            sink.put(static_cast<char8>(0x80 | (c & 0x3F)));
        } else {
            sink.put(static_cast<char8>(0xF0 | (c >> 18)));
            sink.put(static_cast<char8>(0x80 | ((c >> 12) & 0x3F)));
            sink.put(static_cast<char8>(0x80 | ((c >> 6) & 0x3F)));
            sink.put(static_cast<char8>(0x80 | (c & 0x3F)));
        }
    }
}

// The double-byte Japanese page through ICU; a converter is opened per call (ICU keeps the
// table data shared), so any thread may convert.
class Converter932 {
public:
    Converter932() {
        UErrorCode status = U_ZERO_ERROR;
        converter = ucnv_open("windows-31j", &status);
        if (U_FAILURE(status)) converter = nullptr;
    }
    ~Converter932() {
        if (converter) ucnv_close(converter);
    }
    Converter932(const Converter932&) = delete;
    Converter932& operator=(const Converter932&) = delete;

    // n bytes to UTF-16; the counts as convertToWide's.
    int32 toWide(const char8* in, int32 n, char16* out, int32 outUnits) {
        if (!converter) return 0;
        UErrorCode status = U_ZERO_ERROR;
        // The stop callback makes ICU report malformed bytes as an error instead of substituting
        // them, so bad input yields 0, as it does for UTF-8.
        ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
        if (U_FAILURE(status)) return 0;
        const int32 capacity = out ? outUnits : 0;
        const int32 count = ucnv_toUChars(converter, reinterpret_cast<UChar*>(out), capacity, in, n, &status);
        // Without a buffer ICU reports an overflow along with the full length, which is the answer
        // wanted when measuring. With a buffer the same status is a failure.
        if (status == U_BUFFER_OVERFLOW_ERROR && !out) return count;
        if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING) return 0;
        return count;
    }
    // n units to Shift-JIS with '?' for what the page lacks; the counts as convertToMultiByte's.
    int32 toMultiByte(const char16* in, int32 n, char8* out, int32 outBytes, bool& replaced) {
        if (!converter) return 0;
        UErrorCode status = U_ZERO_ERROR;
        ucnv_setSubstChars(converter, "?", 1, &status);
        // ICU hands the address of replaced back to the callback, so the flag must outlive this
        // converter.
        ucnv_setFromUCallBack(converter, &substitute, &replaced, nullptr, nullptr, &status);
        if (U_FAILURE(status)) return 0;
        const int32 capacity = out ? outBytes : 0;
        const int32 count =
            ucnv_fromUChars(converter, out, capacity, reinterpret_cast<const UChar*>(in), n, &status);
        if (status == U_BUFFER_OVERFLOW_ERROR && !out) return count;
        if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING) return 0;
        return count;
    }

private:
    static void substitute(const void* context, UConverterFromUnicodeArgs* args, const UChar* units,
                           int32_t length, UChar32 codePoint, UConverterCallbackReason reason,
                           UErrorCode* status) {
        // ICU also calls back for events such as a reset or close; only characters that could not
        // be converted may raise the flag.
        if (reason == UCNV_UNASSIGNED || reason == UCNV_ILLEGAL || reason == UCNV_IRREGULAR)
            *static_cast<bool*>(const_cast<void*>(context)) = true;
        UCNV_FROM_U_CALLBACK_SUBSTITUTE(nullptr, args, units, length, codePoint, reason, status);
    }

    UConverter* converter = nullptr;
};

} // namespace

char16 windows1252ToUnicode(uint8 byte) {
    // A uint8 index covers the table exactly, so no range check is needed.
    return kTable1252.units[byte];
}

int32 unicodeToWindows1252(char16 unit) {
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) return unit;
    for (int32 i = 0; i < 32; ++i) {
        // The position in the table gives the byte: 0x0152 is entry 12 and returns 0x8C.
        if (kHigh1252[i] == unit) return 0x80 + i;
    }
    return -1;
}

bool isKnownCodePage(uint32 codePage) {
    return isAnsiPage(codePage) || codePage == kCodePageUtf8 || codePage == kCodePageJapanese;
}

int32 convertToWide(uint32 codePage, const char8* in, int32 inLength, char16* out, int32 outUnits) {
    if (!in || !isKnownCodePage(codePage) || outUnits < 0) return 0;
    // A negative length means terminated text, and the terminator is converted and counted too:
    // "Ab" gives 3. With an explicit length no terminator is added.
    int32 n = inLength < 0 ? measure8(in) + 1 : inLength;
    if (n == 0) return 0;
    if (codePage == kCodePageJapanese)
        return Converter932().toWide(in, n, outUnits > 0 ? out : nullptr, outUnits);
    // A size of 0 asks for the count alone, even when a buffer pointer is passed.
    Sink<char16> sink{outUnits > 0 ? out : nullptr, outUnits};
    if (isAnsiPage(codePage)) return decode1252(in, n, sink);
    if (out && outUnits >= n) {
        // A byte gives at most one unit.
        Sink<char16, false> fast{out, outUnits};
        return decodeUtf8(in, n, fast) ? fast.count : 0;
    }
    return decodeUtf8(in, n, sink) ? sink.count : 0;
}

int32 convertToMultiByte(uint32 codePage, const char16* in, int32 inLength, char8* out, int32 outBytes,
                         bool* usedDefault) {
    // Cleared before the first early return, so the caller never reads a stale flag.
    if (usedDefault) *usedDefault = false;
    if (!in || !isKnownCodePage(codePage) || outBytes < 0) return 0;
    int32 n = inLength < 0 ? measure16(in) + 1 : inLength;
    if (n == 0) return 0;
    bool replaced = false;
    if (codePage == kCodePageJapanese) {
        const int32 count =
            Converter932().toMultiByte(in, n, outBytes > 0 ? out : nullptr, outBytes, replaced);
        if (usedDefault) *usedDefault = replaced;
        return count;
    }
    int32 count;
    // A unit gives at most one byte of the single-byte page and three of UTF-8.
    if (out && static_cast<int64>(outBytes) >= static_cast<int64>(n) * (isAnsiPage(codePage) ? 1 : 3)) {
        Sink<char8, false> fast{out, outBytes};
        if (isAnsiPage(codePage))
            encode1252(in, n, fast, replaced);
        else
            encodeUtf8(in, n, fast);
        count = fast.count;
    } else {
        Sink<char8> sink{outBytes > 0 ? out : nullptr, outBytes};
        if (isAnsiPage(codePage))
            encode1252(in, n, sink, replaced);
        else
            encodeUtf8(in, n, sink);
        // The buffer may already hold the part that fitted, but the result is 0 and the caller's
        // flag stays false.
        if (sink.overflow) return 0;
        count = sink.count;
    }
    if (usedDefault) *usedDefault = replaced;
    return count;
}

int32 multiByteToWide(char16* out, const char8* in, int32 outUnits, uint32 codePage) {
    return convertToWide(codePage, in, -1, out, outUnits);
}

int32 wideToMultiByte(char8* out, const char16* in, int32 outBytes, uint32 codePage) {
    return convertToMultiByte(codePage, in, -1, out, outBytes);
}

std::string utf16ToUtf8(const char16* text, int32 length) {
    std::string result;
    if (!text) return result;
    // The terminator is left out here, unlike in the functions above, because std::string keeps
    // its own.
    int32 n = length < 0 ? measure16(text) : length;
    if (n == 0) return result;
    // Reserves the worst case of three bytes per unit, which the unchecked sink relies on; the
    // string is cut to the real count afterwards.
    result.resize(static_cast<size_t>(n) * 3);
    Sink<char8, false> sink{result.data(), static_cast<int32>(result.size())};
    encodeUtf8(text, n, sink);
    result.resize(static_cast<size_t>(sink.count));
    return result;
}

bool utf8ToUtf16(const char8* text, std::u16string& out, int32 length) {
    out.clear();
    // Null and empty text both succeed with an empty result, so false means malformed input only.
    if (!text) return true;
    int32 n = length < 0 ? measure8(text) : length;
    if (n == 0) return true;
    // One unit per byte is enough, since even a four-byte sequence gives just two units.
    out.resize(static_cast<size_t>(n));
    Sink<char16, false> sink{out.data(), n};
    if (!decodeUtf8(text, n, sink)) {
        // Drops the units decoded before the error, so a failed call never leaves partial text.
        out.clear();
        return false;
    }
    out.resize(static_cast<size_t>(sink.count));
    return true;
}
