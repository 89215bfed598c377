/*
 * Keeps a flag telling whether the cached event times still fit the events, and has the track
 * publish again when an editing accessor closes. The flag is cleared on three paths: a changed
 * event, the delivery of entries or removals, and the closing accessor, which looks at updates
 * still waiting. Publishing goes through the node's primary user; without a tempo track there, the
 * flag simply stays cleared.
 */
#include "sequencer/model/time/tempo/mtempotracknode.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/model/edit/events/mevent.h"
#include "sequencer/model/time/tempo/mtempotrackevent.h"

CMOBJECT_REGISTER(MTempoTrackNode, MArrayNode, 0)

namespace {

// Entries and removals: after them the cached times no longer fit the events.
constexpr uint32 kTimesStale = MDataNode::UpdateContent | MDataNode::UpdateList;

} // namespace

MTempoTrackNode::MTempoTrackNode(const char16* name) : MArrayNode(name) {
    setNodeFlags(NodeReportsChanges, false);
}

MTempoTrackNode::MTempoTrackNode(const MTempoTrackNode& other) : MArrayNode(other) {
    setNodeFlags(NodeTimesValid, false);
}

MAccessor* MTempoTrackNode::newAccessor(int32 mode) {
    return new MTempoTrackAccessor(this, mode);
}

void MTempoTrackNode::eventChanged(MEvent* event, bool contentChanged) {
    MArrayNode::eventChanged(event, contentChanged);
    setTimesValid(false);
}

void MTempoTrackNode::onChangeDelivered(int32 message) {
    // The data node's handling resets the flags: read them first.
    const bool stale = (getUpdateFlags() & kTimesStale) != 0;
    MArrayNode::onChangeDelivered(message);
    if (stale) setTimesValid(false);
}

MTempoTrackEvent* MTempoTrackNode::getTrack() const {
    MEvent* user = getPrimaryUser();
    // The type check guards the static_cast, since the primary user can be another kind of event
    // or null.
    return user && user->isTypeOf("MTempoTrackEvent") ? static_cast<MTempoTrackEvent*>(user) : nullptr;
}

void MTempoTrackNode::publishTimes() {
    if (MTempoTrackEvent* track = getTrack()) track->publishSnapshot();
}

// MTempoTrackAccessor

MTempoTrackAccessor::MTempoTrackAccessor(MTempoTrackNode* node, int32 mode)
    : MArrayAccessor(node, mode), tempoNode(node) {}

MTempoTrackAccessor::~MTempoTrackAccessor() {
    // Accessors of other modes leave without publishing, even while the times are invalid.
    if (!tempoNode || (mode != kWrite && mode != kUnlocked)) return;
    // Delivery may still be ahead here, so the pending flags are read directly instead of waiting
    // for onChangeDelivered.
    if (tempoNode->getUpdateFlags() & kTimesStale) tempoNode->setTimesValid(false);
    // Readers on other threads see the state the accessor leaves.
    if (!tempoNode->areTimesValid()) tempoNode->publishTimes();
}

CmObject* MTempoTrackAccessor::clone() const {
    auto* copy = new MTempoTrackAccessor(tempoNode, mode);
    copy->setFilter(filter);
    copy->setIndex(getIndex());
    return copy;
}
