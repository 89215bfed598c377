// Registration, file types and the reading half of `WaveFileHandler`.
#include "sequencer/audio/files/audiofile.h"
#include "sequencer/audio/files/audiofileattributes.h"
#include "sequencer/audio/files/metadata/abroadcastchunk.h"
#include "sequencer/audio/files/metadata/aixmlprocessor.h"
#include "sequencer/audio/files/wave/codecattributes.h"
#include "sequencer/audio/files/wave/wavefilehandler.h"
#include "sequencer/audio/files/wave/wavefileparsing.h"
#include "sequencer/audio/files/wave/waveheaderwindow.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/base/values/cmrational.h"
#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/files/ffiletype.h"
#include "sequencer/foundation/files/fpath.h"
#include "sequencer/foundation/streams/ffilestream.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/foundation/streams/littleendianbytes.h"
#include "sequencer/model/media/imediaattributes.h"
#include "sequencer/model/media/pattributes.h"

#include <cmath>
#include <cstdio>
#include <cstring>

using namespace AudioFileAttributes;
using namespace WaveParsing;

namespace {

FTranslatedString kWaveFileText = {u"Wave File", nullptr};
FTranslatedString kBroadcastWaveFileText = {u"Broadcast Wave File", nullptr};
FTranslatedString kRF64WaveFileText = {u"RF64 Wave File", nullptr};
FTranslatedString kRF64BroadcastWaveFileText = {u"RF64 Broadcast Wave File", nullptr};
FTranslatedString kConfigurationText = {u"Configuration: ", nullptr};

// The four types share extension, MIME type and type id and differ in their description alone. The
// text's untranslated key serves as that description until setDescription replaces it, as
// registerWaveFiles does for the plain Wave type.
FFileType* makeWaveType(FTranslatedString& description) {
    // Lives as long as the process: the registries keep pointers to it.
    auto* type = new FFileType(description.key, u"WAVE", u"wav");
    type->setSecondExtension(u"wav");
    type->setMimeType(u"audio/wav");
    type->setUniformTypeId(u"com.microsoft.waveform-audio");
    return type;
}

FFileType** waveTypes() {
    // The types are built on the first call and kept from then on. getWaveFileType uses its
    // constants directly as indices here, so the order of the entries must follow kWaveFile to
    // kRF64BroadcastWaveFile.
    static FFileType* types[4] = {makeWaveType(kWaveFileText), makeWaveType(kBroadcastWaveFileText),
                                  makeWaveType(kRF64WaveFileText), makeWaveType(kRF64BroadcastWaveFileText)};
    return types;
}

AudioFileHandler* makeWaveHandler(AudioFile& file) {
    return new WaveFileHandler(&file);
}

OneTimeProcedure waveRegistration(true, &WaveFileHandler::registerWaveFiles, "WaveFileHandler", 50);

// The parse state flags of one walk.
enum ParseState : uint16 {
    kSeenRiff = 0x1,
    kReadFormat = 0x2,
    kSeenData = 0x4,
    kReadAcid = 0x8,
    kReadBext = 0x10,
    kSeenIXml = 0x20,
    kSeenSmpl = 0x40,
    kSeenInst = 0x80,
    kSeenRF64 = 0x100,
    kReadDs64 = 0x200,
    // The chunks without which parseHeader refuses a file. An RF64 file meets the first condition
    // too, because its branch sets kSeenRiff together with kSeenRF64.
    kCoreChunks = kSeenRiff | kReadFormat | kSeenData,
};

// Known ids of the alignment pre-scan.
const char8* const kKnownIds[] = {"cue ", "fmt ", "elm1", "RF64", "ds64", "RIFF", "JUNK",
                                  "iXML", "data", "strc", "acid", "umid", "Fake", "minf",
                                  "ovwf", "Junk", "smpl", "regn", "inst", "bext"};

// The comparison is exact in case and in trailing spaces, which is why both "JUNK" and "Junk" are
// listed. An id added to the list also changes the alignment vote of the pre-scan and what
// parseHeader takes as proof of a real chunk after the samples.
bool isKnownId(uint32 id) {
    for (const char8* known : kKnownIds)
        if (id == WaveChunkID::make(known)) return true;
    return false;
}

// IEEE float subformat {00000003-0000-0010-8000-00AA00389B71} without its first two bytes.
const uint8 kSubformatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                  0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

} // namespace

// Chunk ids and the shared walking helpers.

uint32 WaveChunkID::make(const char8* text) {
    // The first character lands in the lowest byte, so "RIFF" becomes 0x46464952. That equals what
    // readUInt32 gives for the same four bytes on a little-endian stream, so the byte order must
    // be set before ids are compared. The text must have at least four characters.
    return LittleEndianBytes::read32(reinterpret_cast<const uint8*>(text));
}

bool WaveChunkID::equals(const FChunkType* other) const {
    const auto* wave = dynamic_cast<const WaveChunkID*>(other);
    return wave && wave->id == id;
}

bool WaveChunkID::writeId(FStream* stream) const {
    return stream && stream->writeUInt32(id);
}

bool WaveChunkID::writeSize(FStream* stream, const int64& size) const {
    // The field holds 32 bits, so just the low half is written: a size of 0x100000010 goes out as
    // 0x10, and -1 as 0xFFFFFFFF, the value parseHeader takes as a reference to the size table.
    return stream && stream->writeUInt32(static_cast<uint32>(size & 0xFFFFFFFF));
}

namespace WaveParsing {

// On success the stream stands at position + 8, the first payload byte. The payload readers depend
// on that, since they read from the current position without seeking. At the end of a file the
// failing read is what ends a walk.
bool readChunkHeader(FStream& stream, int64 position, uint32& id, uint32& size) {
    if (stream.seek(position, FStreamer::kSeekSet) != position) return false;
    return stream.readUInt32(id) && stream.readUInt32(size);
}

// A payload shorter than the fixed part is accepted and its missing fields stay 0: with 16 bytes
// the RIFF and data sizes are read and the sample count is 0. A payload that ends before the bytes
// its size promises makes the call fail.
bool readDs64(FStream& stream, int64 payloadSize, Ds64Record& record) {
    record = Ds64Record();
    uint8 fixed[kDs64FixedSize] = {};
    const int64 want = payloadSize < kDs64FixedSize ? payloadSize : kDs64FixedSize;
    if (want < 0 || stream.readRaw(fixed, want) != want) return false;
    record.riffSize =
        uint64(LittleEndianBytes::read32(fixed)) | (uint64(LittleEndianBytes::read32(fixed + 4)) << 32);
    record.dataSize =
        uint64(LittleEndianBytes::read32(fixed + 8)) | (uint64(LittleEndianBytes::read32(fixed + 12)) << 32);
    record.sampleCount =
        uint64(LittleEndianBytes::read32(fixed + 16)) | (uint64(LittleEndianBytes::read32(fixed + 20)) << 32);
    // This keeps the declared count even when fewer entries are stored. A payload of 52 bytes has
    // room for (52 - 28) / 12 = 2 entries, so a declared 5 leaves tableLength at 5 and two entries
    // in the table.
    record.tableLength = LittleEndianBytes::read32(fixed + 24);
    // The table holds no more entries than its chunk has room for.
    int64 room = payloadSize > kDs64FixedSize ? (payloadSize - kDs64FixedSize) / kDs64EntrySize : 0;
    if (room > kMaxDs64Entries) room = kMaxDs64Entries;
    const int64 entries = int64(record.tableLength) < room ? int64(record.tableLength) : room;
    for (int64 i = 0; i < entries; i++) {
        uint8 entry[kDs64EntrySize];
        // A table cut short is no failure: the entries read so far are kept and the fixed fields
        // remain usable.
        if (stream.readRaw(entry, kDs64EntrySize) != kDs64EntrySize) break;
        record.table.push_back(
            {LittleEndianBytes::read32(entry), uint64(LittleEndianBytes::read32(entry + 4)) |
                                                   (uint64(LittleEndianBytes::read32(entry + 8)) << 32)});
    }
    return true;
}

bool isChunkAfterSamples(uint32 id, uint32 size, int64 position, int64 fileLength) {
    // A length of 0 or less counts as unknown and skips the test. The sum is made in 64 bits, so a
    // size near 0xFFFFFFFF cannot wrap to a small end. At position 100 a size of 20 ends at 128,
    // which a file of 127 bytes does not hold.
    if (fileLength > 0 && position + 8 + int64(size) > fileLength) return false;
    for (int32 shift = 0; shift < 32; shift += 8) {
        const uint32 c = (id >> shift) & 0xFF;
        if (c < 0x20 || c > 0x7F) return false;
    }
    return true;
}

bool isPlausibleChunk(uint32 id, uint32 size, int64 position, int64 fileLength) {
    return size != 0 && isChunkAfterSamples(id, size, position, fileLength);
}

FFileStream* fileStreamOf(FStream& stream) {
    // The type name is tested before each static_cast, which checks nothing itself. For a header
    // window the file beneath is returned, so streamLength measures the whole file and not the
    // window.
    if (stream.isTypeOf("FFileStream")) return static_cast<FFileStream*>(&stream);
    if (stream.isTypeOf("WaveHeaderWindow")) return &static_cast<WaveHeaderWindow&>(stream).getFile();
    return nullptr;
}

int64 streamLength(FStream& stream) {
    if (FFileStream* file = fileStreamOf(stream)) return file->getSize();
    const int64 here = stream.tell();
    const int64 end = stream.seek(0, FStreamer::kSeekEnd);
    stream.seek(here, FStreamer::kSeekSet);
    return end;
}

// Call this before storing anything about the new file, because it clears the attributes. The
// length is taken before the rewind, so the caller starts at position 0 whatever the measuring
// did.
int64 beginHeaderRead(AudioFile& file, FStream& stream) {
    stream.setByteOrder(0);
    file.setMaxLoops(0);
    file.clearLoops();
    file.resetAttributes(true);
    file.markModified();
    const int64 fileLength = streamLength(stream);
    stream.rewind();
    return fileLength;
}

bool writeZeros(FStream& stream, int64 count) {
    static const uint8 zeros[64] = {};
    while (count > 0) {
        // The zeros go out in blocks of up to 64 bytes: a count of 150 is written as 64, 64 and
        // 22. A count of 0 or less writes nothing and succeeds.
        const int64 n = count < 64 ? count : 64;
        if (stream.writeRaw(zeros, n) != n) return false;
        count -= n;
    }
    return true;
}

} // namespace WaveParsing

bool WaveFileHandler::isKnownWaveChunk(uint32 id) {
    // RIFF and RF64 are left out because they enclose the other chunks; the remaining known ids
    // name chunks inside them.
    return isKnownId(id) && id != WaveChunkID::make("RIFF") && id != WaveChunkID::make("RF64");
}

// Registration and file types.

bool WaveFileHandler::registerWaveFiles() {
    // The flag makes repeated calls harmless, so the detector, the type and the handler are
    // registered once however often this runs.
    static bool registered = false;
    if (registered) return true;
    registered = true;
    FFileType* wave = getWaveFileType(kWaveFile);
    wave->setDescription(FTranslatedString::get(kWaveFileText));
    registerFileTypeDetector(&WaveFileHandler::detectWaveFile);
    registerFileType(wave);
    registerFileHandler(wave, &makeWaveHandler, nullptr,
                        AMetaHandler::kRegisterFirst | AMetaHandler::kCanRead | AMetaHandler::kCanWrite);
    return true;
}

// The returned types are shared and belong to the static table, so callers must not delete them.
// An index outside the four constants gives null.
FFileType* WaveFileHandler::getWaveFileType(int32 index) {
    if (index < kWaveFile || index > kRF64BroadcastWaveFile) return nullptr;
    return waveTypes()[index];
}

bool WaveFileHandler::isWaveFileType(AudioFile& file) {
    FPath* path = file.getFile();
    if (!path) return false;
    const FFileType& type = path->getFileType();
    for (int32 i = kWaveFile; i <= kRF64BroadcastWaveFile; i++)
        if (getWaveFileType(i)->matches(type)) return true;
    return false;
}

FFileType* WaveFileHandler::detectWaveFile(const void* data, int32 size) {
    // Fifteen bytes are the least that the "fmt" test below needs, as it reads offsets 12 to 14.
    // The tests for four-character ids at offset 12 read one byte more and therefore check for a
    // size above 15 themselves.
    if (!data || size <= 14) return nullptr;
    const auto* bytes = static_cast<const char8*>(data);
    if (bytes[0] != 'R') return nullptr;
    if (std::memcmp(bytes, "RIFF", 4) == 0 && std::memcmp(bytes + 8, "WAVE", 4) == 0) {
        if (std::memcmp(bytes + 12, "fmt", 3) == 0) return getWaveFileType(kWaveFile);
        // The files written here reserve the room of an RF64 size table in a "JUNK" chunk there.
        if (size > 15 && std::memcmp(bytes + 12, "JUNK", 4) == 0) return getWaveFileType(kWaveFile);
        // Detection sees just the first chunk after the form. A "bext" chunk further on, for
        // instance behind "JUNK", gives the plain type here, and parseHeader corrects it through
        // updateFileType once it has read that chunk.
        if (size > 15 && std::memcmp(bytes + 12, "bext", 4) == 0) return getWaveFileType(kBroadcastWaveFile);
        return nullptr;
    }
    if (std::memcmp(bytes, "RF64", 4) == 0 && std::memcmp(bytes + 8, "WAVE", 4) == 0 && size > 15 &&
        std::memcmp(bytes + 12, "ds64", 4) == 0)
        return getWaveFileType(kRF64WaveFile);
    return nullptr;
}

CmObject* WaveFileHandler::clone() const {
    // The copy refers to the same AudioFile as the original and takes over the place of the
    // samples, so it can be used without parsing the header again.
    auto* copy = new WaveFileHandler(file);
    copy->dataOffset = dataOffset;
    return copy;
}

// The type follows from two attributes that the walk sets, so this must run after either changes.
// In an RF64 file with a "bext" chunk after "ds64", the first call gives the RF64 type and the
// second the RF64 broadcast type. With neither attribute set the path keeps its type, but its
// description is still stored as an attribute.
void WaveFileHandler::updateFileType() {
    FPath* path = file->getFile();
    if (!path) return;
    int64 broadcast = 0, rf64 = 0;
    const bool hasBroadcast = file->getIntAttribute(kChunkBroadast, broadcast) && broadcast > 0;
    file->getIntAttribute(kAudioRF64FileFormat, rf64);
    if (hasBroadcast)
        path->setFileType(*getWaveFileType(rf64 >= 1 ? kRF64BroadcastWaveFile : kBroadcastWaveFile));
    else if (rf64 >= 1)
        path->setFileType(*getWaveFileType(kRF64WaveFile));
    String description(path->getFileType().getDescription());
    file->getAttributeSet().setAttribute(kFileType, FTaggedValue(description.text16()), kFlagsPath);
}

// Reading.

namespace {

// One walk of the alignment pre-scan: the known and the implausible unknown chunks it met; false
// when the first chunk is not a known one.
bool prescan(FStream& stream, int64 fileLength, int32 alignment, int32& known, int32& unknown) {
    known = unknown = 0;
    Ds64Record ds64;
    int64 position = 0;
    // The cap on steps bounds the scan on damaged files, where sizes of 0 would otherwise advance
    // it by just 8 bytes a step.
    for (int32 step = 0; step < 99; step++) {
        // Rounds up to the alignment under trial. A chunk at 12 with 5 payload bytes ends at 25,
        // so the next header is sought at 26 with alignment 2 and at 25 with alignment 1. Only the
        // right guess keeps landing on known ids.
        position = (position + alignment - 1) / alignment * alignment;
        uint32 id = 0, size32 = 0;
        if (!readChunkHeader(stream, position, id, size32)) break;
        int64 size = size32;
        if (isKnownId(id)) {
            known++;
            if (id == WaveChunkID::make("ds64"))
                readDs64(stream, size, ds64);
            else if (id == WaveChunkID::make("RIFF") || id == WaveChunkID::make("RF64"))
                size = 4;
            else if (id == WaveChunkID::make("data") && ds64.riffSize != 0 &&
                     ds64.dataSize < uint64(INT64_MAX / 2))
                size = int64(ds64.dataSize);
        } else if (position == 0) {
            return false;
        } else if (!isPlausibleChunk(id, size32, position, fileLength)) {
            // Plausible chunks of unknown ids count neither for nor against an alignment, since
            // many files carry private chunks.
            unknown++;
        }
        position += 8 + size;
        if (fileLength > 0 && position >= fileLength) break;
    }
    return true;
}

struct FormatChunk {
    uint16 tag = 0;
    uint16 channels = 0;
    uint32 rate = 0;
    uint32 averageBytes = 0;
    uint16 blockAlign = 0;
    // This default survives only for tag 0, where the bits field is not read; such a format is
    // taken as 8-bit samples.
    uint16 bits = 8;
};

} // namespace

// Two pre-scans first decide whether chunks are padded to even offsets. One walk then visits the
// chunks, hands their payloads to the readers and records in state what was met. Finally the frame
// count is worked out from the data size and checked against the file length. A result of false
// can come after attributes have been set, so the file's attributes are meaningful only on
// success.
bool WaveFileHandler::parseHeader(FStream& stream) {
    const int64 fileLength = beginHeaderRead(*file, stream);
    dataOffset = 0;

    int32 known2 = 0, unknown2 = 0, known1 = 0, unknown1 = 0;
    if (!prescan(stream, fileLength, 2, known2, unknown2)) return false;
    // The result can be ignored: the first chunk lies at offset 0 under both alignments, so the
    // scan above has already judged it.
    prescan(stream, fileLength, 1, known1, unknown1);
    // More known chunks win, and with equal counts fewer implausible ones. Counts of 3 aligned and
    // 5 unaligned choose the unaligned reading. A full tie, which is normal when no chunk has an
    // odd size, stays with even alignment.
    const bool aligned = !(known1 > known2 || (known1 == known2 && unknown1 < unknown2));
    stream.rewind();

    IMediaAttributes& set = file->getAttributeSet();
    set.setAttribute(kAudioByteOrder, FTaggedValue(int64(0)), kFlagsInternal);
    set.setAttribute(kAudioFrameFormat, FTaggedValue(int64(0)), kFlagsInternal);
    file->setStateFlag(AudioFile::kEncoded, false);
    // updateFileType reads this attribute, so a leftover value would give a plain file an RF64
    // type. The walk sets it again when it meets an "RF64" id.
    set.removeAttribute(kAudioRF64FileFormat);

    uint16 state = 0;
    int64 blockAlign = 1;
    int64 dataSize = 0;
    // A chunk of a known id met after the "data" chunk: that chunk's size led to a real chunk,
    // so the samples end where the size says (the format chunk may be the one that follows).
    bool chunkAfterData = false;
    int32 unknownAfterCore = 0;
    int32 trailing = 0;
    bool garbage = false;
    Ds64Record ds64;
    int64 position = 0;
    for (;;) {
        uint32 id = 0, size32 = 0;
        if (!readChunkHeader(stream, position, id, size32)) break;
        const int64 payload = position + 8;
        int64 size = size32;
        // Taken before the chunk is handled, so the chunk that completes the core set is not
        // itself counted as trailing.
        const bool afterCore = (state & kCoreChunks) == kCoreChunks;
        const auto is = [id](const char8* text) { return id == WaveChunkID::make(text); };
        if ((state & kSeenData) && isKnownId(id)) chunkAfterData = true;
        if (is("RIFF")) {
            if (!(state & kSeenRiff)) {
                char8 form[4] = {};
                if (stream.readRaw(form, 4) != 4 || std::memcmp(form, "WAVE", 4) != 0) return false;
                state |= kSeenRiff;
                // Only the form is passed over, so the walk continues with the chunks inside. A
                // later "RIFF" keeps its own size and is skipped whole.
                size = 4;
            } else if (afterCore) {
                trailing++;
            }
        } else if (is("RF64")) {
            if (!(state & (kSeenRiff | kSeenRF64))) {
                state |= kSeenRiff | kSeenRF64;
                char8 form[4] = {};
                if (stream.readRaw(form, 4) != 4 || std::memcmp(form, "WAVE", 4) != 0) return false;
                size = 4;
            }
            set.setAttribute(kAudioRF64FileFormat, FTaggedValue(int64(1)), kFlagsChunkSwitch);
        } else if (is("ds64")) {
            // A size table counts just once and just inside an RF64 file; in other places the file
            // is refused.
            if (!(state & kSeenRF64) || (state & kReadDs64)) return false;
            if (!readDs64(stream, size, ds64)) return false;
            state |= kReadDs64;
            updateFileType();
        } else if (is("fmt ")) {
            if (!(state & kReadFormat)) {
                if (!readFormat(stream, size, blockAlign)) return false;
                state |= kReadFormat;
            } else if (afterCore) {
                trailing++;
            }
        } else if (is("data")) {
            if (!(state & kSeenData)) {
                state |= kSeenData;
                dataSize = size32;
                // With a size table, the larger of its size and a real 32-bit size: a table left at
                // 0 or stale (an interrupted writer) does not hide frames the chunk header counts.
                if ((state & kReadDs64) && (size32 == 0xFFFFFFFF || ds64.dataSize > uint64(size32)) &&
                    ds64.dataSize < uint64(INT64_MAX / 2))
                    dataSize = int64(ds64.dataSize);
                // The walk must step over the samples by the chosen size. With 1000 in the chunk
                // header, a table size of 5000 gives 5000 and a table size of 0 gives 1000. A
                // header of 0xFFFFFFFF takes the table's value even when that is 0, and the checks
                // after the walk then count frames from the file length.
                size = dataSize;
                dataOffset = payload;
            } else if (afterCore) {
                trailing++;
            }
        } else if (is("bext")) {
            if (afterCore) trailing++;
            if (!(state & kReadBext)) {
                state |= kReadBext;
                if (ABroadcastChunk(set).read(&stream, size)) {
                    set.setAttribute(kChunkBroadast, FTaggedValue(int64(1)), kFlagsChunkSwitch);
                    updateFileType();
                }
            }
        } else if (is("iXML")) {
            if (afterCore) trailing++;
            state |= kSeenIXml;
            AIXmlProcessor(&set).readChunk(&stream, size);
        } else if (is("acid")) {
            if (afterCore) trailing++;
            readAcid(stream, size);
            state |= kReadAcid;
        } else if (is("strc")) {
            if (afterCore) trailing++;
            // Slices are read only when the "acid" chunk came first; a "strc" chunk ahead of it is
            // skipped.
            if (state & kReadAcid) readSlices(stream, size);
        } else if (is("smpl") || is("inst")) {
            if (afterCore) trailing++;
            state |= is("smpl") ? kSeenSmpl : kSeenInst;
        } else if (isKnownId(id)) {
            if (afterCore) trailing++;
        } else if (afterCore) {
            // After the samples, bytes that form no plausible chunk are the rest of an unfinished
            // recording (or other garbage), not chunks: the walk ends there.
            if (!isChunkAfterSamples(id, size32, position, fileLength) || ++unknownAfterCore >= 20) {
                // Reached by an implausible chunk or by the twentieth plausible one of unknown id.
                // The increment stands behind the || and so runs just for plausible chunks. The
                // flag makes the frame count below follow the file length where no known chunk
                // came after the data.
                garbage = true;
                break;
            }
            // A real chunk after the samples: an empty "data" chunk is meant to be empty.
            trailing++;
        }
        // The next position comes from the chunk's size and not from where its reader stopped, so
        // a reader may consume less than the payload. With alignment, an odd size gets one pad
        // byte: payload 20 and size 5 lead to 26.
        position = payload + size + ((aligned && (size & 1)) ? 1 : 0);
        if (fileLength > 0 && position >= fileLength) break;
    }
    if (aligned) set.setAttribute(kAudioWAVForceAlignment, FTaggedValue(int64(1)), kFlagsChunkSwitch);

    if ((state & kCoreChunks) != kCoreChunks) return false;
    // Frames in the format's block size, which may only be known after the "data" chunk.
    const int64 frameCount = blockAlign > 0 ? dataSize / blockAlign : 0;
    set.setAttribute(kMediaFrameCount, FTaggedValue(frameCount), kFlagsFormat);
    if (fileLength > 0 && blockAlign > 0) {
        // Without a chunk after it, the samples of an unfinished recording may run to the file
        // end; the bytes of a chunk after it are never samples.
        int64 sampleEnd = fileLength;
        if (chunkAfterData && dataOffset + dataSize < sampleEnd) sampleEnd = dataOffset + dataSize;
        // Whole frames that really lie in the file: with samples from offset 44, a file of 1044
        // bytes and 4-byte frames, 250.
        const int64 available = sampleEnd > dataOffset ? (sampleEnd - dataOffset) / blockAlign : 0;
        if (available < frameCount || (garbage && available > 0) ||
            (!garbage && available > 0 && frameCount == 0 && trailing == 0)) {
            // Three cases replace the header's count: it exceeds what the file holds, garbage
            // followed the data, or it is 0 with nothing behind it. A data size of 4000 in the
            // file of 1044 bytes claims 1000 frames and is cut to 250. The file is marked modified
            // because its header no longer agrees with the count.
            set.setAttribute(kMediaFrameCount, FTaggedValue(available), kFlagsFormat);
            file->setStateFlag(AudioFile::kModified, true);
        }
    }
    // This comes last, when the sample rate and the final frame count are both stored.
    file->deriveTimeAttributes();
    return true;
}

bool WaveFileHandler::readFormat(FStream& stream, int64 size, int64& blockAlign) {
    return readFormatChunk(*file, stream, size, blockAlign, true);
}

bool WaveParsing::readFormatChunk(AudioFile& target, FStream& stream, int64 size, int64& blockAlign,
                                  bool replaceOldMasks) {
    AudioFile* const file = &target;
    // The fields are read from the chunk's own bytes only; missing ones count as zero.
    uint8 bytes[kMaxFormatRead] = {};
    const int64 want = size < kMaxFormatRead ? size : kMaxFormatRead;
    const int64 got = stream.readRaw(bytes, want);
    // The fields up to the block alignment fill 14 bytes and are required. A chunk that ends there
    // has no bits field, which then counts as 0 and is refused further down unless the tag is 0.
    if (got < 14) return false;
    FormatChunk format;
    format.tag = LittleEndianBytes::read16(bytes);
    format.channels = LittleEndianBytes::read16(bytes + 2);
    format.rate = LittleEndianBytes::read32(bytes + 4);
    format.averageBytes = LittleEndianBytes::read32(bytes + 8);
    format.blockAlign = LittleEndianBytes::read16(bytes + 12);
    if (format.tag != 0) format.bits = got >= 16 ? LittleEndianBytes::read16(bytes + 14) : 0;
    IMediaAttributes& set = file->getAttributeSet();
    bool isFloat = format.tag == 3;
    if (format.tag >= 2) {
        // The chunk states one extension length and may hold another. extraCount is the declared
        // length and extraThere the bytes actually read; reads from the extension are governed by
        // the second.
        const uint16 extraCount = got >= 18 ? LittleEndianBytes::read16(bytes + 16) : 0;
        const uint8* extra = bytes + 18;
        const int64 extraThere = got > 18 ? got - 18 : 0;
        if (format.tag == 0xFFFE) {
            if (extraCount >= 1 && extraCount <= 64) {
                uint32 mask = extraThere >= 6 ? LittleEndianBytes::read32(extra + 2) : 0;
                if (replaceOldMasks && (mask == 31 || mask == 47)) mask = 271;
                ASpeakerArrangement arrangement;
                arrangement.setFromChannelMask(mask);
                // The mask is trusted only when it names as many speakers as the format has
                // channels, so the channel list and the channel count stay in step.
                if (arrangement.getSpeakerCount() == format.channels && format.channels > 0) {
                    String info(FTranslatedString::get(kConfigurationText));
                    if (const char16* name = arrangement.getName()) info.append(name);
                    set.setAttribute(WaveFileHandler::kAudioInfo, FTaggedValue(info.text16()),
                                     kFlagsInternal);
                    file->setChannelList(arrangement);
                } else if (format.channels > 0) {
                    // A mask that does not fit the channels: the file has the default arrangement of
                    // its channel count.
                    ASpeakerArrangement fallback;
                    AudioStream::getDefaultArrangement(format.channels, fallback);
                    file->setChannelList(fallback);
                }
                // An extension of 22 bytes holds 2 bytes of valid bits, 4 of mask and the 16-byte
                // subformat at offset 6. Only the complete float subformat makes the samples
                // float; otherwise they are handled as integers.
                if (extraThere >= 22) {
                    isFloat = LittleEndianBytes::read16(extra + 6) == 3 &&
                              std::memcmp(extra + 8, kSubformatTail, 14) == 0;
                }
            }
        } else if (format.tag != 3) {
            file->setStateFlag(AudioFile::kEncoded, true);
            auto* codec =
                dynamic_cast<CodecAttributes*>(file->getObjectAttribute(CodecAttributes::kAttributeName));
            // An existing codec object is filled again, so the attribute is created just once.
            if (!codec) {
                codec = new CodecAttributes;
                set.setAttribute(CodecAttributes::kAttributeName,
                                 FTaggedValue(static_cast<FUnknown*>(static_cast<FObject*>(codec))),
                                 kFlagsNone);
            }
            codec->formatTag = format.tag;
            codec->averageBytesPerSecond = format.averageBytes;
            codec->blockAlign = format.blockAlign;
            // Extra bytes beyond the chunk count as zero.
            uint8 copy[kMaxFormatRead] = {};
            // The count is held to the 64 bytes the buffer has room for. If 10 bytes are declared
            // and 4 are present, the codec gets those 4 followed by six zeros.
            const int64 count = extraCount < kMaxFormatRead - 18 ? extraCount : kMaxFormatRead - 18;
            std::memcpy(copy, extra, static_cast<size_t>(extraThere < count ? extraThere : count));
            codec->setExtraBytes(copy, static_cast<uint16>(count));
        }
    }
    // Bits are rounded up to whole bytes. A 20-bit sample takes 3 bytes, so a stereo frame is 6
    // bytes and the stored sample size is 24 bits.
    const int64 sampleBytes = (int64(format.bits) + 7) / 8;
    set.setAttribute(kAudioSampleRate, FTaggedValue(double(format.rate)), kFlagsFormat);
    int64 sampleFormat = 1;
    if (format.bits <= 8)
        sampleFormat = 0;
    else if (format.bits == 32 && isFloat)
        sampleFormat = 2;
    // Through the file, so that a channel list of another length (from an iXML chunk ahead of this
    // one) goes with the old count.
    file->setChannelCount(format.channels);
    set.setAttribute(kAudioSampleFormat, FTaggedValue(sampleFormat), kFlagsInternal);
    set.setAttribute(kAudioFrameSize, FTaggedValue(sampleBytes * format.channels), kFlagsInternal);
    set.setAttribute(kAudioSampleSize, FTaggedValue(sampleBytes * 8), kFlagsFormat);
    // Codec formats are refused here and not earlier, so their tag, extra bytes, rate and channels
    // are already in the attributes when the call fails.
    if (format.tag != 0 && format.tag != 1 && format.tag != 3 && format.tag != 0xFFFE) return false;
    // Samples are read frame by frame: a format that names no channels, no rate or a sample no
    // reader can take (nothing, or more than 32 bits) is refused, and a block alignment that
    // disagrees with the frame size would count frames that are not there.
    if (format.channels == 0 || format.rate == 0 || format.bits == 0 || format.bits > 32) return false;
    // Float samples are handled at 32 bits alone; any other width would have been given an integer
    // sample format above.
    if (format.tag == 3 && format.bits != 32) return false;
    blockAlign = sampleBytes * format.channels;
    return true;
}

void WaveFileHandler::readAcid(FStream& stream, int64 size) {
    // Fields beyond a short chunk read as 0. Without a numerator the signature becomes 4/4, and a
    // tempo of 0 falls outside the accepted range and is not stored.
    uint8 bytes[24] = {};
    const int64 want = size < 24 ? size : 24;
    if (want > 0) stream.readRaw(bytes, want);
    IMediaAttributes& set = file->getAttributeSet();
    set.setAttribute(kTempoSync, FTaggedValue(int64(1)), kFlagsNone);
    const uint32 flags = LittleEndianBytes::read32(bytes);
    const uint32 rootNote = LittleEndianBytes::read32(bytes + 4);
    // Quarter notes, then beats of the denominator: up to 2^32 x 65535 / 4, held in 64 bits.
    int64 beats = LittleEndianBytes::read32(bytes + 12);
    const uint16 denominator = LittleEndianBytes::read16(bytes + 16);
    const uint16 numerator = LittleEndianBytes::read16(bytes + 18);
    float tempo = 0;
    std::memcpy(&tempo, bytes + 20, 4);
    if (flags & 0x2) {
        // The key is the distance from note 60, with an octave added for notes below it: 64 gives
        // 4, and 57 gives -3 + 12 = 9. It is stored only when flag 0x2 is set.
        int64 key = int64(rootNote) - 60;
        if ((rootNote & 0xFF) < 60) key += 12;
        set.setAttribute(IMediaAttributes::kMusicalRootKey, FTaggedValue(key), kFlagsNone);
    }
    auto* signature = numerator != 0 ? new CmRational(numerator, denominator) : new CmRational(4, 4);
    if (numerator != 0) {
        // Converts quarter notes to beats of the denominator: 8 quarters in 6/8 are 8 x 8 x 0.25 =
        // 16 eighths, which the text below shows as 2 bars and 4 beats.
        beats = static_cast<int64>(double(beats) * denominator * 0.25);
    }
    set.setAttribute(kMusicalSignature,
                     FTaggedValue(static_cast<FUnknown*>(static_cast<FObject*>(signature))), kFlagsNone);
    if (beats > 0) set.setAttribute(kMusicalBeats, FTaggedValue(beats), kFlagsNone);
    double shownTempo = 120;
    // A tempo that is not finite or lies outside 1 to 300 is not stored; the text then shows 120,
    // but no tempo attribute is set.
    if (std::isfinite(tempo) && tempo >= 1 && tempo <= 300) {
        shownTempo = tempo;
        set.setAttribute(kMusicalTempo, FTaggedValue(double(tempo)), kFlagsNone);
    }
    int64 bars = 0, rest = 0;
    if (numerator != 0) {
        bars = beats / numerator;
        rest = beats % numerator;
    }
    char8 text[160];
    // The buffer is ample for the longest text: 16-bit signature numbers, a short %g value and two
    // 64-bit counts. The remaining size passed to the later calls therefore stays positive. If
    // pieces are added, check that again.
    int32 length = std::snprintf(text, sizeof(text), "ACID: %d/%d - %g bpm", int(numerator), int(denominator),
                                 shownTempo);
    if (bars == 1)
        length += std::snprintf(text + length, sizeof(text) - length, "- 1 bar");
    else if (bars > 1)
        length +=
            std::snprintf(text + length, sizeof(text) - length, "- %lld bars", static_cast<long long>(bars));
    if (rest > 0)
        std::snprintf(text + length, sizeof(text) - length, "+ %lld beats", static_cast<long long>(rest));
    set.setAttribute(kAudioInfo, FTaggedValue(String(text).text16()), kFlagsInternal);
}

void WaveFileHandler::readSlices(FStream& stream, int64 size) {
    uint8 header[28] = {};
    if (size < 28 || stream.readRaw(header, 28) != 28) return;
    // No more entries than the chunk holds.
    int64 count = LittleEndianBytes::read32(header + 4);
    // The header takes 28 bytes and an entry 32, so a chunk of 100 bytes has room for 2 entries
    // whatever count it declares.
    const int64 room = (size - 28) / 32;
    if (count > room) count = room;
    auto* list = new CmLinkedList;
    list->setOwnership(CmContainer::kOwning);
    for (int64 i = 0; i < count; i++) {
        uint8 entry[32];
        if (stream.readRaw(entry, 32) != 32) break;
        const uint32 type = LittleEndianBytes::read32(entry);
        const uint32 fifth = LittleEndianBytes::read32(entry + 16);
        // Entries of type 1, and those whose fifth field is 0, give no hitpoint.
        if (type == 1 || fifth < 1) continue;
        auto* hitpoint = new TolMedia::PAttributes;
        const float start = static_cast<float>(static_cast<int32>(LittleEndianBytes::read32(entry + 8)));
        hitpoint->setAttribute(kAudioMarkerStart, FTaggedValue(double(start)), kFlagsNone);
        // An end of -1 means that the marker has none; sampleRateChanged relies on this value and
        // leaves it unscaled.
        hitpoint->setAttribute(kAudioMarkerEnd, FTaggedValue(-1.0), kFlagsNone);
        hitpoint->setAttribute(kAudioMarkerWeight, FTaggedValue(0.5), kFlagsNone);
        list->append(hitpoint);
    }
    // An empty list is released instead of stored, so a missing attribute means that there are no
    // hitpoints.
    if (list->count() > 0)
        file->getAttributeSet().setAttribute(
            kAudioHitpointList, FTaggedValue(static_cast<FUnknown*>(static_cast<FObject*>(list))),
            kFlagsFormat);
    else
        list->release();
}

void WaveFileHandler::sampleRateChanged(double oldRate, double newRate) {
    // An old rate of 0 gives no ratio to scale by, so the markers stay as they are.
    if (oldRate == 0) return;
    auto* list = dynamic_cast<CmLinkedList*>(file->getObjectAttribute(kAudioHitpointList));
    if (!list) return;
    // Marker positions count samples, so they grow with the rate: from 44100 to 48000 a start at
    // 44100 moves to 48000 and still lies one second in.
    const double factor = newRate / oldRate;
    for (const CmLink* link = list->getHead(); link; link = link->next) {
        auto* hitpoint = dynamic_cast<TolMedia::PAttributes*>(link->object);
        if (!hitpoint) continue;
        double start = 0, end = 0;
        getFloatAttribute(*hitpoint, kAudioMarkerStart, start);
        hitpoint->setAttribute(kAudioMarkerStart, FTaggedValue(factor * start), kFlagsNone);
        const bool hasEnd = getFloatAttribute(*hitpoint, kAudioMarkerEnd, end);
        // Scaling an end of -1 would turn it into another number, about -1.09 for 44100 to 48000,
        // and the mark for no end would be lost.
        if (!hasEnd || end > -1)
            hitpoint->setAttribute(kAudioMarkerEnd, FTaggedValue(factor * end), kFlagsNone);
    }
}
