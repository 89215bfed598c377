// `RiffChunk`: the chunk type a RIFF file handler tells the chunk list (`FChunkList`) about: four
// id bytes as they stand, then a little-endian 32-bit data size that leaves the header out. For
// the chunk list's tests, mutation test and fuzz harness. Header only; any thread.
#pragma once

#include "sequencer/foundation/streams/fchunklist.h"
#include "sequencer/foundation/streams/fstream.h"

#include <cstring>

class RiffChunk : public FChunkType {
public:
    explicit RiffChunk(const char* text) { std::memcpy(id, text, 4); }
    bool equals(const FChunkType* other) const override {
        const auto* riff = dynamic_cast<const RiffChunk*>(other);
        return riff && std::memcmp(riff->id, id, 4) == 0;
    }
    uint16 getIdSize() const override { return 4; }
    bool writeId(FStream* stream) const override { return stream->writeRaw(id, 4) == 4; }
    uint16 getSizeFieldSize() const override { return 4; }
    bool writeSize(FStream* stream, const int64& size) const override {
        const uint8 bytes[4] = {uint8(size), uint8(size >> 8), uint8(size >> 16), uint8(size >> 24)};
        return stream->writeRaw(bytes, 4) == 4;
    }
    bool sizeIncludesHeader() const override { return false; }
    char id[4];
};
