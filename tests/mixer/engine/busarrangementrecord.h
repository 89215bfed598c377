// The stored bus record of instrument outputs (`PLUXChannel::readBusArrangement`; the program
// reads this form and writes none), written by hand for the tests and the fuzz seeds: the bus
// name as a text value, the version, then a size block with a text, a flag and, when the flag is
// set, a binary bus record.
#pragma once

#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "tests/audio/graph/storedbusrecord.h"

struct BusArrangementRecord {
    // Versions at or below 0x5FFFFFFF are older than the size block.
    int32 version = 0x60000000;
    bool withBus = true;
    StoredBusRecord bus;
    // The size block's count instead of the real one (-1: the real one).
    int32 forgedSize = -1;
    // Bytes cut from the end.
    int32 cut = 0;
    // A word after the block (the next record).
    bool trailer = false;
};

// The word a trailer carries.
constexpr int32 kBusArrangementTrailer = 0x7EADBEEF;

// The record into a fresh stream, rewound.
inline void writeBusArrangementRecord(FMemoryStream& stream, const BusArrangementRecord& record) {
    {
        CmBinaryArchive archive(&stream, true);
        auto name = SharedPtr<UStringValue>::adopt(new UStringValue);
        name->save(archive);
        stream.writeInt32(record.version);
        int64 sizeAt = 0;
        stream.tell(&sizeAt);
        stream.writeInt32(0);
        String("Instrument Out").writeToArchive(archive);
        stream.writeInt16(record.withBus ? 1 : 0);
        if (record.withBus) writeStoredBusRecord(stream, archive, record.bus);
        int64 end = 0;
        stream.tell(&end);
        const int32 size = record.forgedSize >= 0 ? record.forgedSize : static_cast<int32>(end - sizeAt - 4);
        stream.seek(sizeAt, FStream::kSeekSet, nullptr);
        stream.writeInt32(size);
        stream.seek(end, FStream::kSeekSet, nullptr);
        if (record.trailer) stream.writeInt32(kBusArrangementTrailer);
    }
    if (record.cut > 0) {
        int64 size = 0;
        stream.tell(&size);
        stream.setStreamSize(size - record.cut);
    }
    stream.rewind();
}
