// Wave64 files (`Wave64FileHandler`) as they come from disk: the input is the file. It must open
// as unreadable or with no more frames than its bytes hold and no more loops than its marker
// chunk has room for, opening must not write it, every frame must read through a data stream,
// and the header repair (with an iXML document and a loop to place) must leave a file whose riff
// size is its length and that opens again with the same format.
#include "sequencer/audio/files/wave/wave64filehandler.h"
#include "sequencer/audio/files/wave/wavefilehandler.h"
#include "tests/fuzz/wavefilefuzz.h"

namespace {

bool framesAndLoopsFit(AudioFile& file, int64 frames, int64 frameSize, int64 length) {
    return frames <= (length - file.getHandler()->getDataOffset()) / frameSize &&
           int64(file.getLoopCount()) * Wave64FileHandler::kMarkerEntrySize <= length;
}

void addLoop(AudioFile& file) {
    file.addLoop(1, 2);
}

bool riffSizeIsLength(const std::string& bytes) {
    if (bytes.size() < 24) return true;
    uint64 riffSize = 0;
    for (int i = 7; i >= 0; i--) riffSize = (riffSize << 8) | uint8(bytes[16 + size_t(i)]);
    return riffSize == bytes.size();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WaveFileHandler::registerWaveFiles();
    Wave64FileHandler::registerWave64Files();
    return fuzz::runWaveInput({"input.w64", 128, framesAndLoopsFit, addLoop, riffSizeIsLength}, data, size);
}
