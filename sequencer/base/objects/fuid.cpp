#include "sequencer/base/objects/fuid.h"

#include "sequencer/base/strings/textfunctions.h"
#include "sequencer/foundation/streams/littleendianbytes.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

uint32 readBE32(const uint8* p) {
    return uint32(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

// Reads count hexadecimal digits as a number the way sscanf("%Nx") does: digits up to the first
// character that is not one; no digit at all gives 0.
uint32 parseHex(const char8* text, int count) {
    uint32 value = 0;
    for (int i = 0; i < count; i++) {
        int digit = hexDigitValue(text[i]);
        if (digit < 0) break;
        value = value << 4 | uint32(digit);
    }
    return value;
}

} // namespace

FUID::FUID() : data{} {}

FUID::FUID(const TUID& id) : data(id) {}

FUID::FUID(const uint8* raw) : data{} {
    if (raw) memcpy(data.bytes, raw, 16);
}

FUID::FUID(uint32 l1, uint32 l2, uint32 l3, uint32 l4) : data(makeTUID(l1, l2, l3, l4)) {}

FUID::FUID(const FUID& other) : data(other.data) {}

FUID::~FUID() = default;

FUID& FUID::operator=(const FUID& other) {
    data = other.data;
    return *this;
}

FUID& FUID::operator=(const TUID& id) {
    data = id;
    return *this;
}

bool FUID::operator==(const FUID& other) const {
    return data == other.data;
}

bool FUID::operator==(const TUID& id) const {
    return data == id;
}

bool FUID::generate() {
    uint8 random[16];
    size_t filled = 0;
    while (filled < sizeof random) {
        ssize_t got = getrandom(random + filled, sizeof random - filled, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        filled += size_t(got);
    }
    // A version 4 GUID, as the system's GUID generator makes them: the version in the high nibble
    // of Data3 and the RFC 4122 variant in the top bits of byte 8.
    random[7] = uint8((random[7] & 0x0F) | 0x40);
    random[8] = uint8((random[8] & 0x3F) | 0x80);
    memcpy(data.bytes, random, 16);
    return true;
}

bool FUID::isValid() const {
    for (uint8 b : data.bytes)
        if (b) return true;
    return false;
}

uint32 FUID::getLong1() const {
    return LittleEndianBytes::read32(data.bytes);
}
uint32 FUID::getLong2() const {
    return uint32(LittleEndianBytes::read16(data.bytes + 4)) << 16 |
           LittleEndianBytes::read16(data.bytes + 6);
}
uint32 FUID::getLong3() const {
    return readBE32(data.bytes + 8);
}
uint32 FUID::getLong4() const {
    return readBE32(data.bytes + 12);
}

void FUID::from4Int(uint32 l1, uint32 l2, uint32 l3, uint32 l4) {
    data = makeTUID(l1, l2, l3, l4);
}

void FUID::to4Int(uint32& l1, uint32& l2, uint32& l3, uint32& l4) const {
    l1 = getLong1();
    l2 = getLong2();
    l3 = getLong3();
    l4 = getLong4();
}

void FUID::toTUID(TUID& out) const {
    out = data;
}

void FUID::toString(char8* out) const {
    if (!out) return;
    snprintf(out, 33, "%08X%04X%04X", LittleEndianBytes::read32(data.bytes),
             LittleEndianBytes::read16(data.bytes + 4), LittleEndianBytes::read16(data.bytes + 6));
    for (int i = 8; i < 16; i++) snprintf(out + 16 + (i - 8) * 2, 3, "%02X", data.bytes[i]);
}

bool FUID::fromString(const char8* text) {
    if (!text || strlen(text) != 32) return false;
    TUID parsed{};
    LittleEndianBytes::write32(parsed.bytes, parseHex(text, 8));
    LittleEndianBytes::write16(parsed.bytes + 4, uint16(parseHex(text + 8, 4)));
    LittleEndianBytes::write16(parsed.bytes + 6, uint16(parseHex(text + 12, 4)));
    for (int i = 0; i < 8; i++) parsed.bytes[8 + i] = uint8(parseHex(text + 16 + i * 2, 2));
    data = parsed;
    return true;
}

void FUID::toRegistryString(char8* out) const {
    if (!out) return;
    snprintf(out, 39, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
             LittleEndianBytes::read32(data.bytes), LittleEndianBytes::read16(data.bytes + 4),
             LittleEndianBytes::read16(data.bytes + 6), data.bytes[8], data.bytes[9], data.bytes[10],
             data.bytes[11], data.bytes[12], data.bytes[13], data.bytes[14], data.bytes[15]);
}

bool FUID::fromRegistryString(const char8* text) {
    if (!text || strlen(text) != 38) return false;
    TUID parsed{};
    LittleEndianBytes::write32(parsed.bytes, parseHex(text + 1, 8));
    LittleEndianBytes::write16(parsed.bytes + 4, uint16(parseHex(text + 10, 4)));
    LittleEndianBytes::write16(parsed.bytes + 6, uint16(parseHex(text + 15, 4)));
    parsed.bytes[8] = uint8(parseHex(text + 20, 2));
    parsed.bytes[9] = uint8(parseHex(text + 22, 2));
    for (int i = 0; i < 6; i++) parsed.bytes[10 + i] = uint8(parseHex(text + 25 + i * 2, 2));
    data = parsed;
    return true;
}

void FUID::print(char8* out, int32 style) const {
    static constexpr const char8* kFormats[] = {
        "INLINE_UID (0x%08X, 0x%08X, 0x%08X, 0x%08X)",
        "DECLARE_UID (0x%08X, 0x%08X, 0x%08X, 0x%08X)",
        "FUID (0x%08X, 0x%08X, 0x%08X, 0x%08X)",
        "DECLARE_CLASS_IID (Interface, 0x%08X, 0x%08X, 0x%08X, 0x%08X)",
    };
    const char8* format = style >= 0 && style <= 2 ? kFormats[style] : kFormats[3];
    char8 buffer[128];
    char8* target = out ? out : buffer;
    // Every form fits in 128 characters; callers size their buffer for the longest.
    snprintf(target, sizeof buffer, format, getLong1(), getLong2(), getLong3(), getLong4());
    if (!out) fprintf(stderr, "%s\n", buffer);
}
