// The binary bus record (`PluxOpBus::load`; the program reads this form and writes none), written
// by hand for the tests and the fuzz seeds: bus id, bus type, input and output arrangement, the
// name, the device-node version byte 0 without a preset, the child count and the children.
#pragma once

#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/streams/fmemorystream.h"

#include <optional>
#include <string>
#include <vector>

struct StoredBusRecord {
    int32 id = 7;
    int32 type = 1;
    std::vector<int32> input;
    std::vector<int32> output;
    std::string name = "Stored Bus";
    // The child count written instead of the number of children.
    std::optional<int32> storedCount;
    std::vector<StoredBusRecord> children;
};

inline void writeStoredBusRecord(FStream& stream, CmBinaryArchive& archive, const StoredBusRecord& record) {
    stream.writeInt32(record.id);
    stream.writeInt32(record.type);
    for (const std::vector<int32>* speakers : {&record.input, &record.output}) {
        stream.writeInt32(static_cast<int32>(speakers->size()));
        for (int32 type : *speakers) stream.writeInt32(type);
    }
    String(record.name.c_str()).writeToArchive(archive);
    stream.writeUChar8(0);
    stream.writeUChar8(0);
    stream.writeInt32(record.storedCount.value_or(static_cast<int32>(record.children.size())));
    for (const StoredBusRecord& child : record.children) writeStoredBusRecord(stream, archive, child);
}

// The whole record into a fresh stream, rewound.
inline void writeStoredBusRecord(FMemoryStream& stream, const StoredBusRecord& record) {
    {
        CmBinaryArchive archive(&stream, true);
        writeStoredBusRecord(stream, archive, record);
    }
    stream.rewind();
}
