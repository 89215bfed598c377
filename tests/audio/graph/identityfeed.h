// A stand-in for the sources of a recorder in the tests and benchmarks of the recording road.
#pragma once

#include "sequencer/audio/graph/busses/pluxopbus.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/base/strings/fstring.h"
#include "tests/audio/graph/identityblocks.h"

#include <atomic>

// A child bus on the recorder's channel buffers that, after the recorder has mixed its (absent)
// sources, writes the identity signal of the block's frames, as a capture device would deliver
// them: channel i carries identity channel firstChannel + i. Frame = the block's stream position,
// plus one block for every block the device lost without telling (an injected drop).
class IdentityFeed : public PluxOpBus {
public:
    explicit IdentityFeed(const ASpeakerArrangement& arrangement, int32 firstChannel = 0)
        : PluxOpBus(String("identity feed")), firstChannel(firstChannel) {
        setArrangements(arrangement, arrangement);
    }

    // The block at this position arrives one block late: its frames are lost.
    void dropBlockAt(int64 position) { dropPosition.store(position, std::memory_order_release); }

    bool connectBuffers() override {
        shareParentBuffers();
        return true;
    }

    bool process() override {
        PluxProcessRoot* root = getProcessRoot();
        float* const* buffers = getOutputBuffers(0);
        if (!root || !buffers) return false;
        const int64 position = root->streamSamples();
        if (position == dropPosition.load(std::memory_order_acquire)) shift += blockSize;
        fillIdentityBlock(buffers, getOutputChannelCount(), position + shift, blockSize, firstChannel);
        return true;
    }

private:
    const int32 firstChannel;
    std::atomic<int64> dropPosition{-1};
    int64 shift = 0;
};
