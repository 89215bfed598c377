#include "sequencer/audio/graph/channels/pluxprocesscontrolchannel.h"

#include "sequencer/audio/graph/operators/pluxopchannelmerger.h"
#include "sequencer/audio/graph/patchers/pluxoppatcher.h"
#include "sequencer/base/objects/metaclass.h"

CMOBJECT_REGISTER(PluxProcessControlChannel, PluxProcessChannel, 0)

namespace {

// A monitoring channel's chain carries none of the built-in processors and no listen taps.
PluxProcessChannelSetup monitoringSetup(PluxProcessChannelSetup setup) {
    setup.inputFilter = nullptr;
    setup.equalizer = nullptr;
    setup.compressor = nullptr;
    setup.hasListen = false;
    return setup;
}

} // namespace

PluxProcessControlChannel::PluxProcessControlChannel() = default;

PluxProcessControlChannel::PluxProcessControlChannel(const PluxProcessChannelSetup& setup)
    : PluxProcessChannel(monitoringSetup(setup)) {
    PluxOpPatcher* first = getFirstPatcher();
    if (!first) return;
    listenMerger = new PluxOpChannelMerger(String("listen/talkback merger"));
    mergerPatcher = new PluxOpPatcher(String("merger patcher"));
    addChild(mergerPatcher);
    mergerPatcher->release();
    linkPatcher(mergerPatcher, first);
    // The patcher holds the merger from here on.
    mergerPatcher->setInnerOperator(listenMerger, false, true);
    listenMerger->release();
    if (PluxOpPatcher* following = mergerPatcher->getNext()) {
        following->resetConnections(true);
        following->rewire();
    }
    // The merger's endless tail keeps the channel from being skipped while its own input is
    // silent; its merger bus's sources become input units.
    endChange(false, true);
}

// The base releases the chain, the merger patcher and its merger with it.
PluxProcessControlChannel::~PluxProcessControlChannel() = default;

CmObject* PluxProcessControlChannel::clone() const {
    auto* copy = new PluxProcessControlChannel();
    copy->setName(getName());
    copy->entryMode = entryMode;
    return copy;
}

PluxOperator* PluxProcessControlChannel::getEntryPatcher() const {
    if (alternativeEntry && entryMode == kAlternativeEntryMode) return alternativeEntry;
    return mergerPatcher;
}

void PluxProcessControlChannel::setClickEnabled(bool on) {
    if (listenMerger) listenMerger->setClickEnabled(on);
}

void PluxProcessControlChannel::setClickGains(float left, float right) {
    if (listenMerger) listenMerger->setClickGains(left, right);
}

void PluxProcessControlChannel::selectSplitterTap(int32) {}
