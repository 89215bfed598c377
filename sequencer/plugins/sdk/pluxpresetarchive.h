// `Plux::PresetArchive`, the reader and writer of plug-in preset files (".pluxpreset"), with the
// read-only chunk window through which a stored chunk is handed to a plug-in and a stream over a
// C runtime file.
//
// Little-endian throughout: a 48-byte header ("PLX3", int32 version 1, the class id as 32
// upper-case hexadecimal digits, the int64 offset of the chunk list at byte 40), the chunk
// bodies from byte 48, and the chunk list ("List", int32 count, 20-byte entries {id, int64
// offset, int64 size}). At most kMaxEntries entries are recorded. A file is outside data: offsets
// and sizes are 64-bit, and an entry with a negative offset or size, or one that reaches past the
// end of the stream, is not recorded, so no chunk window ever reaches outside the file. The
// archive holds a reference on its stream for its life and allocates nothing but the chunk
// windows it hands out; one thread at a time.
//
// Plain C++ over the interface header: the same source builds into the program and into plug-in
// modules. A call into a plug-in or a stream counts as accepted when it answers ok or not
// implemented.
#pragma once

#include "sequencer/foundation/streams/ipluxstream.h"

#include <atomic>
#include <cstdio>

class IPluxComponent;
class IPluxEditController;
class IPluxProgramListData;
class IPluxUnitData;
class IPluxUnitInfo;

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
    static constexpr int64 kClassIdPosition = 8;
    static constexpr int32 kClassIdTextSize = 32;
    static constexpr int64 kListOffsetPosition = 40;
    static constexpr int32 kEntrySize = 20;
    // The block in which program data is copied from a source stream.
    static constexpr int32 kCopyBlockSize = 8192;

    explicit PresetArchive(IPluxStream* stream);
    virtual ~PresetArchive();
    PresetArchive(const PresetArchive&) = delete;
    PresetArchive& operator=(const PresetArchive&) = delete;

    // The 4-character id of a chunk type.
    static const ChunkID& getChunkId(ChunkType type);

    // The class id's text: 32 upper-case digits, the first group of 8, two of 4, then the last
    // 8 bytes of 2 each, as ids are printed; out holds 33 characters. Reading accepts lower case
    // too; any text but exactly 32 hexadecimal digits gives false and the all-zero id.
    static void classIdToText(const TUID& id, char8* out);
    static bool classIdFromText(const char8* text, TUID& id);

    // Reading.
    bool readChunkList();
    const TUID& getClassId() const { return classId; }
    void setClassId(const TUID& id) { classId = id; }
    // The first entry of that type, or null.
    const Entry* getEntry(ChunkType type) const;
    const Entry* getLastEntry() const;
    int32 getEntryCount() const { return entryCount; }
    // The "Comp" chunk to the component's, or to the controller's component-state setter; the
    // "Cont" chunk to the controller's state setter. False without the chunk or when the setter
    // does not accept it.
    bool restoreComponentState(IPluxComponent* component);
    bool restoreComponentState(IPluxEditController* controller);
    bool restoreControllerState(IPluxEditController* controller);
    // The "Prog" chunk after its leading id to the program-list data (the stored list id, when
    // expectedListId is given it must match), the unit data (the same with the unit id), or the
    // unit info (the stored id must equal listOrUnitId; programIndex may be -1).
    bool restoreProgramData(IPluxProgramListData* data, const int32* expectedListId, int32 programIndex);
    bool restoreProgramData(IPluxUnitData* data, const int32* expectedUnitId);
    bool restoreProgramData(IPluxUnitInfo* info, int32 listOrUnitId, int32 programIndex);
    // Without a buffer: size becomes the "Info" chunk's size, true when it is above 0. With a
    // buffer: reads size bytes of it and writes back the count read. False without "Info".
    bool readMetaInfo(char8* buffer, int32& size);
    bool seekToComponentState();
    bool seekToControllerState();
    // Positions the stream after the "Prog" chunk's leading id, which it reads into listId.
    bool prepareRestoreProgramData(int32& listId);

    // Writing.
    bool writeHeader();
    bool storeComponentState(IPluxComponent* component);
    bool storeControllerState(IPluxEditController* controller);
    // A "Prog" chunk of the id and everything the source delivers, or what the program-list or
    // unit data writes. Program data is written alone right after a fresh header: false when the
    // archive already records a chunk (the header would be written over it).
    bool storeProgramData(IPluxStream* source, int32 listId);
    bool storeProgramData(IPluxProgramListData* data, int32 listId, int32 programIndex);
    bool storeProgramData(IPluxUnitData* data, int32 unitId);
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

    // A whole preset: header, "Comp", "Cont" with a controller, "Info" with a text, and the
    // list; false at the first step that fails, and then no list is written.
    static bool savePreset(IPluxStream* stream, const TUID& classId, IPluxComponent* component,
                           IPluxEditController* controller = nullptr, const char8* xml = nullptr,
                           int32 xmlSize = -1);
    // Reads a preset of that class into the component and the controller; a preset of another
    // class is refused before either is touched.
    static bool loadPreset(IPluxStream* stream, const TUID& classId, IPluxComponent* component,
                           IPluxEditController* controller = nullptr);

protected:
    bool seekToEntry(ChunkType type);
    bool writeProgramChunk(int32 id, IPluxStream* source, IPluxProgramListData* listData, int32 programIndex,
                           IPluxUnitData* unitData);
    // Finds the "Prog" chunk, reads its id and opens the window after it (null on failure).
    IPluxStream* openProgramWindow(int32& storedId);

    IPluxStream* stream;
    TUID classId{};
    Entry entries[kMaxEntries];
    int32 entryCount = 0;
};

// A read-only window of another stream: offset and size within the source, a position within
// the window. Reads never deliver a byte outside the window; lengths are 64-bit, so windows above
// 2 GiB read whole. Holds a reference on the source; reference counting is atomic.
class PresetChunkStream : public IPluxStream {
public:
    // Starts with one reference, the creator's.
    PresetChunkStream(IPluxStream* source, int64 offset, int64 size);

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override;
    uint32 release() override;
    tresult read(void* buffer, int32 numBytes, int32* numBytesRead) override;
    tresult write(const void* buffer, int32 numBytes, int32* numBytesWritten) override;
    tresult seek(int64 position, int32 mode, int64* result) override;
    tresult tell(int64* position) override;

protected:
    virtual ~PresetChunkStream();

    std::atomic<int32> refCount{1};
    IPluxStream* source;
    int64 windowOffset;
    int64 windowSize;
    int64 position = 0;
};

// A stream over a C runtime file. None of the program's own paths opens one; it is offered to
// plug-ins and tools beside the archive.
class PresetFileStream : public IPluxStream {
public:
    // The file opened with the C runtime's mode text, with one reference; null when it does not
    // open.
    static IPluxStream* open(const char8* path, const char8* mode);

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override;
    uint32 release() override;
    tresult read(void* buffer, int32 numBytes, int32* numBytesRead) override;
    tresult write(const void* buffer, int32 numBytes, int32* numBytesWritten) override;
    tresult seek(int64 position, int32 mode, int64* result) override;
    tresult tell(int64* position) override;

protected:
    explicit PresetFileStream(std::FILE* file);
    virtual ~PresetFileStream();

    std::atomic<int32> refCount{1};
    std::FILE* file;
};

} // namespace Plux
