// The older binary form of an insert slot, as projects of the older program generation hold it.
// The program reads it only (a slot writes nothing into a binary archive), so tests and the fuzz
// seeds compose it here, field by field:
//
//   int32 version; a size-prefixed block of: int16 has-plug-in, and when 1: the id string record
//   and, when it is not empty, int32 on, bypass, program and state size, the state bytes, two
//   speaker arrangements (int32 count 0 each); then int16 has-patcher (0); version > 1: a string
//   record; version > 2: three int16 values.
//
// `idStringOf` gives the current id string form of a class id ("V3", the 32 digits in the byte
// order of the older generation, then the name).
#pragma once

#include "sequencer/base/objects/fuid.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/foundation/streams/fstreamer.h"

#include <string>
#include <utility>

namespace binaryslot {

inline std::string idStringOf(const FUID& classId, const std::string& name) {
    char8 digits[40] = {};
    classId.toString(digits);
    std::string text(digits, 32);
    auto swapPairs = [&text](size_t a, size_t b) {
        std::swap(text[a], text[b]);
        std::swap(text[a + 1], text[b + 1]);
    };
    swapPairs(0, 6);
    swapPairs(2, 4);
    swapPairs(8, 10);
    swapPairs(12, 14);
    return "V3" + text + name;
}

struct Slot {
    int32 version = 3;
    // False: no plug-in stored (has-plug-in 0). An empty id string ends the slot after it.
    bool storesPlugin = true;
    std::string idString;
    int32 on = 1;
    int32 bypass = 0;
    int32 program = 0;
    std::string state;
    // Overrides the state size field when not -1 (forged records).
    int32 statedSize = -1;
    int16 option = 0;
};

// The slot in its binary form, followed by trailer (bytes of whatever the archive holds next).
inline std::string bytesOf(const Slot& slot, const std::string& trailer = std::string()) {
    FMemoryStream stream;
    stream.writeInt32(slot.version);
    FStreamerSection block(stream);
    block.beginWrite();
    stream.writeInt16(slot.storesPlugin ? 1 : 0);
    if (slot.storesPlugin) stream.writeStringRecord(slot.idString.c_str());
    if (slot.storesPlugin && !slot.idString.empty()) {
        stream.writeInt32(slot.on);
        stream.writeInt32(slot.bypass);
        stream.writeInt32(slot.program);
        stream.writeInt32(slot.statedSize >= 0 ? slot.statedSize : int32(slot.state.size()));
        if (!slot.state.empty()) stream.writeRaw(slot.state.data(), int64(slot.state.size()));
        stream.writeInt32(0);
        stream.writeInt32(0);
    }
    stream.writeInt16(0);
    if (slot.version > 1) stream.writeStringRecord("");
    if (slot.version > 2) {
        stream.writeInt16(0);
        stream.writeInt16(0);
        stream.writeInt16(slot.option);
    }
    block.endWrite();
    if (!trailer.empty()) stream.writeRaw(trailer.data(), int64(trailer.size()));
    const auto* data = static_cast<const char*>(stream.getData());
    return std::string(data, data + stream.getSize());
}

} // namespace binaryslot
