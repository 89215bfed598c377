// The format an audio file object answers through its attributes (frames, sample size, frame
// size, channels) and its rate, compared bit for bit: what the restore tests and harnesses of
// stored audio files check a copy against.
#pragma once

#include "sequencer/audio/files/audiofile.h"
#include "sequencer/audio/files/audiofileattributes.h"

#include <cstring>

struct AudioFileFormat {
    int64 frames = 0;
    int64 sampleSize = 0;
    int64 frameSize = 0;
    int64 channels = 0;
    float rate = 0;

    static AudioFileFormat of(AudioFile& file) {
        using namespace AudioFileAttributes;
        AudioFileFormat format;
        file.getIntAttribute(kMediaFrameCount, format.frames);
        file.getIntAttribute(kAudioSampleSize, format.sampleSize);
        file.getIntAttribute(kAudioFrameSize, format.frameSize);
        file.getIntAttribute(kAudioChannels, format.channels);
        format.rate = file.getSampleRate();
        return format;
    }

    bool operator==(const AudioFileFormat& other) const {
        return frames == other.frames && sampleSize == other.sampleSize && frameSize == other.frameSize &&
               channels == other.channels && std::memcmp(&rate, &other.rate, sizeof(float)) == 0;
    }
};
