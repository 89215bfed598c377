/*
 * Turns response bytes into lines and lines into events. `addByte` collects a line and enforces
 * both bounds, `finishLine` interprets it, and `addBytes` and `endOfInput` build on these two. The
 * status line has to come first, because redirects and challenges count only under the status it
 * sets. Feeding may go on after an event such as a redirect, but kTooLarge sticks until `reset`.
 */
#include "sequencer/foundation/net/httpheaderreader.h"

#include <cstdint>
#include <cstring>

namespace {

bool isHeaderBlank(char8 c) {
    return c == ' ' || c == '\t';
}

char8 lowerAsciiChar(char8 c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char8>(c - 'A' + 'a') : c;
}

// The status line's number: the digits after its first space.
int32 parseStatus(const std::string& line) {
    size_t space = line.find(' ');
    if (space == std::string::npos) return 0;
    int32 value = 0;
    int32 digits = 0;
    for (size_t i = space + 1; i < line.size() && line[i] >= '0' && line[i] <= '9'; i++) {
        // Nine digits stay below 10^9, so value cannot overflow int32; a tenth digit makes the
        // status 0.
        if (++digits > 9) return 0;
        value = value * 10 + (line[i] - '0');
    }
    return value;
}

} // namespace

void HttpHeaderReader::reset() {
    line.clear();
    location.clear();
    responseText.clear();
    contentLength = 0;
    blockSize = 0;
    lines = 0;
    status = 0;
    tooLarge = false;
}

const char8* HttpHeaderReader::headerValue(const std::string& line, const char8* name) {
    size_t length = strlen(name);
    // The size test makes line[length] readable. The colon must follow the name directly, so
    // "Location : x" is no match.
    if (line.size() <= length || line[length] != ':') return nullptr;
    for (size_t i = 0; i < length; i++)
        if (lowerAsciiChar(line[i]) != lowerAsciiChar(name[i])) return nullptr;
    const char8* value = line.c_str() + length + 1;
    while (isHeaderBlank(*value)) value++;
    return value;
}

int64 HttpHeaderReader::parseLength(const char8* text) {
    if (!text || *text < '0' || *text > '9') return -1;
    int64 value = 0;
    for (; *text >= '0' && *text <= '9'; text++) {
        // Tested before the multiplication, which could overflow. At 922337203685477580 a further
        // 7 still fits (INT64_MAX), while an 8 lowers the limit to 922337203685477579 and gives
        // -1.
        if (value > (INT64_MAX - (*text - '0')) / 10) return -1;
        value = value * 10 + (*text - '0');
    }
    while (isHeaderBlank(*text)) text++;
    return *text ? -1 : value;
}

bool HttpHeaderReader::isBasicChallenge(const char8* value) {
    static constexpr char8 kBasic[] = "basic";
    // A value shorter than "basic" fails at its terminating zero, so nothing is read past its end.
    for (size_t i = 0; i + 1 < sizeof(kBasic); i++)
        if (lowerAsciiChar(value[i]) != kBasic[i]) return false;
    char8 after = value[sizeof(kBasic) - 1];
    // The scheme word must end here: "Basic realm=x" counts, "Basically" does not.
    return after == 0 || isHeaderBlank(after) || after == ',';
}

HttpHeaderReader::Event HttpHeaderReader::addByte(char8 byte) {
    if (tooLarge) return kTooLarge;
    if (++blockSize > kMaxBlockSize) {
        tooLarge = true;
        return kTooLarge;
    }
    if (byte == '\n' || byte == 0) {
        if (byte == '\n' && !line.empty() && line.back() == '\r') line.pop_back();
        // The carriage return is already gone, so 8192 bytes plus "\r\n" pass and 8193 bytes
        // before the line feed do not.
        if (static_cast<int32>(line.size()) > kMaxLineLength) {
            tooLarge = true;
            return kTooLarge;
        }
        return finishLine();
    }
    // One byte past the bound may still be the carriage return of the line break.
    if (static_cast<int32>(line.size()) > kMaxLineLength) {
        tooLarge = true;
        return kTooLarge;
    }
    line.push_back(byte);
    return kNeedMore;
}

HttpHeaderReader::Event HttpHeaderReader::endOfInput() {
    if (tooLarge) return kTooLarge;
    // With no line feed to come, the one extra byte `addByte` tolerates is now a byte too many.
    if (static_cast<int32>(line.size()) > kMaxLineLength) {
        tooLarge = true;
        return kTooLarge;
    }
    if (!line.empty()) {
        Event event = finishLine();
        if (event != kNeedMore && event != kEndOfBlock) return event;
    }
    return kEndOfInput;
}

HttpHeaderReader::Event HttpHeaderReader::addBytes(const char8* data, int32 size, int32& used) {
    used = 0;
    while (used < size) {
        Event event = addByte(data[used++]);
        // used already includes the byte that raised the event, so after kEndOfBlock data + used
        // is the first body byte.
        if (event != kNeedMore) return event;
    }
    return kNeedMore;
}

HttpHeaderReader::Event HttpHeaderReader::finishLine() {
    std::string current;
    current.swap(line);
    if (!current.empty()) {
        responseText.append(current);
        responseText.push_back('\n');
    }
    // The first line is the status line even when empty, so an empty one leaves status 0 and does
    // not end the block.
    if (lines++ == 0) {
        status = parseStatus(current);
        return kNeedMore;
    }
    if (current.empty()) return kEndOfBlock;

    if (const char8* value = headerValue(current, "Content-Length")) {
        int64 length = parseLength(value);
        contentLength = length < 0 ? 0 : length;
    } else if (const char8* value = headerValue(current, "Location")) {
        if ((status == 301 || status == 302 || status == 307) && *value) {
            location = value;
            while (!location.empty() && isHeaderBlank(location.back())) location.pop_back();
            return kRedirect;
        }
    } else if (const char8* value = headerValue(current, "Proxy-Authenticate")) {
        if (status == 407 && isBasicChallenge(value)) return kProxyChallenge;
    } else if (const char8* value = headerValue(current, "WWW-Authenticate")) {
        if (status == 401 && isBasicChallenge(value)) return kWwwChallenge;
    }
    return kNeedMore;
}
