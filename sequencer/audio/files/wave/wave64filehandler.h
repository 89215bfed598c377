// `Wave64FileHandler`, the format handler of Wave64 files (the 64-bit RIFF form whose chunks are
// named by 16-byte GUIDs, whose 64-bit sizes count their 24-byte header and whose chunks start on
// 8-byte boundaries), and `Wave64ChunkID`, the chunk type through which it lets a chunk list
// rearrange a file's metadata.
//
// The "fmt " rules, the "bext" payload and the iXML document are those of Wave files; loops are
// kept in a marker chunk. Other readers decode every byte after the "data" payload as samples, so
// a new file holds every chunk before "data" and nothing after it: the header reserves a filler
// before "data" that `finishHeader` puts the iXML document into. A document too large for the
// room before "data" is left out and the finish reports it. Files of other programs with chunks
// after "data" still read, and finishing them keeps those chunks.
//
// Reading is tolerant (interrupted recordings, files cut short) and never writes; counts read
// from a chunk never reach beyond it, and a size that cannot hold a chunk header ends the walk.
//
// Owned by its `AudioFile`, used by the thread that owns the file (header reads under the header
// lock).
#pragma once

#include "sequencer/audio/files/audiofilehandler.h"
#include "sequencer/base/objects/fuid.h"
#include "sequencer/foundation/streams/fchunklist.h"

class FFileType;

// A Wave64 chunk id: a GUID in its stored byte order (the first three groups little-endian) and
// a 64-bit size that counts the 24-byte header.
class Wave64ChunkID : public FChunkType {
public:
    // From the 16 bytes as the file stores them.
    explicit Wave64ChunkID(const uint8* stored) : id(stored) {}

    bool equals(const FChunkType* other) const override;
    uint16 getIdSize() const override { return 16; }
    bool writeId(FStream* stream) const override;
    uint16 getSizeFieldSize() const override { return 8; }
    bool writeSize(FStream* stream, const int64& size) const override;
    bool sizeIncludesHeader() const override { return true; }

    FUID id;
};

class Wave64FileHandler : public AudioFileHandler {
public:
    FOBJECT_TYPE(Wave64FileHandler, AudioFileHandler)

    // The chunk GUIDs as stored in the file.
    struct Guid {
        uint8 bytes[16];
    };
    static const Guid kRiff;
    static const Guid kWave;
    static const Guid kFormat;
    static const Guid kData;
    static const Guid kJunk;
    static const Guid kMarker;
    static const Guid kBext;
    static const Guid kIXml;

    // A chunk header: the GUID and the 64-bit size.
    static constexpr int64 kHeaderSize = 24;
    // The riff header with the form GUID.
    static constexpr int64 kFormHeaderSize = 40;
    // A marker entry: index, start, length and a count of trailing bytes, four int64.
    static constexpr int64 kMarkerEntrySize = 32;
    // A new marker chunk has room for at least this many loops.
    static constexpr int64 kMarkerMinEntries = 4;
    // The least room a new file keeps before "data" for its iXML document (header included).
    static constexpr int64 kMinIXmlReserve = 8192;
    // Marker entries read at most (the chunk's own size bounds them first).
    static constexpr int64 kMaxMarkerEntries = 4096;

    explicit Wave64FileHandler(AudioFile* file) : AudioFileHandler(file) {}

    // Registers the file type, the content sniffer and the handler (once; true). Also run as the
    // start-up procedure "Wave64FileHandler".
    static bool registerWave64Files();
    static FFileType* getWave64FileType();
    // The content sniffer: the Wave64 type for the first bytes of a file, or null.
    static FFileType* detectWave64File(const void* data, int32 size);

    CmObject* clone() const override;

    // Reading.
    bool parseHeader(FStream& stream) override;
    int64 getDataOffset() override { return dataOffset; }

    // Writing. updateSizes, while the samples are written: the "data" and riff sizes of the frames
    // written so far; no other byte changes and the stream position is kept. False when the file
    // holds no header this handler wrote or the sizes could not be written.
    bool canStoreMetadata() override { return true; }
    AUDIO_FILE_WRITER_OPS(FDECLARE_OVERRIDE)

private:
    // finishHeader's work, on the file's stream or on a header window over it.
    bool finishHeaderOn(FStream& stream);
    // Reads the marker payload of size bytes at the stream position into the file's loops.
    void readMarkers(FStream& stream, int64 size);
    // Rewrites count and loops of the marker chunk at offset of size bytes (header included).
    bool rewriteMarkers(FStream& stream, int64 offset, int64 size);
    // Rewrites the "fmt " fields after the tag from the attributes.
    void rewriteFormat(FStream& stream, int64 payload, int64 size);
    // The size of the filler a new header reserves for the iXML document (header included).
    int64 iXmlReserve();

    int64 dataOffset = 0;
    // Where writeHeader put the "data" header; -1 when unknown.
    int64 dataHeaderOffset = -1;
};
