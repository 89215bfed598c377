#include "sequencer/model/markers/mmarkertrackevent.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/mixer/devices/pdeviceconnection.h"
#include "sequencer/model/edit/events/meventfilter.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/edit/nodes/mlistnode.h"
#include "sequencer/model/project/mtrack.h"

CMOBJECT_REGISTER(MMarkerTrackEvent, MTrackEvent, 2)

namespace {

class MarkerTrackFilter : public MEventFilter {
public:
    bool accepts(MEvent* event) override { return castToMarkerTrack(event) != nullptr; }
};

} // namespace

MMarkerTrackEvent::MMarkerTrackEvent() {
    setTrackFlags(kMarkerTrackFlags);
}

MMarkerTrackEvent::MMarkerTrackEvent(MRoot* root, const char16* name) {
    setTrackFlags(kMarkerTrackFlags);
    auto* node = new MListNode(name);
    setDataNode(node);
    node->release();
    // A marker track plays through nothing: its connection is of kind 2.
    setTrack(new MTrack(root, PDeviceConnection()));
    setDefaultTimeDomain(this, root);
}

CmObject* MMarkerTrackEvent::clone() const {
    return new MMarkerTrackEvent(*this);
}

MMarkerTrackEvent* castToMarkerTrack(MEvent* event) {
    return event && event->isTypeOf("MMarkerTrackEvent") ? static_cast<MMarkerTrackEvent*>(event) : nullptr;
}

MMarkerTrackEvent* findFirstMarkerTrack(MDataNode* trackList) {
    if (!trackList) return nullptr;
    MarkerTrackFilter filter;
    const int32 count = trackList->getEventCount();
    for (int32 index = 0; index < count; ++index) {
        MEvent* event = trackList->getEventAt(index);
        if (!event) continue;
        if (MEvent* found = event->findEvent(filter, true)) return castToMarkerTrack(found);
    }
    return nullptr;
}

MMarkerTrackEvent* adoptMarkerTrack(MMarkerTrackEvent* current, MDataNode* trackList) {
    if (current && current->getParentNode()) return current;
    MMarkerTrackEvent* found = findFirstMarkerTrack(trackList);
    return found ? found : current;
}
