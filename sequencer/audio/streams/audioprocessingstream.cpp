/*
 * Computes frames by reading a range of a source stream through an accessor and passing each block
 * to process. The accessor exists only while the stream is open, and its reference count doubles
 * as the open count. Callers count frames from 0, the accessor from the source's start, so
 * seekFrame adds sourceStart and tellFrame takes it off.
 */
#include "sequencer/audio/streams/audioprocessingstream.h"

#include "sequencer/audio/streams/audioaccessor.h"

AudioStreamHandle* AudioProcessingStreamBase::createDataStream(int32) {
    return nullptr;
}

AudioProcessingStream::AudioProcessingStream(AudioStream* stream, int64 start, int64 frames)
    : source(stream), sourceStart(start), length(frames) {
    if (source) source->addRef();
}

AudioProcessingStream::AudioProcessingStream(const AudioProcessingStream& other)
    : AudioProcessingStreamBase(other), source(other.source), sourceStart(other.sourceStart),
      length(other.length) {
    if (source) source->addRef();
}

AudioProcessingStream::~AudioProcessingStream() {
    // Whoever still has the stream open holds the stream itself, not the accessor.
    delete accessor;
    if (source) source->release();
}

bool AudioProcessingStream::isValid() {
    return source && sourceStart >= 0;
}

AudioStreamHandle* AudioProcessingStream::openDataStream(int32 mode) {
    if (mode & kOpenWrite) return nullptr;
    // Further opens share the accessor and its current position; their mode has no effect beyond
    // the write check.
    if (accessor) {
        accessor->addRef();
        return embeddedHandle();
    }
    auto* made = new AudioAccessor(source, mode, true);
    // The client format is this stream's own.
    made->setByteOrder(static_cast<int16>(getByteOrder()));
    made->setFrameFormat(getFrameFormat());
    made->setSampleFormat(getSampleFormat());
    made->setSampleSize(static_cast<int16>(getSampleSize()));
    if (!made->isValid()) {
        // The accessor member is still null here, so a failed open leaves the stream closed and a
        // later open tries again.
        made->release();
        return nullptr;
    }
    // A fresh open stands at this stream's frame 0, not at the source's.
    made->seek(sourceStart);
    accessor = made;
    return embeddedHandle();
}

bool AudioProcessingStream::getSpeakerArrangement(ASpeakerArrangement& out) {
    return source ? source->getSpeakerArrangement(out) : AudioStream::getSpeakerArrangement(out);
}

int32 AudioProcessingStream::getChannelCount() {
    return source ? source->getChannelCount() : AudioStream::getChannelCount();
}

float AudioProcessingStream::getSampleRate() {
    return source ? source->getSampleRate() : AudioStream::getSampleRate();
}

int32 AudioProcessingStream::readFrames(int32 frames, void* buffer) {
    if (!accessor) return kAudioResultFailed;
    // Taken before the read, which moves the accessor on; process needs the frame the block starts
    // at.
    const int64 position = tellFrame();
    const int32 got = accessor->read(frames, buffer);
    if (got < 1) return got;
    // The cast holds because the accessor was set to this stream's float format. When process
    // fails, the position has already moved past the block.
    return process(static_cast<float*>(buffer), got, getChannelCount(), position) ? got : kAudioResultFailed;
}

int64 AudioProcessingStream::seekFrame(int64 frame) {
    if (!accessor) return -1;
    int64 target = 0;
    if (__builtin_add_overflow(frame, sourceStart, &target)) return widenAudioResult(kAudioResultFailed);
    // With sourceStart 1000, seeking to 50 moves the accessor to 1050 and answers 50. A negative
    // answer is passed on unshifted, since it is a result code.
    const int64 reached = accessor->seek(target);
    return reached < 0 ? reached : reached - sourceStart;
}

int64 AudioProcessingStream::tellFrame() {
    if (!accessor) return 0;
    return accessor->getPosition() - sourceStart;
}

bool AudioProcessingStream::closeHandle() {
    if (!accessor) return true;
    // Read before the release, because the last release may destroy the accessor. After two opens
    // the count is 2: the first close leaves the accessor in place, the second clears the pointer
    // so that the next open makes a fresh one.
    const int32 references = accessor->getRefCount();
    accessor->release();
    if (references == 1) accessor = nullptr;
    return true;
}
