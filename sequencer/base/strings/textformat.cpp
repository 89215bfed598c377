/*
 * Formats text by walking the format once and copying plain units through `Output`, which drops
 * what no longer fits. At a '%', a chain of readers fills one `ConversionFields` in the order
 * flags, width, precision, length, and the conversion letter then picks the handler. Numbers and
 * pointers are printed by snprintf into a local narrow buffer and copied out; characters and texts
 * are converted and padded here, unit by unit. Readers and handlers share one argument list, so
 * each must take exactly the arguments its part of the format names, or the later ones shift.
 */
#include "sequencer/base/strings/textformat.h"

#include "sequencer/base/strings/clocalescope.h"
#include "sequencer/base/strings/codepage.h"

#include <cstdio>

namespace {

// Width and precision beyond this make no sense for output cut at 4095 units; the bound also
// keeps the number buffer below finite.
constexpr int kMaxFieldWidth = 4096;
// The extra 512 units cover sign, point and integer digits: the largest double has 309 digits
// before the point, so with 4096 decimals it needs about 4407 units.
constexpr int kNumberBufferSize = 4096 + 512;

// Invariant: `count` stays at or below capacity - 1, so the terminator that `formatImpl` writes at
// `buffer[count]` lies inside the buffer. With capacity 1 nothing is stored and `count` stays 0.
template <typename C> struct Output {
    C* buffer;
    int32 capacity;
    int32 count = 0;

    void put(C c) {
        if (count < capacity - 1) buffer[count++] = c;
    }
    void pad(int32 n) {
        for (int32 i = 0; i < n; ++i) put(C(' '));
    }
};

template <typename C> C fromNarrow(char8 c) {
    if constexpr (sizeof(C) == 1)
        return c;
    else
        return windows1252ToUnicode(static_cast<uint8>(c));
}

template <typename C> C fromWide(char16 u) {
    if constexpr (sizeof(C) == 2) {
        return u;
    } else {
        int32 b = unicodeToWindows1252(u);
        return b < 0 ? '?' : static_cast<char8>(b);
    }
}

// Counts units of the source text, before conversion. `fromNarrow` and `fromWide` give one unit
// for one unit, so the same number serves for padding the output. A negative precision sets no
// limit.
template <typename C, typename S> int32 textLength(const S* s, int32 precision) {
    int32 n = 0;
    while (s[n] && (precision < 0 || n < precision)) ++n;
    return n;
}

template <typename C, typename S>
void putText(Output<C>& out, const S* s, int32 width, int32 precision, bool left) {
    static const char8 kNull[] = "(null)";
    // The placeholder obeys width and precision like other texts: "%.3s" with a null text prints
    // "(nu".
    if (!s) {
        int32 n = textLength<C>(kNull, precision);
        if (!left && width > n) out.pad(width - n);
        for (int32 i = 0; i < n; ++i) out.put(fromNarrow<C>(kNull[i]));
        if (left && width > n) out.pad(width - n);
        return;
    }
    int32 n = textLength<C>(s, precision);
    if (!left && width > n) out.pad(width - n);
    for (int32 i = 0; i < n; ++i) {
        if constexpr (sizeof(S) == 1)
            out.put(fromNarrow<C>(s[i]));
        else
            out.put(fromWide<C>(s[i]));
    }
    if (left && width > n) out.pad(width - n);
}

template <typename C> bool isDigitUnit(C c) {
    return c >= C('0') && c <= C('9');
}

// `kDefault` and `kInt32` both make the integer handlers read an int, so "%ld" takes an int
// argument even where the platform's long has 64 bits.
enum class Size { kDefault, kChar, kShort, kInt32, kInt64, kLongDouble };

// One conversion's flags, field width, precision and length modifier, as the format spells them.
struct ConversionFields {
    // Not terminated; `nFlags` says how many entries are valid. At most 7 are kept, which also
    // bounds the text built in `writeSnprintfFormat`.
    char8 flags[8];
    int nFlags = 0;
    bool left = false;
    int width = -1;
    // -1 means not given, which differs from 0: "%.0f" prints no decimals, while "%f" leaves
    // snprintf its default of six.
    int precision = -1;
    Size size = Size::kDefault;
    int textWidth = 0; // 0: the format's own width, 1: narrow, 2: wide
};

template <typename C> const C* readConversionFlags(const C* f, ConversionFields& fields) {
    while (*f == C('-') || *f == C('+') || *f == C(' ') || *f == C('#') || *f == C('0')) {
        // Kept twice: `left` steers the padding of characters and texts, while the copy in `flags`
        // lets snprintf align numbers.
        if (*f == C('-')) fields.left = true;
        if (fields.nFlags < 7) fields.flags[fields.nFlags++] = static_cast<char8>(*f);
        ++f;
    }
    return f;
}

// A run of digits; the number stops growing once it passes kMaxFieldWidth.
template <typename C> const C* readFieldNumber(const C* f, int& number) {
    number = 0;
    while (isDigitUnit(*f)) {
        // Tested before the multiplication, so the largest result is 4095 * 10 + 9 = 40959 and int
        // cannot overflow; the callers then cut it to 4096. Further digits are still skipped, so
        // that they are not taken for the conversion letter.
        if (number < kMaxFieldWidth) number = number * 10 + (*f - C('0'));
        ++f;
    }
    return f;
}

// The width as digits or as "*" (an int argument; a negative one means left-aligned).
template <typename C> const C* readFieldWidth(const C* f, ConversionFields& fields, va_list* args) {
    if (*f == C('*')) {
        fields.width = va_arg(*args, int);
        if (fields.width < 0) {
            fields.left = true;
            if (fields.nFlags < 7) fields.flags[fields.nFlags++] = '-';
            // The smallest int has no positive counterpart, so negating it would overflow; it gets
            // the maximum width instead. An argument of -6 ends up as left alignment with width 6.
            fields.width = fields.width == -2147483647 - 1 ? kMaxFieldWidth : -fields.width;
        }
        ++f;
    } else if (isDigitUnit(*f)) {
        f = readFieldNumber(f, fields.width);
    }
    if (fields.width > kMaxFieldWidth) fields.width = kMaxFieldWidth;
    return f;
}

// The precision after "." as digits or as "*" (an int argument; a negative one means none).
template <typename C> const C* readConversionPrecision(const C* f, ConversionFields& fields, va_list* args) {
    if (*f == C('.')) {
        ++f;
        if (*f == C('*')) {
            fields.precision = va_arg(*args, int);
            if (fields.precision < 0) fields.precision = -1;
            ++f;
        } else {
            // With no digits after the point this gives 0, as in C: "%.f" means "%.0f".
            f = readFieldNumber(f, fields.precision);
        }
    }
    if (fields.precision > kMaxFieldWidth) fields.precision = kMaxFieldWidth;
    return f;
}

// h or l, which name a text width too; doubled (hh, ll) they name the other size.
template <typename C>
const C* readDoublingModifier(const C* f, ConversionFields& fields, Size single, Size doubled,
                              int textWidth) {
    const C letter = *f++;
    fields.size = single;
    fields.textWidth = textWidth;
    if (*f == letter) {
        ++f;
        fields.size = doubled;
    }
    return f;
}

// The length modifiers: h, hh, l, ll, w, L, q, j, z, t, I, I32 and I64.
template <typename C> const C* readLengthModifier(const C* f, ConversionFields& fields) {
    if (*f == C('h')) return readDoublingModifier(f, fields, Size::kShort, Size::kChar, 1);
    if (*f == C('l')) return readDoublingModifier(f, fields, Size::kInt32, Size::kInt64, 2);
    if (*f == C('w')) {
        ++f;
        fields.textWidth = 2;
    } else if (*f == C('L')) {
        ++f;
        fields.size = Size::kLongDouble;
    } else if (*f == C('q') || *f == C('j') || *f == C('z') || *f == C('t')) {
        ++f;
        fields.size = Size::kInt64;
    } else if (*f == C('I')) {
        ++f;
        // The second unit is looked at only when the first matched, so a format ending after "I"
        // is not read past its terminator. A bare "I" leaves `f` on the conversion letter.
        if (f[0] == C('6') && f[1] == C('4')) {
            f += 2;
            fields.size = Size::kInt64;
        } else if (f[0] == C('3') && f[1] == C('2')) {
            f += 2;
            fields.size = Size::kInt32;
        } else {
            fields.size = Size::kInt64;
        }
    }
    return f;
}

// The narrow format that hands the conversion fields describes to snprintf: "%", the flags, the
// width and precision, then length and conversion.
void writeSnprintfFormat(const ConversionFields& fields, const char8* length, char8 conversion,
                         char8 (&sub)[32]) {
    // Example: "%+8.3I64d" gives the flag "+", the numbers "8.3" and the length "ll", so `sub`
    // becomes "%+8.3lld". The longest case is 1 + 7 + 9 ("4096.4096") + 2 + 1 units and the
    // terminator, 21 in all, which fits the 32.
    int nSub = 0;
    sub[nSub++] = '%';
    for (int i = 0; i < fields.nFlags; ++i) sub[nSub++] = fields.flags[i];
    sub[nSub] = 0;
    char8 numbers[24];
    int nNumbers = 0;
    if (fields.width >= 0 && fields.precision >= 0)
        nNumbers = std::snprintf(numbers, sizeof numbers, "%d.%d", fields.width, fields.precision);
    else if (fields.width >= 0)
        nNumbers = std::snprintf(numbers, sizeof numbers, "%d", fields.width);
    else if (fields.precision >= 0)
        nNumbers = std::snprintf(numbers, sizeof numbers, ".%d", fields.precision);
    for (int i = 0; i < nNumbers; ++i) sub[nSub++] = numbers[i];
    for (const char8* p = length; *p; ++p) sub[nSub++] = *p;
    sub[nSub++] = conversion;
    sub[nSub] = 0;
}

// Each conversion that snprintf writes takes its argument and writes it into number (of
// kNumberBufferSize units), answering snprintf's count.
int printSignedConversion(char8* number, const ConversionFields& fields, va_list* args) {
    // The argument is cut to the size the format names and then widened, so one snprintf length
    // serves all sizes: "%hhd" with 300 prints 44. Variadic calls promote char and short to int,
    // hence the int reads.
    long long value;
    switch (fields.size) {
    case Size::kChar:
        value = static_cast<signed char>(va_arg(*args, int));
        break;
    case Size::kShort:
        value = static_cast<short>(va_arg(*args, int));
        break;
    case Size::kInt64:
        value = va_arg(*args, long long);
        break;
    default:
        value = va_arg(*args, int);
        break;
    }
    char8 sub[32];
    writeSnprintfFormat(fields, "ll", 'd', sub);
    return std::snprintf(number, kNumberBufferSize, sub, value);
}

int printUnsignedConversion(char8* number, const ConversionFields& fields, char8 conversion, va_list* args) {
    unsigned long long value;
    switch (fields.size) {
    case Size::kChar:
        value = static_cast<unsigned char>(va_arg(*args, unsigned int));
        break;
    case Size::kShort:
        value = static_cast<unsigned short>(va_arg(*args, unsigned int));
        break;
    case Size::kInt64:
        value = va_arg(*args, unsigned long long);
        break;
    default:
        // Read as unsigned before widening, so "%x" with -1 prints ffffffff and not sixteen
        // digits.
        value = va_arg(*args, unsigned int);
        break;
    }
    char8 sub[32];
    writeSnprintfFormat(fields, "ll", conversion, sub);
    return std::snprintf(number, kNumberBufferSize, sub, value);
}

int printFloatConversion(char8* number, const ConversionFields& fields, char8 conversion, va_list* args) {
    char8 sub[32];
    // The type read must match what the caller passed, since long double and double can differ in
    // size. A float arrives promoted to double, so it needs no case of its own.
    if (fields.size == Size::kLongDouble) {
        long double value = va_arg(*args, long double);
        writeSnprintfFormat(fields, "L", conversion, sub);
        return std::snprintf(number, kNumberBufferSize, sub, value);
    }
    double value = va_arg(*args, double);
    writeSnprintfFormat(fields, "", conversion, sub);
    return std::snprintf(number, kNumberBufferSize, sub, value);
}

// Flags, width and precision play no part here: "%20p" still prints 16 digits.
int printPointerConversion(char8* number, va_list* args) {
    void* value = va_arg(*args, void*);
    return std::snprintf(number, kNumberBufferSize, "%016llX",
                         static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(value)));
}

// c and C: one unit, C (or an l or w modifier) naming the other width than the format's.
template <typename C>
void putCharConversion(Output<C>& o, const ConversionFields& fields, C conversion, va_list* args) {
    // The comparison flips the format's own width for the capital letter: in a UTF-16 format 'c'
    // gives true != false, hence wide, and 'C' gives true != true, hence narrow. A text width set
    // by h, l or w overrides it.
    bool wideChar =
        fields.textWidth == 2 || (fields.textWidth == 0 && ((sizeof(C) == 2) != (conversion == C('C'))));
    int value = va_arg(*args, int);
    C unit = wideChar ? fromWide<C>(static_cast<char16>(value)) : fromNarrow<C>(static_cast<char8>(value));
    if (!fields.left && fields.width > 1) o.pad(fields.width - 1);
    o.put(unit);
    if (fields.left && fields.width > 1) o.pad(fields.width - 1);
}

// s and S: a text, S (or an l or w modifier) naming the other width than the format's.
template <typename C>
void putTextConversion(Output<C>& o, const ConversionFields& fields, C conversion, va_list* args) {
    // This also decides the pointer type taken from the arguments, so a caller passing the other
    // kind of text has it read in units of the wrong size.
    bool wideText =
        fields.textWidth == 2 || (fields.textWidth == 0 && ((sizeof(C) == 2) != (conversion == C('S'))));
    if (wideText)
        putText(o, va_arg(*args, const char16*), fields.width, fields.precision, fields.left);
    else
        putText(o, va_arg(*args, const char8*), fields.width, fields.precision, fields.left);
}

template <typename C> int32 formatImpl(C* out, int32 capacity, const C* format, va_list args) {
    // Without room for a terminator nothing is written, not even an empty text.
    if (!out || capacity <= 0) return 0;
    Output<C> o{out, capacity};
    if (!format) {
        out[0] = 0;
        return 0;
    }
    // Held until the function returns, so that the snprintf calls below write 0.5 with a point
    // even when the process locale uses a decimal comma.
    CLocaleScope scope;
    // The readers below take the arguments through a pointer to this copy, so that each one
    // continues where the one before stopped.
    va_list arguments;
    // A local copy is also needed for its address: where va_list is an array type, the parameter
    // has decayed to a pointer and `&args` would not be a `va_list*`.
    va_copy(arguments, args);
    const C* f = format;
    while (*f) {
        if (*f != C('%')) {
            o.put(*f++);
            continue;
        }
        // Remembered so that an incomplete or unknown conversion can be shown as written, from its
        // '%' on.
        const C* conversionStart = f++;
        if (*f == C('%')) {
            o.put(C('%'));
            ++f;
            continue;
        }
        ConversionFields fields;
        f = readConversionFlags(f, fields);
        f = readFieldWidth(f, fields, &arguments);
        f = readConversionPrecision(f, fields, &arguments);
        f = readLengthModifier(f, fields);

        C conversion = *f;
        // The format ended inside a conversion, as in "50%" or "%5". Leaving the loop here keeps
        // `f` from stepping past the terminator.
        if (!conversion) {
            for (const C* p = conversionStart; p < f; ++p) o.put(*p);
            break;
        }
        ++f;

        char8 number[kNumberBufferSize];
        // Stays -1 for the conversions that write straight to `o`, so the copy step after the
        // switch skips them and does not read the uninitialised buffer.
        int nNumber = -1;
        switch (static_cast<char16>(conversion)) {
        case 'd':
        case 'i':
            nNumber = printSignedConversion(number, fields, &arguments);
            break;
        case 'u':
        case 'o':
        case 'x':
        case 'X':
            nNumber = printUnsignedConversion(number, fields, static_cast<char8>(conversion), &arguments);
            break;
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
        case 'a':
        case 'A':
            nNumber = printFloatConversion(number, fields, static_cast<char8>(conversion), &arguments);
            break;
        case 'p':
            nNumber = printPointerConversion(number, &arguments);
            break;
        // The argument is taken although nothing is stored, so that the conversions after it still
        // meet their own arguments.
        case 'n':
            (void)va_arg(arguments, void*);
            break;
        // Reached when something stands between the two signs, as in "%5%"; the width is not
        // applied.
        case '%':
            o.put(C('%'));
            break;
        case 'c':
        case 'C':
            putCharConversion(o, fields, conversion, &arguments);
            break;
        case 's':
        case 'S':
            putTextConversion(o, fields, conversion, &arguments);
            break;
        default:
            // Unknown conversion: shown as written; what follows cannot be trusted to match the
            // arguments, so the rest of the format is copied as text.
            for (const C* p = conversionStart; p < f; ++p) o.put(*p);
            while (*f) o.put(*f++);
            break;
        }
        if (nNumber > 0) {
            // snprintf answers the length the full output would have had, which can exceed what it
            // stored; the last unit of the buffer is its terminator.
            if (nNumber >= kNumberBufferSize) nNumber = kNumberBufferSize - 1;
            for (int i = 0; i < nNumber; ++i) o.put(static_cast<C>(static_cast<uint8>(number[i])));
        }
    }
    va_end(arguments);
    out[o.count] = 0;
    // Unlike snprintf, this counts what was stored: a cut text answers capacity - 1, the same as
    // one that just fits.
    return o.count;
}

} // namespace

int32 formatText8(char8* out, int32 capacity, const char8* format, va_list args) {
    return formatImpl(out, capacity, format, args);
}

int32 formatText16(char16* out, int32 capacity, const char16* format, va_list args) {
    return formatImpl(out, capacity, format, args);
}

int32 printText8(char8* out, int32 capacity, const char8* format, ...) {
    va_list args;
    va_start(args, format);
    int32 n = formatText8(out, capacity, format, args);
    va_end(args);
    return n;
}

int32 printText16(char16* out, int32 capacity, const char16* format, ...) {
    va_list args;
    va_start(args, format);
    int32 n = formatText16(out, capacity, format, args);
    va_end(args);
    return n;
}
