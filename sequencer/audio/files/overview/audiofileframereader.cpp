/*
 * Wraps an audio stream in an accessor that converts to interleaved floats, and passes seeks and
 * reads on to it. Construction decides whether the reader is open: a null stream or an unusable
 * accessor leaves the pointer null, which later calls test first.
 */
#include "sequencer/audio/files/overview/audiofileframereader.h"

#include "sequencer/audio/streams/audioaccessor.h"
#include "sequencer/audio/streams/audiostream.h"

AudioFileFrameReader::AudioFileFrameReader(AudioStream* stream) {
    if (!stream) return;
    accessor = new AudioAccessor(stream, AudioStream::kAccessorOpenMode, true);
    if (!accessor->isValid() || accessor->getChannelCount() <= 0) {
        accessor->release();
        accessor = nullptr;
        return;
    }
    accessor->setFrameFormat(kFrameFormatInterleaved);
    accessor->setSampleFormat(kSampleFormatFloat);
    accessor->setSampleSize(32);
    accessor->setByteOrder(kByteOrderLittleEndian);
}

AudioFileFrameReader::~AudioFileFrameReader() {
    if (accessor) accessor->release();
}

bool AudioFileFrameReader::isOpen() const {
    return accessor != nullptr;
}

// Landing on a frame other than the one asked for counts as failure.
bool AudioFileFrameReader::seekFrame(int64 frame) {
    return accessor && frame >= 0 && accessor->seek(frame) == frame;
}

// The samples array needs room for frameCount times the channel count. A short or negative result
// reaches the caller unchanged.
int32 AudioFileFrameReader::readFrames(float* samples, int32 frameCount) {
    if (!accessor || !samples || frameCount < 0) return kAudioResultFailed;
    if (frameCount == 0) return 0;
    const int32 got = accessor->read(frameCount, samples);
    // An accessor never delivers more than asked; anything else would overrun the caller.
    if (got > frameCount) return kAudioResultFailed;
    return got;
}
