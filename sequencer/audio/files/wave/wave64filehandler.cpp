/*
 * Reads, writes and finishes Wave64 files, whose chunks start on 8-byte boundaries and store sizes
 * that include their own 24-byte header. `parseHeader` walks the chunks of an existing file into
 * the audio file's attributes. For a new file `createDataStream` comes first, `writeHeader` then
 * lays out every chunk before "data" with spare room, `updateSizes` patches the two sizes as
 * samples arrive, and `finishHeader` walks the file again to rewrite fields, place the iXML
 * document and trim the end. `dataOffset` and `dataHeaderOffset` carry the place of the samples
 * between these steps.
 */
#include "sequencer/audio/files/wave/wave64filehandler.h"

#include "sequencer/audio/files/audiofile.h"
#include "sequencer/audio/files/audiofileattributes.h"
#include "sequencer/audio/files/metadata/abroadcastchunk.h"
#include "sequencer/audio/files/metadata/aixmlprocessor.h"
#include "sequencer/audio/files/wave/codecattributes.h"
#include "sequencer/audio/files/wave/largeaudiofiles.h"
#include "sequencer/audio/files/wave/wavefilehandler.h"
#include "sequencer/audio/files/wave/wavefileparsing.h"
#include "sequencer/audio/files/wave/waveheaderwindow.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/foundation/files/ffiletype.h"
#include "sequencer/foundation/files/fpath.h"
#include "sequencer/foundation/streams/ffilestream.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/model/media/pattributes.h"

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

using namespace AudioFileAttributes;
using namespace WaveParsing;

// The GUIDs of the chunks in stored order; most share the tail -ACF3-11D3-8CD1-00C04F8EDB8A.
#define SEQ_W64_TAIL 0xF3, 0xAC, 0xD3, 0x11, 0x8C, 0xD1, 0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A
const Wave64FileHandler::Guid Wave64FileHandler::kRiff = {
    {'r', 'i', 'f', 'f', 0x2E, 0x91, 0xCF, 0x11, 0xA5, 0xD6, 0x28, 0xDB, 0x04, 0xC1, 0x00, 0x00}};
const Wave64FileHandler::Guid Wave64FileHandler::kWave = {{'w', 'a', 'v', 'e', SEQ_W64_TAIL}};
const Wave64FileHandler::Guid Wave64FileHandler::kFormat = {{'f', 'm', 't', ' ', SEQ_W64_TAIL}};
const Wave64FileHandler::Guid Wave64FileHandler::kData = {{'d', 'a', 't', 'a', SEQ_W64_TAIL}};
const Wave64FileHandler::Guid Wave64FileHandler::kJunk = {{'j', 'u', 'n', 'k', SEQ_W64_TAIL}};
const Wave64FileHandler::Guid Wave64FileHandler::kMarker = {
    {0x56, 0x62, 0xF7, 0xAB, 0x2D, 0x39, 0xD2, 0x11, 0x86, 0xC7, 0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A}};
const Wave64FileHandler::Guid Wave64FileHandler::kBext = {{'b', 'e', 'x', 't', SEQ_W64_TAIL}};
const Wave64FileHandler::Guid Wave64FileHandler::kIXml = {{'i', 'X', 'M', 'L', SEQ_W64_TAIL}};
#undef SEQ_W64_TAIL

namespace {

using Guid = Wave64FileHandler::Guid;
// The 16 bytes of the GUID and the 8 of the size. A payload is the stored size minus this, and an
// empty chunk stores 24, not 0.
constexpr int64 kHeader = Wave64FileHandler::kHeaderSize;

FTranslatedString kWave64FileText = {u"Wave 64 File", nullptr};

FFileType* wave64Type() {
    // Lives as long as the process: the registries keep pointers to it.
    static FFileType* type = [] {
        auto* made = new FFileType(kWave64FileText.key, nullptr, u"w64");
        made->setSecondExtension(u"w64");
        made->setMimeType(u"audio/w64");
        made->setUniformTypeId(u"org.sonicfoundry.wave64");
        return made;
    }();
    return type;
}

AudioFileHandler* makeWave64Handler(AudioFile& file) {
    // A new file (its header counts as read before anything is written) keeps loops in its marker
    // chunk, so it takes one from the start; a file read from disk gets the room its chunk has.
    if (file.hasStateFlag(AudioFile::kHeaderRead) && file.getMaxLoops() < 1) file.setMaxLoops(1);
    return new Wave64FileHandler(&file);
}

OneTimeProcedure wave64Registration(true, &Wave64FileHandler::registerWave64Files, "Wave64FileHandler", 50);

bool same(const uint8* bytes, const Guid& guid) {
    return std::memcmp(bytes, guid.bytes, 16) == 0;
}

// For values of 0 and above: 41 becomes 48, and 48 stays. The sum overflows within 7 of INT64_MAX,
// so a caller with sizes read from a file has to check them first.
int64 align8(int64 value) {
    return (value + 7) / 8 * 8;
}

bool writeGuid(FStream& stream, const Guid& guid) {
    return stream.writeRaw(guid.bytes, 16) == 16;
}

// Uses the byte order already set on the stream and leaves the position behind the value, so
// callers set the order first and restore the position themselves.
bool writeInt64At(FStream& stream, int64 position, int64 value) {
    return stream.seek(position, FStreamer::kSeekSet) == position && stream.writeInt64(value);
}

// Seeks to position and reads a chunk's GUID and size; false when either fails.
bool readHeaderAt(FStream& stream, int64 position, uint8* guid, int64& size) {
    if (stream.seek(position, FStreamer::kSeekSet) != position) return false;
    return stream.readRaw(guid, 16) == 16 && stream.readInt64(size);
}

// `kWave` is missing from the list because it is the form type inside the riff header, not a chunk
// of its own.
bool isKnownGuid(const uint8* guid) {
    for (const Guid* known :
         {&Wave64FileHandler::kRiff, &Wave64FileHandler::kFormat, &Wave64FileHandler::kData,
          &Wave64FileHandler::kJunk, &Wave64FileHandler::kMarker, &Wave64FileHandler::kBext,
          &Wave64FileHandler::kIXml})
        if (same(guid, *known)) return true;
    return false;
}

// The fields of the "fmt " payload, with the rate and the byte rate truncated to integers.
FormatFields wave64FormatFields(AudioFile& file, bool writing) {
    FormatFields fields = formatFieldsOf(file, writing, false);
    // With a codec attribute the fields stay as `formatFieldsOf` gave them. Without one, a rate of
    // 44100.5 with a block alignment of 4 becomes 44100 and 176400 bytes per second.
    if (!file.getObjectAttribute(CodecAttributes::kAttributeName)) {
        const double rate = AudioFileAttributes::getSampleRate(file.getAttributeSet());
        // Every rate a 32-bit field holds is kept (a file read with one is rewritten with it).
        const double whole = rate > 0 && rate < 4294967296.0 ? rate : 0;
        // A 16-bit factor times a 32-bit one needs at most 48 bits, which a double holds exactly;
        // the limit two lines on then keeps the conversion to 32 bits in range.
        const double bytes = double(fields.blockAlign) * double(uint32(whole));
        fields.rate = uint32(whole);
        fields.averageBytes = bytes < 4294967295.0 ? uint32(bytes) : 0xFFFFFFFFu;
    }
    return fields;
}

// The chunk types of one finish: one per GUID met, alive as long as the list that points at them.
class Wave64ChunkTypes {
public:
    // Equal GUIDs get the same object. Each object is allocated on its own, so the pointers handed
    // out stay valid while the vector grows.
    Wave64ChunkID* get(const uint8* guid) {
        for (auto& type : types)
            if (std::memcmp(type->id.getTUID().bytes, guid, 16) == 0) return type.get();
        types.push_back(std::make_unique<Wave64ChunkID>(guid));
        return types.back().get();
    }
    Wave64ChunkID* get(const Guid& guid) { return get(guid.bytes); }

private:
    std::vector<std::unique_ptr<Wave64ChunkID>> types;
};

// Places the iXML document into the best-fitting filler before "data"; when none holds it and the
// file's old document stood after "data" (files of other programs), after "data" again. False
// when the document stays out.
bool placeIXml(FChunkList& list, FStream& stream, Wave64ChunkID* iXmlType, Wave64ChunkID* junkType,
               FMemoryStream* document, int64 dataOffset, bool afterData) {
    const int64 n = document->getSize();
    const int64 h = list.getHeaderLength();
    // The fillers after "data" are hidden from the list while it places before "data".
    static const uint8 kHiddenId[16] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    // This type lives on the stack, so every chunk that borrows it must get `junkType` back before
    // the function returns.
    Wave64ChunkID hidden(kHiddenId);
    std::vector<FChunkInfo*> hiddenChunks;
    bool fitsBefore = false;
    for (int32 i = 0; i < list.count(); i++) {
        FChunkInfo* chunk = list.chunkAt(i);
        if (!list.isFiller(chunk)) continue;
        if (chunk->offset >= dataOffset) {
            chunk->type = &hidden;
            hiddenChunks.push_back(chunk);
            continue;
        }
        // What is left of a filler must be nothing or hold a header of its own. With a 24-byte
        // header, a filler from 400 to 1400 takes a document of 500 bytes (472 left) or 970 bytes
        // (0 left), but not one of 960, which would leave 16.
        const int64 rest = list.getAlignedEnd(chunk) - align8(chunk->offset + h + n);
        if (list.getCapacity(chunk) >= n && (rest == 0 || rest >= h)) fitsBefore = true;
    }
    FChunkInfo* placed = fitsBefore ? list.placeChunk(&stream, iXmlType, document) : nullptr;
    for (FChunkInfo* chunk : hiddenChunks) chunk->type = junkType;
    // The second attempt is made only when no filler before "data" was large enough. If one was
    // and the placing failed, the document stays out.
    if (!placed && !fitsBefore && afterData) placed = list.placeChunk(&stream, iXmlType, document);
    return placed != nullptr;
}

} // namespace

// Chunk ids.

bool Wave64ChunkID::equals(const FChunkType* other) const {
    // A null or a chunk type of another class fails the cast and compares as different.
    const auto* wave64 = dynamic_cast<const Wave64ChunkID*>(other);
    return wave64 && wave64->id == id;
}

bool Wave64ChunkID::writeId(FStream* stream) const {
    return stream && stream->writeRaw(id.getTUID().bytes, 16) == 16;
}

bool Wave64ChunkID::writeSize(FStream* stream, const int64& size) const {
    return stream && stream->writeInt64(size);
}

// Registration and file type.

bool Wave64FileHandler::registerWave64Files() {
    // Keeps the detector, type and handler from being registered twice when the function is called
    // again after start-up.
    static bool registered = false;
    if (registered) return true;
    registered = true;
    FFileType* type = getWave64FileType();
    type->setDescription(FTranslatedString::get(kWave64FileText));
    registerFileTypeDetector(&Wave64FileHandler::detectWave64File);
    registerFileType(type);
    registerFileHandler(type, &makeWave64Handler, nullptr, AMetaHandler::kCanRead | AMetaHandler::kCanWrite);
    return true;
}

FFileType* Wave64FileHandler::getWave64FileType() {
    return wave64Type();
}

FFileType* Wave64FileHandler::detectWave64File(const void* data, int32 size) {
    // The last byte compared is number 27, so at least 28 bytes are needed. The form type stands
    // at 24, behind the riff GUID and size. Only the readable first four bytes of each GUID are
    // tested here; `parseHeader` compares all sixteen.
    if (!data || size <= 27) return nullptr;
    const auto* bytes = static_cast<const char8*>(data);
    if (std::memcmp(bytes, "riff", 4) == 0 && std::memcmp(bytes + 24, "wave", 4) == 0) return wave64Type();
    return nullptr;
}

CmObject* Wave64FileHandler::clone() const {
    auto* copy = new Wave64FileHandler(file);
    copy->dataOffset = dataOffset;
    return copy;
}

// Reading.

bool Wave64FileHandler::parseHeader(FStream& stream) {
    // A length of 0 or below turns off all tests against the file end, and the walk then ends at
    // the first header that cannot be read.
    const int64 fileLength = beginHeaderRead(*file, stream);
    dataOffset = 0;
    IMediaAttributes& set = file->getAttributeSet();
    set.setAttribute(kAudioByteOrder, FTaggedValue(int64(0)), kFlagsInternal);
    set.setAttribute(kAudioFrameFormat, FTaggedValue(int64(0)), kFlagsInternal);
    file->setStateFlag(AudioFile::kEncoded, false);

    bool seenRiff = false, seenFormat = false, seenData = false;
    bool dataLast = false;
    int64 blockAlign = 0;
    int64 dataSize = 0;
    int64 position = 0;
    for (;;) {
        uint8 guid[16];
        int64 size = 0;
        if (fileLength > 0 && position + kHeader > fileLength) break;
        if (!readHeaderAt(stream, position, guid, size)) break;
        // A size that does not even hold the header (0 or negative among them) would walk in
        // place or backwards. The first riff's own size is not needed.
        if (size < kHeader && !(position == 0 && same(guid, kRiff))) break;
        const int64 payload = position + kHeader;
        const int64 payloadSize = size - kHeader;
        // Compares with the bytes left rather than adding the size to the position, because a
        // damaged size could overflow the sum.
        const bool ends = fileLength > 0 && size > fileLength - position;
        if (seenData && !same(guid, kData)) {
            // After the samples of an unfinished recording (no frames in its header) the bytes
            // are samples, not chunks; a chunk that passes the file end is no chunk either. The
            // format chunk may still follow the samples, so their count waits for it.
            const bool noFrames = blockAlign > 0 ? dataSize / blockAlign == 0 : dataSize == 0;
            // An empty "data" chunk followed by a "fmt " GUID goes on, while one followed by
            // unknown bytes ends the walk. Until the block alignment is known, only a payload of 0
            // bytes counts as having no frames.
            if (ends || (noFrames && !isKnownGuid(guid))) break;
            dataLast = false;
        }
        if (same(guid, kRiff)) {
            if (!seenRiff) {
                uint8 form[16];
                if (stream.readRaw(form, 16) != 16 || !same(form, kWave)) return false;
                seenRiff = true;
                // The riff size spans the whole file, so stepping by it would skip everything. The
                // walk enters the form instead, at byte 40 (24 of header and 16 of form type).
                position = kFormHeaderSize;
                continue;
            }
        } else if (same(guid, kFormat)) {
            if (!seenFormat) {
                // Also sets `blockAlign`, on which every frame count below depends.
                if (!readFormatChunk(*file, stream, payloadSize, blockAlign, false)) return false;
                seenFormat = true;
            }
        } else if (same(guid, kMarker)) {
            readMarkers(stream, payloadSize);
        } else if (same(guid, kData)) {
            if (!seenData) {
                seenData = true;
                dataLast = true;
                dataSize = payloadSize;
                // Only the first "data" chunk counts; a later one is stepped over and does not
                // move the samples.
                dataOffset = payload;
            }
        } else if (same(guid, kIXml)) {
            AIXmlProcessor(&set).readChunk(&stream, payloadSize);
        } else if (same(guid, kBext)) {
            ABroadcastChunk(set).read(&stream, payloadSize);
            // `writeHeader` looks for this attribute to decide whether a new header gets a "bext"
            // chunk.
            set.setAttribute(kChunkBroadast, FTaggedValue(int64(1)), kFlagsChunkSwitch);
        }
        // Leaves room for the 7 that `align8` adds, so the next position cannot wrap to a negative
        // one.
        if (size > INT64_MAX - 8 - position) break;
        // The step goes by the stored size and the next read seeks there, so it does not matter
        // where the chunk readers above left the stream.
        position = align8(position + size);
        if (fileLength > 0 && position >= fileLength) break;
    }
    if (!seenRiff || !seenFormat || !seenData) return false;
    // Only whole frames count: 1002 bytes with a block alignment of 4 are 250 frames, and the 2
    // bytes over are left out.
    const int64 frames = blockAlign > 0 ? dataSize / blockAlign : 0;
    set.setAttribute(kMediaFrameCount, FTaggedValue(frames), kFlagsFormat);
    if (fileLength > 0 && blockAlign > 0) {
        const int64 available = fileLength > dataOffset ? (fileLength - dataOffset) / blockAlign : 0;
        // Two cases take the count from the file length: the header promises more frames than are
        // there, or it still says none although samples follow and no chunk came after "data".
        // `writeHeader` stores an empty "data" size, so a recording broken off before any update,
        // with 40000 bytes after the offset and an alignment of 4, gets 10000 frames.
        if (available < frames || (dataLast && frames == 0 && available > 0)) {
            set.setAttribute(kMediaFrameCount, FTaggedValue(available), kFlagsFormat);
            file->setStateFlag(AudioFile::kModified, true);
        }
    }
    file->deriveTimeAttributes();
    return true;
}

void Wave64FileHandler::readMarkers(FStream& stream, int64 size) {
    uint32 count = 0;
    if (size < 4 || !stream.readUInt32(count)) return;
    // No more entries than the chunk has room for.
    int64 entries = count;
    // An entry is four int64 values (number, start, length, count of trailing bytes), so a payload
    // of 100 bytes has room for 3 after the 4-byte count. A damaged count can therefore not ask
    // for more loops than the chunk can hold.
    const int64 room = (size - 4) / kMarkerEntrySize;
    if (entries > room) entries = room;
    if (entries > kMaxMarkerEntries) entries = kMaxMarkerEntries;
    file->setMaxLoops(int16(entries));
    int64 remaining = size - 4;
    for (int64 i = 0; i < entries && remaining >= kMarkerEntrySize; i++) {
        int64 fields[4] = {};
        if (!stream.readInt64Array(fields, 4)) return;
        remaining -= kMarkerEntrySize;
        const int64 start = fields[1], length = fields[2], trailing = fields[3];
        // A length of -1 marks a single point and gives a loop whose end equals its start. Entries
        // with a negative start, another negative length or an end beyond 64 bits are passed over,
        // and the reading goes on.
        if (start >= 0 && (length == -1 || (length >= 0 && length <= INT64_MAX - start)))
            file->addLoop(start, length == -1 ? start : start + length);
        // Trailing bytes are skipped, within the chunk.
        if (trailing < 0 || trailing > remaining) return;
        // Some files append bytes to an entry; without this step the next entry would be read from
        // the middle of them.
        if (trailing > 0) {
            const int64 next = stream.tell() + trailing;
            if (stream.seek(next, FStreamer::kSeekSet) != next) return;
            remaining -= trailing;
        }
    }
}

// Writing.

AudioStreamHandle* Wave64FileHandler::createDataStream(int32 mode) {
    FPath* path = file->getFile();
    FFileType* broadcast = WaveFileHandler::getWaveFileType(WaveFileHandler::kBroadcastWaveFile);
    const bool broadcastType =
        path && String(path->getFileType().getDescription()) == String(broadcast->getDescription());
    // Without this attribute `writeHeader` leaves out the "bext" chunk, so only a path whose type
    // is Broadcast Wave gets one.
    if (!broadcastType) file->removeAttribute(kChunkBroadast);
    // A new file keeps its loops in its marker chunk.
    if (file->getMaxLoops() < 1) file->setMaxLoops(1);
    // Until `writeHeader` has set the offset again, `updateSizes` refuses to write, so sizes
    // cannot land at the place of an earlier header.
    dataHeaderOffset = -1;
    return AudioFileHandler::createDataStream(mode);
}

int64 Wave64FileHandler::iXmlReserve() {
    int64 on = 0;
    if (!file->getIntAttribute(kChunkIXML, on) || on == 0) return kMinIXmlReserve;
    FMemoryStream* document = AIXmlProcessor(&file->getAttributeSet()).buildDocument(nullptr, 0);
    // The result is the size of the whole filler chunk, header included, and must be a multiple of
    // 8 because `writeHeader` adds it unrounded. A document of 1000 bytes asks for 2 x 1024 = 2048
    // bytes.
    if (!document) return kMinIXmlReserve;
    // Room for the document twice over: it grows as the take's length and times are filled in.
    const int64 wanted = align8(2 * (kHeader + document->getSize()));
    document->release();
    return wanted > kMinIXmlReserve ? wanted : kMinIXmlReserve;
}

bool Wave64FileHandler::writeHeader(FStream& stream) {
    stream.rewind();
    stream.setByteOrder(0);
    IMediaAttributes& set = file->getAttributeSet();
    set.setAttribute(kAudioByteOrder, FTaggedValue(int64(0)), kFlagsInternal);
    set.setAttribute(kAudioFrameFormat, FTaggedValue(int64(0)), kFlagsInternal);
    const FormatFields fields = wave64FormatFields(*file, true);
    // PCM, and float without extension bytes, take the 16-byte form: mediainfo counts no samples of a
    // float Wave64 file whose "fmt " carries an empty extension.
    const bool shortFormat = fields.tag == 1 || (fields.tag == 3 && fields.extra.empty());
    // A short format chunk takes 40 bytes. The long form adds a 2-byte count and the extra bytes,
    // so 22 extra bytes give 64.
    const int64 fmtSize = kHeader + (shortFormat ? 16 : 18 + int64(fields.extra.size()));
    ABroadcastChunk broadcast(set);
    // -1 stands for no "bext" chunk at all, which differs from a chunk with an empty payload.
    const int64 bextPayload = file->hasAttribute(kChunkBroadast) ? int64(broadcast.getNewChunkSize()) : -1;
    const int32 loops = file->getLoopCount();
    // The minimum leaves empty entries behind the present loops, so that `rewriteMarkers` can
    // later store added ones without moving any chunk.
    const int64 entries = loops > kMarkerMinEntries ? loops : kMarkerMinEntries;
    // The 28 are the 24-byte header and the 4-byte count. One entry gives 60 bytes, stored as
    // such, while the chunk takes up 64.
    const int64 markerSize = entries * kMarkerEntrySize + 28;
    const int64 reserve = iXmlReserve();
    // Computed before anything is written, because the riff size comes first in the file. Each
    // term must match a chunk written below, or the final comparison fails.
    int64 length = kFormHeaderSize + (bextPayload >= 0 ? align8(kHeader + bextPayload) : 0) +
                   align8(fmtSize) + align8(markerSize) + reserve + kHeader;

    // The riff size is the whole file's length, here the header for an empty "data" chunk. "bext"
    // follows "fmt ": mediainfo reads no format from a Wave64 file that starts with "bext".
    bool ok = writeGuid(stream, kRiff) && stream.writeInt64(length) && writeGuid(stream, kWave);
    ok = ok && writeGuid(stream, kFormat) && stream.writeInt64(fmtSize) && stream.writeUInt16(fields.tag) &&
         stream.writeUInt16(fields.channels) && stream.writeUInt32(fields.rate) &&
         stream.writeUInt32(fields.averageBytes) && stream.writeUInt16(fields.blockAlign) &&
         stream.writeUInt16(fields.bits);
    if (!shortFormat) {
        ok = ok && stream.writeUInt16(uint16(fields.extra.size()));
        if (!fields.extra.empty())
            ok = ok && stream.writeRaw(fields.extra.data(), int64(fields.extra.size())) ==
                           int64(fields.extra.size());
    }
    ok = ok && writeZeros(stream, align8(fmtSize) - fmtSize);
    if (bextPayload >= 0) {
        const int64 payload = stream.tell() + kHeader;
        ok = ok && writeGuid(stream, kBext) && stream.writeInt64(kHeader + bextPayload) &&
             broadcast.write(&stream, ABroadcastChunk::kNewChunk);
        const int64 end = payload + bextPayload;
        // Goes to the declared end of the payload, wherever the broadcast writer stopped, so the
        // next chunk starts where the size says.
        ok = ok && stream.seek(end, FStreamer::kSeekSet) == end && writeZeros(stream, align8(end) - end);
    }
    ok = ok && writeGuid(stream, kMarker) && stream.writeInt64(markerSize) &&
         stream.writeUInt32(uint32(loops));
    for (int32 i = 0; i < loops && ok; i++) {
        int64 start = 0, end = 0;
        file->getLoop(i, start, end);
        // The mirror of `readMarkers`: equal start and end are stored as length -1, and the last
        // field says that no trailing bytes follow.
        ok = stream.writeInt64(i) && stream.writeInt64(start) &&
             stream.writeInt64(end == start ? -1 : end - start) && stream.writeInt64(0);
    }
    // Fills the unused entries and then the 4 bytes up to the next boundary.
    ok = ok && writeZeros(stream, (entries - loops) * kMarkerEntrySize + align8(markerSize) - markerSize);
    // The room for the iXML document: every chunk stands before "data".
    ok =
        ok && writeGuid(stream, kJunk) && stream.writeInt64(reserve) && writeZeros(stream, reserve - kHeader);
    // `updateSizes` finds the "data" size 16 bytes after this point, behind the GUID.
    dataHeaderOffset = stream.tell();
    ok = ok && writeGuid(stream, kData) && stream.writeInt64(kHeader);
    dataOffset = stream.tell();
    // A write that came out longer or shorter than planned shows here, since the planned length
    // ends exactly where the samples begin.
    return ok && dataOffset == length;
}

bool Wave64FileHandler::updateSizes(FStream& stream) {
    if (dataHeaderOffset < 0 || dataOffset <= 0) return false;
    // Recording goes on at the old position after the sizes are patched, so it is kept and
    // restored.
    const int64 here = stream.tell();
    IMediaAttributes& set = file->getAttributeSet();
    const int64 frameSize = AudioFileAttributes::getFrameSize(set);
    const int64 frames = AudioFileAttributes::getFrameCount(set);
    // Divides instead of multiplying, so the test itself cannot overflow; once it passes, both
    // sums below fit in 64 bits.
    if (frameSize <= 0 || frames < 0 || frames > (INT64_MAX - dataOffset) / frameSize) return false;
    stream.setByteOrder(0);
    const int64 dataBytes = frames * frameSize;
    // With `dataHeaderOffset` 976, `dataOffset` 1000 and 48000 frames of 4 bytes, the "data" size
    // at byte 992 becomes 192024 and the riff size at byte 16 becomes 193000.
    const bool ok = writeInt64At(stream, dataHeaderOffset + 16, dataBytes + kHeader) &&
                    writeInt64At(stream, 16, dataOffset + dataBytes);
    stream.flush();
    stream.seek(here, FStreamer::kSeekSet);
    return ok;
}

void Wave64FileHandler::rewriteFormat(FStream& stream, int64 payload, int64 size) {
    if (size < 16) return;
    uint16 tag = 0;
    // Reading the tag also moves the stream on to the channel count, where the writes below begin.
    // The tag itself is never changed.
    if (stream.seek(payload, FStreamer::kSeekSet) != payload || !stream.readUInt16(tag)) return;
    const FormatFields fields = wave64FormatFields(*file, false);
    const bool codec = file->getObjectAttribute(CodecAttributes::kAttributeName) != nullptr;
    // The codec's block alignment is used only when the stored tag is not PCM; otherwise a block
    // is one frame of the current attributes.
    const uint16 blockAlign = tag != 1 && codec
                                  ? fields.blockAlign
                                  : uint16(AudioFileAttributes::getFrameSize(file->getAttributeSet()));
    stream.writeUInt16(fields.channels);
    stream.writeUInt32(fields.rate);
    stream.writeUInt32(fields.averageBytes);
    stream.writeUInt16(blockAlign);
    stream.writeUInt16(fields.bits);
    // A PCM chunk, or one too short for an extension count, ends after the 16 bytes just written.
    if (tag == 1 || size < 18) return;
    uint16 extraCount = 0;
    if (!stream.readUInt16(extraCount)) return;
    // 0xFFFE is the extensible format, whose extension is 22 bytes long; extra bytes of another
    // length do not belong in it.
    if (tag == 0xFFFE && fields.extra.size() != 22) return;
    // The extension is replaced only by one of the same length that lies inside the chunk, so the
    // chunk keeps its size and its neighbours stay untouched.
    if (extraCount > 0 && extraCount == fields.extra.size() && 18 + int64(extraCount) <= size)
        stream.writeRaw(fields.extra.data(), int64(fields.extra.size()));
}

bool Wave64FileHandler::rewriteMarkers(FStream& stream, int64 offset, int64 size) {
    // A chunk without room for the count is left alone and is no failure.
    if (size < 28) return true;
    // The room after the 24-byte header and the count: entries never run past the chunk.
    const int64 room = (size - 28) / kMarkerEntrySize;
    int64 count = file->getLoopCount();
    // Loops beyond the room are not stored, since the chunk cannot grow here. A size of 156 holds
    // (156 - 28) / 32 = 4 entries.
    if (count > room) count = room;
    const int64 at = offset + kHeader;
    if (stream.seek(at, FStreamer::kSeekSet) != at || !stream.writeUInt32(uint32(count))) return false;
    for (int32 i = 0; i < count; i++) {
        int64 start = 0, end = 0;
        file->getLoop(i, start, end);
        if (!stream.writeInt64(i) || !stream.writeInt64(start) ||
            !stream.writeInt64(end == start ? -1 : end - start) || !stream.writeInt64(0))
            return false;
    }
    // Clears entries left over from removed loops, up to the minimum number. Bytes further back
    // keep their content, but the count written above excludes them.
    const int64 zeros = (room < kMarkerMinEntries ? room : kMarkerMinEntries) - count;
    return zeros <= 0 || writeZeros(stream, zeros * kMarkerEntrySize);
}

bool Wave64FileHandler::finishHeader(FStream& stream) {
    // The header's reads and rewrites go to a copy of it, written back in one write.
    if (stream.isTypeOf("FFileStream") && dataOffset > 0) {
        WaveHeaderWindow window(static_cast<FFileStream&>(stream), dataOffset);
        if (window.isValid()) {
            const bool finished = finishHeaderOn(window);
            // `commit` stands first so that it runs even when the finish reports failure; in the
            // other order a false result would skip it and lose the sizes already put right in the
            // copy.
            return window.commit() && finished;
        }
    }
    return finishHeaderOn(stream);
}

// Works in two passes. The walk enters each chunk in a list and only notes what has to change;
// after it the format, markers and sizes are rewritten at the noted offsets, the metadata chunks
// are renewed, and the file is brought to its final length. A false result can mean a file left as
// it was or one with correct sizes but without its new metadata.
bool Wave64FileHandler::finishHeaderOn(FStream& stream) {
    IMediaAttributes& set = file->getAttributeSet();
    const int64 length = streamLength(stream);
    // Sample sizes are rounded up to whole bytes: two channels of 20 bits make a frame of 6 bytes.
    const int64 frameSize = int64(AudioFileAttributes::getChannelCount(set)) *
                            ((AudioFileAttributes::getSampleSize(set) + 7) / 8);
    int64 frames = set.hasAttribute(kMediaFrameCount) ? AudioFileAttributes::getFrameCount(set) : 0;
    stream.rewind();
    stream.setByteOrder(0);

    uint8 guid[16];
    int64 size = 0;
    if (!readHeaderAt(stream, 0, guid, size) || !same(guid, kRiff)) return false;
    if (stream.readRaw(guid, 16) != 16 || !same(guid, kWave)) return false;

    // Declared before the list, which holds pointers to these types, and so destroyed after it.
    Wave64ChunkTypes types;
    Wave64ChunkID* const junkType = types.get(kJunk);
    Wave64ChunkID* const iXmlType = types.get(kIXml);
    Wave64ChunkID* const dataType = types.get(kData);
    FChunkList list(junkType, 8);
    if (FChunkInfo* form = list.addChunk(types.get(kRiff), 0, kFormHeaderSize)) form->fixed = 1;

    bool seenFormat = false, seenData = false, seenBext = false, seenIXml = false;
    bool duplicate = false, broken = false;
    // The fields rewritten in place wait until the walk has found the file whole: a finish that
    // fails before "data" or finds no "fmt " leaves every byte as it was.
    int64 formatPayload = -1, formatSize = 0, dataSizeAt = -1, dataSize = 0, restAt = -1, restSize = 0;
    std::vector<std::pair<int64, int64>> markers;
    int64 position = kFormHeaderSize;
    while (position + kHeader <= length) {
        if (!readHeaderAt(stream, position, guid, size)) {
            broken = true;
            break;
        }
        static const uint8 kNone[16] = {};
        if (std::memcmp(guid, kNone, 16) == 0) break;
        // The first "data" chunk is handled before this result can stop the walk, because its
        // stored size may be out of date after a recording; its size is worked out anew from the
        // frames.
        const bool fits = size >= kHeader && size <= length - position;
        if (same(guid, kData) && !seenData) {
            seenData = true;
            dataOffset = position + kHeader;
            // The samples the file holds, never beyond its end.
            if (frameSize <= 0 || frames < 0) frames = 0;
            const int64 present = frameSize > 0 ? (length - dataOffset) / frameSize : 0;
            if (frames > present) frames = present;
            // The gap to a larger stored size becomes filler only if it can hold a 24-byte header.
            // Against a new size of 1024, a stored 1030 leaves 8 bytes and is kept, while 1100
            // leaves 80 and is split.
            dataSize = frames * frameSize + kHeader;
            // A stored size that holds more (a part frame) stays, so the chunks after it keep
            // their place.
            if (fits && size > dataSize && align8(position + size) - align8(position + dataSize) < kHeader)
                dataSize = size;
            FChunkInfo* data = list.addChunk(dataType, position, dataSize);
            if (!data) return false;
            data->fixed = 1;
            dataSizeAt = position + 16;
            int64 next = align8(position + dataSize);
            if (fits && size > dataSize) {
                // The rest of the old payload becomes filler space.
                const int64 stored = align8(position + size);
                if (stored > next) {
                    // The list learns of the new filler now, but its header is written only after
                    // the walk, so a later failure leaves the old bytes in place.
                    list.addChunk(junkType, next, stored - next);
                    restAt = next;
                    restSize = stored - next;
                    next = stored;
                }
            }
            position = next;
            continue;
        }
        if (!fits) {
            // After the samples bytes that form no chunk are free space; before them the file is
            // broken and is left as it is.
            if (!seenData) return false;
            break;
        }
        // A riff met here is a second one, as the walk starts behind the first. Several marker
        // chunks are allowed, and each gets the current loops.
        if (same(guid, kRiff) || (same(guid, kFormat) && seenFormat) || (same(guid, kData) && seenData) ||
            (same(guid, kBext) && seenBext) || (same(guid, kIXml) && seenIXml))
            duplicate = true;
        if (same(guid, kFormat) && !seenFormat) {
            seenFormat = true;
            formatPayload = position + kHeader;
            formatSize = size - kHeader;
            if (FChunkInfo* chunk = list.addChunk(types.get(guid), position, size))
                chunk->fixed = 1;
            else
                return false;
        } else {
            if (same(guid, kMarker)) markers.emplace_back(position, size);
            seenBext = seenBext || same(guid, kBext);
            seenIXml = seenIXml || same(guid, kIXml);
            if (!list.addChunk(types.get(guid), position, size)) return false;
        }
        position = align8(position + size);
    }
    if (broken || !seenFormat || !seenData) return false;
    // These writes use offsets found by the walk, so they have to come before `compact` and the
    // placing of the iXML document, which may rearrange chunks.
    rewriteFormat(stream, formatPayload, formatSize);
    for (const auto& [offset, markerSize] : markers)
        if (!rewriteMarkers(stream, offset, markerSize)) return false;
    if (!writeInt64At(stream, dataSizeAt, dataSize)) return false;
    if (restAt >= 0 && (stream.seek(restAt, FStreamer::kSeekSet) != restAt || !writeGuid(stream, kJunk) ||
                        !stream.writeInt64(restSize)))
        return false;

    bool placed = true;
    // A file holding one of these chunks twice keeps its metadata as it is. Its sizes and length
    // are still put right, but the result is false.
    if (!duplicate) {
        if (FChunkInfo* bext = list.findChunk(types.get(kBext))) {
            // The broadcast data are rewritten in the room the chunk already has, so its size does
            // not change.
            const int64 payload = list.getDataOffset(bext);
            if (stream.seek(payload, FStreamer::kSeekSet) == payload)
                ABroadcastChunk(set).write(&stream, list.getDataSize(bext));
        }
        int64 iXmlOn = 0;
        FMemoryStream* document = nullptr;
        bool oldAfterData = false;
        if (file->getIntAttribute(kChunkIXML, iXmlOn) && iXmlOn != 0) {
            AIXmlProcessor processor(&set);
            if (FChunkInfo* old = list.findChunk(iXmlType)) {
                // Noted before the old chunk is blanked, since `placeIXml` goes behind the samples
                // only if the document stood there before.
                oldAfterData = old->offset > dataOffset;
                const int64 payload = list.getDataOffset(old);
                if (stream.seek(payload, FStreamer::kSeekSet) == payload)
                    document = processor.buildDocument(&stream, list.getDataSize(old));
            }
            if (!document) document = processor.buildDocument(nullptr, 0);
        }
        if (document) {
            // The order matters: the new document has been built from the old chunk by now, so
            // that room can be given up, the list compacted, and only then a place chosen among
            // the fillers.
            list.blankChunks(&stream, iXmlType);
            placed = list.compact(&stream);
            if (placed)
                placed = placeIXml(list, stream, iXmlType, junkType, document, dataOffset, oldAfterData);
            document->release();
        }
    }
    // Free space after the samples goes: nothing stays beyond the riff end.
    while (list.count() > 0) {
        FChunkInfo* last = list.chunkAt(list.count() - 1);
        // Stops at the first chunk from the end that is no filler, or at a filler before the
        // samples. "data" is always in the list, so at least one chunk remains for the lines
        // below.
        if (!list.isFiller(last) || last->offset < dataOffset) break;
        list.removeAtIndex(list.count() - 1);
    }
    FChunkInfo* last = list.chunkAt(list.count() - 1);
    // "data" ends the file without pad bytes (other readers take them for samples); any other
    // last chunk ends on its boundary.
    const int64 total = last->type->equals(dataType) ? list.getEnd() : list.getAlignedEnd(last);
    bool ok = writeInt64At(stream, 16, total);
    if (FFileStream* fileStream = fileStreamOf(stream)) {
        // A file that is too long is cut and one that is too short is filled with zeros, so its
        // length equals the riff size just written.
        const int64 end = fileStream->getSize();
        if (end > total)
            fileStream->setSize(total);
        else if (end < total)
            ok = stream.seek(end, FStreamer::kSeekSet) == end && writeZeros(stream, total - end) && ok;
    } else if (streamLength(stream) < total) {
        // A stream that is no file is only lengthened here; bytes beyond the total stay.
        const int64 end = streamLength(stream);
        ok = stream.seek(end, FStreamer::kSeekSet) == end && writeZeros(stream, total - end) && ok;
    }
    stream.flush();
    // A document that found no room also gives false, although everything else has been written by
    // then.
    return ok && placed && !duplicate;
}

void Wave64FileHandler::copyMetadata(IMediaAttributes& source) {
    AudioFileHandler::copyMetadata(source);
    TolMedia::PAttributes& own = file->getAttributeSet();
    // Copying a set onto itself has nothing to add, so the extra attributes are skipped when the
    // source is the file's own set.
    if (static_cast<IMediaAttributes*>(&own) == &source) return;
    static const char8* const kMore[] = {WaveFileHandler::kMusicalSignature, WaveFileHandler::kMusicalBeats,
                                         WaveFileHandler::kMusicalTempo, WaveFileHandler::kAudioHitpointList,
                                         CodecAttributes::kAttributeName};
    for (const char8* name : kMore) own.copyAttribute(name, source);
}

void Wave64FileHandler::dropUnsupportedAttributes() {
    IMediaAttributes& set = file->getAttributeSet();
    // Once the attribute is gone, `wave64FormatFields` derives rate and byte rate from the plain
    // sample attributes.
    if (AudioFileAttributes::getChannelCount(set) < 3) set.removeAttribute(CodecAttributes::kAttributeName);
}

int64 Wave64FileHandler::getMaxFrameCount() {
    IMediaAttributes& set = file->getAttributeSet();
    const uint64 frameSize = uint64(AudioFileAttributes::getChannelCount(set)) *
                             uint64((AudioFileAttributes::getSampleSize(set) + 7) / 8);
    // A file without channels or sample size has no room for frames, and the division below needs
    // a divisor above 0.
    if (frameSize == 0) return 0;
    // The 24 bytes are the "data" header, which its size includes. With large files off, 16-bit
    // stereo allows 4294967271 / 4 = 1073741817 frames.
    const uint64 limit = largeAudioFilesEnabled() ? ~uint64(0) - 24 : uint64(0xFFFFFFFF) - 24;
    const uint64 frames = limit / frameSize;
    // Only frames of a single byte with large files on exceed the signed range and are limited
    // here.
    return frames > uint64(INT64_MAX) ? INT64_MAX : int64(frames);
}
