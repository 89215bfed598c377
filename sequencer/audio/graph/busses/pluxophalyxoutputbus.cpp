/*
 * Plays the feeding patcher's finished block, with the metronome click on top, into the device's
 * playback buffers. The connect pass binds those buffers, lists the further ports that share a pin
 * and takes one fade block per channel. Each block then runs in a fixed order: fetch, click, fade,
 * copy to the shared ports. Start and stop notifications only raise atomic flags, which process
 * turns into a one-block fade. Child busses are either handled by the base bus or, when delegated,
 * hidden altogether.
 */
#include "sequencer/audio/graph/busses/pluxophalyxoutputbus.h"

#include "sequencer/audio/dsp/dspkernel.h"
#include "sequencer/audio/graph/busses/pluxhalyxbuspin.h"
#include "sequencer/audio/graph/operators/pluxaudioclick.h"
#include "sequencer/audio/graph/patchers/pluxopoutputpatcher.h"
#include "sequencer/audio/graph/tree/pluxprocesscontext.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/audio/graph/tree/pluxprocessunit.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/mixer/ports/iportrole.h"

#include <algorithm>

CMOBJECT_REGISTER(PluxOpHalyxOutputBus, PluxOpHalyxBus, 0)

PluxOpHalyxOutputBus::PluxOpHalyxOutputBus(const String& name, bool delegateChildBusses)
    : PluxOpHalyxBus(name, kDeviceOutputBus), delegateChildBusses(delegateChildBusses),
      mixKernel(new DspMixKernel) {}

// The kernel is made anew because each bus deletes its own. Fade blocks and shared copies are not
// taken over, so the copy has none until its own connect pass.
PluxOpHalyxOutputBus::PluxOpHalyxOutputBus(const PluxOpHalyxOutputBus& other)
    : PluxOpHalyxBus(other), clickGainLeft(other.getClickGainLeft()),
      clickGainRight(other.getClickGainRight()), clickEnabled(other.isClickEnabled()),
      delegateChildBusses(other.delegateChildBusses), fadeInPending(other.isFadeInPending()),
      fadeOutPending(other.isFadeOutPending()), mixKernel(new DspMixKernel) {}

PluxOpHalyxOutputBus::~PluxOpHalyxOutputBus() {
    delete mixKernel;
}

// The two gains are stored independently, so a block running meanwhile may pair the new left gain
// with the old right one.
void PluxOpHalyxOutputBus::setClickGains(float left, float right) {
    clickGainLeft.store(left, std::memory_order_relaxed);
    clickGainRight.store(right, std::memory_order_relaxed);
}

//------------------------------------------------------------------------------------------------
// Connect pass

bool PluxOpHalyxOutputBus::connectBuffers() {
    privateBuffers.restartSlot(ringPosition, blockSize);
    bindDeviceChannels(true);
    return true;
}

// Without fade buffers the list stays empty, and process then writes straight to the outputs even
// if a fade is pending.
void PluxOpHalyxOutputBus::bindDeviceChannels(bool withFadeBuffers) {
    connectPins();
    // This has to follow connectPins, because it lists copies only for pins that hold a device
    // buffer.
    bindSharedCopies();
    fadeBuffers.clear();
    if (withFadeBuffers) {
        for (int32 k = 0; k < outputChannelCount; ++k) {
            float* buffer = takePrivateBuffer();
            if (!buffer) {
                // Without a buffer for every channel the bus does not fade at all.
                fadeBuffers.clear();
                // The emptied list fails the size test in process, so no channel can fade while
                // another does not.
                break;
            }
            fadeBuffers.push_back(buffer);
        }
    }
    if (!delegateChildBusses)
        for (PluxOpBus* child : childBusses) child->connectBuffers();
}

void PluxOpHalyxOutputBus::bindSharedCopies() {
    // The count is reset before the early returns, so that an offline pass leaves no device buffer
    // from an earlier pass in the list.
    sharedCopyCount = 0;
    if (isRenderingOffline()) return;
    const ASpeakerArrangement* arrangement = getBusArrangement();
    if (!arrangement) return;
    const int32 channels = std::min(outputChannelCount, arrangement->getSpeakerCount());
    for (int32 channel = 0; channel < channels; ++channel) {
        PluxHalyxBusPin* pin = findPinForSpeaker(arrangement->getSpeakerTypeAt(channel));
        if (!pin || !pin->getDeviceBuffer()) continue;
        // Counting starts at 1 because only the further connections need a copy. A pin with three
        // ports adds at most two entries.
        for (int32 c = 1; c < pin->countConnections(); ++c) {
            IPortRole* role = PluxHalyxBusPin::queryRoleOf(pin->getConnection(c));
            if (!role) continue;
            float* buffer = role->getBuffer();
            // The role is released before the buffer is tested, so each path gives the reference
            // back. The bare pointer kept in the list is valid only until the device layer rebinds
            // its buffers, which calls for a new connect pass.
            role->release();
            // The list has a fixed size and is not extended on overflow: ports beyond
            // kMaxSharedCopies receive no audio.
            if (!buffer || sharedCopyCount >= kMaxSharedCopies) continue;
            sharedCopies[sharedCopyCount++] = SharedCopy{channel, buffer};
        }
    }
}

void PluxOpHalyxOutputBus::copyToSharedPorts(float* const* outputs, const uint8* outputFlags) {
    for (int32 i = 0; i < sharedCopyCount; ++i) {
        const SharedCopy& copy = sharedCopies[i];
        if (copy.channel >= outputChannelCount || !outputFlags[copy.channel]) continue;
        const float* source = outputs[copy.channel];
        // A port that shares the very buffer already written needs no copy.
        if (!source || source == copy.target) continue;
        std::copy(source, source + blockSize, copy.target);
    }
}

//------------------------------------------------------------------------------------------------
// Block

void PluxOpHalyxOutputBus::restartNotify() {
    fadeInPending.store(true, std::memory_order_release);
    PluxOpHalyxBus::restartNotify();
}

void PluxOpHalyxOutputBus::stopNotify() {
    fadeOutPending.store(true, std::memory_order_release);
    PluxOpHalyxBus::stopNotify();
}

PluxOpOutputPatcher* PluxOpHalyxOutputBus::getFeedingPatcher() const {
    // Entries of the source table may be null; the first one set is the feed, and any later ones
    // are ignored.
    for (PluxOpOutputPatcher* patcher : sourceTable)
        if (patcher) return patcher;
    return nullptr;
}

bool PluxOpHalyxOutputBus::copyFeedingBlock(float* const* targets, const uint8* outputFlags) {
    PluxOpOutputPatcher* patcher = getFeedingPatcher();
    if (!patcher || !processRoot) return false;
    // The slot is looked up by the root's processed sample count. A negative result means no block
    // is ready for that position, and the targets stay as they were.
    const int32 slot = patcher->findReadySlot(processRoot->processedSamples());
    if (slot < 0) return false;
    float* const* buffers = patcher->getSlotOutputBuffers(slot);
    const uint8* produced = patcher->getOutputFlags(0);
    if (buffers && produced) {
        // The smaller channel count limits the copy: a stereo patcher feeding six outputs fills
        // the first two and leaves the other four untouched.
        const int32 channels = std::min(outputChannelCount, patcher->getOutputChannelCount());
        for (int32 k = 0; k < channels; ++k)
            if (outputFlags[k] && produced[k] && buffers[k])
                (*bufferKernel)->floatScaler().scale(blockSize, buffers[k], targets[k], 1.0f);
    }
    // The read position advances even when nothing could be copied, so that the slot still counts
    // as consumed.
    patcher->advanceReadPosition(slot);
    return true;
}

void PluxOpHalyxOutputBus::renderClick(float* const* targets) {
    PluxAudioClick* click = PluxAudioClick::getInstance();
    if (!click || !processRoot || outputChannelCount < 1) return;
    const bool playing = (processRoot->getProcessContext().state & PluxProcessContext::kPlaying) != 0;
    // While the transport stands the click follows the running clock, not the start position:
    // the start position stands still, so a click due before playback (a count-in) would never
    // be reached.
    const int64 position = processRoot->getSamplePosition(!playing);
    const bool countIn = processRoot->isCountIn();
    const float left = getClickGainLeft();
    const float right = getClickGainRight();
    if (outputChannelCount >= 2) {
        click->render(countIn, blockSize, position, left, right, targets[0], targets[1]);
    } else {
        // A mono bus plays the click at the mean gain, so 1.0 and 0.5 give 0.75. The second
        // channel the click needs goes to the scratch buffer and is dropped.
        const float mean = (left + right) * 0.5f;
        click->render(countIn, blockSize, position, mean, mean, targets[0], getScratchBuffer());
    }
}

// Needs one fade buffer per output channel, which process checks before calling.
void PluxOpHalyxOutputBus::applyFade(bool fadeOut, float* const* outputs, const uint8* outputFlags) {
    const int32 length = subBlockSize > 0 ? subBlockSize : blockSize;
    const float start = fadeOut ? 1.0f : 0.0f;
    // The step is the gain change per sample: over 256 samples a fade-in climbs from 0 by 1/256,
    // and a fade-out falls from 1 by the same amount.
    const float step = (fadeOut ? -1.0f : 1.0f) / static_cast<float>(length);
    for (int32 k = 0; k < outputChannelCount; ++k) {
        if (!outputFlags[k]) continue;
        float* const target = outputs[k];
        (*mixKernel)
            ->floatDistributor()
            .distribute(blockSize, length, fadeBuffers[static_cast<size_t>(k)], &target, &start, &step, 1);
    }
}

bool PluxOpHalyxOutputBus::process() {
    float* const* outputs = getOutputBuffers(0);
    const uint8* outputFlags = getOutputFlags(0);
    if (!outputs || !outputFlags || outputChannelCount < 1) return false;

    const bool fadeOut = isFadeOutPending();
    const bool fadeIn = isFadeInPending();
    // A pending flag is cleared only after a fade has run, so without a full set of fade buffers
    // it stays pending.
    const bool fading = (fadeOut || fadeIn) && fadeBuffers.size() == static_cast<size_t>(outputChannelCount);
    // During a fade the block and the click are gathered in the fade buffers first, so both pass
    // through the same ramp. Those buffers are cleared because a missing feed writes nothing into
    // them.
    float* const* targets = fading ? fadeBuffers.data() : outputs;
    if (fading)
        for (float* buffer : fadeBuffers)
            (*bufferKernel)->floatUtility().fillAlternating(blockSize, buffer, 0.0f);

    const bool produced = copyFeedingBlock(targets, outputFlags);
    // The click comes after the feed, whose copy would otherwise overwrite it.
    if (isClickEnabled()) renderClick(targets);

    if (fading) {
        // Fade-out wins when both are pending. Only its flag is then cleared, so the fade-in
        // follows in the next block.
        applyFade(fadeOut, outputs, outputFlags);
        if (fadeOut)
            fadeOutPending.store(false, std::memory_order_release);
        else
            fadeInPending.store(false, std::memory_order_release);
    }
    // This comes last so that shared ports get the finished signal, click and fade included.
    copyToSharedPorts(outputs, outputFlags);
    // The result reflects the feed alone: a block holding nothing but a click returns false.
    return produced;
}

//------------------------------------------------------------------------------------------------
// Child busses and process channel

PluxProcessUnit* PluxOpHalyxOutputBus::getProcessChannel() const {
    PluxOpOutputPatcher* patcher = getFeedingPatcher();
    PluxProcessUnit* unit = patcher ? patcher->getProcessUnit() : nullptr;
    return unit && unit->isTypeOf("PluxProcessChannel") ? unit : nullptr;
}

int32 PluxOpHalyxOutputBus::countChildBusses() const {
    // Delegation answers 0 whatever the base holds, in line with bindDeviceChannels, which then
    // leaves the children's buffers unconnected.
    return delegateChildBusses ? 0 : PluxOpHalyxBus::countChildBusses();
}

PluxOpBus* PluxOpHalyxOutputBus::getChildBus(int32 index) const {
    return delegateChildBusses ? nullptr : PluxOpHalyxBus::getChildBus(index);
}

PluxOpBus* PluxOpHalyxOutputBus::createChildBus(const String& name, const ASpeakerArrangement& arrangement) {
    return delegateChildBusses ? nullptr : PluxOpHalyxBus::createChildBus(name, arrangement);
}

void PluxOpHalyxOutputBus::removeChildBus(PluxOpBus* child) {
    if (!delegateChildBusses) PluxOpHalyxBus::removeChildBus(child);
}

PluxOpBus* PluxOpHalyxOutputBus::makeStoredChild() {
    return delegateChildBusses ? nullptr : PluxOpHalyxBus::makeStoredChild();
}
