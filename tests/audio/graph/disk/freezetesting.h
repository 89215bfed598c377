// What the freeze player tests share: freeze files whose every sample tells its channel and
// frame, the reset of the process-wide transformer, and a fixture with blocks out of the ring in
// a running (offline) engine.
#pragma once

#include "sequencer/audio/files/audiofile.h"
#include "sequencer/audio/graph/disk/pluxopfreezeplayer.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/base/threads/freclaimer.h"
#include "sequencer/model/time/conversion/teternaltoprojecttransformer.h"
#include "tests/audio/graph/graphengine.h"
#include "tests/audio/wavetesting.h"
#include "tests/support/tempfolder.h"

#include <string>

namespace freezetesting {

constexpr int32 kFrames = 600;

// Channel c of frame f holds c x 1000 + f: every sample tells where it came from.
inline float sampleAt(int32 channel, int32 frame) {
    return static_cast<float>(channel * 1000 + frame);
}

inline std::string identityBytes(int32 channels) {
    std::string bytes;
    for (int32 f = 0; f < kFrames; ++f)
        for (int32 c = 0; c < channels; ++c) {
            const float v = sampleAt(c, f);
            bytes.append(reinterpret_cast<const char*>(&v), sizeof v);
        }
    return bytes;
}

class FreezeFiles {
public:
    FreezeFiles() { useWaveFiles(); }
    // A float freeze file of the channel count.
    SharedPtr<AudioFile> make(int32 channels) {
        const std::string path = folder.nativeOf("freeze" + std::to_string(channels) + ".wav");
        WaveSpec spec;
        spec.channels = channels;
        spec.bits = 32;
        spec.isFloat = true;
        spec.rate = 48000;
        EXPECT_TRUE(writeWave(path, spec, identityBytes(channels)));
        return waveFileAt(path, false);
    }
    TempFolder folder{"freezeplayer"};
};

// Leaves the process-wide transformer without an inner transformer and at offset 0.
inline void resetTransformer() {
    TEternalToProjectTransformer* global = TEternalToProjectTransformer::getGlobal();
    global->setDefaultTransformer(nullptr);
    global->setTransformer(nullptr);
    global->setOffset(0.0);
    FReclaimer::synchronize();
}

// Blocks out of the ring in a running (offline) engine.
class FreezePlayerBlocks : public OfflineGraphTest {
protected:
    void SetUp() override {
        resetTransformer();
        OfflineGraphTest::SetUp();
    }
    void TearDown() override {
        OfflineGraphTest::TearDown();
        resetTransformer();
    }
    // A stereo freeze player on a stereo freeze file, wired into a probe in a unit of its own,
    // its ring sized as the set-up for playback sizes it; the engine started.
    PluxOpFreezePlayer* startStereoPlayer(TestProbeOperator*& probe) {
        file = files.make(2);
        const ASpeakerArrangement stereo(ASpeakerArrangement::kStereo);
        TestProcessUnit* frozen = unit("frozen");
        auto* player = add(frozen, new PluxOpFreezePlayer(String("freeze"), file.get()));
        player->setArrangements(stereo, stereo);
        probe = add(frozen, new TestProbeOperator(stereo));
        wire(player, probe);
        player->getCache().resize(2, 4096);
        start();
        return player;
    }

    FreezeFiles files;
    SharedPtr<AudioFile> file;
};

} // namespace freezetesting
