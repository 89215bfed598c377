// `Plux::PresetArchive`, the reader and writer of plug-in preset files (".pluxpreset").
//
// Little-endian throughout: a 48-byte header ("PLX3", int32 version 1, the class id as 32
// upper-case hexadecimal digits, the int64 offset of the chunk list at byte 40), the chunk
// bodies from byte 48, and the chunk list ("List", int32 count, 20-byte entries {id, int64
// offset, int64 size}). At most kMaxEntries entries are recorded. A file is outside data: offsets
// and sizes are 64-bit, and an entry with a negative offset or size, or one that reaches past the
// end of the stream, is not recorded. The archive holds a reference on its stream for its life
// and allocates nothing; one thread at a time.
#pragma once

#include "sequencer/base/objects/fuid.h"

class IPluxStream;

namespace Plux {

class PresetArchive {
public:
    // The chunk types, in the order of the archive's type table.
    enum ChunkType : int32 {
        kHeader = 0,
        kComponentState = 1,
        kControllerState = 2,
        kProgramData = 3,
        kMetaInfo = 4,
        kChunkList = 5,
        kNumChunkTypes = 6
    };

    using ChunkID = char8[4];

    struct Entry {
        ChunkID id;
        int64 offset;
        int64 size;
    };

    static constexpr int32 kMaxEntries = 128;
    static constexpr int32 kFormatVersion = 1;
    static constexpr int64 kHeaderSize = 48;
    static constexpr int64 kListOffsetPosition = 40;
    static constexpr int32 kEntrySize = 20;

    explicit PresetArchive(IPluxStream* stream);
    virtual ~PresetArchive();
    PresetArchive(const PresetArchive&) = delete;
    PresetArchive& operator=(const PresetArchive&) = delete;

    // The 4-character id of a chunk type.
    static const ChunkID& getChunkId(ChunkType type);

    // Reading.
    bool readChunkList();
    const FUID& getClassId() const { return classId; }
    void setClassId(const FUID& id) { classId = id; }
    // The first entry of that type, or null.
    const Entry* getEntry(ChunkType type) const;
    const Entry* getLastEntry() const;
    int32 getEntryCount() const { return entryCount; }
    // Without a buffer: size becomes the "Info" chunk's size, true when it is above 0. With a
    // buffer: reads size bytes of it and writes back the count read. False without "Info".
    bool readMetaInfo(char8* buffer, int32& size);

    // Writing.
    bool writeHeader();
    bool writeChunk(const void* data, int32 size, ChunkType type);
    // Positions the stream where an "Info" chunk is (re)written: over the old one, which must be
    // the last chunk and is dropped from the list, else after the last chunk, else at 48.
    bool prepareMetaInfoUpdate();
    // Size -1 takes the text up to its terminator; refuses an existing "Info" unless forced.
    bool writeMetaInfo(const char8* xml, int32 size = -1, bool force = false);
    bool writeChunkList();

    // Low level; each is true only when the full count was transferred or the stream landed.
    bool beginChunk(Entry& entry, ChunkType type);
    bool endChunk(Entry& entry);
    bool readEqualId(const ChunkID& id);
    bool readId(ChunkID& id);
    bool readInt32(int32& value);
    bool readSize(int64& value);
    bool writeInt32(int32 value);
    bool writeSize(int64 value);
    bool writeId(const ChunkID& id);
    bool seekTo(int64 position);

protected:
    IPluxStream* stream;
    FUID classId;
    Entry entries[kMaxEntries];
    int32 entryCount = 0;
};

} // namespace Plux
