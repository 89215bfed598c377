// Wave, RF64 and Broadcast Wave files (`WaveFileHandler`) as they come from disk: the input is
// the file. It must open as unreadable or with no more frames than its bytes hold, opening must
// not write it, every frame must read through a data stream, and the header repair (with an iXML
// document to place) must leave a file that opens again with the same format.
#include "sequencer/audio/files/wave/wavefilehandler.h"
#include "tests/fuzz/wavefilefuzz.h"

namespace {

bool framesFit(AudioFile& file, int64 frames, int64 frameSize, int64 length) {
    return frames * frameSize + file.getHandler()->getDataOffset() <= length;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WaveFileHandler::registerWaveFiles();
    return fuzz::runWaveInput({"input.wav", 256, framesFit, nullptr, nullptr}, data, size);
}
