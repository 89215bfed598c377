// The writing half of `WaveFileHandler`: new headers, live size updates and finishing.
#include "sequencer/audio/files/audiofile.h"
#include "sequencer/audio/files/audiofileattributes.h"
#include "sequencer/audio/files/metadata/abroadcastchunk.h"
#include "sequencer/audio/files/metadata/aixmlprocessor.h"
#include "sequencer/audio/files/wave/codecattributes.h"
#include "sequencer/audio/files/wave/largeaudiofiles.h"
#include "sequencer/audio/files/wave/wavefilehandler.h"
#include "sequencer/audio/files/wave/wavefileparsing.h"
#include "sequencer/audio/files/wave/waveheaderwindow.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/foundation/files/ffiletype.h"
#include "sequencer/foundation/files/fpath.h"
#include "sequencer/foundation/streams/ffilestream.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/foundation/streams/littleendianbytes.h"
#include "sequencer/model/media/imediaattributes.h"
#include "sequencer/model/media/pattributes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

using namespace AudioFileAttributes;
using namespace WaveParsing;

namespace {

constexpr uint16 kTagPcm = 1;
constexpr uint16 kTagFloat = 3;
constexpr uint16 kTagExtensible = 0xFFFE;
constexpr int32 kExtensionSize = 22;

// The subformat GUIDs {0000000X-0000-0010-8000-00AA00389B71}.
void writeSubformat(uint8* out, uint16 tag) {
    static const uint8 tail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                   0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    LittleEndianBytes::write16(out, tag);
    std::memcpy(out + 2, tail, sizeof(tail));
}

bool writeId(FStream& stream, const char8* id) {
    return stream.writeRaw(id, 4) == 4;
}

bool writeAt(FStream& stream, int64 position, uint32 value) {
    return stream.seek(position, FStreamer::kSeekSet) == position && stream.writeUInt32(value);
}

bool writeIdAt(FStream& stream, int64 position, const char8* id) {
    return stream.seek(position, FStreamer::kSeekSet) == position && writeId(stream, id);
}

// The "ds64" payload's fixed part.
bool writeDs64Record(FStream& stream, int64 position, uint64 riffSize, uint64 dataSize, uint64 frames,
                     uint32 tableLength) {
    if (stream.seek(position, FStreamer::kSeekSet) != position) return false;
    return stream.writeUInt32(uint32(riffSize)) && stream.writeUInt32(uint32(riffSize >> 32)) &&
           stream.writeUInt32(uint32(dataSize)) && stream.writeUInt32(uint32(dataSize >> 32)) &&
           stream.writeUInt32(uint32(frames)) && stream.writeUInt32(uint32(frames >> 32)) &&
           stream.writeUInt32(tableLength);
}

bool containsText(const String& text, const char16* part) {
    return text.contains(ConstString(part));
}

} // namespace

// Format fields from the attributes; with writing, the sample format follows a float tag.
FormatFields WaveParsing::formatFieldsOf(AudioFile& file, bool writing, bool extensibleOptional) {
    FormatFields fields;
    IMediaAttributes& set = file.getAttributeSet();
    const int64 channels = AudioFileAttributes::getChannelCount(set);
    const int64 sampleSize = AudioFileAttributes::getSampleSize(set);
    const double rate = AudioFileAttributes::getSampleRate(set);
    const int64 bytes = (sampleSize + 7) / 8;
    fields.channels = uint16(channels);
    // Any rate a 32-bit field holds is written as it was read.
    const double fieldRate = rate > 0 && rate <= 4294967295.0 ? rate : 0;
    fields.rate = uint32(std::min<int64>(std::llround(fieldRate), 0xFFFFFFFFLL));
    fields.blockAlign = uint16(bytes * channels);
    fields.averageBytes = uint32(std::llround(double(bytes * channels) * fieldRate));
    fields.bits = uint16(sampleSize);
    if (auto* codec =
            dynamic_cast<CodecAttributes*>(file.getObjectAttribute(CodecAttributes::kAttributeName))) {
        fields.tag = codec->formatTag;
        fields.averageBytes = codec->averageBytesPerSecond;
        fields.blockAlign = codec->blockAlign;
        if (codec->getExtraCount() > 0)
            fields.extra.assign(codec->getExtraBytes(), codec->getExtraBytes() + codec->getExtraCount());
        return fields;
    }
    int64 sampleFormat = AudioFileAttributes::getSampleFormat(set);
    if (sampleSize == 32 && writing) {
        fields.tag = kTagFloat;
        if (sampleFormat != 2) set.setAttribute(kAudioSampleFormat, FTaggedValue(int64(2)), kFlagsInternal);
        sampleFormat = 2;
    } else if (sampleSize == 32 && sampleFormat == 2) {
        fields.tag = kTagFloat;
    }
    int64 noExtensible = 0;
    if (extensibleOptional) file.getIntAttribute(WaveFileHandler::kNoWaveExtensibleFormat, noExtensible);
    if (channels >= 3 && noExtensible == 0) {
        // The subformat follows the sample format: 32-bit integer samples stay PCM.
        const uint16 subformat = sampleFormat == 2 ? kTagFloat : kTagPcm;
        fields.tag = kTagExtensible;
        fields.extra.assign(kExtensionSize, 0);
        LittleEndianBytes::write16(fields.extra.data(), uint16(sampleSize));
        // The 32-bit mask names at most 32 speakers: a file of more channels (up to 65535 in an
        // outside file) has no positions, and building its arrangement is not needed.
        uint32 mask = 0;
        if (channels <= 32) {
            ASpeakerArrangement arrangement;
            file.getSpeakerArrangement(arrangement);
            mask = arrangement.getChannelMask();
        }
        LittleEndianBytes::write32(fields.extra.data() + 2, mask);
        writeSubformat(fields.extra.data() + 6, subformat);
    }
    return fields;
}

AudioStreamHandle* WaveFileHandler::createDataStream(int32 mode) {
    if (FPath* path = file->getFile()) {
        String description(path->getFileType().getDescription());
        const bool broadcastType = containsText(description, u"Broadcast");
        // A file given an RF64 type keeps it when it gets a "bext" chunk.
        if (!broadcastType && file->hasAttribute(kChunkBroadast)) {
            path->setFileType(*getWaveFileType(containsText(description, u"RF64") ? kRF64BroadcastWaveFile
                                                                                  : kBroadcastWaveFile));
        } else if (broadcastType && !file->hasAttribute(kChunkBroadast)) {
            file->getAttributeSet().setAttribute(kChunkBroadast, FTaggedValue(int64(1)), kFlagsChunkSwitch);
        }
    }
    // New files pad every odd chunk, as RIFF asks: other readers lose the chunk after an odd
    // "data" chunk without its pad byte.
    file->getAttributeSet().setAttribute(kAudioWAVForceAlignment, FTaggedValue(int64(1)), kFlagsChunkSwitch);
    reservationOffset = dataHeaderOffset = -1;
    return AudioFileHandler::createDataStream(mode);
}

bool WaveFileHandler::writeHeader(FStream& stream) {
    stream.rewind();
    stream.setByteOrder(0);
    IMediaAttributes& set = file->getAttributeSet();
    set.setAttribute(kAudioByteOrder, FTaggedValue(int64(0)), kFlagsInternal);
    set.setAttribute(kAudioFrameFormat, FTaggedValue(int64(0)), kFlagsInternal);
    const FormatFields fields = formatFieldsOf(*file, true);
    const int64 fmtSize = fields.tag == kTagPcm ? 16 : 18 + int64(fields.extra.size());
    int64 noRF64 = 0;
    file->getIntAttribute(kNoWaveRF64Format, noRF64);
    const bool reserve = noRF64 == 0;
    ABroadcastChunk broadcast(set);
    const int64 bextSize = file->hasAttribute(kChunkBroadast) ? int64(broadcast.getNewChunkSize()) : -1;

    const auto padded = [](int64 n) { return n + (n & 1); };
    int64 length = 12 + (reserve ? 8 + kReservationSize : 0) + (bextSize >= 0 ? 8 + padded(bextSize) : 0) +
                   8 + padded(fmtSize) + 8;
    // A filler chunk puts the first sample on a multiple of 4.
    int64 fake = -1;
    if (length % 4 != 0) {
        fake = (4 - (length + 8) % 4) % 4;
        length += 8 + padded(fake);
    }

    bool ok = writeId(stream, "RIFF") && stream.writeUInt32(uint32(length - 8)) && writeId(stream, "WAVE");
    if (reserve) {
        reservationOffset = stream.tell();
        ok = ok && writeId(stream, "JUNK") && stream.writeUInt32(kReservationSize) &&
             writeZeros(stream, kReservationSize);
    }
    if (bextSize >= 0) {
        const int64 payload = stream.tell() + 8;
        ok = ok && writeId(stream, "bext") && stream.writeUInt32(uint32(bextSize)) &&
             broadcast.write(&stream, ABroadcastChunk::kNewChunk);
        // The payload is exactly its announced size, then its pad byte.
        ok = ok && stream.seek(payload + bextSize, FStreamer::kSeekSet) == payload + bextSize &&
             writeZeros(stream, bextSize & 1);
    }
    if (fake >= 0)
        ok = ok && writeId(stream, "Fake") && stream.writeUInt32(uint32(fake)) &&
             writeZeros(stream, padded(fake));
    ok = ok && writeId(stream, "fmt ") && stream.writeUInt32(uint32(fmtSize)) &&
         stream.writeUInt16(fields.tag) && stream.writeUInt16(fields.channels) &&
         stream.writeUInt32(fields.rate) && stream.writeUInt32(fields.averageBytes) &&
         stream.writeUInt16(fields.blockAlign) && stream.writeUInt16(fields.bits);
    if (fields.tag != kTagPcm) {
        ok = ok && stream.writeUInt16(uint16(fields.extra.size()));
        if (!fields.extra.empty())
            ok = ok && stream.writeRaw(fields.extra.data(), int64(fields.extra.size())) ==
                           int64(fields.extra.size());
        ok = ok && writeZeros(stream, fmtSize & 1);
    }
    dataHeaderOffset = stream.tell();
    ok = ok && writeId(stream, "data") && stream.writeUInt32(0);
    dataOffset = stream.tell();
    return ok && dataOffset == length;
}

bool WaveFileHandler::updateSizes(FStream& stream) {
    if (dataHeaderOffset < 0 || dataOffset <= 0) return false;
    const int64 here = stream.tell();
    const int64 frameSize = AudioFileAttributes::getFrameSize(file->getAttributeSet());
    const int64 frames = AudioFileAttributes::getFrameCount(file->getAttributeSet());
    if (frameSize <= 0 || frames < 0 || frames > (INT64_MAX - dataOffset) / frameSize) return false;
    stream.setByteOrder(0);
    const int64 dataBytes = frames * frameSize;
    const int64 riffSize = dataOffset + dataBytes - 8;
    int64 noRF64 = 0;
    file->getIntAttribute(kNoWaveRF64Format, noRF64);
    int64 rf64 = 0;
    file->getIntAttribute(kAudioRF64FileFormat, rf64);
    bool forced = rf64 >= 1;
    if (FPath* path = file->getFile())
        forced = forced || containsText(String(path->getFileType().getDescription()), u"RF64");
    bool ok;
    const int64 switchPoint = waveSwitchPoint();
    if ((riffSize > switchPoint || forced) && reservationOffset >= 0 && noRF64 == 0) {
        ok = writeIdAt(stream, reservationOffset, "ds64") && stream.writeUInt32(kReservationSize) &&
             writeDs64Record(stream, reservationOffset + 8, uint64(riffSize), uint64(dataBytes),
                             uint64(frames), 0) &&
             writeAt(stream, dataHeaderOffset + 4, 0xFFFFFFFF) && writeIdAt(stream, 0, "RF64") &&
             stream.writeUInt32(0xFFFFFFFF);
        if (rf64 < 1) {
            file->getAttributeSet().setAttribute(kAudioRF64FileFormat, FTaggedValue(int64(1)),
                                                 kFlagsChunkSwitch);
            updateFileType();
        }
    } else {
        ok = writeAt(stream, dataHeaderOffset + 4, uint32(dataBytes < kMax32 ? dataBytes : kMax32)) &&
             writeAt(stream, 4, uint32(riffSize < kMax32 ? riffSize : kMax32));
    }
    stream.flush();
    stream.seek(here, FStreamer::kSeekSet);
    return ok;
}

namespace {

// The chunk types of one finish: one per id met, alive as long as the list that points at them.
class WaveChunkTypes {
public:
    WaveChunkID* get(uint32 id) {
        for (auto& type : types)
            if (type->id == id) return type.get();
        types.push_back(std::make_unique<WaveChunkID>(id));
        return types.back().get();
    }

private:
    std::vector<std::unique_ptr<WaveChunkID>> types;
};

} // namespace

bool WaveFileHandler::placeBeforeEmptyData(FStream& stream, FChunkList& list, WaveChunkID* iXmlType,
                                           int64& dataSizeField, FMemoryStream& document) {
    // Readers of other programs take a "data" chunk of size 0 for one that runs to the end of the
    // file, so a chunk after the samples of an empty file would read as frames: it goes before
    // them. Only when nothing but free space follows the empty "data" chunk.
    const int64 at = dataSizeField - 4;
    int32 dataIndex = -1;
    for (int32 i = 0; i < int32(list.count()); ++i) {
        FChunkInfo* chunk = list.chunkAt(i);
        if (dataIndex < 0) {
            if (chunk->offset == at) dataIndex = i;
        } else if (!list.isFiller(chunk)) {
            return false;
        }
    }
    if (dataIndex < 0 || at < 12) return false;
    FChunkType* dataType = list.chunkAt(dataIndex)->type;
    // The document padded to an even size with a space, so that the "data" header after it needs
    // no pad byte in any reader's view.
    const int64 n = document.getSize();
    const int64 size = n + (n & 1);
    const int64 dataHeader = at + 8 + size;
    bool ok = stream.seek(at, FStreamer::kSeekSet) == at;
    ok = ok && writeIdAt(stream, at, "iXML") && stream.writeUInt32(uint32(size));
    ok = ok && (n == 0 || stream.writeRaw(document.getData(), n) == n);
    if (ok && (n & 1)) {
        const char8 space = ' ';
        ok = stream.writeRaw(&space, 1) == 1;
    }
    ok = ok && writeIdAt(stream, dataHeader, "data") && stream.writeUInt32(0);
    if (!ok) return false;
    while (int32(list.count()) > dataIndex) list.removeAtIndex(int32(list.count()) - 1);
    list.addChunk(iXmlType, at, size);
    if (FChunkInfo* data = list.addChunk(dataType, dataHeader, 0)) data->fixed = 1;
    dataSizeField = dataHeader + 4;
    dataOffset = dataHeader + 8;
    dataHeaderOffset = dataHeader;
    return true;
}

bool WaveFileHandler::finishHeader(FStream& stream) {
    // The header's reads and rewrites go to a copy of it, written back in one write.
    if (stream.isTypeOf("FFileStream") && dataOffset > 0) {
        WaveHeaderWindow window(static_cast<FFileStream&>(stream), dataOffset);
        if (window.isValid()) {
            const bool finished = finishHeaderOn(window);
            return window.commit() && finished;
        }
    }
    return finishHeaderOn(stream);
}

bool WaveFileHandler::finishHeaderOn(FStream& stream) {
    IMediaAttributes& set = file->getAttributeSet();
    const int64 length = streamLength(stream);
    int64 alignment = 0;
    file->getIntAttribute(kAudioWAVForceAlignment, alignment);
    const bool aligned = alignment == 1;
    const int64 frameSize = AudioFileAttributes::getFrameSize(set);
    int64 frames = AudioFileAttributes::getFrameCount(set);
    int64 noRF64 = 0;
    file->getIntAttribute(kNoWaveRF64Format, noRF64);

    WaveChunkTypes types;
    WaveChunkID* const fakeType = types.get(WaveChunkID::make("Fake"));
    WaveChunkID* const iXmlType = types.get(WaveChunkID::make("iXML"));
    FChunkList list(fakeType, aligned ? 2 : 1);
    set.removeAttribute(kAudioRF64FileFormat);
    stream.rewind();
    stream.setByteOrder(0);

    uint32 formId = 0, formSize = 0;
    char8 form[4] = {};
    if (!readChunkHeader(stream, 0, formId, formSize) || stream.readRaw(form, 4) != 4) return false;
    const bool wasRF64 = formId == WaveChunkID::make("RF64");
    if ((formId != WaveChunkID::make("RIFF") && !wasRF64) || std::memcmp(form, "WAVE", 4) != 0) return false;
    FChunkInfo* formChunk = list.addChunk(types.get(formId), 0, 4);
    if (formChunk) formChunk->fixed = 1;

    const auto is = [](uint32 id, const char8* text) { return id == WaveChunkID::make(text); };
    // The samples where the header that was read or written put them; a walk that finds them
    // elsewhere disagrees with the reader and changes nothing.
    const int64 knownDataOffset = dataOffset;
    int64 formatPayload = -1, formatSize = 0;
    bool seenFormat = false, seenData = false;
    int64 ds64Offset = -1, ds64Size = 0, junkOffset = -1, junkSize = 0;
    int64 dataSizeField = -1, dataBytes = 0;
    Ds64Record ds64;
    int64 position = 12;
    while (position < length) {
        uint32 id = 0, size32 = 0;
        if (position + 8 > length || !readChunkHeader(stream, position, id, size32)) {
            // A few bytes that hold no chunk header: free space after the samples, a broken file
            // before them.
            if (seenData) list.addChunk(fakeType, position, 0);
            break;
        }
        const int64 payload = position + 8;
        int64 size = size32;
        FChunkInfo* chunk = nullptr;
        if (id == 0) id = WaveChunkID::make("Fake");
        if (is(id, "ds64") && position == 12 && wasRF64) {
            readDs64(stream, size, ds64);
            ds64Offset = position;
            ds64Size = size;
            chunk = list.addChunk(types.get(id), position, size);
            chunk->fixed = 1;
        } else if (is(id, "JUNK") && position == 12 && size >= kReservationSize) {
            junkOffset = position;
            junkSize = size;
            chunk = list.addChunk(types.get(id), position, size);
            chunk->fixed = 1;
        } else if (is(id, "fmt ") && !seenFormat) {
            seenFormat = true;
            formatPayload = payload;
            formatSize = size;
            chunk = list.addChunk(types.get(id), position, size);
            chunk->fixed = 1;
        } else if (is(id, "data") && !seenData) {
            if (knownDataOffset > 0 && payload != knownDataOffset) return false;
            seenData = true;
            dataSizeField = position + 4;
            // Readers of the file being finished seek by the offset meanwhile: a known offset
            // stays as it is (it was checked above), so it is only ever written while unknown.
            if (dataOffset != payload) dataOffset = payload;
            // The samples the file holds, never beyond its end.
            if (frameSize <= 0 || frames < 0) frames = 0;
            const int64 present = length > payload ? (length - payload) / (frameSize > 0 ? frameSize : 1) : 0;
            if (frames > present) frames = present;
            dataBytes = frames * frameSize;
            size = dataBytes;
            chunk = list.addChunk(types.get(id), position, size);
            chunk->fixed = 1;
        } else if (is(id, "Fake")) {
            chunk = list.addChunk(fakeType, position, size);
        } else if (seenData && !isChunkAfterSamples(id, size32, position, length) &&
                   !(isKnownWaveChunk(id) && payload + size <= length)) {
            // After the samples: what forms no chunk is free space up to the end of the file.
            chunk = list.addChunk(fakeType, position, length - payload);
            size = length - payload;
        } else if (payload + size > length) {
            // A chunk cut short: after the samples its bytes are free space; before them the file
            // is broken and keeps what it has.
            if (seenData) list.addChunk(fakeType, position, length - payload);
            break;
        } else {
            chunk = list.addChunk(types.get(id), position, size);
        }
        if (!chunk) return false;
        position = payload + size + ((aligned && (size & 1)) ? 1 : 0);
    }
    const bool complete = seenFormat && seenData;
    // Without the format and the samples in sight nothing is known well enough to write.
    if (!complete) return false;
    // An RF64 file keeps its sizes in a "ds64" record, which is rewritten within its chunk only.
    if (wasRF64 && (ds64Offset < 0 || ds64Size < kReservationSize)) return false;
    rewriteFormat(stream, formatPayload, formatSize);
    bool placed = true;
    bool leftOut = false;
    if (complete) {
        list.truncate(length);
        if (FChunkInfo* bext = list.findChunk(types.get(WaveChunkID::make("bext")))) {
            const int64 payload = list.getDataOffset(bext);
            if (stream.seek(payload, FStreamer::kSeekSet) == payload)
                ABroadcastChunk(set).write(&stream, bext->size);
        }
        int64 iXmlOn = 0;
        FMemoryStream* document = nullptr;
        if (file->getIntAttribute(kChunkIXML, iXmlOn) && iXmlOn != 0) {
            AIXmlProcessor processor(&set);
            if (FChunkInfo* old = list.findChunk(iXmlType)) {
                const int64 payload = list.getDataOffset(old);
                if (stream.seek(payload, FStreamer::kSeekSet) == payload)
                    document = processor.buildDocument(&stream, old->size);
            }
            if (!document) document = processor.buildDocument(nullptr, 0);
        }
        if (document) {
            list.blankChunks(&stream, iXmlType);
            if (dataBytes == 0 && placeBeforeEmptyData(stream, list, iXmlType, dataSizeField, *document)) {
                // The file holds no frame: the document went before the samples.
            } else {
                if (!list.compact(&stream)) placed = false;
                document->rewind();
                if (placed && !list.placeChunk(&stream, iXmlType, document)) placed = false;
            }
            document->release();
            if (!placed) {
                // A document that does not fit (a full disk) is left out: the list forgets it and
                // whatever did not reach the file, so that the sizes and the end tell what is there.
                const int64 present = streamLength(stream);
                for (int32 i = int32(list.count()) - 1; i >= 0; --i) {
                    FChunkInfo* chunk = list.chunkAt(i);
                    if (!chunk->fixed && (chunk->type == iXmlType || list.getAlignedEnd(chunk) > present))
                        list.removeAtIndex(i);
                }
            }
        }
        // Free space at the end goes: nothing stays beyond the RIFF end.
        while (list.count() > 0 && list.isFiller(list.chunkAt(list.count() - 1)) &&
               list.chunkAt(list.count() - 1)->offset > dataOffset)
            list.removeAtIndex(list.count() - 1);
    }

    int64 total = list.count() > 0
                      ? (aligned ? list.getAlignedEnd(list.chunkAt(list.count() - 1)) : list.getEnd())
                      : length;
    bool forced = wasRF64;
    if (FPath* path = file->getFile())
        forced = forced || containsText(String(path->getFileType().getDescription()), u"RF64");
    const bool canRF64 = ds64Offset >= 0 || (junkOffset >= 0 && noRF64 == 0);
    const int64 switchPoint = waveSwitchPoint();
    if (complete && total - 8 > switchPoint && !canRF64) {
        // Without a 64-bit header no chunk may end past 4 GiB: those after the samples are left out.
        while (list.count() > 0) {
            FChunkInfo* last = list.chunkAt(list.count() - 1);
            if (last->fixed || list.getAlignedEnd(last) - 8 <= switchPoint) break;
            list.removeAtIndex(list.count() - 1);
            leftOut = true;
        }
        total = aligned ? list.getAlignedEnd(list.chunkAt(list.count() - 1)) : list.getEnd();
        // Samples that themselves pass 4 GiB do not fit the 32-bit sizes: they hold their largest
        // value rather than a wrapped one, and the finish reports it.
        if (total - 8 > switchPoint) leftOut = true;
    }
    bool ok = true;
    const bool rf64 = complete && canRF64 && (forced || total - 8 > switchPoint);
    if (rf64) {
        const int64 at = ds64Offset >= 0 ? ds64Offset : junkOffset;
        // A larger reservation keeps its size, so the chunks after it stay where they are.
        if (ds64Offset < 0) ok = writeIdAt(stream, at, "ds64") && stream.writeUInt32(uint32(junkSize));
        const uint32 table = ds64Offset >= 0 ? uint32(ds64.table.size()) : 0;
        ok = ok &&
             writeDs64Record(stream, at + 8, uint64(total - 8), uint64(dataBytes), uint64(frames), table);
        ok = ok && writeAt(stream, dataSizeField, 0xFFFFFFFF) && writeIdAt(stream, 0, "RF64") &&
             stream.writeUInt32(0xFFFFFFFF);
        set.setAttribute(kAudioRF64FileFormat, FTaggedValue(int64(1)), kFlagsChunkSwitch);
        updateFileType();
    } else {
        if (complete) {
            ok = writeAt(stream, dataSizeField, uint32(dataBytes < kMax32 ? dataBytes : kMax32));
            if (wasRF64) ok = ok && writeIdAt(stream, 0, "RIFF");
        }
        ok = writeAt(stream, 4, uint32(total - 8 < kMax32 ? total - 8 : kMax32)) && ok;
    }
    if (FFileStream* fileStream = complete ? fileStreamOf(stream) : nullptr) {
        const int64 end = fileStream->getSize();
        if (end > total) {
            fileStream->setSize(total);
        } else if (end < total && total - end <= 1) {
            // The pad byte after an odd last chunk.
            ok = stream.seek(end, FStreamer::kSeekSet) == end && writeZeros(stream, total - end) && ok;
        }
    } else if (complete && streamLength(stream) < total) {
        const int64 end = streamLength(stream);
        ok = stream.seek(end, FStreamer::kSeekSet) == end && writeZeros(stream, total - end) && ok;
    }
    stream.flush();
    return ok && placed && !leftOut;
}

void WaveFileHandler::rewriteFormat(FStream& stream, int64 payload, int64 size) {
    if (size < 16) return;
    uint16 tag = 0;
    if (stream.seek(payload, FStreamer::kSeekSet) != payload || !stream.readUInt16(tag)) return;
    const FormatFields fields = formatFieldsOf(*file, false);
    // A codec's own fields apply to a file of its tag only; a PCM chunk gets the computed ones.
    const bool hasCodec = file->getObjectAttribute(CodecAttributes::kAttributeName) != nullptr;
    const bool codecFields = tag != kTagPcm && hasCodec;
    const uint16 blockAlign =
        codecFields ? fields.blockAlign : uint16(AudioFileAttributes::getFrameSize(file->getAttributeSet()));
    uint32 averageBytes = fields.averageBytes;
    if (hasCodec && !codecFields) {
        const double rate = AudioFileAttributes::getSampleRate(file->getAttributeSet());
        averageBytes =
            uint32(std::llround(double(blockAlign) * (rate > 0 && rate <= 4294967295.0 ? rate : 0)));
    }
    if (stream.seek(payload + 2, FStreamer::kSeekSet) != payload + 2) return;
    stream.writeUInt16(fields.channels);
    stream.writeUInt32(fields.rate);
    stream.writeUInt32(averageBytes);
    stream.writeUInt16(blockAlign);
    stream.writeUInt16(fields.bits);
    if (tag == kTagPcm || size < 18) return;
    uint16 extraCount = 0;
    if (!stream.readUInt16(extraCount)) return;
    std::vector<uint8> extra = fields.extra;
    if (tag == kTagExtensible && extra.size() != size_t(kExtensionSize)) return;
    if (extraCount > 0 && extraCount == extra.size() && 18 + int64(extraCount) <= size)
        stream.writeRaw(extra.data(), int64(extra.size()));
}

void WaveFileHandler::copyMetadata(IMediaAttributes& source) {
    AudioFileHandler::copyMetadata(source);
    TolMedia::PAttributes& own = file->getAttributeSet();
    if (static_cast<IMediaAttributes*>(&own) == &source) return;
    static const char8* const kMore[] = {kMusicalSignature, kMusicalBeats,
                                         kMusicalTempo,     IMediaAttributes::kMusicalRootKey,
                                         kTempoSync,        CodecAttributes::kAttributeName};
    for (const char8* name : kMore) own.copyAttribute(name, source);
}

void WaveFileHandler::dropUnsupportedAttributes() {
    IMediaAttributes& set = file->getAttributeSet();
    if (AudioFileAttributes::getChannelCount(set) < 3) set.removeAttribute(CodecAttributes::kAttributeName);
    FPath* path = file->getFile();
    if (!path) return;
    // A target that is no Broadcast Wave file keeps none of the Broadcast Wave values.
    if (containsText(String(path->getFileType().getDescription()), u"Broadcast")) return;
    static const char8* const kBroadcast[] = {kChunkBroadast,
                                              kAudioBWFDescription,
                                              kAudioBWFOrigRef,
                                              kAudioBWFCodingHistory,
                                              kAudioBWFLoudnessValue,
                                              kAudioBWFLoudnessRange,
                                              kAudioBWFMaxTruePeakLevel,
                                              kAudioBWFMaxMomentaryLoudness,
                                              kAudioBWFMaxShortTermLoudness};
    for (const char8* name : kBroadcast) set.removeAttribute(name);
}

int64 WaveFileHandler::getMaxFrameCount() {
    IMediaAttributes& set = file->getAttributeSet();
    const uint64 frameSize = uint64(AudioFileAttributes::getChannelCount(set)) *
                             uint64((AudioFileAttributes::getSampleSize(set) + 7) / 8);
    if (frameSize == 0) return 0;
    int64 noRF64 = 0;
    file->getIntAttribute(kNoWaveRF64Format, noRF64);
    const uint64 offset = uint64(dataOffset);
    uint64 limit = largeAudioFilesEnabled() && noRF64 == 0 ? ~uint64(0) : uint64(waveSwitchPoint());
    uint64 frames = (limit - offset) / frameSize;
    return frames > uint64(INT64_MAX) ? INT64_MAX : int64(frames);
}
