#include "sequencer/base/strings/textformat.h"

#include "sequencer/base/strings/clocalescope.h"
#include "sequencer/base/strings/codepage.h"

#include <cstdio>

namespace {

// Width and precision beyond this make no sense for output cut at 4095 units; the bound also
// keeps the number buffer below finite.
constexpr int kMaxFieldWidth = 4096;
constexpr int kNumberBufferSize = 4096 + 512;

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

template <typename C, typename S> int32 textLength(const S* s, int32 precision) {
    int32 n = 0;
    while (s[n] && (precision < 0 || n < precision)) ++n;
    return n;
}

template <typename C, typename S>
void putText(Output<C>& out, const S* s, int32 width, int32 precision, bool left) {
    static const char8 kNull[] = "(null)";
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

enum class Size { kDefault, kChar, kShort, kInt32, kInt64, kLongDouble };

template <typename C> int32 formatImpl(C* out, int32 capacity, const C* format, va_list args) {
    if (!out || capacity <= 0) return 0;
    Output<C> o{out, capacity};
    if (!format) {
        out[0] = 0;
        return 0;
    }
    CLocaleScope scope;
    const C* f = format;
    while (*f) {
        if (*f != C('%')) {
            o.put(*f++);
            continue;
        }
        const C* conversionStart = f++;
        if (*f == C('%')) {
            o.put(C('%'));
            ++f;
            continue;
        }
        char8 flags[8];
        int nFlags = 0;
        bool left = false;
        while (*f == C('-') || *f == C('+') || *f == C(' ') || *f == C('#') || *f == C('0')) {
            if (*f == C('-')) left = true;
            if (nFlags < 7) flags[nFlags++] = static_cast<char8>(*f);
            ++f;
        }
        int width = -1;
        if (*f == C('*')) {
            width = va_arg(args, int);
            if (width < 0) {
                left = true;
                if (nFlags < 7) flags[nFlags++] = '-';
                width = width == -2147483647 - 1 ? kMaxFieldWidth : -width;
            }
            ++f;
        } else if (isDigitUnit(*f)) {
            width = 0;
            while (isDigitUnit(*f)) {
                if (width < kMaxFieldWidth) width = width * 10 + (*f - C('0'));
                ++f;
            }
        }
        if (width > kMaxFieldWidth) width = kMaxFieldWidth;
        int precision = -1;
        if (*f == C('.')) {
            ++f;
            precision = 0;
            if (*f == C('*')) {
                precision = va_arg(args, int);
                if (precision < 0) precision = -1;
                ++f;
            } else {
                while (isDigitUnit(*f)) {
                    if (precision < kMaxFieldWidth) precision = precision * 10 + (*f - C('0'));
                    ++f;
                }
            }
        }
        if (precision > kMaxFieldWidth) precision = kMaxFieldWidth;

        Size size = Size::kDefault;
        int textWidth = 0; // 0: the format's own width, 1: narrow, 2: wide
        if (*f == C('h')) {
            ++f;
            size = Size::kShort;
            textWidth = 1;
            if (*f == C('h')) {
                ++f;
                size = Size::kChar;
            }
        } else if (*f == C('l')) {
            ++f;
            size = Size::kInt32;
            textWidth = 2;
            if (*f == C('l')) {
                ++f;
                size = Size::kInt64;
            }
        } else if (*f == C('w')) {
            ++f;
            textWidth = 2;
        } else if (*f == C('L')) {
            ++f;
            size = Size::kLongDouble;
        } else if (*f == C('q') || *f == C('j') || *f == C('z') || *f == C('t')) {
            ++f;
            size = Size::kInt64;
        } else if (*f == C('I')) {
            ++f;
            if (f[0] == C('6') && f[1] == C('4')) {
                f += 2;
                size = Size::kInt64;
            } else if (f[0] == C('3') && f[1] == C('2')) {
                f += 2;
                size = Size::kInt32;
            } else {
                size = Size::kInt64;
            }
        }

        C conversion = *f;
        if (!conversion) {
            for (const C* p = conversionStart; p < f; ++p) o.put(*p);
            break;
        }
        ++f;

        char8 sub[32];
        int nSub = 0;
        auto buildSub = [&](const char8* length, char8 conv) {
            nSub = 0;
            sub[nSub++] = '%';
            for (int i = 0; i < nFlags; ++i) sub[nSub++] = flags[i];
            sub[nSub] = 0;
            char8 numbers[24];
            int nNumbers = 0;
            if (width >= 0 && precision >= 0)
                nNumbers = std::snprintf(numbers, sizeof numbers, "%d.%d", width, precision);
            else if (width >= 0)
                nNumbers = std::snprintf(numbers, sizeof numbers, "%d", width);
            else if (precision >= 0)
                nNumbers = std::snprintf(numbers, sizeof numbers, ".%d", precision);
            for (int i = 0; i < nNumbers; ++i) sub[nSub++] = numbers[i];
            for (const char8* p = length; *p; ++p) sub[nSub++] = *p;
            sub[nSub++] = conv;
            sub[nSub] = 0;
        };
        char8 number[kNumberBufferSize];
        int nNumber = -1;

        switch (static_cast<char16>(conversion)) {
        case 'd':
        case 'i': {
            long long value;
            switch (size) {
            case Size::kChar:
                value = static_cast<signed char>(va_arg(args, int));
                break;
            case Size::kShort:
                value = static_cast<short>(va_arg(args, int));
                break;
            case Size::kInt64:
                value = va_arg(args, long long);
                break;
            default:
                value = va_arg(args, int);
                break;
            }
            buildSub("ll", 'd');
            nNumber = std::snprintf(number, sizeof number, sub, value);
            break;
        }
        case 'u':
        case 'o':
        case 'x':
        case 'X': {
            unsigned long long value;
            switch (size) {
            case Size::kChar:
                value = static_cast<unsigned char>(va_arg(args, unsigned int));
                break;
            case Size::kShort:
                value = static_cast<unsigned short>(va_arg(args, unsigned int));
                break;
            case Size::kInt64:
                value = va_arg(args, unsigned long long);
                break;
            default:
                value = va_arg(args, unsigned int);
                break;
            }
            buildSub("ll", static_cast<char8>(conversion));
            nNumber = std::snprintf(number, sizeof number, sub, value);
            break;
        }
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
        case 'a':
        case 'A': {
            if (size == Size::kLongDouble) {
                long double value = va_arg(args, long double);
                buildSub("L", static_cast<char8>(conversion));
                nNumber = std::snprintf(number, sizeof number, sub, value);
            } else {
                double value = va_arg(args, double);
                buildSub("", static_cast<char8>(conversion));
                nNumber = std::snprintf(number, sizeof number, sub, value);
            }
            break;
        }
        case 'p': {
            void* value = va_arg(args, void*);
            nNumber = std::snprintf(number, sizeof number, "%016llX",
                                    static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(value)));
            break;
        }
        case 'n':
            (void)va_arg(args, void*);
            break;
        case '%':
            o.put(C('%'));
            break;
        case 'c':
        case 'C': {
            bool wideChar =
                textWidth == 2 || (textWidth == 0 && ((sizeof(C) == 2) != (conversion == C('C'))));
            int value = va_arg(args, int);
            C unit =
                wideChar ? fromWide<C>(static_cast<char16>(value)) : fromNarrow<C>(static_cast<char8>(value));
            if (!left && width > 1) o.pad(width - 1);
            o.put(unit);
            if (left && width > 1) o.pad(width - 1);
            break;
        }
        case 's':
        case 'S': {
            bool wideText =
                textWidth == 2 || (textWidth == 0 && ((sizeof(C) == 2) != (conversion == C('S'))));
            if (wideText)
                putText(o, va_arg(args, const char16*), width, precision, left);
            else
                putText(o, va_arg(args, const char8*), width, precision, left);
            break;
        }
        default:
            // Unknown conversion: shown as written; what follows cannot be trusted to match the
            // arguments, so the rest of the format is copied as text.
            for (const C* p = conversionStart; p < f; ++p) o.put(*p);
            while (*f) o.put(*f++);
            break;
        }
        if (nNumber > 0) {
            if (nNumber >= kNumberBufferSize) nNumber = kNumberBufferSize - 1;
            for (int i = 0; i < nNumber; ++i) o.put(static_cast<C>(static_cast<uint8>(number[i])));
        }
    }
    out[o.count] = 0;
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
