// Wave, RF64 and Broadcast Wave files (`WaveFileHandler`) as they come from disk: the input is
// the file. It must open as unreadable or with no more frames than its bytes hold (and none in
// the bytes of a format chunk that follows the samples), opening must not write it, every frame
// must read through a data stream, and the header repair (with an iXML document to place) must
// leave a file that opens again with the same format.
#include "sequencer/audio/files/wave/wavefilehandler.h"
#include "tests/fuzz/wavefilefuzz.h"

#include <cstring>

namespace {

// The input of the run in progress (the file's bytes as written).
const uint8_t* waveInput = nullptr;
size_t waveInputSize = 0;

uint32 waveLe32At(int64 at) {
    uint32 value = 0;
    for (int i = 3; i >= 0; i--) value = (value << 8) | waveInput[at + i];
    return value;
}

// When a "fmt " chunk starts right where the "data" chunk's (even, 32-bit) size ends, that size
// is confirmed: the frames end there, not in the format chunk's bytes.
bool framesEndAtAConfirmedDataEnd(int64 dataOffset, int64 frames, int64 frameSize) {
    const int64 length = int64(waveInputSize);
    if (dataOffset < 8 || dataOffset > length || std::memcmp(waveInput, "RIFF", 4) != 0) return true;
    const int64 dataSize = waveLe32At(dataOffset - 4);
    const int64 next = dataOffset + dataSize;
    if ((dataSize & 1) || next + 8 > length || std::memcmp(waveInput + next, "fmt ", 4) != 0) return true;
    return frames * frameSize <= dataSize;
}

bool framesFit(AudioFile& file, int64 frames, int64 frameSize, int64 length) {
    const int64 dataOffset = file.getHandler()->getDataOffset();
    if (frames * frameSize + dataOffset > length) return false;
    return !waveInput || framesEndAtAConfirmedDataEnd(dataOffset, frames, frameSize);
}

// Before the repair: the repaired file's bytes are not the input's.
void forgetInput(AudioFile&) {
    waveInput = nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WaveFileHandler::registerWaveFiles();
    waveInput = data;
    waveInputSize = size;
    return fuzz::runWaveInput({"input.wav", 256, framesFit, forgetInput, nullptr}, data, size);
}
