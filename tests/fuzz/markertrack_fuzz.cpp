// Marker tracks from outside data, as projects store them under "Marker Track": the input is read
// as a track in its binary archive form (`MMarkerTrackEvent::load`) and, separately, as an
// attribute tree in its binary form restored into a track. Whatever was taken hands out next free
// IDs that no marker of the kind uses, finds and lists its markers consistently for the
// transport, and is written again and read back.
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/markers/mmarkerevent.h"
#include "sequencer/model/markers/mmarkertrackevent.h"
#include "tests/fuzz/archivedobjects.h"
#include "tests/fuzz/fuzzsupport.h"

#include <cmath>

namespace {

void checkTrack(MMarkerTrackEvent& track) {
    const int32 position = track.nextPositionMarkerId();
    const int32 cycle = track.nextCycleMarkerId();
    const int32 count = track.getDataNode() ? track.getDataNode()->getEventCount() : 0;
    if (position < 1 || position > count + 1 || !track.isPositionIdFree(position))
        fuzz::fail("a next position ID that is taken");
    if (cycle < 1 || cycle > count + 1 || !track.isCycleIdFree(cycle))
        fuzz::fail("a next cycle ID that is taken");
    double seconds = 0.0;
    track.findAdjacentMarkerPosition(0, seconds);
    seconds = 1e9;
    track.findAdjacentMarkerPosition(1, seconds);
    void* part = nullptr;
    if (track.queryInterface(IMarkerProvider::iid, &part) != kResultOk) fuzz::fail("no marker interface");
    auto* provider = static_cast<IMarkerProvider*>(part);
    const int32 listed = provider->countMarkers();
    for (int32 i = 0; i < listed; ++i) {
        IMarkerProvider::Entry entry;
        if (provider->getMarker(i, entry) && !entry.kind) fuzz::fail("a listed marker without a kind");
    }
    provider->release();
    if (MDataNode* node = track.getDataNode())
        for (int32 i = 0; i < node->getEventCount(); ++i)
            if (MMarkerEvent* marker = castToMarker(node->getEventAt(i))) track.isIdUnique(marker);
}

void exerciseTrack(MMarkerTrackEvent& track) {
    checkTrack(track);
    FAttributes again;
    track.storeAttributes(again);
    fuzz::writeAndReadBack<MMarkerTrackEvent>(&track, "MMarkerTrackEvent",
                                              [](MMarkerTrackEvent& back) { checkTrack(back); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::readBothForms<MMarkerTrackEvent>(
        data, size, "MMarkerTrackEvent", [] { return new MMarkerTrackEvent; }, exerciseTrack, exerciseTrack);
    return 0;
}
