// `WaveFileHandler`, the format handler of RIFF "WAVE" files, of their 64-bit form RF64 (form
// "RF64" with a "ds64" size chunk) and of Broadcast Wave files (a "bext" chunk), and `WaveChunkID`,
// the chunk type through which it lets a chunk list rearrange a file's metadata.
//
// Reading (wavefilereading.cpp) is tolerant: chunks with or without pad bytes, sizes never written
// because a recording was interrupted, and files cut short all open, with the frames really
// present; counts read from a chunk never reach beyond that chunk. Opening never writes.
//
// Writing (wavefilewriting.cpp): a new file gets a header for an empty "data" chunk with a 28-byte
// "JUNK" reservation that becomes "ds64" when the file passes 4 GiB, so no sample ever moves.
// Every odd chunk of a new file is padded and the first sample lies on a multiple of 4. While
// the samples are written, `updateSizes` keeps the "data" and RIFF sizes (and the RF64 switch)
// current, so that an interrupted take keeps what it had; `finishHeader` fixes every size, rewrites
// "fmt " and "bext" in place, places the iXML document, keeps every chunk it does not own, and
// leaves nothing beyond the RIFF end. On a file it works through a `WaveHeaderWindow`, so that the
// header's rewrites reach the disk in one write (an iXML document after the samples goes at once).
//
// Owned by its `AudioFile`, used by the thread that owns the file (header reads under the header
// lock).
#pragma once

#include "sequencer/audio/files/audiofilehandler.h"
#include "sequencer/foundation/streams/fchunklist.h"

class FFileType;
class FMemoryStream;

// A RIFF chunk id: four characters held as the uint32 of their bytes, a 32-bit size that does not
// count the 8-byte header.
class WaveChunkID : public FChunkType {
public:
    explicit WaveChunkID(uint32 id) : id(id) {}
    // From four characters.
    static uint32 make(const char8* text);

    bool equals(const FChunkType* other) const override;
    uint16 getIdSize() const override { return 4; }
    bool writeId(FStream* stream) const override;
    uint16 getSizeFieldSize() const override { return 4; }
    // The low 32 bits.
    bool writeSize(FStream* stream, const int64& size) const override;
    bool sizeIncludesHeader() const override { return false; }

    uint32 id;
};

class WaveFileHandler : public AudioFileHandler {
public:
    FOBJECT_TYPE(WaveFileHandler, AudioFileHandler)

    // Indices of the four file types.
    enum TypeIndex : int32 {
        kWaveFile = 0,
        kBroadcastWaveFile = 1,
        kRF64WaveFile = 2,
        kRF64BroadcastWaveFile = 3,
    };

    // Attribute keys of the handler.
    static constexpr const char8* kNoWaveExtensibleFormat = "NoWaveExtensibleFormat";
    static constexpr const char8* kNoWaveRF64Format = "NoWaveRF64Format";
    static constexpr const char8* kAudioWAVForceAlignment = "AudioWAVForceAlignment";
    static constexpr const char8* kAudioRF64FileFormat = "AudioRF64FileFormat";
    static constexpr const char8* kAudioInfo = "AudioInfo";
    static constexpr const char8* kFileType = "FileType";
    static constexpr const char8* kAudioHitpointList = "AudioHitpointList";
    static constexpr const char8* kAudioMarkerStart = "AudioMarkerStart";
    static constexpr const char8* kAudioMarkerEnd = "AudioMarkerEnd";
    static constexpr const char8* kAudioMarkerWeight = "AudioMarkerWeight";
    static constexpr const char8* kTempoSync = "TempoSync";
    static constexpr const char8* kMusicalSignature = "MusicalSignature";
    static constexpr const char8* kMusicalBeats = "MusicalBeats";
    static constexpr const char8* kMusicalTempo = "MusicalTempo";

    // The largest 32-bit size.
    static constexpr int64 kMax32 = 0xFFFFFFFFLL;
    // Length of the "JUNK" reservation's payload, which becomes the "ds64" record.
    static constexpr int32 kReservationSize = 28;

    explicit WaveFileHandler(AudioFile* file) : AudioFileHandler(file) {}

    // Registers the file types, the content sniffer and the handler (once; true). Also run as
    // the start-up procedure "WaveFileHandler".
    static bool registerWaveFiles();
    // The file type of an index above; null for other indices.
    static FFileType* getWaveFileType(int32 index);
    // The file's type is one of the four.
    static bool isWaveFileType(AudioFile& file);
    // The content sniffer: a file type for the first bytes of a file, or null.
    static FFileType* detectWaveFile(const void* data, int32 size);

    CmObject* clone() const override;

    // Reading.
    bool parseHeader(FStream& stream) override;
    int64 getDataOffset() override { return dataOffset; }
    void sampleRateChanged(double oldRate, double newRate) override;

    // Writing. updateSizes, while the samples are written: the "data", RIFF and (past 4 GiB)
    // "ds64" sizes of the frames written so far; no other byte changes. The stream position is
    // kept. False when the file holds no header this handler wrote or the sizes could not be
    // written.
    bool canStoreMetadata() override { return true; }
    AUDIO_FILE_WRITER_OPS(FDECLARE_OVERRIDE)

    // Sets the path's type from "ChunkBroadast" and "AudioRF64FileFormat" and "FileType" from it.
    void updateFileType();

private:
    // finishHeader's work, on the file's stream or on a header window over it.
    bool finishHeaderOn(FStream& stream);
    // The chunks the reader interprets, each of size payload bytes at the stream position.
    bool readFormat(FStream& stream, int64 size, int64& blockAlign);
    void readAcid(FStream& stream, int64 size);
    void readSlices(FStream& stream, int64 size);
    // Rewrites the fields of the "fmt " payload at payload from the attributes; its tag stays.
    void rewriteFormat(FStream& stream, int64 payload, int64 size);
    // One of the known chunk ids other than the forms "RIFF" and "RF64".
    static bool isKnownWaveChunk(uint32 id);
    // Finishing a file without frames: writes document as its iXML chunk where the empty "data"
    // chunk was and that chunk after it, so that no chunk follows the samples; dataSizeField and
    // the data offset move with it. False, writing nothing, when other chunks follow the samples
    // or the chunk is not found.
    bool placeBeforeEmptyData(FStream& stream, FChunkList& list, WaveChunkID* iXmlType, int64& dataSizeField,
                              FMemoryStream& document);

    int64 dataOffset = 0;
    // Where writeHeader put the "JUNK" reservation and the "data" header; -1 when unknown.
    int64 reservationOffset = -1;
    int64 dataHeaderOffset = -1;
};
