// Reading and writing unsigned integers stored least significant byte first, as the fields of
// RIFF chunks and BMP headers are, from and into a byte buffer whatever the machine's own order.
#pragma once

#include "sequencer/base/objects/ftypes.h"

namespace LittleEndianBytes {

inline uint16 read16(const uint8* bytes) {
    return static_cast<uint16>(bytes[0] | (bytes[1] << 8));
}

inline uint32 read32(const uint8* bytes) {
    return uint32(bytes[0]) | (uint32(bytes[1]) << 8) | (uint32(bytes[2]) << 16) | (uint32(bytes[3]) << 24);
}

inline void write16(uint8* bytes, uint16 value) {
    bytes[0] = uint8(value);
    bytes[1] = uint8(value >> 8);
}

inline void write32(uint8* bytes, uint32 value) {
    for (int32 i = 0; i < 4; i++) bytes[i] = uint8(value >> (8 * i));
}

} // namespace LittleEndianBytes
