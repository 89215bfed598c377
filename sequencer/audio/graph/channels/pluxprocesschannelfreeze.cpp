// The process channel's frozen state: the freeze patcher behind the last pre-fader insert, whose
// freeze player stands in for the track and every operator in front of it.
#include "sequencer/audio/graph/channels/iprocesschannelowner.h"
#include "sequencer/audio/graph/channels/islotlist.h"
#include "sequencer/audio/graph/channels/pluxprocesschannel.h"
#include "sequencer/audio/graph/disk/pluxopfreezeplayer.h"
#include "sequencer/audio/graph/patchers/pluxoppatcher.h"

// Later candidates override earlier ones: the nearest patcher before the slot, then the insert in
// it, then the last strip patcher. With freezePosition 2 and stripPosition 3, a strip patcher
// therefore wins over the insert of slot 2.
PluxOpPatcher* PluxProcessChannel::freezeAnchor() const {
    if (freezePosition < 0) return findPatcherBefore(0);
    PluxOpPatcher* anchor = findPatcherBefore(freezePosition);
    if (PluxOpPatcher* insert = insertPatcherAt(freezePosition)) anchor = insert;
    if (freezePosition + 1 == stripPosition)
        if (PluxOpPatcher* strip = lastStripPatcher()) anchor = strip;
    return anchor;
}

void PluxProcessChannel::setFreezeOperator(PluxOperator* op) {
    if (!inputSplitterPatcher) return;
    const bool halted = haltForChange();
    // Unlinking comes first so that the chain no longer leads through the patcher when removeChild
    // gives up the channel's hold on it.
    if (!op) {
        if (freezePatcher) {
            unlinkPatcher(freezePatcher);
            freezePatcher->clear();
            removeChild(freezePatcher);
            freezePatcher = nullptr;
        }
        endChange(halted, true);
        return;
    }
    // Linking happens only on creation; a later operator goes into the existing patcher, which
    // keeps its place in the chain.
    if (!freezePatcher) {
        freezePatcher = new PluxOpPatcher(String("freeze patcher"));
        addChild(freezePatcher);
        freezePatcher->release();
        linkPatcher(freezePatcher, freezeAnchor());
    }
    freezePatcher->setInnerOperator(op, false, true);
    // The next patcher was connected to whatever preceded it before, so its connections are reset
    // and wired against the freeze patcher.
    if (PluxOpPatcher* following = freezePatcher->getNext()) {
        following->resetConnections(true);
        following->rewire();
    }
    endChange(halted, true);
}

void PluxProcessChannel::setFreezePlayer(PluxOpFreezePlayer* player) {
    if (!inputSplitterPatcher) return;
    if (player) {
        frozen = true;
        player->setupPlayback();
        setFreezeOperator(player);
    } else {
        frozen = false;
        // Playback stops while the patcher still holds the player; the call below clears the
        // patcher and loses that pointer.
        if (freezePatcher) PluxOpFreezePlayer::stopPlaybackOf(freezePatcher->getInnerOperator());
        setFreezeOperator(nullptr);
    }
    if (owner) {
        const int32 meter = owner->getChannelSetting(IProcessChannelOwner::kMeterPositionSetting);
        // Setting 0 meters the input, 2 the post-fader signal, and other values the output.
        selectSplitterTap(meter == 0 ? kInputTap : meter == 2 ? kPostFaderTap : kOutputTap);
        setListenPreFader(owner->getChannelSetting(IProcessChannelOwner::kListenPostFaderSetting) == 0);
    }
    requestRootRebuild();
}
