// Chunk lists of RIFF-family files: `FChunkType` (what a handler tells about its chunk layout),
// `FChunkInfo` (one chunk: type, offset, size) and `FChunkList`, which keeps a file's chunks in
// file order and manages the free space inside the file as filler chunks.
//
// Audio file handlers rewrite metadata in place with it: chunks they drop become fillers, new
// chunk data goes into the smallest filler that holds it exactly or with room for a filler
// header after it, neighbouring fillers merge, movable chunks move down into filler space, and
// trailing free space is cut off. Fixed chunks (the audio data) never move. The list owns its
// chunk records; the chunk types belong to the handler and outlive the list. One thread per list
// and file.
#pragma once

#include "sequencer/foundation/containers/cmlinkedlist.h"

class FStream;
class FMemoryStream;

class FChunkType {
public:
    virtual ~FChunkType() = default;
    // Same chunk id.
    virtual bool equals(const FChunkType* other) const = 0;
    virtual uint16 getIdSize() const = 0;
    virtual bool writeId(FStream* stream) const = 0;
    virtual uint16 getSizeFieldSize() const = 0;
    virtual bool writeSize(FStream* stream, const int64& size) const = 0;
    // True when the stored size counts the id and size fields too.
    virtual bool sizeIncludesHeader() const = 0;
};

class FChunkInfo : public CmObject {
public:
    FOBJECT_TYPE(FChunkInfo, CmObject)

    FChunkInfo(FChunkType* type, int64 offset, int64 size) : type(type), offset(offset), size(size) {}
    CmObject* clone() const override;

    // The size field for n data bytes.
    void setDataSize(int64 n);
    bool writeId(FStream* stream) const { return type && type->writeId(stream); }
    bool writeSize(FStream* stream) const { return type && type->writeSize(stream, size); }

    FChunkType* type;
    int64 offset;
    // The value of the size field.
    int64 size;
    uint8 fixed = 0;
};

class FChunkList : public CmLinkedList {
public:
    FChunkList(FChunkType* filler, uint16 alignment);

    FChunkInfo* addChunk(FChunkType* type, int64 offset, int64 size);
    FChunkInfo* findChunk(const FChunkType* type) const;
    FChunkInfo* chunkAt(int32 index) const;

    int64 getDataOffset(const FChunkInfo* chunk) const;
    int64 getDataSize(const FChunkInfo* chunk) const;
    // The end of the last chunk; 0 for an empty list.
    int64 getEnd() const;
    int64 getAlignedEnd(const FChunkInfo* chunk) const;
    int64 getCapacity(const FChunkInfo* chunk) const;
    int64 getHeaderLength() const;
    bool isFiller(const FChunkInfo* chunk) const;

    // Every chunk of the type becomes a filler, in the file and in the list.
    void blankChunks(FStream* stream, const FChunkType* type);
    // Writes a chunk holding data's bytes, in filler space when one fits; null when the stream
    // could not be positioned or written.
    FChunkInfo* placeChunk(FStream* stream, FChunkType* type, FMemoryStream* data);
    // Merges fillers and moves movable chunks down until nothing changes; false on a stream
    // failure.
    bool compact(FStream* stream);
    // Drops what lies beyond length from the list; the file is not touched.
    void truncate(int64 length);
    // Removes a trailing filler and cuts a file stream at its offset.
    void cutTrailingFiller(FStream* stream);
    bool padToAlignment(FStream* stream);

private:
    int64 align(int64 value) const;
    bool writeSpaces(FStream* stream, int64 count);
    bool writeZeros(FStream* stream, int64 count);
    bool writeFillerHeader(FStream* stream, FChunkInfo* chunk);
    // 1 when a pair merged, 0 when none did, -1 on a stream failure.
    int32 mergeFillers(FStream* stream);
    int32 moveIntoFiller(FStream* stream);

    uint8 copyBuffer[1024];
    FChunkType* filler;
    uint16 alignment;
};
