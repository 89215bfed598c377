// Reads a closed take file back as 32-bit floats, for tests and benchmarks that compare what
// was recorded with what was sent.
#pragma once

#include "sequencer/audio/files/audiofile.h"
#include "sequencer/audio/streams/audioaccessor.h"
#include "sequencer/audio/streams/audiostreamtypes.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"

#include <string>
#include <vector>

// The frames of the take file at the native path as floats (channels interleaved); empty when
// it does not read or does not hold the given number of channels.
inline std::vector<float> readFloatTake(const std::string& nativePath, int32 channels = 1) {
    std::vector<float> samples;
    const String text = FNFileSystem::fromNativePath(nativePath.c_str());
    FNPath path(text.text16(), FPath::kFile);
    auto* file = new AudioFile(&path, false);
    const int64 frames = file->getFrameCount();
    if (frames > 0 && file->getChannelCount() == channels) {
        AudioAccessor reader(file, 5, false);
        reader.setSampleSize(32);
        reader.setSampleFormat(kSampleFormatFloat);
        samples.resize(static_cast<size_t>(frames * channels));
        const int32 got = reader.read(static_cast<int32>(frames), samples.data());
        samples.resize(got > 0 ? static_cast<size_t>(got * channels) : 0);
    }
    file->release();
    return samples;
}
