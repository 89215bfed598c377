/*
 * Lays written frames over another stream without writing to that stream. Writes go into one
 * memory window that covers an unbroken range of frames, and reads take what the window covers
 * from memory and the rest from the stream below. The position is that of the single source
 * handle, which is shared by everyone who opens this stream, so reads, writes and seeks all move
 * the same one. The stream must be open for any of them; format queries go straight to the source
 * and need no open handle.
 */
#include "sequencer/audio/streams/audiomanipstream.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

// The stream must not be null, since it is used at once. The reference taken here is given back in
// the destructor.
AudioManipStream::AudioManipStream(AudioStream* stream) : source(stream) {
    source->addRef();
    const int32 bytesPerFrame = source->getFrameSize();
    if (bytesPerFrame > 0) overlay.setSize(static_cast<uint32>(bytesPerFrame));
}

// The copy gets its own reference to the same source and takes over the window with its range, but
// not the open source handle or its count.
AudioManipStream::AudioManipStream(const AudioManipStream& other)
    : AudioStream(other), source(other.source), overlay(other.overlay), overlayStart(other.overlayStart),
      overlayEnd(other.overlayEnd) {
    source->addRef();
}

AudioManipStream::~AudioManipStream() {
    // Closes the handle however many opens are still outstanding, and does so before letting go of
    // the source it came from.
    if (sourceHandle) {
        sourceHandle->close();
        sourceHandle->release();
    }
    source->release();
}

FPath* AudioManipStream::getFile() const {
    return source->getFile();
}

// Creates nothing, because `openDataStream` gives out the handle that is a member of this object.
AudioStreamHandle* AudioManipStream::createDataStream(int32) {
    return nullptr;
}

AudioStreamHandle* AudioManipStream::openDataStream(int32 mode) {
    // Only the first open reaches the source, so its mode holds for later callers too and theirs
    // is ignored. Each open needs its own close: after two opens, the first close leaves the
    // source handle open.
    if (sourceHandle) {
        ++openCount;
        return &handle;
    }
    sourceHandle = source->openDataStream(mode);
    if (!sourceHandle) return nullptr;
    openCount = 1;
    return &handle;
}

int32 AudioManipStream::getFrameFormat() {
    return source->getFrameFormat();
}

int32 AudioManipStream::getFrameSize() {
    return source->getFrameSize();
}

int32 AudioManipStream::getByteOrder() {
    return source->getByteOrder();
}

int32 AudioManipStream::getChannelCount() {
    return source->getChannelCount();
}

float AudioManipStream::getSampleRate() {
    return source->getSampleRate();
}

int64 AudioManipStream::getFrameCount() {
    return source->getFrameCount();
}

int32 AudioManipStream::getSampleFormat() {
    return source->getSampleFormat();
}

int32 AudioManipStream::getSampleSize() {
    return source->getSampleSize();
}

uint8 AudioManipStream::silenceByte() {
    // Unsigned 8-bit samples rest at their midpoint, 0x80; the other formats are filled with zero
    // bytes.
    return (source->getSampleFormat() == kSampleFormatUnsigned && source->getSampleSize() == 8) ? 0x80 : 0;
}

bool AudioManipStream::readSource(int32 count, uint8* out) {
    if (count <= 0) return true;
    // A short read counts as failure here, unlike in `fillFromSource`, which pads it.
    return sourceHandle->read(count, out) == count;
}

// Frames the source cannot deliver become silence: if 100 are asked for and 60 arrive, the last 40
// are filled. A failed seek or read counts as none. This moves the shared position, which
// `writeFrames` sets again at its end.
void AudioManipStream::fillFromSource(int64 frame, int64 count, uint8* out, int64 bytesPerFrame) {
    int64 got = 0;
    if (sourceHandle->seek(frame) == frame)
        got = std::max(0, sourceHandle->read(static_cast<int32>(count), out));
    got = std::min(got, count);
    std::memset(out + got * bytesPerFrame, silenceByte(), size_t((count - got) * bytesPerFrame));
}

int32 AudioManipStream::readFrames(int32 frames, void* buffer) {
    if (!sourceHandle || frames < 0) return kAudioResultFailed;
    // Both ends are inclusive. With a window of 100 to 199, ten frames read at 90 end at 99 and
    // come straight from the source; read at 91 they touch frame 100 and are pieced together
    // below.
    const int64 start = overlayStart;
    const int64 end = overlayEnd;
    const int64 p = sourceHandle->tell();
    // The window never reaches the last frames of the time line, so a request there passes by it.
    if (start < 0 || p < 0 || p > end || p > INT64_MAX - frames || p + frames - 1 < start)
        return sourceHandle->read(frames, buffer);

    // Needed only from here on, where frames are copied from the window; the direct path leaves
    // the pointer to the source handle.
    if (!buffer) return kAudioResultFailed;
    const int64 bytesPerFrame = source->getFrameSize();
    const int64 last = p + frames - 1;
    auto* out = static_cast<uint8*>(buffer);
    const auto* window = static_cast<const uint8*>(overlay.getMemory());
    bool complete = true;
    if (p >= start && last <= end) {
        std::memcpy(out, window + (p - start) * bytesPerFrame, size_t(frames * bytesPerFrame));
        // Copying from memory does not move the source, so it is moved by hand for the next read
        // to carry on from the right frame.
        sourceHandle->seek(p + frames);
    } else if (p >= start) {
        // Starts inside the window and runs on beyond it.
        const int64 inside = end - p + 1;
        // Window 100 to 199, 30 frames read at 190: 10 come from the window, then the source skips
        // to 200 and delivers 20.
        std::memcpy(out, window + (p - start) * bytesPerFrame, size_t(inside * bytesPerFrame));
        sourceHandle->seek(end + 1);
        complete = readSource(static_cast<int32>(frames - inside), out + inside * bytesPerFrame);
    } else {
        // Starts in front of the window.
        const int64 before = start - p;
        // The source already stands at p, so no seek is needed for the part in front.
        complete = readSource(static_cast<int32>(before), out);
        if (last <= end) {
            std::memcpy(out + before * bytesPerFrame, window, size_t((frames - before) * bytesPerFrame));
            sourceHandle->seek(p + frames);
        } else {
            // The read spans the whole window: 150 frames at 80 over 100 to 199 are 20 from the
            // source, 100 from the window and 30 from the source at 200.
            const int64 inside = end - start + 1;
            std::memcpy(out + before * bytesPerFrame, window, size_t(inside * bytesPerFrame));
            sourceHandle->seek(end + 1);
            // `readSource` stands to the left of the && so that the tail is read even when the
            // front part came up short.
            complete = readSource(static_cast<int32>(frames - before - inside),
                                  out + (before + inside) * bytesPerFrame) &&
                       complete;
        }
    }
    return complete ? frames : -1;
}

int32 AudioManipStream::writeFrames(int32 frames, const void* buffer) {
    if (!sourceHandle || frames < 0) return kAudioResultFailed;
    // The window is a copy of interleaved frames; other layouts cannot be overlaid.
    if (source->getFrameFormat() != kFrameFormatInterleaved) return kAudioResultNotSupported;
    const int64 bytesPerFrame = source->getFrameSize();
    if (bytesPerFrame <= 0) return kAudioResultFailed;
    const int64 p = sourceHandle->tell();
    if (p < 0 || p > INT64_MAX - frames) return kAudioResultFailed;
    // Leaves before the window is touched; with no frames, last would lie in front of p.
    if (frames == 0) return 0;
    const int64 last = p + frames - 1;

    const bool empty = overlayStart < 0;
    // The window grows to one range holding both the old frames and the new. With 100 to 199 held,
    // 20 frames written at 250 make it 100 to 269, and 200 to 249 must be filled in from the
    // source.
    const int64 newStart = empty ? p : std::min(overlayStart, p);
    const int64 newEnd = empty ? last : std::max(overlayEnd, last);
    // The window's size in 64 bits: far-apart writes fail instead of wrapping the offsets.
    int64 span = 0;
    if (__builtin_sub_overflow(newEnd, newStart, &span) || span >= kMaxOverlayBytes / bytesPerFrame)
        return kAudioResultFailed;
    // span is one less than the number of frames, so the >= above keeps this total within
    // kMaxOverlayBytes.
    const int64 totalBytes = (span + 1) * bytesPerFrame;
    if (totalBytes > int64(overlay.getSize()) && !overlay.grow(static_cast<uint32>(totalBytes)))
        return kAudioResultFailed;

    // Fetched after `grow`, which may have moved the memory.
    auto* window = static_cast<uint8*>(overlay.getMemory());
    if (!empty) {
        const int64 oldBytes = (overlayEnd - overlayStart + 1) * bytesPerFrame;
        const int64 shift = (overlayStart - newStart) * bytesPerFrame;
        // Makes room in front when the write starts before the window. The two ranges can overlap,
        // hence memmove, and it must run before the fills and the copy below write over the old
        // place.
        if (shift > 0) std::memmove(window + shift, window, size_t(oldBytes));
        // Holes between the old window and this write read as the frames below.
        if (last + 1 < overlayStart)
            fillFromSource(last + 1, overlayStart - last - 1, window + (last + 1 - newStart) * bytesPerFrame,
                           bytesPerFrame);
        // At most one of the two holes exists, and neither does when the write overlaps or adjoins
        // the old window.
        if (p > overlayEnd + 1)
            fillFromSource(overlayEnd + 1, p - overlayEnd - 1,
                           window + (overlayEnd + 1 - newStart) * bytesPerFrame, bytesPerFrame);
    }
    uint8* at = window + (p - newStart) * bytesPerFrame;
    const size_t bytes = size_t(int64(frames) * bytesPerFrame);
    // A null buffer writes silence over the range.
    if (buffer)
        std::memcpy(at, buffer, bytes);
    else
        std::memset(at, silenceByte(), bytes);
    overlayStart = newStart;
    overlayEnd = newEnd;
    // The frames are in the window; the position moves past them on the stream below as well.
    if (sourceHandle->seek(p + frames) != p + frames) return kAudioResultFailed;
    // The frames written, as every stream's write answers (not the position after them).
    return frames;
}

bool AudioManipStream::closeOnce() {
    if (!sourceHandle) return true;
    // The last close lets the source handle go. The window is kept, so frames written earlier
    // still cover the source after the next open.
    if (--openCount > 0) return true;
    sourceHandle->close();
    sourceHandle->release();
    sourceHandle = nullptr;
    openCount = 0;
    return true;
}

int32 AudioManipStream::Handle::read(int32 frames, void* buffer) {
    return manip().readFrames(frames, buffer);
}

int32 AudioManipStream::Handle::write(int32 frames, const void* buffer) {
    return manip().writeFrames(frames, buffer);
}

int64 AudioManipStream::Handle::seek(int64 frame) {
    // The window plays no part in positioning; without an open source handle there is no position,
    // and the call fails.
    AudioStreamHandle* below = manip().sourceHandle;
    return below ? below->seek(frame) : widenAudioResult(kAudioResultFailed);
}

int64 AudioManipStream::Handle::tell() {
    AudioStreamHandle* below = manip().sourceHandle;
    return below ? below->tell() : widenAudioResult(kAudioResultFailed);
}

bool AudioManipStream::Handle::close() {
    return manip().closeOnce();
}
