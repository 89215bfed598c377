// The older binary record of a patcher's connection tables (`PluxOpPatcher::load`; the program
// reads this form and writes none), written by hand for the tests and the fuzz seeds: the
// device-node record header (title, version byte 0, no preset), an unused int32, the byte length
// of the rest, the previous patcher's output entries and the input entries. Each entry is an
// int32 speaker type, an int32 connection count and per connection an int32 ID (-2 this patcher
// or the previous one, 0 the inner operator) and an int32 speaker type.
#pragma once

#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/streams/fmemorystream.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct StoredPatcherEntry {
    StoredPatcherEntry(int32 speaker, std::vector<std::pair<int32, int32>> connections)
        : speaker(speaker), connections(std::move(connections)) {}

    int32 speaker = 0;
    // ID and speaker type of each connection.
    std::vector<std::pair<int32, int32>> connections;
    // The connection count written instead of the number of connections.
    std::optional<int32> storedCount;
};

struct StoredPatcherRecord {
    std::string title = "Patcher";
    std::vector<StoredPatcherEntry> previousOutputs;
    std::vector<StoredPatcherEntry> inputs;
    // Written instead of the real counts and length when set.
    std::optional<int32> storedPreviousCount;
    std::optional<int32> storedInputCount;
    std::optional<int32> storedLength;
    // Bytes inside the record after the entries (a later version's additions).
    int32 paddingBytes = 0;
    // Bytes of the record that are not written (a cut file).
    int32 cutBytes = 0;
};

inline void writeStoredPatcherEntries(FMemoryStream& body, const std::vector<StoredPatcherEntry>& entries,
                                      std::optional<int32> storedCount) {
    body.writeInt32(storedCount.value_or(static_cast<int32>(entries.size())));
    for (const StoredPatcherEntry& entry : entries) {
        body.writeInt32(entry.speaker);
        body.writeInt32(entry.storedCount.value_or(static_cast<int32>(entry.connections.size())));
        for (const auto& [id, speaker] : entry.connections) {
            body.writeInt32(id);
            body.writeInt32(speaker);
        }
    }
}

// The record at the stream's position, followed by the marker int32 when given.
inline void writeStoredPatcherRecord(FMemoryStream& stream, const StoredPatcherRecord& record,
                                     std::optional<int32> marker = std::nullopt) {
    FMemoryStream body;
    body.setByteOrder(stream.getByteOrder());
    writeStoredPatcherEntries(body, record.previousOutputs, record.storedPreviousCount);
    writeStoredPatcherEntries(body, record.inputs, record.storedInputCount);
    for (int32 i = 0; i < record.paddingBytes; ++i) body.writeUChar8(0xEE);
    const int32 length = static_cast<int32>(body.getSize());
    {
        CmBinaryArchive archive(&stream, true);
        String(record.title.c_str()).writeToArchive(archive);
    }
    stream.writeUChar8(0);
    stream.writeUChar8(0);
    stream.writeInt32(0);
    stream.writeInt32(record.storedLength.value_or(length));
    stream.writeRaw(body.getData(), length - std::min(record.cutBytes, length));
    if (marker && record.cutBytes == 0) stream.writeInt32(*marker);
}
