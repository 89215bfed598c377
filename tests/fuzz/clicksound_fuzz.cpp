// The metronome click's sound files (`PluxAudioClick::loadAccentSound`, `loadNormalSound`) as they
// come from disk. The first byte picks the engine's rate, the sound's kind and the file type; the
// rest is the file. Whatever the file claims, the loaded sound holds at most one click length
// (100 ms at the engine's rate), loading leaves the engine's suspend count as it was, and the
// sound renders into a block without touching memory beyond it.
#include "sequencer/audio/files/wave/wave64filehandler.h"
#include "sequencer/audio/files/wave/wavefilehandler.h"
#include "sequencer/audio/graph/operators/pluxaudioclick.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "tests/fuzz/fuzzsupport.h"

#include <string>
#include <vector>

namespace {

constexpr double kRates[] = {8000.0, 22050.0, 44100.0, 48000.0, 96000.0, 192000.0, 384000.0, 11025.0};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WaveFileHandler::registerWaveFiles();
    Wave64FileHandler::registerWave64Files();
    fuzz::Choices choices(data, size);
    const uint8_t choice = choices.byte();
    const double rate = kRates[choice & 7];
    const bool accent = (choice & 8) != 0;
    const char* name = (choice & 16) ? "input.w64" : "input.wav";

    fuzz::clearFolder();
    fuzz::folder().writeFile(name, std::string(reinterpret_cast<const char*>(data), size));
    PluxProcessRoot::startUp();
    PluxProcessRoot* root = PluxProcessRoot::instance();
    root->setSampleRate(rate);
    const int32 suspends = root->getSuspendCount();

    auto* click = new PluxAudioClick;
    String text = FNFileSystem::fromNativePath(fuzz::folder().nativeOf(name).c_str());
    auto* path = new FNPath(text.text16(), FPath::kFile);
    const bool loaded = accent ? click->loadAccentSound(path) : click->loadNormalSound(path);
    path->release();

    const int64 length = accent ? click->getAccentSoundLength() : click->getNormalSoundLength();
    const float* sound = accent ? click->getAccentSound() : click->getNormalSound();
    if (length < 0 || length > PluxAudioClick::clickLength(rate)) fuzz::fail("sound longer than one click");
    if (loaded != (length > 0) || (length > 0) != (sound != nullptr))
        fuzz::fail("sound and its length disagree");
    if (root->getSuspendCount() != suspends) fuzz::fail("loading left the engine suspended");

    // The whole click in one block of exactly its length, and once more cut in two.
    const int32 frames = PluxAudioClick::clickLength(rate);
    std::vector<float> left(static_cast<size_t>(frames)), right(static_cast<size_t>(frames));
    click->scheduleB(0, accent);
    click->render(false, frames, 0, 1.0f, 1.0f, left.data(), right.data());
    click->scheduleB(frames, accent);
    click->render(false, frames / 2, frames + frames / 3, 1.0f, 1.0f, left.data(), right.data());
    click->release();
    PluxProcessRoot::shutDown();
    return 0;
}
