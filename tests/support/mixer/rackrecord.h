// `rackRecord`: the bytes of a binary rack record as an older project keeps it (the rack only
// reads the form): int32 version, an int32 size and then, inside that block, the rack bypass
// value (int32), the first post-fader index, the stored slot count and the slots' own records,
// given as bytes. sizeDelta shifts the block's size away from its content (a forged size);
// trailing bytes come behind the block.
//
// `slotRecord`: one slot's record written by the slot's own binary writer.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/streams/fmemorystream.h"

#include <string>
#include <vector>

namespace rackrecord {

struct Record {
    int32 version = 1;
    int32 bypass = 0;
    int32 firstPostFader = 6;
    int32 storedCount = -1; // -1: the number of slot records given
    std::vector<std::string> slots;
    int32 sizeDelta = 0;
    std::string trailing;
};

inline std::string recordBytes(FMemoryStream& stream) {
    const auto* bytes = static_cast<const char*>(stream.getData());
    return bytes ? std::string(bytes, bytes + stream.getSize()) : std::string();
}

inline std::string slotRecord(CmObject& slot) {
    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        slot.save(writer);
    }
    return rackrecord::recordBytes(stream);
}

inline std::string rackRecord(const Record& record) {
    FMemoryStream block;
    block.writeInt32(record.bypass);
    block.writeInt32(record.firstPostFader);
    block.writeInt32(record.storedCount >= 0 ? record.storedCount : int32(record.slots.size()));
    for (const std::string& slot : record.slots) block.write(slot.data(), int32(slot.size()), nullptr);
    const std::string content = rackrecord::recordBytes(block);
    FMemoryStream stream;
    stream.writeInt32(record.version);
    stream.writeInt32(int32(content.size()) + record.sizeDelta);
    stream.write(content.data(), int32(content.size()), nullptr);
    stream.write(record.trailing.data(), int32(record.trailing.size()), nullptr);
    return rackrecord::recordBytes(stream);
}

} // namespace rackrecord
