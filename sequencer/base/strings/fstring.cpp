/*
 * Implements text held either as narrow bytes or as UTF-16 units, with a borrowing view class for
 * reading and an owning subclass for editing. Both use one buffer pointer and one word for length
 * and flags; only the owner allocates and frees. Mixed-width reads widen a temporary copy, while
 * edits bring both sides to one width and then pass through assignUnits, insertUnits or
 * replaceUnits. These rely on resize, which leaves storing the new length to its caller. An empty
 * owner has a null buffer.
 */
#include "sequencer/base/strings/fstring.h"

#include "sequencer/base/strings/codepage.h"
#include "sequencer/base/strings/istring.h"
#include "sequencer/base/strings/textfunctions.h"
#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/foundation/attributes/iattributestore.h"

#include <cstdlib>
#include <cstring>
#include <unicode/unorm2.h>
#include <utility>

namespace {

// Text getters answer with these instead of null. They are static storage, so they must never be
// freed or marked as owned.
const char8 kEmpty8[] = "";
const char16 kEmpty16[] = u"";

uint32 unitLength(const char8* p) {
    return static_cast<uint32>(std::strlen(p));
}

uint32 unitLength(const char16* p) {
    const char16* q = p;
    while (*q) ++q;
    return static_cast<uint32>(q - p);
}

// Length up to the terminator, but at most max units.
template <typename C> uint32 unitLengthMax(const C* p, uint32 max) {
    uint32 n = 0;
    while (n < max && p[n]) ++n;
    return n;
}

// One character between the widths, through the program's code page.
char16 widenChar(char8 c) {
    return windows1252ToUnicode(static_cast<uint8>(c));
}

bool narrowChar(char16 c, char8& out) {
    int32 b = unicodeToWindows1252(c);
    if (b < 0) return false;
    out = static_cast<char8>(b);
    return true;
}

template <typename C> C foldStringChar(C c, ConstString::CompareMode mode) {
    return mode == ConstString::kCaseInsensitive ? toLower(c) : c;
}

// A signed char8 would sort bytes from 0x80 up below the ASCII letters; unsigned, 0xE9 against 'e'
// (0x65) gives 233 - 101 = 132.
template <typename C> uint32 unsignedUnit(C c) {
    if constexpr (sizeof(C) == 1)
        return static_cast<uint8>(c);
    else
        return static_cast<uint16>(c);
}

// Compares a[0..la) with b[0..lb), positions past a length reading as the terminator; n >= 0
// compares at most n characters. 1 when only b ended, -1 when only a ended, else the difference of
// the first differing units (unsigned).
template <typename C>
int32 compareUnits(const C* a, uint32 la, const C* b, uint32 lb, int32 n, ConstString::CompareMode mode) {
    uint32 limit = n < 0 ? 0xFFFFFFFFu : static_cast<uint32>(n);
    for (uint32 i = 0; i < limit; ++i) {
        C ca = i < la ? foldStringChar(a[i], mode) : C(0);
        C cb = i < lb ? foldStringChar(b[i], mode) : C(0);
        if (ca != cb) {
            // "abc" against "ab" reaches i = 2 with 'c' and 0 and gives 1, while "ab" against "ad"
            // gives 98 - 100 = -2. Callers can rely on the sign only.
            if (cb == 0) return 1;
            if (ca == 0) return -1;
            return static_cast<int32>(unsignedUnit(ca)) - static_cast<int32>(unsignedUnit(cb));
        }
        if (ca == 0) return 0;
    }
    return 0;
}

// The caller must have checked that both sides hold n units; no length is tested here, and a zero
// unit does not stop the comparison.
template <typename C> bool unitsMatch(const C* a, const C* b, uint32 n, ConstString::CompareMode mode) {
    if (mode == ConstString::kCaseSensitive) return std::memcmp(a, b, n * sizeof(C)) == 0;
    for (uint32 i = 0; i < n; ++i) {
        if (toLower(a[i]) != toLower(b[i])) return false;
    }
    return true;
}

// The units of a string in one width: either its own buffer or a widened temporary copy.
struct ConstStringUnits {
    // Points into the source string or into temp, so the source must stay alive and unchanged
    // while this is in use.
    const void* p = nullptr;
    uint32 n = 0;
    bool wide = false;
    String temp;

    const char8* u8() const { return p ? static_cast<const char8*>(p) : kEmpty8; }
    const char16* u16() const { return p ? static_cast<const char16*>(p) : kEmpty16; }

    // False when a narrow text had to be widened and could not be.
    bool set(const ConstString& s, bool asWide) {
        // A wide text is taken as it stands even if a narrow one was asked for, so no character is
        // lost; the wide field tells which of u8 and u16 applies.
        if (s.isWide() == asWide || !asWide) {
            p = s.ptr();
            n = static_cast<uint32>(s.length());
            wide = s.isWide();
            return true;
        }
        // Widening a copy keeps the operand and the pointers into its buffer intact.
        temp.assign(static_cast<const char8*>(s.ptr()), s.length(), false);
        if (!temp.toWideString(kCodePageAnsi)) return false;
        p = temp.ptr();
        n = static_cast<uint32>(temp.length());
        wide = true;
        return true;
    }
};

// Brings two strings to one width (the wide one when they differ).
bool sameWidth(const ConstString& a, const ConstString& b, ConstStringUnits& ua, ConstStringUnits& ub) {
    bool wide = a.isWide() || b.isWide();
    return ua.set(a, wide) && ub.set(b, wide);
}

} // namespace

//------------------------------------------------------------------------------------------------
// ConstString

ConstString::ConstString() = default;

// Borrows the text, which must outlive this object. The const_cast only fits the member shared
// with String; this class does not write through it.
ConstString::ConstString(const char8* text) {
    if (text) {
        buffer = const_cast<char8*>(text);
        setLength(unitLength(text));
    }
}

ConstString::ConstString(const char16* text) {
    setWide(true);
    if (text) {
        buffer = const_cast<char16*>(text);
        setLength(unitLength(text));
    }
}

ConstString::ConstString(const ConstString& other, int32 offset)
    : buffer(other.buffer), lengthWord(other.lengthWord) {
    // An offset past the end is cut to the length: with 5 characters, offset 3 leaves the last 2,
    // and offset 9 moves by 5 to an empty view. Zero and negative offsets keep the whole text.
    if (offset > 0 && buffer) {
        uint32 move = static_cast<uint32>(offset) > len() ? len() : static_cast<uint32>(offset);
        buffer = static_cast<char8*>(buffer) + move * (isWide() ? 2 : 1);
        setLength(len() - move);
    }
}

ConstString::ConstString(const FTaggedValue& value) {
    if (value.getKind() == FTaggedValue::kString8 && value.value.string8) {
        buffer = const_cast<char8*>(value.value.string8);
        setLength(unitLength(value.value.string8));
    } else if (value.getKind() == FTaggedValue::kString16 && value.value.string16) {
        setWide(true);
        buffer = const_cast<char16*>(value.value.string16);
        setLength(unitLength(value.value.string16));
    } else if (value.getKind() == FTaggedValue::kString16) {
        setWide(true);
    }
}

ConstString::~ConstString() = default;

int32 ConstString::length() const {
    return static_cast<int32>(len());
}

// Does not convert: a wide text answers with the empty text here. String's version converts the
// buffer in place first, so calls written with ConstString:: are the ones that leave the width
// alone.
const char8* ConstString::text8() const {
    return (!isWide() && buffer) ? buffer8() : kEmpty8;
}

const char16* ConstString::text16() const {
    return (isWide() && buffer) ? buffer16() : kEmpty16;
}

const char16* ConstString::text() const {
    return text16();
}

const void* ConstString::ptr() const {
    return buffer;
}

char8 ConstString::getChar8(uint32 index) const {
    if (!buffer || isWide() || index >= len()) return 0;
    return buffer8()[index];
}

char16 ConstString::getChar16(uint32 index) const {
    if (!buffer || !isWide() || index >= len()) return 0;
    return buffer16()[index];
}

// Positions at or past the end read as the terminator, so asking for 0 there is true.
bool ConstString::testChar8(uint32 index, char8 c) const {
    if (!buffer || index >= len()) return c == 0;
    if (!isWide()) return buffer8()[index] == c;
    return buffer16()[index] == widenChar(c);
}

bool ConstString::testChar16(uint32 index, char16 c) const {
    if (!buffer || index >= len()) return c == 0;
    if (isWide()) return buffer16()[index] == c;
    char8 narrow;
    return narrowChar(c, narrow) && buffer8()[index] == narrow;
}

// False leaves result untouched. With "abcdef", index 4 and n 5, the sum 9 exceeds the length 6,
// so the 2 remaining characters are taken.
bool ConstString::extract(String& result, uint32 index, int32 n) const {
    if (isEmpty() || index >= len()) return false;
    uint32 count = (n < 0 || index + static_cast<uint32>(n) > len()) ? len() - index : static_cast<uint32>(n);
    if (isWide())
        result.assign(buffer16() + index, static_cast<int32>(count), false);
    else
        result.assign(buffer8() + index, static_cast<int32>(count), false);
    return true;
}

// out needs room for the copied characters plus a terminator, as no size is passed in. It is
// terminated first, so the later failure returns leave an empty text.
int32 ConstString::copyTo8(char8* out, uint32 index, int32 count) const {
    if (!out) return 0;
    out[0] = 0;
    if (isEmpty() || index >= len()) return 0;
    if (isWide()) {
        String narrow(buffer16(), length(), false);
        if (!narrow.toMultiByte(kCodePageAnsi)) return 0;
        return narrow.copyTo8(out, index, count);
    }
    uint32 n = (count < 0 || index + static_cast<uint32>(count) > len()) ? len() - index
                                                                         : static_cast<uint32>(count);
    std::memcpy(out, buffer8() + index, n);
    out[n] = 0;
    return static_cast<int32>(n);
}

int32 ConstString::copyTo16(char16* out, uint32 index, int32 count) const {
    if (!out) return 0;
    out[0] = 0;
    if (isEmpty() || index >= len()) return 0;
    if (!isWide()) {
        String wide(buffer8(), length(), false);
        if (!wide.toWideString(kCodePageAnsi)) return 0;
        return wide.copyTo16(out, index, count);
    }
    uint32 n = (count < 0 || index + static_cast<uint32>(count) > len()) ? len() - index
                                                                         : static_cast<uint32>(count);
    std::memcpy(out, buffer16() + index, n * sizeof(char16));
    out[n] = 0;
    return static_cast<int32>(n);
}

void ConstString::copyToResult(IStringResult* result) const {
    if (!result) return;
    if (!isWide()) {
        result->setText(ConstString::text8());
        return;
    }
    // A receiver that also answers to IString takes the wide text without loss. Others get a
    // narrowed copy in which characters outside the page have become '?'.
    IString* string = nullptr;
    if (result->queryInterface(IString::iid, reinterpret_cast<void**>(&string)) == kResultOk && string) {
        string->setText16(ConstString::text16());
        string->release();
        return;
    }
    String narrow(*this);
    narrow.toMultiByte(kCodePageAnsi);
    result->setText(narrow.text8());
}

void ConstString::copyToString(IString* string) const {
    if (!string) return;
    if (isWide())
        string->setText16(ConstString::text16());
    else
        string->setText8(ConstString::text8());
}

int32 ConstString::compare(const ConstString& other, int32 n, CompareMode mode) const {
    if (n == 0) return 0;
    // Empty texts are settled before the widths are looked at, so an empty narrow and an empty
    // wide string are equal.
    if (other.isEmpty()) return isEmpty() ? 0 : 1;
    if (isEmpty()) return -1;
    if (isWide() != other.isWide()) return compareAt(0, other, n, mode);
    if (isWide()) return compareUnits(buffer16(), len(), other.buffer16(), other.len(), n, mode);
    return compareUnits(buffer8(), len(), other.buffer8(), other.len(), n, mode);
}

// index skips characters of this string only; other is read from its start. An index at or past
// the end gives -1 even when other is empty.
int32 ConstString::compareAt(uint32 index, const ConstString& other, int32 n, CompareMode mode) const {
    if (index >= len()) return -1;
    ConstStringUnits a, b;
    // A narrow operand that cannot be widened compares as less.
    if (!sameWidth(*this, other, a, b)) return -1;
    if (a.wide) return compareUnits(a.u16() + index, a.n - index, b.u16(), b.n, n, mode);
    return compareUnits(a.u8() + index, a.n - index, b.u8(), b.n, n, mode);
}

int32 ConstString::naturalCompare(const ConstString& other, CompareMode mode) const {
    bool caseSensitive = mode == kCaseSensitive;
    if (isWide() == other.isWide()) {
        // The leading :: reaches the free function; without it the name would find this method.
        if (isWide()) return ::naturalCompare(text16(), other.ConstString::text16(), caseSensitive);
        return ::naturalCompare(ConstString::text8(), other.ConstString::text8(), caseSensitive);
    }
    ConstStringUnits a, b;
    // A narrow operand that cannot be widened is compared as an empty text.
    bool okA = a.set(*this, true);
    bool okB = b.set(other, true);
    return ::naturalCompare(okA ? a.u16() : kEmpty16, okB ? b.u16() : kEmpty16, caseSensitive);
}

// An empty prefix matches only an empty string, and endsWith treats an empty suffix the same way.
bool ConstString::startsWith(const ConstString& other, CompareMode mode) const {
    if (other.isEmpty()) return isEmpty();
    ConstStringUnits a, b;
    if (!sameWidth(*this, other, a, b) || b.n > a.n) return false;
    if (a.wide) return unitsMatch(a.u16(), b.u16(), b.n, mode);
    return unitsMatch(a.u8(), b.u8(), b.n, mode);
}

bool ConstString::endsWith(const ConstString& other, CompareMode mode) const {
    if (other.isEmpty()) return isEmpty();
    ConstStringUnits a, b;
    if (!sameWidth(*this, other, a, b) || b.n > a.n) return false;
    // The last b.n units begin at a.n - b.n: with 8 and 3 units, at 5.
    if (a.wide) return unitsMatch(a.u16() + (a.n - b.n), b.u16(), b.n, mode);
    return unitsMatch(a.u8() + (a.n - b.n), b.u8(), b.n, mode);
}

// An empty pattern is never contained, since findNext answers -1 for it.
bool ConstString::contains(const ConstString& other, CompareMode mode) const {
    return findNext(0, other, -1, mode) >= 0;
}

namespace {

// startIndex and endIndex bound where a match may begin, not where it ends. With la 10 and m 3 the
// last start is 7; endIndex 4 lowers it to 4, and a match there covers units 4 to 6. A negative
// endIndex sets no bound.
template <typename C>
int32 findTextForward(const C* a, uint32 la, const C* b, uint32 m, int32 startIndex, int32 endIndex,
                      ConstString::CompareMode mode) {
    // Keeps la - m below from wrapping around and b[0] from being read for an empty pattern.
    if (m == 0 || m > la) return -1;
    uint32 first = startIndex < 0 ? 0 : static_cast<uint32>(startIndex);
    uint32 last = la - m;
    if (endIndex >= 0 && static_cast<uint32>(endIndex) < la && static_cast<uint32>(endIndex) < last)
        last = static_cast<uint32>(endIndex);
    for (uint32 p = first; p <= last; ++p) {
        if (foldStringChar(a[p], mode) == foldStringChar(b[0], mode) && unitsMatch(a + p, b, m, mode))
            return static_cast<int32>(p);
    }
    return -1;
}

// startIndex is the latest place where a match may begin; a negative or too large one means the
// end. With la 10 and m 3 it then becomes 9 and is cut to 7, the last place where 3 units fit.
template <typename C>
int32 findTextBackward(const C* a, uint32 la, const C* b, uint32 m, int32 startIndex,
                       ConstString::CompareMode mode) {
    if (m == 0 || m > la) return -1;
    uint32 start =
        (startIndex < 0 || static_cast<uint32>(startIndex) >= la) ? la - 1 : static_cast<uint32>(startIndex);
    if (start > la - m) start = la - m;
    // The counter must be signed, since an unsigned one never falls below 0 and the loop would not
    // end.
    for (int64 p = start; p >= 0; --p) {
        if (unitsMatch(a + p, b, m, mode)) return static_cast<int32>(p);
    }
    return -1;
}

// endIndex itself is still examined: with la 10 and endIndex 4, end is 5 and the last p is 4.
template <typename C>
int32 findCharForward(const C* a, uint32 la, C c, int32 startIndex, int32 endIndex,
                      ConstString::CompareMode mode) {
    uint32 first = startIndex < 0 ? 0 : static_cast<uint32>(startIndex);
    uint32 end =
        (endIndex >= 0 && static_cast<uint32>(endIndex) < la) ? static_cast<uint32>(endIndex) + 1 : la;
    C wanted = foldStringChar(c, mode);
    for (uint32 p = first; p < end; ++p) {
        if (foldStringChar(a[p], mode) == wanted) return static_cast<int32>(p);
    }
    return -1;
}

// Unlike the forward search, this one also looks at the terminator position. In "ab" a search for
// 0 from the end starts at 2 and gives 2, where the forward search gives -1.
template <typename C>
int32 findCharBackward(const C* a, uint32 la, C c, int32 startIndex, ConstString::CompareMode mode) {
    uint32 start =
        (startIndex < 0 || static_cast<uint32>(startIndex) > la) ? la : static_cast<uint32>(startIndex);
    C wanted = foldStringChar(c, mode);
    for (int64 p = start; p >= 0; --p) {
        C unit = static_cast<uint32>(p) < la ? a[p] : C(0);
        if (foldStringChar(unit, mode) == wanted) return static_cast<int32>(p);
    }
    return -1;
}

template <typename C>
int32 countChars(const C* a, uint32 la, C c, uint32 startIndex, ConstString::CompareMode mode) {
    int32 count = 0;
    C wanted = foldStringChar(c, mode);
    for (uint32 p = startIndex; p < la; ++p) {
        if (foldStringChar(a[p], mode) == wanted) ++count;
    }
    return count;
}

} // namespace

int32 ConstString::findNext(int32 startIndex, const ConstString& str, int32 n, CompareMode mode,
                            int32 endIndex) const {
    if (isEmpty()) return -1;
    ConstStringUnits a, b;
    if (!sameWidth(*this, str, a, b)) return -1;
    // n limits how much of the pattern counts: "abc" with n 2 searches for "ab".
    uint32 m = (n < 0 || static_cast<uint32>(n) > b.n) ? b.n : static_cast<uint32>(n);
    if (a.wide) return findTextForward(a.u16(), a.n, b.u16(), m, startIndex, endIndex, mode);
    return findTextForward(a.u8(), a.n, b.u8(), m, startIndex, endIndex, mode);
}

int32 ConstString::findNext(int32 startIndex, char8 c, CompareMode mode, int32 endIndex) const {
    if (isEmpty()) return -1;
    if (isWide()) return findCharForward(buffer16(), len(), widenChar(c), startIndex, endIndex, mode);
    return findCharForward(buffer8(), len(), c, startIndex, endIndex, mode);
}

int32 ConstString::findNext(int32 startIndex, char16 c, CompareMode mode, int32 endIndex) const {
    if (isEmpty()) return -1;
    if (isWide()) return findCharForward(buffer16(), len(), c, startIndex, endIndex, mode);
    char8 narrow;
    if (!narrowChar(c, narrow)) return -1;
    return findCharForward(buffer8(), len(), narrow, startIndex, endIndex, mode);
}

int32 ConstString::findPrev(int32 startIndex, const ConstString& str, int32 n, CompareMode mode) const {
    if (isEmpty()) return -1;
    ConstStringUnits a, b;
    if (!sameWidth(*this, str, a, b)) return -1;
    uint32 m = (n < 0 || static_cast<uint32>(n) > b.n) ? b.n : static_cast<uint32>(n);
    if (a.wide) return findTextBackward(a.u16(), a.n, b.u16(), m, startIndex, mode);
    return findTextBackward(a.u8(), a.n, b.u8(), m, startIndex, mode);
}

int32 ConstString::findPrev(int32 startIndex, char8 c, CompareMode mode) const {
    if (isEmpty()) return -1;
    if (isWide()) return findCharBackward(buffer16(), len(), widenChar(c), startIndex, mode);
    return findCharBackward(buffer8(), len(), c, startIndex, mode);
}

int32 ConstString::findPrev(int32 startIndex, char16 c, CompareMode mode) const {
    if (isEmpty()) return -1;
    if (isWide()) return findCharBackward(buffer16(), len(), c, startIndex, mode);
    char8 narrow;
    if (!narrowChar(c, narrow)) return -1;
    return findCharBackward(buffer8(), len(), narrow, startIndex, mode);
}

int32 ConstString::countOccurrences(char8 c, uint32 startIndex, CompareMode mode) const {
    if (isEmpty()) return 0;
    if (isWide()) return countChars(buffer16(), len(), widenChar(c), startIndex, mode);
    return countChars(buffer8(), len(), c, startIndex, mode);
}

int32 ConstString::countOccurrences(char16 c, uint32 startIndex, CompareMode mode) const {
    if (isWide()) return isEmpty() ? 0 : countChars(buffer16(), len(), c, startIndex, mode);
    char8 narrow;
    // A character that the code page lacks gives -1 rather than 0, even for an empty narrow
    // string.
    if (!narrowChar(c, narrow)) return -1;
    return isEmpty() ? 0 : countChars(buffer8(), len(), narrow, startIndex, mode);
}

namespace {

// The loop includes position limit, where the shorter text reads as 0: "ab" against "abc" has
// limit 2, meets 0 and 'c' there and gives 2. Equal texts pass that position too and give -1.
template <typename C>
int32 firstDifferent(const C* a, uint32 la, const C* b, uint32 lb, ConstString::CompareMode mode) {
    uint32 limit = la < lb ? la : lb;
    for (uint32 i = 0; i <= limit; ++i) {
        C ca = i < la ? foldStringChar(a[i], mode) : C(0);
        C cb = i < lb ? foldStringChar(b[i], mode) : C(0);
        if (ca != cb) return static_cast<int32>(i);
    }
    return -1;
}

} // namespace

int32 ConstString::getFirstDifferent(const ConstString& other, CompareMode mode) const {
    ConstStringUnits a, b;
    if (!sameWidth(*this, other, a, b)) return -1;
    if (a.wide) return firstDifferent(a.u16(), a.n, b.u16(), b.n, mode);
    return firstDifferent(a.u8(), a.n, b.u8(), b.n, mode);
}

bool ConstString::isDigit(uint32 index) const {
    if (!buffer || index >= len()) return false;
    return isWide() ? isCharDigit(buffer16()[index]) : isCharDigit(buffer8()[index]);
}

bool ConstString::isAsciiString() const {
    if (!buffer) return true;
    for (uint32 i = 0; i < len(); ++i) {
        if (isWide() ? buffer16()[i] >= 0x80 : static_cast<uint8>(buffer8()[i]) >= 0x80) return false;
    }
    return true;
}

bool ConstString::isNormalized(NormalizationForm form) const {
    // Only form C of a wide text can be confirmed; a narrow text answers false even if it is plain
    // ASCII.
    if (form != kNormalizationC || !isWide()) return false;
    if (isEmpty()) return true;
    UErrorCode error = U_ZERO_ERROR;
    const UNormalizer2* nfc = unorm2_getNFCInstance(&error);
    if (U_FAILURE(error)) return false;
    UBool normalized = unorm2_isNormalized(nfc, buffer16(), length(), &error);
    return U_SUCCESS(error) && normalized;
}

// The value points at this text and is not marked kOwned, so it is good only until this string
// changes or goes away.
void ConstString::toTaggedValue(FTaggedValue& out) const {
    out.clear();
    if (isWide()) {
        out.type = FTaggedValue::kString16;
        out.value.string16 = ConstString::text16();
    } else {
        out.type = FTaggedValue::kString8;
        out.value.string8 = ConstString::text8();
    }
}

//------------------------------------------------------------------------------------------------
// String

String::String() {
    // A new String is wide, but the first text assigned or inserted brings its own width.
    setWide(true);
}

String::String(const char8* text, int32 n, bool isTerminated) {
    assign(text, n, isTerminated);
}

String::String(const char16* text, int32 n, bool isTerminated) {
    setWide(true);
    assign(text, n, isTerminated);
}

String::String(const ConstString& other, int32 n) {
    setWide(other.isWide());
    assign(other, n);
}

String::String(const FTaggedValue& value) {
    setWide(true);
    assignValue(value);
}

// The base starts empty, since copying it would share the buffer and both destructors would free
// it.
String::String(const String& other) : ConstString() {
    setWide(other.isWide());
    assign(other);
}

String::String(String&& other) noexcept : ConstString() {
    buffer = other.buffer;
    lengthWord = other.lengthWord;
    other.buffer = nullptr;
    other.setLength(0);
}

String::~String() {
    std::free(buffer);
}

String& String::operator=(String&& other) noexcept {
    if (this != &other) take(other);
    return *this;
}

// An empty string answers in either width without changing its own.
const char8* String::text8() const {
    // Despite const, this replaces the buffer: pointers from an earlier text16 call become
    // invalid, and characters outside Windows-1252 stay '?' afterwards. As reading can write,
    // threads that share a String need a lock even for reading.
    if (isWide() && !isEmpty()) const_cast<String*>(this)->toMultiByte(kCodePageAnsi);
    return ConstString::text8();
}

const char16* String::text16() const {
    if (!isWide() && !isEmpty()) const_cast<String*>(this)->toWideString(kCodePageAnsi);
    return ConstString::text16();
}

char8 String::getChar8(uint32 index) const {
    if (isWide() && !isEmpty()) const_cast<String*>(this)->toMultiByte(kCodePageAnsi);
    return ConstString::getChar8(index);
}

char16 String::getChar16(uint32 index) const {
    if (!isWide() && !isEmpty()) const_cast<String*>(this)->toWideString(kCodePageAnsi);
    return ConstString::getChar16(index);
}

// Tells whether a source text lies in this string's own buffer, which an edit could move or free
// before copying from it. The terminator counts too: 3 wide units span (3 + 1) * 2 = 8 bytes.
bool String::ownsPointer(const void* p) const {
    if (!buffer || !p) return false;
    auto begin = static_cast<const char8*>(buffer);
    auto end = begin + (len() + 1) * (isWide() ? 2 : 1);
    auto q = static_cast<const char8*>(p);
    return q >= begin && q < end;
}

void String::freeBuffer() {
    std::free(buffer);
    buffer = nullptr;
}

// Keeps the rule that an empty string has no buffer; the width flag stays as it was.
void String::finishLength(uint32 n) {
    setLength(n);
    if (n == 0) freeBuffer();
}

// Makes room for newLength units and a terminator and sets the width, but the caller must store
// the length. On failure the old buffer, width and length stand. Existing content is kept as raw
// bytes, not converted between widths; fill pads with spaces from the old length on.
bool String::resize(uint32 newLength, bool wide, bool fill) {
    if (newLength > kMaxLength) return false;
    if (newLength == 0) {
        freeBuffer();
        setWide(wide);
        return true;
    }
    size_t unit = wide ? 2 : 1;
    size_t bytes = (static_cast<size_t>(newLength) + 1) * unit;
    // The block size is not stored, only taken to be length plus terminator in the current width.
    // Equal byte counts need no reallocation, even across widths: 7 narrow characters and 3 wide
    // ones both take 8 bytes.
    size_t currentBytes = buffer ? (static_cast<size_t>(len()) + 1) * (isWide() ? 2 : 1) : 0;
    void* p = buffer;
    if (!buffer)
        p = std::malloc(bytes);
    else if (bytes != currentBytes)
        p = std::realloc(buffer, bytes);
    // realloc leaves the old block valid when it fails, so buffer may be overwritten only after
    // this test.
    if (!p) return false;
    uint32 oldLength = buffer ? len() : 0;
    buffer = p;
    setWide(wide);
    if (wide) {
        char16* b = static_cast<char16*>(buffer);
        if (fill)
            for (uint32 i = oldLength; i < newLength; ++i) b[i] = u' ';
        b[newLength] = 0;
    } else {
        char8* b = static_cast<char8*>(buffer);
        if (fill && oldLength < newLength) std::memset(b + oldLength, ' ', newLength - oldLength);
        b[newLength] = 0;
    }
    return true;
}

// Takes the length again from the first zero unit, as needed after a zero was stored or a raw
// block adopted.
void String::updateLength() {
    if (!buffer) {
        setLength(0);
        return;
    }
    finishLength(isWide() ? unitLength(buffer16()) : unitLength(buffer8()));
}

// Copies exactly n units, zeros included. A text that is too long or a failed allocation leaves
// the string as it was, while n 0 or a null text empties it and still sets the width.
template <typename C> String& String::assignUnits(const C* text, uint32 n, bool wide) {
    if (n > kMaxLength) return *this;
    if (n == 0 || !text) {
        freeBuffer();
        setLength(0);
        setWide(wide);
        return *this;
    }
    // Assigning part of the string to itself goes through a copy, since resize may move or shorten
    // the block before memcpy reads it. The length test catches a copy that could not be
    // allocated.
    if (ownsPointer(text)) {
        String copy;
        copy.assignUnits(text, n, wide);
        if (copy.len() == n) take(copy);
        return *this;
    }
    if (!resize(n, wide)) return *this;
    std::memcpy(buffer, text, n * sizeof(C));
    setLength(n);
    return *this;
}

namespace {

// How many units of text an assign takes: n without a terminator (false, nothing to take, for a
// negative n), else up to the terminator and at most n when n is not negative.
template <typename C> bool assignedUnitCount(const C* text, int32 n, bool isTerminated, uint32& count) {
    if (!isTerminated) {
        if (n < 0) return false;
        count = text ? static_cast<uint32>(n) : 0;
    } else if (!text) {
        count = 0;
    } else {
        count = n < 0 ? unitLength(text) : unitLengthMax(text, static_cast<uint32>(n));
    }
    return true;
}

} // namespace

String& String::assign(const char8* text, int32 n, bool isTerminated) {
    uint32 count;
    if (!assignedUnitCount(text, n, isTerminated, count)) return *this;
    return assignUnits(text, count, false);
}

String& String::assign(const char16* text, int32 n, bool isTerminated) {
    uint32 count;
    if (!assignedUnitCount(text, n, isTerminated, count)) return *this;
    return assignUnits(text, count, true);
}

String& String::assign(const ConstString& other, int32 n) {
    if (&other == this && (n < 0 || static_cast<uint32>(n) >= len())) return *this;
    uint32 count = (n < 0 || static_cast<uint32>(n) > static_cast<uint32>(other.length()))
                       ? static_cast<uint32>(other.length())
                       : static_cast<uint32>(n);
    if (other.isWide()) return assignUnits(static_cast<const char16*>(other.ptr()), count, true);
    return assignUnits(static_cast<const char8*>(other.ptr()), count, false);
}

String& String::assign(char8 c, int32 n) {
    if (n <= 0 || c == 0) return assignUnits(kEmpty8, 0, false);
    if (!resize(static_cast<uint32>(n), false)) return *this;
    std::memset(buffer, c, static_cast<size_t>(n));
    setLength(static_cast<uint32>(n));
    return *this;
}

String& String::assign(char16 c, int32 n) {
    if (n <= 0 || c == 0) return assignUnits(kEmpty16, 0, true);
    if (!resize(static_cast<uint32>(n), true)) return *this;
    char16* b = static_cast<char16*>(buffer);
    for (int32 i = 0; i < n; ++i) b[i] = c;
    setLength(static_cast<uint32>(n));
    return *this;
}

// The string must already have the width of C, which the insertAt overloads see to; resize would
// relabel the old bytes without converting them.
template <typename C> String& String::insertUnits(uint32 index, const C* text, uint32 n) {
    if (n == 0 || !text || index > len()) return *this;
    if (ownsPointer(text)) {
        String copy;
        copy.assignUnits(text, n, sizeof(C) == 2);
        if (copy.len() == n) insertUnits(index, static_cast<const C*>(copy.ptr()), n);
        return *this;
    }
    uint32 oldLength = len();
    // Adding in 64 bits keeps the sum from wrapping before it is compared.
    if (static_cast<uint64>(oldLength) + n > kMaxLength) return *this;
    uint32 newLength = oldLength + n;
    if (!resize(newLength, sizeof(C) == 2)) return *this;
    C* b = static_cast<C*>(buffer);
    // Opens the gap with memmove, as the ranges can overlap. Inserting "xy" at 1 in "abcd" moves 3
    // units from 1 to 3 and gives "axybcd".
    std::memmove(b + index + n, b + index, (oldLength - index) * sizeof(C));
    std::memcpy(b + index, text, n * sizeof(C));
    b[newLength] = 0;
    setLength(newLength);
    return *this;
}

String& String::append(const char8* text, int32 n) {
    return insertAt(len(), text, n);
}

String& String::append(const char16* text, int32 n) {
    return insertAt(len(), text, n);
}

String& String::append(const ConstString& other, int32 n) {
    return insertAt(len(), other, n);
}

String& String::append(char8 c, int32 count) {
    if (count <= 0 || c == 0) return *this;
    if (count == 1) {
        char8 one[2] = {c, 0};
        return append(one, 1);
    }
    String copies;
    copies.assign(c, count);
    return append(copies);
}

String& String::append(char16 c, int32 count) {
    if (count <= 0 || c == 0) return *this;
    if (count == 1) {
        char16 one[2] = {c, 0};
        return append(one, 1);
    }
    String copies;
    copies.assign(c, count);
    return append(copies);
}

String& String::insertAt(uint32 index, const char8* text, int32 n) {
    if (!text || index > len()) return *this;
    // An empty string takes over the width of the incoming text instead of converting it.
    if (isEmpty()) return assign(text, n);
    if (isWide()) {
        String wide(text);
        if (!wide.toWideString(kCodePageAnsi)) return *this;
        uint32 count = (n < 0 || static_cast<uint32>(n) > wide.len()) ? wide.len() : static_cast<uint32>(n);
        return insertUnits(index, wide.buffer16(), count);
    }
    uint32 count = n < 0 ? unitLength(text) : unitLengthMax(text, static_cast<uint32>(n));
    return insertUnits(index, text, count);
}

String& String::insertAt(uint32 index, const char16* text, int32 n) {
    if (!text || index > len()) return *this;
    if (isEmpty()) return assign(text, n);
    // Here this string is the narrow side and is widened in place; it stays wide even if the
    // insertion then fails.
    if (!isWide() && !toWideString(kCodePageAnsi)) return *this;
    uint32 count = n < 0 ? unitLength(text) : unitLengthMax(text, static_cast<uint32>(n));
    return insertUnits(index, text, count);
}

String& String::insertAt(uint32 index, const ConstString& other, int32 n) {
    if (other.isEmpty() || index > len()) return *this;
    uint32 count = (n < 0 || static_cast<uint32>(n) > static_cast<uint32>(other.length()))
                       ? static_cast<uint32>(other.length())
                       : static_cast<uint32>(n);
    if (other.isWide()) {
        if (isEmpty()) return assignUnits(static_cast<const char16*>(other.ptr()), count, true);
        if (!isWide() && !toWideString(kCodePageAnsi)) return *this;
        return insertUnits(index, static_cast<const char16*>(other.ptr()), count);
    }
    if (isEmpty()) return assignUnits(static_cast<const char8*>(other.ptr()), count, false);
    if (isWide()) {
        String wide(other, static_cast<int32>(count));
        if (!wide.toWideString(kCodePageAnsi)) return *this;
        return insertUnits(index, wide.buffer16(), wide.len());
    }
    return insertUnits(index, static_cast<const char8*>(other.ptr()), count);
}

// The caller has already cut n so that the range lies inside the text, and the source has the
// string's width. Putting "XYZ" over 2 units at 1 in "abcdef" gives length 6 - 2 + 3 = 7 and tail
// 3, moves "def" from 3 to 4 and yields "aXYZdef".
template <typename C> String& String::replaceUnits(uint32 index, uint32 n, const C* text, uint32 textLength) {
    if (ownsPointer(text)) {
        String copy;
        copy.assignUnits(text, textLength, sizeof(C) == 2);
        if (copy.len() == textLength) replaceUnits(index, n, static_cast<const C*>(copy.ptr()), textLength);
        return *this;
    }
    uint32 oldLength = len();
    uint64 wanted = static_cast<uint64>(oldLength) - n + textLength;
    if (wanted > kMaxLength) return *this;
    uint32 newLength = static_cast<uint32>(wanted);
    uint32 tail = oldLength - index - n;
    if (newLength == 0) {
        finishLength(0);
        return *this;
    }
    if (newLength > oldLength) {
        if (!resize(newLength, sizeof(C) == 2)) return *this;
        C* b = static_cast<C*>(buffer);
        std::memmove(b + index + textLength, b + index + n, tail * sizeof(C));
        std::memcpy(b + index, text, textLength * sizeof(C));
        b[newLength] = 0;
        setLength(newLength);
        return *this;
    }
    C* b = static_cast<C*>(buffer);
    // When the text shrinks, the tail must move before the block is cut, or realloc would drop its
    // last units.
    std::memmove(b + index + textLength, b + index + n, tail * sizeof(C));
    std::memcpy(b + index, text, textLength * sizeof(C));
    b[newLength] = 0;
    if (newLength < oldLength) {
        // Shrinking cannot lose the text: when realloc fails the larger buffer stays.
        void* p = std::realloc(buffer, (static_cast<size_t>(newLength) + 1) * sizeof(C));
        if (p) buffer = p;
    }
    setLength(newLength);
    return *this;
}

String& String::replace(uint32 index, int32 n, const char8* text, int32 textLength) {
    if (!text || index > len()) return *this;
    uint32 count = (n < 0 || index + static_cast<uint32>(n) > len()) ? len() - index : static_cast<uint32>(n);
    // With no character to replace nothing happens: the call never acts as an insertion, not even
    // with index at the end.
    if (count == 0) return *this;
    if (isWide()) {
        String wide(text);
        if (!wide.toWideString(kCodePageAnsi)) return *this;
        uint32 tl = (textLength < 0 || static_cast<uint32>(textLength) > wide.len())
                        ? wide.len()
                        : static_cast<uint32>(textLength);
        // An empty text widens to a null buffer, so kEmpty16 takes its place and the range is
        // simply removed.
        return replaceUnits(index, count, wide.buffer16() ? wide.buffer16() : kEmpty16, tl);
    }
    uint32 tl = textLength < 0 ? unitLength(text) : unitLengthMax(text, static_cast<uint32>(textLength));
    return replaceUnits(index, count, text, tl);
}

String& String::replace(uint32 index, int32 n, const char16* text, int32 textLength) {
    if (!text || index > len()) return *this;
    uint32 count = (n < 0 || index + static_cast<uint32>(n) > len()) ? len() - index : static_cast<uint32>(n);
    if (count == 0) return *this;
    if (!isWide() && !toWideString(kCodePageAnsi)) return *this;
    uint32 tl = textLength < 0 ? unitLength(text) : unitLengthMax(text, static_cast<uint32>(textLength));
    return replaceUnits(index, count, text, tl);
}

String& String::replace(uint32 index, int32 n, const ConstString& text, int32 textLength) {
    uint32 tl = (textLength < 0 || textLength > text.length()) ? static_cast<uint32>(text.length())
                                                               : static_cast<uint32>(textLength);
    if (text.isWide()) {
        const char16* p = static_cast<const char16*>(text.ptr());
        return replace(index, n, p ? p : kEmpty16, static_cast<int32>(tl));
    }
    const char8* p = static_cast<const char8*>(text.ptr());
    return replace(index, n, p ? p : kEmpty8, static_cast<int32>(tl));
}

template <typename C> int32 String::replaceTextImpl(const C* toReplace, const C* replacement, bool all) {
    uint32 m = unitLength(toReplace);
    uint32 r = unitLength(replacement);
    if (m == 0) return 0;
    ConstString pattern(toReplace);
    int32 count = 0;
    int32 position = 0;
    // The search goes on behind each replacement, so inserted text is not searched again.
    // Replacing "a" by "aa" in "aba" gives "aaba", continues at 2, finds the 'a' at 3 and ends as
    // "aabaa" with count 2.
    while ((position = findNext(position, pattern, -1, kCaseSensitive)) >= 0) {
        uint32 before = len();
        replace(static_cast<uint32>(position), static_cast<int32>(m), replacement, static_cast<int32>(r));
        // Another length than expected means that replace failed, and the attempt must not be
        // counted.
        if (len() != before - m + r) break;
        ++count;
        if (!all) break;
        position += static_cast<int32>(r);
    }
    return count;
}

int32 String::replaceText(const char8* toReplace, const char8* replacement, bool all) {
    if (!toReplace || !replacement) return 0;
    if (isWide()) {
        String a(toReplace), b(replacement);
        if (!a.toWideString(kCodePageAnsi) || !b.toWideString(kCodePageAnsi)) return 0;
        return replaceTextImpl(a.ConstString::text16(), b.ConstString::text16(), all);
    }
    return replaceTextImpl(toReplace, replacement, all);
}

int32 String::replaceText(const char16* toReplace, const char16* replacement, bool all) {
    // The empty pattern is refused before the conversion below. Any other pattern makes a narrow
    // string wide, even if it does not occur in it.
    if (!toReplace || !replacement || !*toReplace) return 0;
    if (!isWide() && !toWideString(kCodePageAnsi)) return 0;
    return replaceTextImpl(toReplace, replacement, all);
}

String& String::remove(uint32 index, int32 n) {
    if (isEmpty() || index >= len() || n == 0) return *this;
    uint32 count = (n < 0 || index + static_cast<uint32>(n) > len()) ? len() - index : static_cast<uint32>(n);
    if (isWide())
        replaceUnits(index, count, kEmpty16, 0);
    else
        replaceUnits(index, count, kEmpty8, 0);
    // The length is scanned again, so the text ends at its first zero unit.
    updateLength();
    return *this;
}

// Each search resumes at the position of the last removal. Removing "ab" empties "abab", but turns
// "aabb" into "ab", because the newly formed match begins before that position.
bool String::removeSubString(const ConstString& str) {
    if (str.isEmpty()) return false;
    // The pattern is copied because str may refer to the very text being shortened.
    String pattern(str);
    bool removed = false;
    int32 position = 0;
    while ((position = findNext(position, pattern, -1, kCaseSensitive)) >= 0) {
        uint32 before = len();
        remove(static_cast<uint32>(position), pattern.length());
        // An unchanged length means that nothing was removed; without the break the same match
        // would be found for ever.
        if (len() == before) break;
        removed = true;
    }
    return removed;
}

bool String::setChar8(uint32 index, char8 c) {
    if (isWide()) return storeChar(index, widenChar(c), 0);
    return storeChar(index, 0, c);
}

bool String::setChar16(uint32 index, char16 c) {
    if (isWide()) return storeChar(index, c, 0);
    char8 narrow;
    // A narrow string is not widened to fit the character; the call fails and the text stays.
    if (!narrowChar(c, narrow)) return false;
    return storeChar(index, 0, narrow);
}

// Storing past the end pads with spaces: 'x' at 4 in "ab" gives length 5, with spaces at 2 and 3,
// while 0 at 4 gives length 4 with the same two spaces. A zero inside cuts the text, so 0 at 2 in
// "abcd" leaves "ab".
bool String::storeChar(uint32 index, char16 wide, char8 narrow) {
    bool isZero = isWide() ? wide == 0 : narrow == 0;
    uint32 length = len();
    if (index == length && isZero) return true;
    if (index >= length) {
        uint32 newLength = isZero ? index : index + 1;
        if (!resize(newLength, isWide(), true)) return false;
        setLength(newLength);
        if (isZero) return true;
    }
    if (isWide())
        static_cast<char16*>(buffer)[index] = wide;
    else
        static_cast<char8*>(buffer)[index] = narrow;
    if (isZero) updateLength();
    return true;
}

// Reads the narrow bytes in the given code page. The new block is complete before the old one is
// freed, so a failed conversion leaves the text unchanged. A string that is already wide succeeds
// whatever codePage is.
bool String::toWideString(uint32 codePage) {
    if (isWide()) return true;
    if (!buffer || len() == 0) {
        finishLength(0);
        setWide(true);
        return true;
    }
    // Windows-1252 gives one unit for each byte, so "abc" needs 3 + 1 = 4 without a counting pass;
    // other pages are measured by a first call without output.
    int32 needed = (codePage == kCodePageAnsi || codePage == kCodePageWindows1252)
                       ? static_cast<int32>(unitLength(buffer8()) + 1)
                       : convertToWide(codePage, buffer8(), -1, nullptr, 0);
    if (needed <= 0) return false;
    auto converted = static_cast<char16*>(std::malloc(static_cast<size_t>(needed) * sizeof(char16)));
    if (!converted) return false;
    if (convertToWide(codePage, buffer8(), -1, converted, needed) <= 0) {
        std::free(converted);
        return false;
    }
    take(converted, true);
    return true;
}

bool String::toMultiByte(uint32 codePage) {
    if (!isWide()) {
        if (codePage == kCodePageAnsi || codePage == kCodePageThreadAnsi || codePage == kCodePageWindows1252)
            return true;
        // Narrow text is taken as Windows-1252 and reaches another page by way of UTF-16: for
        // UTF-8, byte 0xE9 becomes U+00E9 and then 0xC3 0xA9. The string does not remember its
        // page, so a second call would encode those two bytes again. If the later step fails, the
        // string stays wide.
        if (!toWideString(kCodePageAnsi)) return false;
    }
    if (!buffer || len() == 0) {
        finishLength(0);
        setWide(false);
        return true;
    }
    int32 needed = convertToMultiByte(codePage, buffer16(), -1, nullptr, 0);
    if (needed <= 0) return false;
    auto converted = static_cast<char8*>(std::malloc(static_cast<size_t>(needed)));
    if (!converted) return false;
    if (convertToMultiByte(codePage, buffer16(), -1, converted, needed) <= 0) {
        std::free(converted);
        return false;
    }
    take(converted, false);
    return true;
}

bool String::normalize(NormalizationForm form) {
    if (form != kNormalizationC || !isWide()) return false;
    if (!buffer) return true;
    UErrorCode error = U_ZERO_ERROR;
    const UNormalizer2* nfc = unorm2_getNFCInstance(&error);
    if (U_FAILURE(error)) return false;
    if (unorm2_isNormalized(nfc, buffer16(), length(), &error) && U_SUCCESS(error)) return true;
    error = U_ZERO_ERROR;
    int32 needed = unorm2_normalize(nfc, buffer16(), length(), nullptr, 0, &error);
    // Measuring without output ends in U_BUFFER_OVERFLOW_ERROR, which is the expected answer here
    // and not a failure.
    if (error != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(error)) return false;
    String result;
    if (!result.resize(static_cast<uint32>(needed), true)) return false;
    // ICU functions return at once when the error code already holds a failure, so it must be
    // cleared before the real call. The capacity needed + 1 is what resize allocated.
    error = U_ZERO_ERROR;
    unorm2_normalize(nfc, buffer16(), length(), static_cast<char16*>(result.buffer), needed + 1, &error);
    if (U_FAILURE(error)) return false;
    result.setLength(static_cast<uint32>(needed));
    take(result);
    return true;
}

bool String::fromUTF8(const char8* text) {
    // Holds the UTF-8 bytes as narrow text, then decodes them. Invalid input gives false and
    // leaves the raw bytes in the string, still narrow; null gives an empty wide string.
    assign(text);
    return toWideString(kCodePageUtf8);
}

void String::swapContent(String& other) {
    std::swap(buffer, other.buffer);
    uint32 mine = lengthWord, theirs = other.lengthWord;
    // Bit 31 stays with its string.
    lengthWord = (mine & 0x80000000u) | (theirs & 0x7FFFFFFFu);
    other.lengthWord = (theirs & 0x80000000u) | (mine & 0x7FFFFFFFu);
}

// Moves the content over without copying and leaves other empty. This string keeps its own bit 31
// of the length word and takes the rest from other.
void String::take(String& other) {
    if (&other == this) return;
    freeBuffer();
    buffer = other.buffer;
    lengthWord = (lengthWord & 0x80000000u) | (other.lengthWord & 0x7FFFFFFFu);
    other.buffer = nullptr;
    other.setLength(0);
}

// Takes over a zero-terminated block, which must come from malloc because the destructor calls
// std::free. An empty text has its block freed at once.
void String::take(void* newBuffer, bool wide) {
    if (newBuffer == buffer) return;
    freeBuffer();
    buffer = newBuffer;
    setWide(wide);
    updateLength();
}

// The caller becomes the owner of the block and must release it with std::free; an empty string
// hands out null.
void* String::pass() {
    void* p = buffer;
    buffer = nullptr;
    setLength(0);
    return p;
}

void String::passToTaggedValue(FTaggedValue& out) {
    out.clear();
    bool wide = isWide();
    // An empty string has no block to give away, so the value points at the static empty text and
    // must not carry kOwned.
    if (isEmpty()) {
        freeBuffer();
        setLength(0);
        if (wide) {
            out.type = FTaggedValue::kString16;
            out.value.string16 = kEmpty16;
        } else {
            out.type = FTaggedValue::kString8;
            out.value.string8 = kEmpty8;
        }
        return;
    }
    void* text = pass();
    if (wide) {
        out.type = FTaggedValue::kString16 | FTaggedValue::kOwned;
        out.value.string16 = static_cast<const char16*>(text);
    } else {
        out.type = FTaggedValue::kString8 | FTaggedValue::kOwned;
        out.value.string8 = static_cast<const char8*>(text);
    }
}

bool ConstString::setTaggedValue(IAttributeStore* attributes, const char8* id) const {
    if (!attributes || !id) return false;
    FTaggedValue value;
    toTaggedValue(value);
    return attributes->set(id, value) == kResultOk;
}

bool String::getTaggedValue(IAttributeStore* attributes, const char8* id) {
    if (!attributes || !id) return false;
    FTaggedValue value;
    // A failed lookup returns before anything changes, so the old text stays. On success
    // assignValue copies the text, as value ends with this method.
    if (attributes->get(id, value) != kResultOk) return false;
    return assignValue(value);
}

// Numbers are written out as text, and strings are copied in the width they come in. Any other
// kind empties the string, keeps its width and returns false.
bool String::assignValue(const FTaggedValue& value) {
    switch (value.getKind()) {
    case FTaggedValue::kInteger:
        printInt64(value.value.intValue);
        return true;
    case FTaggedValue::kFloat:
        printFloat(value.value.floatValue);
        return true;
    case FTaggedValue::kString8:
        assign(value.value.string8);
        return true;
    case FTaggedValue::kString16:
        assign(value.value.string16);
        return true;
    default:
        assignUnits(kEmpty8, 0, isWide());
        return false;
    }
}

//------------------------------------------------------------------------------------------------
// Joining and comparison operators

String operator+(const ConstString& lhs, const ConstString& rhs) {
    // Working on a copy leaves both operands alone. append settles the width: a narrow and a wide
    // text join to a wide one, and an empty lhs takes the width of rhs.
    String result(lhs);
    result.append(rhs);
    return result;
}

String operator+(const ConstString& lhs, const char8* rhs) {
    String result(lhs);
    result.append(rhs);
    return result;
}

String operator+(const char8* lhs, const ConstString& rhs) {
    String result(lhs);
    result.append(rhs);
    return result;
}

String operator+(const char16* lhs, const ConstString& rhs) {
    String result(lhs);
    result.append(rhs);
    return result;
}

// Equality goes by characters, not by width: narrow 0xE9 equals wide U+00E9, as compare widens a
// copy of the narrow side.
bool operator==(const ConstString& lhs, const ConstString& rhs) {
    return lhs.compare(rhs) == 0;
}
bool operator!=(const ConstString& lhs, const ConstString& rhs) {
    return lhs.compare(rhs) != 0;
}
// The pointer is wrapped as a view without copying; a null one counts as empty and so equals an
// empty string.
bool operator==(const ConstString& lhs, const char8* rhs) {
    return lhs.compare(ConstString(rhs)) == 0;
}
bool operator!=(const ConstString& lhs, const char8* rhs) {
    return lhs.compare(ConstString(rhs)) != 0;
}
bool operator==(const ConstString& lhs, const char16* rhs) {
    return lhs.compare(ConstString(rhs)) == 0;
}
bool operator!=(const ConstString& lhs, const char16* rhs) {
    return lhs.compare(ConstString(rhs)) != 0;
}
