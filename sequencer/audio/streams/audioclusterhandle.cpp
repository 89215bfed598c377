/*
 * Plays and records a cluster through one accessor per substream. Reading walks the segments in
 * time order, maps each time line position to an offset in the segment's substream, and fills
 * gaps, holes and the space past the end with silence. A read-only handle walks cloned segments
 * taken by open, so later edits do not disturb it; a write-mode handle works on the cluster's live
 * list. Writing goes to the first accessor and extends the last segment or appends one. The
 * position is shared by read, write and seek.
 */
#include "sequencer/audio/streams/audioclusterhandle.h"

#include "sequencer/audio/streams/aclustersegment.h"
#include "sequencer/audio/streams/audioaccessor.h"
#include "sequencer/audio/streams/audiocluster.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

AClusterSegment* handleSegmentOf(const CmLink* link) {
    return static_cast<AClusterSegment*>(link->object);
}

AudioAccessor* accessorOf(const CmLink* link) {
    return static_cast<AudioAccessor*>(link->object);
}

bool anySegmentPlays(const CmLinkedList& segments, const AudioStream* stream) {
    for (const CmLink* link = segments.getHead(); link; link = link->next)
        if (handleSegmentOf(link)->getStream() == stream) return true;
    return false;
}

// a + b for b >= 0, held at the end of the int64 range (stored rows may lie anywhere).
int64 saturatedEnd(int64 a, int64 b) {
    // Tested by subtraction, because computing a + b first could itself overflow.
    return a > std::numeric_limits<int64>::max() - b ? std::numeric_limits<int64>::max() : a + b;
}

// Whether a segment other than skip plays any of the frames [from, from + frames) of stream.
bool overlapsOtherSegment(const CmLinkedList& segments, const AClusterSegment* skip,
                          const AudioStream* stream, int64 from, int64 frames) {
    for (const CmLink* link = segments.getHead(); link; link = link->next) {
        const AClusterSegment* segment = handleSegmentOf(link);
        if (segment == skip || segment->getStream() != stream || segment->getLength() <= 0) continue;
        // Both ranges are half-open, so passages that only touch do not overlap: [0, 100) and
        // [100, 200) are separate.
        if (segment->getOffset() < saturatedEnd(from, frames) &&
            from < saturatedEnd(segment->getOffset(), segment->getLength()))
            return true;
    }
    return false;
}

} // namespace

AudioClusterHandle::AudioClusterHandle(AudioCluster& cluster, bool writeMode)
    : AudioStreamHandle(&cluster), writeMode(writeMode) {
    // Both lists own their entries, so removing an accessor or a cloned segment also gives up its
    // reference.
    accessors.setOwnership(CmContainer::kOwning);
    segmentCopy.setOwnership(CmContainer::kOwning);
    frameSize = std::max<int32>(cluster.getFrameSize(), 0);
    channels = std::max<int32>(cluster.getChannelCount(), 1);
    // Bytes of one sample in one channel: a stereo frame of 6 bytes gives 3. The channel count is
    // held at 1 or more above, so the division cannot be by zero.
    sampleBytes = frameSize / channels;
    const int32 format = cluster.getFrameFormat();
    // With a single channel the separate-channel layouts are not taken up, and the handle keeps
    // its initial layout. The pointer table is needed only for the other case.
    if (channels > 1 && (format == kFrameFormatBlocks || format == kFrameFormatChannelPointers)) {
        layout = format;
        pointers.resize(size_t(channels));
    }
    // Unsigned 8-bit samples rest at their midpoint, 0x80; in the other formats silence is zero
    // bytes.
    silence = cluster.getSampleFormat() == kSampleFormatUnsigned && cluster.getSampleSize() == 8 ? 0x80 : 0;
}

AudioClusterHandle::~AudioClusterHandle() {
    accessors.removeAll();
    segmentCopy.removeAll();
}

AudioClusterHandle* AudioClusterHandle::open(AudioCluster& cluster, int32 mode) {
    auto* handle = new AudioClusterHandle(cluster, (mode & AudioStream::kOpenWrite) != 0);
    for (const CmLink* link = cluster.getSegments().getHead(); link; link = link->next)
        handle->segmentCopy.append(link->object->clone());
    for (const CmLink* link = cluster.getSubstreams().getHead(); link; link = link->next) {
        auto* stream = static_cast<AudioStream*>(link->object);
        auto* accessor = new AudioAccessor(stream, mode, true);
        if (!accessor->isValid()) {
            accessor->release();
            // A substream that cannot be opened matters only if a segment plays it. An unused one
            // is skipped; a used one makes the whole open fail, rather than letting a later read
            // fail midway.
            if (!anySegmentPlays(handle->segmentCopy, stream)) continue;
            delete handle;
            return nullptr;
        }
        handle->adopt(accessor);
    }
    return handle;
}

AudioClusterHandle* AudioClusterHandle::create(AudioCluster& cluster, int32 mode) {
    // Creating starts a fresh data stream, which is done only for a cluster with exactly one
    // substream. The segment copy stays empty, as a write-mode handle reads the live list.
    if (cluster.getSubstreams().count() != 1) return nullptr;
    AudioStreamHandle* streamHandle = cluster.getFirstStream()->createDataStream(mode);
    if (!streamHandle) return nullptr;
    auto* handle = new AudioClusterHandle(cluster, true);
    handle->adopt(new AudioAccessor(streamHandle, true, true));
    return handle;
}

AudioCluster& AudioClusterHandle::cluster() const {
    return *static_cast<AudioCluster*>(stream);
}

AudioAccessor* AudioClusterHandle::accessorFor(const AudioStream* wanted) const {
    for (const CmLink* link = accessors.getHead(); link; link = link->next)
        if (accessorOf(link)->getStream() == wanted) return accessorOf(link);
    return nullptr;
}

AudioAccessor* AudioClusterHandle::firstAccessor() const {
    return static_cast<AudioAccessor*>(accessors.getFirst());
}

void AudioClusterHandle::adopt(AudioAccessor* accessor) {
    accessor->setFormatFromStream(static_cast<FObject*>(&cluster()), true);
    // Block layouts also go through channel pointers: a part of a block buffer is not itself a
    // block buffer, since the channel distance follows from the total frame count. frameAt
    // supplies the matching pointers.
    if (layout != kFrameFormatInterleaved) accessor->setFrameFormat(kFrameFormatChannelPointers);
    accessors.append(accessor);
}

// For blocks, channel c begins after c full channels of total frames: with 512 frames of 4 bytes,
// channel 1 begins at byte 2048. The total must therefore be the size of the caller's whole
// buffer, not of the part in hand.
uint8* AudioClusterHandle::channelStart(const void* buffer, int32 total, int32 c) const {
    if (layout == kFrameFormatChannelPointers) return static_cast<uint8* const*>(buffer)[c];
    return static_cast<uint8*>(const_cast<void*>(buffer)) + size_t(c) * size_t(total) * size_t(sampleBytes);
}

// Gives the buffer address for frame at in the form the accessors expect. Outside the interleaved
// layout the result is the handle's own pointer table, which the next call overwrites, so it must
// be used at once.
void* AudioClusterHandle::frameAt(const void* buffer, int32 total, int32 at) {
    if (layout == kFrameFormatInterleaved)
        return static_cast<uint8*>(const_cast<void*>(buffer)) + size_t(at) * size_t(frameSize);
    for (int32 c = 0; c < channels; c++)
        pointers[size_t(c)] = channelStart(buffer, total, c) + size_t(at) * size_t(sampleBytes);
    return pointers.data();
}

void AudioClusterHandle::fillSilence(void* buffer, int32 total, int32 at, int32 frames) const {
    if (frames <= 0) return;
    if (layout == kFrameFormatInterleaved) {
        std::memset(static_cast<uint8*>(buffer) + size_t(at) * size_t(frameSize), silence,
                    size_t(frames) * size_t(frameSize));
        return;
    }
    for (int32 c = 0; c < channels; c++)
        std::memset(channelStart(buffer, total, c) + size_t(at) * size_t(sampleBytes), silence,
                    size_t(frames) * size_t(sampleBytes));
}

int32 AudioClusterHandle::read(int32 frames, void* buffer) {
    if (frames <= 0) return 0;
    if (!buffer) return kAudioResultFailed;
    int64 q = position;
    int32 leading = 0;
    if (q < 0) {
        // Frames before zero play as silence. At position -3, a request for 10 gives 3 silent
        // frames and then 7 from frame 0; at -20 all 10 are silent and the position becomes -10.
        leading = int32(std::min<int64>(-q, frames));
        fillSilence(buffer, frames, 0, leading);
        q += leading;
        if (q < 0) {
            position = q;
            return leading;
        }
    }

    const CmLinkedList& list = writeMode ? cluster().getSegments() : segmentCopy;
    // Compared by address further down, so only a handle that walks the live list can meet this
    // segment.
    const CmObject* ownFirst = cluster().getSegments().getFirst();
    // Positions end with the int64 range.
    int32 remaining = int32(std::min<int64>(frames - leading, std::numeric_limits<int64>::max() - q));
    int32 done = 0;
    bool shortRead = false;
    for (const CmLink* link = list.getHead(); link && remaining > 0; link = link->next) {
        AClusterSegment* segment = handleSegmentOf(link);
        if (q > 0 && segment->getEnd() <= q) continue;
        // q stays fixed during the loop; done alone carries the progress, so p is the time line
        // position of the next frame to fill.
        int64 p = q + done;
        if (segment->getEnd() - p <= 0) continue;
        if (segment->getStart() > p) {
            // A hole before the segment (a stored row need not be closed) plays as silence.
            const int32 hole = int32(std::min<int64>(segment->getStart() - p, remaining));
            fillSilence(buffer, frames, leading + done, hole);
            done += hole;
            remaining -= hole;
            if (remaining == 0) break;
            p += hole;
        }
        const int32 n = int32(std::min<int64>(segment->getEnd() - p, remaining));
        if (segment->isGap()) {
            fillSilence(buffer, frames, leading + done, n);
            done += n;
            remaining -= n;
            continue;
        }
        AudioAccessor* accessor = accessorFor(segment->getStream());
        if (!accessor) return -1;
        // Time line to substream: a segment that starts at 1000 with offset 200 plays position
        // 1500 from substream frame 700.
        const int64 from = segment->getOffset() + (p - segment->getStart());
        int64 reached = accessor->seek(from);
        if (reached < 0) return int32(reached);
        int32 got = accessor->read(n, frameAt(buffer, frames, leading + done));
        if (got < 0) return got;
        // More frames than asked would have run past the caller's buffer.
        if (got > n) return kAudioResultFailed;
        if (got < n) {
            // Only the first segment may come up short: its file is still being written and
            // holds fewer frames than the segment says.
            if (segment != ownFirst) return kAudioResultFailed;
            int64 end = accessor->getPosition();
            // The segment shrinks to what the file really held, so later reads through this list
            // do not ask for the missing frames again.
            if (end >= segment->getOffset()) segment->setLength(end - segment->getOffset());
            done += got;
            shortRead = true;
            break;
        }
        done += got;
        remaining -= got;
    }
    // Past the last segment the request is filled up with silence, so the caller gets the full
    // count. After a short read it is not, and the smaller count tells the caller how much there
    // was.
    if (remaining > 0 && !shortRead) {
        fillSilence(buffer, frames, leading + done, remaining);
        done += remaining;
    }
    position = q + done;
    return leading + done;
}

int32 AudioClusterHandle::write(int32 frames, const void* buffer) {
    CmLinkedList& segments = cluster().getSegmentList();
    auto* last = static_cast<AClusterSegment*>(segments.getLast());
    AudioAccessor* accessor = firstAccessor();
    // Writing needs an existing segment to continue from, even an empty one, and an open accessor.
    if (!last || !accessor) return -1;
    if (frames < 0 || position < 0 || position > std::numeric_limits<int64>::max() - frames)
        return kAudioResultFailed;
    // Frames land at the position: over the last segment or where the time line ends. Before the
    // last segment they would land in the substream where that segment says, not where the
    // position says; past the end they would leave a hole that no segment covers.
    if (position < last->getStart() || position > last->getEnd()) return kAudioResultFailed;
    const bool data = buffer != nullptr;
    const AudioStream* target = accessor->getStream();
    // A null buffer records silence: it extends a trailing gap or begins a new one, without
    // touching the substream. After audio that ends at 1000, 512 such frames append a gap from
    // 1000 to 1512.
    const bool extendsLast = data ? last->getStream() == target : last->isGap();
    // Another kind of material (or another substream's passage) begins a segment of its own,
    // which can only follow the last one.
    if (!extendsLast && position != last->getEnd()) return kAudioResultFailed;
    // Where the frames go in the substream: on from the last segment's frames, or where its
    // handle stands for a new passage.
    int64 offset = 0;
    if (data) {
        // With the last segment at start 1000 and offset 200, writing at 1500 goes to substream
        // frame 700.
        offset = extendsLast ? saturatedEnd(last->getOffset(), position - last->getStart())
                             : accessor->getHandle()->tell();
        if (offset < 0) return -1;
    }
    // The frames must not replace frames that another segment plays.
    if (data && overlapsOtherSegment(segments, extendsLast ? last : nullptr, target, offset, frames))
        return kAudioResultFailed;
    AClusterSegment* segment = last;
    if (!extendsLast) {
        // An empty last segment is replaced, not kept in front of the new one. Here the position
        // equals its end, and so also its start, so no hole appears.
        if (last->getLength() == 0) segments.removeObject(last);
        segment = new AClusterSegment(data ? accessor->getStream() : nullptr, offset, 0, position);
        segments.append(segment);
    }
    int32 written = frames;
    if (data) {
        // The accessor is moved only when it is not already there, so consecutive writes run on
        // without a seek.
        if (accessor->getPosition() != offset && accessor->seek(offset) != offset) return -1;
        written = accessor->write(uint32(frames), frameAt(buffer, frames, 0), false);
    }
    if (written > 0) {
        position += written;
        // Writing over the middle of the segment must not shorten it, hence the larger of the old
        // length and the new end.
        segment->setLength(std::max(segment->getLength(), position - segment->getStart()));
    }
    return written;
}

int64 AudioClusterHandle::seek(int64 frame) {
    // In write mode a cluster with several segments stays where it is. The refusal shows only in
    // the returned position, so the caller must compare it with the frame it asked for.
    if (writeMode && cluster().getSegments().count() > 1 && frame != position) return position;
    position = frame;
    return position;
}

bool AudioClusterHandle::close() {
    // After this, a read that reaches a segment with a stream finds no accessor and returns -1,
    // and so does a write.
    accessors.removeAll();
    return true;
}
