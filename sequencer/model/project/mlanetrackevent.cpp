/*
 * A lane keeps its own index and name but borrows its content: accessors come from the base track
 * and get the lane's filter on top, while locking and copying are passed to the parent track.
 */
#include "sequencer/model/project/mlanetrackevent.h"

#include "sequencer/model/edit/nodes/maccessor.h"

bool MLaneTrackEvent::LaneFilter::accepts(MEvent* event) {
    return event && event->getVertical() == lane;
}

MLaneTrackEvent::MLaneTrackEvent(MDataNode* parentNode, MTrack* connection, int32 lane)
    : MTrackEvent(parentNode, connection), laneIndex(lane), filter(lane) {
    setTrackFlag(kNoTrackNumber, true);
    setMovable(false);
    setSizable(false);
}

// The filter is built anew from the copied index, so the two agree in the copy as well.
MLaneTrackEvent::MLaneTrackEvent(const MLaneTrackEvent& other)
    : MTrackEvent(other), laneIndex(other.laneIndex), name(other.name), filter(other.laneIndex) {}

MLaneTrackEvent::~MLaneTrackEvent() = default;

MEvent* MLaneTrackEvent::duplicate(int32 mode) {
    MTrackEvent* parent = getParentTrack();
    // Without the test against this, a lane that is its own parent would call itself without end.
    if (mode != kCopyTrack || !parent || parent == this) return nullptr;
    return parent->duplicate(kCopyTrack);
}

void MLaneTrackEvent::setName(const char16* text) {
    name = String(text ? text : u"");
}

const char16* MLaneTrackEvent::getName() const {
    return name.text16();
}

bool MLaneTrackEvent::isLocked() const {
    MTrackEvent* parent = getParentTrack();
    if (parent && parent != this) return parent->isLocked();
    return MTrackEvent::isLocked();
}

MAccessor* MLaneTrackEvent::newAccessor(int32 mode) {
    MAccessor* accessor = MTrackEvent::newAccessor(mode);
    // The accessor gets the address of a member, so the lane has to outlive its use.
    if (accessor) accessor->setFilter(&filter);
    return accessor;
}

MLaneTrackEvent* castToMLaneTrackEvent(MEvent* event) {
    return event && event->isTypeOf("MLaneTrackEvent") ? static_cast<MLaneTrackEvent*>(event) : nullptr;
}
