/*
 * Copies between memory streams and strings by explicit length, so zero bytes inside the content
 * survive, and makes repeatable random bytes.
 */
#include "tests/support/bytes.h"

#include "sequencer/foundation/streams/fmemorystream.h"

#include <random>

std::string streamBytes(FMemoryStream& stream) {
    return std::string(static_cast<const char*>(stream.getData()), static_cast<size_t>(stream.getSize()));
}

void fillStream(FMemoryStream& stream, const std::string& bytes) {
    stream.reset();
    stream.writeRaw(bytes.data(), static_cast<int64>(bytes.size()));
    stream.rewind();
}

std::string randomBytes(size_t n, uint32 seed) {
    std::mt19937 random(seed);
    std::string out(n, '\0');
    // Each byte keeps the low eight bits of one generator draw.
    for (auto& c : out) c = static_cast<char>(random());
    return out;
}
