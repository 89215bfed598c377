// The older binary form of an instrument slot: the insert slot's record (binaryslot.h), then,
// when that holds a plug-in, int16 channel-section version v and, when v is not 0 (v > 1: in a
// size-prefixed block), int32 count of input channels with that many entries (int16 present,
// then the channel record when present), and the same for the output channels. The program reads
// it only, so tests and the fuzz seeds compose it here. A present entry's record is given as its
// bytes (a stored bus record, tests/mixer/engine/busarrangementrecord.h, or anything to forge).
#pragma once

#include "tests/support/plugins/binaryslot.h"

#include <string>
#include <vector>

namespace binaryinstrumentslot {

struct Entry {
    bool present = false;
    std::string record;
};

struct Section {
    int16 version = 2;
    std::vector<Entry> inputs;
    std::vector<Entry> outputs;
    // Override the stored counts when not -1 (forged records).
    int32 statedInputs = -1;
    int32 statedOutputs = -1;
};

inline std::string sectionBytes(const Section& section) {
    FMemoryStream stream;
    stream.writeInt16(section.version);
    if (section.version != 0) {
        FStreamerSection block(stream);
        if (section.version > 1) block.beginWrite();
        const std::vector<Entry>* lists[] = {&section.inputs, &section.outputs};
        const int32 stated[] = {section.statedInputs, section.statedOutputs};
        for (int32 l = 0; l < 2; ++l) {
            stream.writeInt32(stated[l] >= 0 ? stated[l] : int32(lists[l]->size()));
            for (const Entry& entry : *lists[l]) {
                stream.writeInt16(entry.present ? 1 : 0);
                if (entry.present && !entry.record.empty())
                    stream.writeRaw(entry.record.data(), int64(entry.record.size()));
            }
        }
        if (section.version > 1) block.endWrite();
    }
    const auto* data = static_cast<const char*>(stream.getData());
    return std::string(data, data + stream.getSize());
}

// The slot with its section, followed by trailer.
inline std::string bytesOf(const binaryslot::Slot& slot, const Section& section,
                           const std::string& trailer = std::string()) {
    return binaryslot::bytesOf(slot, sectionBytes(section) + trailer);
}

} // namespace binaryinstrumentslot
