// `PSysexChunk`, the bytes of one system-exclusive message, and `PSysexEvent`, the MIDI event
// that carries one (shared by its copies).
//
// A chunk is read from stored data in two forms: the binary one (a byte count, the same count
// again, the bytes) and the attribute one (numbered "ChunkSize"/"Chunk" pairs). Both check
// stored counts against what is really there before anything is allocated and report false for
// a record that is cut, forged or too large. One thread at a time.
#pragma once

#include "sequencer/base/containers/cmbuffer.h"
#include "sequencer/mixer/midi/events/pmidievent.h"

class PSysexChunk : public CmObject {
public:
    CMOBJECT_CLASS(PSysexChunk, CmObject)

    // The buffer grows in steps of this many bytes.
    static constexpr uint32 kGrowStep = 32;
    // The most bytes setData looks through for the closing 0xF7 of data given without a length.
    static constexpr int32 kMaxScan = 1 << 20;

    PSysexChunk();
    PSysexChunk(const PSysexChunk& other);
    PSysexChunk& operator=(const PSysexChunk&) = delete;

    CmObject* clone() const override { return new PSysexChunk(*this); }

    // Appends length bytes; a length below 1 takes the bytes up to and including the first
    // 0xF7 (the data must hold one; at most kMaxScan bytes are looked at). False for null data,
    // a missing 0xF7 or no memory.
    bool setData(const void* data, int32 length);
    bool append(uint8 byte);
    bool append(const void* data, int32 length);
    void clear();
    // 0 beyond the end.
    uint8 getByte(int32 index) const;
    int32 getLength() const { return int32(bytes.getFillSize()); }
    // The bytes in use are the first getLength of the buffer.
    const CmBuffer& getBuffer() const { return bytes; }
    // The last byte is 0xF7.
    bool isComplete() const;

    // uint32 count, the count again, the bytes.
    bool save(CmArchive& archive) override;
    // False, the bytes unchanged, for a count beyond what the stream holds or a second value
    // above the count.
    bool load(CmArchive& archive) override;
    // "ChunkSize0" and "Chunk0".
    bool storeAttributes(FAttributes& attributes) override;
    // Appends the chunks "ChunkCounter" names (1 when missing), in order; stops at the first one
    // that is missing or whose "ChunkSize" is beyond its bytes, keeping what came before, and
    // then answers false.
    bool restoreAttributes(FAttributes& attributes) override;

private:
    CmBuffer bytes;
};

class PSysexEvent : public PMidiEvent {
public:
    CMOBJECT_CLASS(PSysexEvent, PMidiEvent)

    // Status 0xF0 without chunk.
    PSysexEvent();
    // Status 0xF0 with a new chunk holding the data (see PSysexChunk::setData).
    PSysexEvent(const char8* data, int32 length);
    // Status 0xF0 sharing the chunk (a reference added; null: none).
    explicit PSysexEvent(PSysexChunk* chunk);
    // Shares the chunk.
    PSysexEvent(const PSysexEvent& other);
    ~PSysexEvent() override;

    CmObject* clone() const override { return new PSysexEvent(*this); }

    // Null until data is set.
    PSysexChunk* getChunk() const { return static_cast<PSysexChunk*>(getPayload()); }
    // Each makes the chunk on first use.
    bool setData(const void* data, int32 length);
    bool appendByte(int32 byte);
    bool append(const void* data, int32 length);
    // The byte count; 0 without chunk. (getLength is the event's length in time.)
    int32 getDataLength() const;
    // The chunk's buffer, or an empty one without chunk.
    const CmBuffer& getData() const;
    // 0 outside the bytes.
    uint8 getByte(int32 index) const;
    // The last byte is 0xF7; false without chunk or bytes.
    bool isComplete() const;

private:
    PSysexChunk* ensureChunk();
};
