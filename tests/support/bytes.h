// Bytes for stream tests: a memory stream's content as a std::string, a memory stream filled
// from one, and reproducible random bytes. Any thread.
#pragma once

#include "sequencer/base/objects/ftypes.h"

#include <cstddef>
#include <string>

class FMemoryStream;

// Everything the stream holds, whatever its position.
std::string streamBytes(FMemoryStream& stream);
// Replaces the stream's content with bytes and rewinds it.
void fillStream(FMemoryStream& stream, const std::string& bytes);
// n bytes from a Mersenne twister started at seed: the same bytes on every run.
std::string randomBytes(size_t n, uint32 seed);

// The bytes with the class version recorded for className set to version (unchanged when the
// class is not recorded).
inline std::string withRecordedClassVersion(std::string bytes, const char* className, int16 version) {
    const std::string name(className, std::char_traits<char>::length(className) + 1);
    const size_t at = bytes.find(name);
    if (at == std::string::npos || at + name.size() + 2 > bytes.size()) return bytes;
    bytes[at + name.size()] = char(version & 0xFF);
    bytes[at + name.size() + 1] = char((version >> 8) & 0xFF);
    return bytes;
}
