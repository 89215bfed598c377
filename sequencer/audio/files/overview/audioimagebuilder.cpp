/*
 * Turns arriving audio frames into peak pairs: `addFrames` feeds two running sets of pairs, one
 * for the fine block and one for the coarse block, `writeBlock` appends a full fine block to the
 * file and `storeCoarse` puts a full coarse block into the overview's cache. `finish` writes what
 * is left, then the header, and drops the stream, after which no more frames are accepted. The
 * entry count lives in the `AudioImageFile`, so before a rewrite it must already leave out the
 * entries to be written again. A failed write sets that count to 0 and is final for the builder.
 */
#include "sequencer/audio/files/overview/audioimagebuilder.h"

#include "sequencer/audio/files/overview/audioimageaccessor.h"
#include "sequencer/audio/files/overview/audioimagefile.h"
#include "sequencer/audio/files/overview/audioimagevalidation.h"
#include "sequencer/audio/files/overview/flockobject.h"
#include "sequencer/foundation/streams/fbufferedstream.h"

#include <new>

namespace {

constexpr int64 kBuilderEntryBytes = AudioImageHeader::kBytesPerEntry;
constexpr int32 kCoarseFrames = AudioImageHeader::kFramesPerCoarseEntry;

} // namespace

// When a peak array or the buffered stream cannot be made, `stream` stays null and `addFrames` and
// `finish` return false; `startLiveBuild` checks for this.
AudioImageBuilder::AudioImageBuilder(AudioImageFile* image, FStream* file, int32 channels, int64 firstEntry,
                                     uint32 bufferSize, bool readWrite)
    : image(image), channelCount(static_cast<int16>(channels)), lock(new FLockObject),
      keepsCoarse(firstEntry == 0) {
    if (image) image->addRef();
    if (channelCount > 0) {
        blockPeaks = new (std::nothrow) AudioImagePeak[channelCount];
        coarsePeaks = new (std::nothrow) AudioImagePeak[channelCount];
    }
    if (file && blockPeaks && coarsePeaks) {
        // A live build is read while it is written, through this same stream, so it needs the
        // variant that can read back.
        FBufferedStream* buffered =
            readWrite ? new FBufferedReadBackStream(file, bufferSize, true, &audioImageBufferPool())
                      : new FBufferedStream(file, bufferSize, true, &audioImageBufferPool());
        if (buffered->isValid())
            stream = buffered;
        else
            buffered->release();
    }
    if (stream)
        stream->seek(AudioImageHeader::kHeaderSize + kBuilderEntryBytes * firstEntry, FStreamer::kSeekSet);
    if (image) {
        image->dataOffset = AudioImageHeader::kHeaderSize;
        // With two channels and 256 frames per peak, entry 12 belongs to block 6, so 1536 frames
        // count as seen.
        framesSeen = firstEntry / (channelCount > 0 ? channelCount : 1) * image->getFramesPerPeak();
    }
}

AudioImageBuilder::~AudioImageBuilder() {
    // The image's pointer to its live builder carries no reference, so it is cleared here, while
    // the reference on the image still keeps the image alive.
    if (image && image->liveBuilder == this) image->liveBuilder = nullptr;
    if (stream) stream->release();
    delete[] blockPeaks;
    delete[] coarsePeaks;
    lock->release();
    if (image) image->release();
}

bool AudioImageBuilder::addFrames(const float* samples, int32 frameCount) {
    FLockGuard guard(lock);
    if (failed || !stream || !image || channelCount <= 0) return false;
    if (frameCount <= 0) return true;
    if (!samples) return false;
    AudioImageCache* coarse = nullptr;
    if (keepsCoarse) {
        if (!image->cache) {
            // The coarse level of what is written so far; the reads must not move the writer.
            int64 position = stream->tell();
            image->buildCache(stream, channelCount);
            stream->seek(position, FStreamer::kSeekSet);
        }
        coarse = image->cache;
        if (!coarse) return false;
        // Room for every coarse entry up to the end of this call.
        int64 blocks = (framesSeen + frameCount + kCoarseFrames - 1) / kCoarseFrames;
        // The block count is rounded up. If a coarse entry spanned 4096 frames, 5000 frames seen
        // plus 1000 new ones would need 2 blocks, which is 4 entries for stereo.
        uint64 bytes = uint64(blocks) * uint64(channelCount) * kBuilderEntryBytes;
        if (bytes > 0xFFFFFFF0u) return false;
        if (bytes > coarse->getSize()) {
            // Growing only makes room; the fill size is put back so that it still tells how much
            // has been stored.
            uint32 fill = coarse->getFillSize();
            if (!coarse->grow(static_cast<uint32>(bytes))) return false;
            coarse->setFillSize(fill);
        }
    }
    const int32 framesPerPeak = image->getFramesPerPeak();
    for (int32 frame = 0; frame < frameCount; ++frame) {
        const float* sample = samples + int64(frame) * channelCount;
        for (int32 channel = 0; channel < channelCount; ++channel) {
            blockPeaks[channel].add(sample[channel]);
            coarsePeaks[channel].add(sample[channel]);
        }
        ++framesSeen;
        ++framesInCoarse;
        // The fine and coarse counters run independently, and a failed write ends the call with
        // the remaining frames unread.
        if (++framesInBlock >= framesPerPeak && !writeBlock()) return false;
        if (framesInCoarse >= kCoarseFrames) {
            if (coarse) storeCoarse();
            framesInCoarse = 0;
            // `storeCoarse` resets the pairs too, but it does not run when no coarse level is
            // kept, and stale extremes would then run on into the next block.
            for (int32 channel = 0; channel < channelCount; ++channel) coarsePeaks[channel].reset();
        }
    }
    return true;
}

bool AudioImageBuilder::writeBlock() {
    // An offline build skips this seek and relies on the position set in the constructor.
    if (image->liveBuilder == this) {
        // Readers share the position of a live build's stream.
        int64 position = int64(image->dataOffset) + kBuilderEntryBytes * image->getEntryCount();
        if (stream->seek(position, FStreamer::kSeekSet) != position) {
            image->entryCount = 0;
            failed = true;
            return false;
        }
    }
    uint8 entry[kBuilderEntryBytes];
    for (int32 channel = 0; channel < channelCount; ++channel) {
        blockPeaks[channel].encode(entry);
        blockPeaks[channel].reset();
        if (stream->writeRaw(entry, kBuilderEntryBytes) != kBuilderEntryBytes) {
            image->entryCount = 0;
            failed = true;
            return false;
        }
    }
    // Counted only after all channels are written, so the count covers whole blocks.
    image->entryCount += channelCount;
    framesInBlock = 0;
    return true;
}

void AudioImageBuilder::storeCoarse() {
    // The coarse block that ends with the last frame counted.
    int64 block = (framesSeen - 1) / kCoarseFrames;
    for (int32 channel = 0; channel < channelCount; ++channel) {
        image->cache->setPeak(static_cast<uint32>(block * channelCount + channel), coarsePeaks[channel]);
        coarsePeaks[channel].reset();
    }
}

bool AudioImageBuilder::finish() {
    FLockGuard guard(lock);
    if (failed || !image || !image->getAudio() || !stream) return false;
    if (keepsCoarse && image->cache && framesInCoarse > 0) {
        storeCoarse();
        framesInCoarse = 0;
    }
    if (framesInBlock > 0 && !writeBlock()) return false;
    bool written = stream->seek(0, FStreamer::kSeekSet) == 0 && image->writeHeader(*stream);
    stream->flush();
    stream->release();
    stream = nullptr;
    // The count must match the audio's length as it is now; otherwise the overview is marked empty
    // and its coarse level dropped.
    if (!written || image->getEntryCount() != image->expectedEntries()) {
        image->entryCount = 0;
        image->setCache(nullptr);
        return false;
    }
    return true;
}

bool AudioImageBuilder::getNewRange(int64& firstFrame, int64& endFrame) {
    FLockGuard guard(lock);
    if (failed || !image || channelCount <= 0) return false;
    uint32 entries = static_cast<uint32>(image->getEntryCount());
    if (entries <= reportedEntries) return false;
    const int64 framesPerPeak = image->getFramesPerPeak();
    // For stereo with 256 frames per peak, 10 entries reported and 16 written give frames 1024 to
    // 2048, one peak before the first new one.
    if (reportedEntries > uint32(channelCount))
        firstFrame = framesPerPeak * ((reportedEntries - channelCount) / channelCount);
    else
        firstFrame = framesPerPeak * (reportedEntries / channelCount);
    endFrame = framesPerPeak * (entries / channelCount);
    reportedEntries = entries;
    return true;
}
