// Numbers to text and back, numbered names, trimming, character removal, case conversion and
// Pascal strings of `String` and `ConstString`.
#include "sequencer/base/strings/codepage.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/strings/textformat.h"
#include "sequencer/base/strings/textfunctions.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr int32 kFormatBufferUnits = 4096;

bool isAsciiDigit(char16 c) {
    return c >= u'0' && c <= u'9';
}

template <typename C> bool inGroup(C c, ConstString::CharGroup group) {
    switch (group) {
    case ConstString::kSpace:
        return isCharWhiteSpace(c);
    case ConstString::kNotAlphaNum:
        return !isCharAlphaNum(c);
    case ConstString::kNotAlpha:
        return !isCharAlpha(c);
    }
    return false;
}

template <typename C> bool inList(C c, const C* list) {
    for (; *list; ++list) {
        if (*list == c) return true;
    }
    return false;
}

} // namespace

//------------------------------------------------------------------------------------------------
// Parsing

namespace {

// The narrow text from offset on, converted when the string is wide.
bool scanText(const ConstString& s, uint32 offset, String& narrow) {
    if (!s.ptr() || s.isEmpty() || offset >= static_cast<uint32>(s.length())) return false;
    narrow.assign(s, -1);
    narrow.toMultiByte(kCodePageAnsi);
    if (offset >= static_cast<uint32>(narrow.length())) return false;
    return true;
}

} // namespace

bool ConstString::scanInt64(int64& value, uint32 offset, bool scanToEnd) const {
    String narrow;
    return scanText(*this, offset, narrow) && ::scanInt64(narrow.text8() + offset, value, scanToEnd);
}

bool ConstString::scanUInt64(uint64& value, uint32 offset, bool scanToEnd) const {
    String narrow;
    return scanText(*this, offset, narrow) && ::scanUInt64(narrow.text8() + offset, value, scanToEnd);
}

bool ConstString::scanInt32(int32& value, uint32 offset, bool scanToEnd) const {
    String narrow;
    return scanText(*this, offset, narrow) && ::scanInt32(narrow.text8() + offset, value, scanToEnd);
}

bool ConstString::scanUInt32(uint32& value, uint32 offset, bool scanToEnd) const {
    String narrow;
    return scanText(*this, offset, narrow) && ::scanUInt32(narrow.text8() + offset, value, scanToEnd);
}

bool ConstString::scanHex(uint8& value, uint32 offset, bool scanToEnd) const {
    String narrow;
    return scanText(*this, offset, narrow) && ::scanHex(narrow.text8() + offset, value, scanToEnd);
}

bool ConstString::scanFloat(double& value, uint32 offset, bool scanToEnd) const {
    String narrow;
    return scanText(*this, offset, narrow) && ::scanFloat(narrow.text8() + offset, value, scanToEnd);
}

int32 ConstString::getTrailingNumberIndex(uint32 width) const {
    if (isEmpty()) return -1;
    auto unit = [this](uint32 i) -> char16 {
        return isWide() ? buffer16()[i] : static_cast<char16>(static_cast<uint8>(buffer8()[i]));
    };
    uint32 n = len();
    if (!isAsciiDigit(unit(n - 1))) return -1;
    uint32 start = n - 1;
    while (start > 0 && isAsciiDigit(unit(start - 1))) --start;
    if (width != 0 && n - start != width) return -1;
    return static_cast<int32>(start);
}

int64 ConstString::getTrailingNumber(int64 fallback) const {
    int32 index = getTrailingNumberIndex(0);
    if (index < 0) return fallback;
    int64 value;
    return scanInt64(value, static_cast<uint32>(index), true) ? value : fallback;
}

void ConstString::toPascalString(char8* out) const {
    if (!out) return;
    String narrow(*this);
    narrow.toMultiByte(kCodePageAnsi);
    uint32 n = static_cast<uint32>(narrow.length());
    if (n > 255) n = 255;
    out[0] = static_cast<char8>(n);
    std::memcpy(out + 1, narrow.text8(), n);
    out[n + 1] = 0;
}

void String::fromPascalString(const uint8* in) {
    if (!in) {
        assign(static_cast<const char8*>(nullptr));
        return;
    }
    assign(reinterpret_cast<const char8*>(in + 1), in[0], true);
}

//------------------------------------------------------------------------------------------------
// Formatting

String& String::vprintf(const char8* format, va_list args) {
    char8 text[kFormatBufferUnits];
    int32 n = formatText8(text, kFormatBufferUnits, format, args);
    return assign(text, n);
}

String& String::vprintf(const char16* format, va_list args) {
    char16 text[kFormatBufferUnits];
    int32 n = formatText16(text, kFormatBufferUnits, format, args);
    return assign(text, n);
}

String& String::printf(const char8* format, ...) {
    va_list args;
    va_start(args, format);
    vprintf(format, args);
    va_end(args);
    return *this;
}

String& String::printf(const char16* format, ...) {
    va_list args;
    va_start(args, format);
    vprintf(format, args);
    va_end(args);
    return *this;
}

String& String::printInt64(int64 value) {
    if (isWide()) return printf(u"%I64d", value);
    return printf("%I64d", value);
}

String& String::printFloat(double value) {
    if (isWide())
        printf(u"%lf", value);
    else
        printf("%lf", value);
    int32 point = findPrev(-1, '.');
    if (point < 0) return *this;
    uint32 end = static_cast<uint32>(length());
    // One digit after the point always stays.
    while (end > static_cast<uint32>(point) + 2 && testChar8(end - 1, '0')) --end;
    if (end < static_cast<uint32>(length())) remove(end);
    return *this;
}

bool String::incrementTrailingNumber(uint32 width, char16 separator, uint32 minNumber, bool reformatOnly) {
    if (width > 32) return false;
    int64 number = 1;
    int32 index = getTrailingNumberIndex(0);
    if (index >= 0) {
        int64 parsed;
        if (scanInt64(parsed, static_cast<uint32>(index), true)) number = reformatOnly ? parsed : parsed + 1;
        if (separator != 0 && index > 0 && testChar16(static_cast<uint32>(index - 1), separator)) --index;
        remove(static_cast<uint32>(index));
    }
    if (number < static_cast<int64>(minNumber)) number = minNumber;

    bool withSeparator = separator != 0 && !isEmpty();
    // The narrow form only when the separator has a byte in the code page.
    char8 narrowSeparator = 0;
    bool narrow = !isWide() && (!withSeparator || unicodeToWindows1252(separator) >= 0);
    if (withSeparator && narrow) narrowSeparator = static_cast<char8>(unicodeToWindows1252(separator));

    String format;
    format.printf(withSeparator ? "%%c%%0%uu" : "%%0%uu", width);
    String suffix;
    if (narrow) {
        if (withSeparator)
            suffix.printf(format.text8(), narrowSeparator, static_cast<uint32>(number));
        else
            suffix.printf(format.text8(), static_cast<uint32>(number));
    } else {
        if (withSeparator)
            suffix.printf(format.text16(), separator, static_cast<uint32>(number));
        else
            suffix.printf(format.text16(), static_cast<uint32>(number));
    }
    append(suffix);
    return true;
}

//------------------------------------------------------------------------------------------------
// Trimming, removal and replacement

template <typename C> bool String::trimImpl(CharGroup group) {
    C* b = static_cast<C*>(buffer);
    uint32 n = len();
    uint32 lead = 0;
    while (lead < n && inGroup(b[lead], group)) ++lead;
    if (lead == n) {
        finishLength(0);
        return true;
    }
    uint32 trail = 0;
    while (n - 1 - trail > lead && inGroup(b[n - 1 - trail], group)) ++trail;
    if (lead == 0 && trail == 0) return false;
    uint32 newLength = n - lead - trail;
    std::memmove(b, b + lead, newLength * sizeof(C));
    b[newLength] = 0;
    void* p = std::realloc(buffer, (static_cast<size_t>(newLength) + 1) * sizeof(C));
    if (p) buffer = p;
    setLength(newLength);
    return true;
}

bool String::trim(CharGroup group) {
    if (isEmpty()) return false;
    return isWide() ? trimImpl<char16>(group) : trimImpl<char8>(group);
}

template <typename C> void String::removeGroupImpl(CharGroup group) {
    C* b = static_cast<C*>(buffer);
    uint32 n = len(), kept = 0;
    for (uint32 i = 0; i < n; ++i) {
        if (!inGroup(b[i], group)) b[kept++] = b[i];
    }
    if (kept == n) return;
    b[kept] = 0;
    if (kept > 0) {
        void* p = std::realloc(buffer, (static_cast<size_t>(kept) + 1) * sizeof(C));
        if (p) buffer = p;
    }
    finishLength(kept);
}

void String::removeChars(CharGroup group) {
    if (isEmpty()) return;
    if (isWide())
        removeGroupImpl<char16>(group);
    else
        removeGroupImpl<char8>(group);
}

template <typename C> bool String::removeListImpl(const C* characters) {
    C* b = static_cast<C*>(buffer);
    uint32 n = len(), kept = 0;
    for (uint32 i = 0; i < n; ++i) {
        if (!inList(b[i], characters)) b[kept++] = b[i];
    }
    if (kept == n) return true;
    b[kept] = 0;
    if (kept > 0) {
        void* p = std::realloc(buffer, (static_cast<size_t>(kept) + 1) * sizeof(C));
        if (p) buffer = p;
    }
    finishLength(kept);
    return true;
}

bool String::removeChars(const char8* characters) {
    if (isEmpty() || !characters) return true;
    if (!isWide()) return removeListImpl(characters);
    String list(characters);
    if (!list.toWideString(kCodePageAnsi)) return false;
    return removeListImpl(list.ConstString::text16());
}

bool String::removeChars(const char16* characters) {
    if (isEmpty() || !characters) return true;
    if (isWide()) return removeListImpl(characters);
    // Characters the code page cannot hold cannot occur in a narrow text.
    String list;
    for (const char16* c = characters; *c; ++c) {
        int32 b = unicodeToWindows1252(*c);
        if (b > 0) list.append(static_cast<char8>(b));
    }
    return removeListImpl(list.ConstString::text8());
}

template <typename C> bool String::replaceListImpl(const C* characters, C replacement) {
    C* b = static_cast<C*>(buffer);
    bool replaced = false;
    for (uint32 i = 0; i < len(); ++i) {
        if (inList(b[i], characters)) {
            b[i] = replacement;
            replaced = true;
        }
    }
    return replaced;
}

bool String::replaceChars(const char8* characters, char8 replacement) {
    if (replacement == 0) replacement = ' ';
    if (isEmpty() || !characters) return false;
    if (!isWide()) return replaceListImpl(characters, replacement);
    String list(characters);
    if (!list.toWideString(kCodePageAnsi)) return false;
    return replaceListImpl(list.ConstString::text16(), windows1252ToUnicode(static_cast<uint8>(replacement)));
}

bool String::replaceChars(const char16* characters, char16 replacement) {
    if (replacement == 0) replacement = u' ';
    if (isEmpty() || !characters) return false;
    if (isWide()) return replaceListImpl(characters, replacement);
    int32 narrowReplacement = unicodeToWindows1252(replacement);
    if (narrowReplacement < 0) return false;
    // Listed characters the code page cannot hold cannot occur in a narrow text.
    String list;
    for (const char16* c = characters; *c; ++c) {
        int32 b = unicodeToWindows1252(*c);
        if (b > 0) list.append(static_cast<char8>(b));
    }
    if (list.isEmpty()) return false;
    return replaceListImpl(list.ConstString::text8(), static_cast<char8>(narrowReplacement));
}

//------------------------------------------------------------------------------------------------
// Case conversion

String& String::toLower() {
    if (isEmpty()) return *this;
    if (isWide()) {
        char16* b = static_cast<char16*>(buffer);
        for (uint32 i = 0; i < len(); ++i) b[i] = ::toLower(b[i]);
    } else {
        char8* b = static_cast<char8*>(buffer);
        for (uint32 i = 0; i < len(); ++i) b[i] = ::toLower(b[i]);
    }
    return *this;
}

String& String::toUpper() {
    if (isEmpty()) return *this;
    if (isWide()) {
        char16* b = static_cast<char16*>(buffer);
        for (uint32 i = 0; i < len(); ++i) b[i] = ::toUpper(b[i]);
    } else {
        char8* b = static_cast<char8*>(buffer);
        for (uint32 i = 0; i < len(); ++i) b[i] = ::toUpper(b[i]);
    }
    return *this;
}

void String::toLower(uint32 index) {
    if (isEmpty() || index >= len()) return;
    if (isWide())
        static_cast<char16*>(buffer)[index] = ::toLower(buffer16()[index]);
    else
        static_cast<char8*>(buffer)[index] = ::toLower(buffer8()[index]);
}

void String::toUpper(uint32 index) {
    if (isEmpty() || index >= len()) return;
    if (isWide())
        static_cast<char16*>(buffer)[index] = ::toUpper(buffer16()[index]);
    else
        static_cast<char8*>(buffer)[index] = ::toUpper(buffer8()[index]);
}
