// Base64 (RFC 4648 section 4) of `String`: the standard alphabet, '=' padding, no line breaks.
#include "sequencer/base/strings/codepage.h"
#include "sequencer/base/strings/fstring.h"

#include <cstdlib>

namespace {

const char8 kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

} // namespace

bool String::decodeBase64Char(uint8& c) {
    if (c >= 'A' && c <= 'Z')
        c = static_cast<uint8>(c - 'A');
    else if (c >= 'a' && c <= 'z')
        c = static_cast<uint8>(c - 'a' + 26);
    else if (c >= '0' && c <= '9')
        c = static_cast<uint8>(c - '0' + 52);
    else if (c == '+')
        c = 62;
    else if (c == '/')
        c = 63;
    else
        return false;
    return true;
}

bool String::encodeBase64() {
    if (isEmpty() || !toMultiByte(kCodePageAnsi)) return false;
    auto in = reinterpret_cast<const uint8*>(buffer8());
    uint64 n = len();
    uint64 outLength = (n + 2) / 3 * 4;
    if (outLength > kMaxLength) return false;
    auto out = static_cast<char8*>(std::malloc(outLength + 1));
    if (!out) return false;
    char8* p = out;
    uint64 i = 0;
    for (; i + 3 <= n; i += 3) {
        uint32 v = (uint32(in[i]) << 16) | (uint32(in[i + 1]) << 8) | in[i + 2];
        *p++ = kAlphabet[(v >> 18) & 63];
        *p++ = kAlphabet[(v >> 12) & 63];
        *p++ = kAlphabet[(v >> 6) & 63];
        *p++ = kAlphabet[v & 63];
    }
    if (n - i == 1) {
        uint32 v = uint32(in[i]) << 16;
        *p++ = kAlphabet[(v >> 18) & 63];
        *p++ = kAlphabet[(v >> 12) & 63];
        *p++ = '=';
        *p++ = '=';
    } else if (n - i == 2) {
        uint32 v = (uint32(in[i]) << 16) | (uint32(in[i + 1]) << 8);
        *p++ = kAlphabet[(v >> 18) & 63];
        *p++ = kAlphabet[(v >> 12) & 63];
        *p++ = kAlphabet[(v >> 6) & 63];
        *p++ = '=';
    }
    *p = 0;
    take(out, false);
    return true;
}

bool String::decodeBase64() {
    if (isEmpty() || !toMultiByte(kCodePageAnsi)) return false;
    auto in = reinterpret_cast<const uint8*>(buffer8());
    uint32 n = len();
    if (n % 4 != 0) return false;
    uint32 dataEnd = n;
    for (uint32 i = 0; i < n; ++i) {
        if (in[i] == '=') {
            dataEnd = i;
            break;
        }
    }
    if (dataEnd < n) {
        if (n - dataEnd > 2) return false;
        for (uint32 i = dataEnd; i < n; ++i) {
            if (in[i] != '=') return false;
        }
    }
    auto out = static_cast<char8*>(std::malloc(static_cast<size_t>(n) / 4 * 3 + 1));
    if (!out) return false;
    uint32 written = 0, bits = 0, count = 0;
    for (uint32 i = 0; i < dataEnd; ++i) {
        uint8 c = in[i];
        if (!decodeBase64Char(c)) {
            std::free(out);
            return false;
        }
        bits = (bits << 6) | c;
        if (++count == 4) {
            out[written++] = static_cast<char8>(bits >> 16);
            out[written++] = static_cast<char8>(bits >> 8);
            out[written++] = static_cast<char8>(bits);
            bits = count = 0;
        }
    }
    if (count == 3) {
        out[written++] = static_cast<char8>(bits >> 10);
        out[written++] = static_cast<char8>(bits >> 2);
    } else if (count == 2) {
        out[written++] = static_cast<char8>(bits >> 4);
    }
    out[written] = 0;
    take(out, false);
    return true;
}
