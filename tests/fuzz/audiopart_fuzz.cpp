// Audio part events from outside data, as projects store them: the input is read as a part event
// in its binary archive form (the generic part with its keyed lane, the part node with its audio
// events, the Z-order) and, separately, as an attribute tree in its binary form restored into a
// part event. Whatever was taken must have finite times and hold an audio part or none; it is
// then copied in each copy kind, written again and read back, and its events are walked.
#include "sequencer/model/audio/maudioevent.h"
#include "sequencer/model/audio/maudiopart.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "tests/fuzz/archivedobjects.h"
#include "tests/fuzz/fuzzsupport.h"

#include <cmath>

namespace {

void checkPart(MAudioPartEvent& event) {
    if (!std::isfinite(event.getStart()) || !std::isfinite(event.getLength())) fuzz::fail("time not finite");
    if (event.findAttribute(MAudioPartEvent::kLaneKey)) fuzz::fail("the lane entry stayed in the keyed list");
    event.getZOrder();
    event.getVertical();
    if (MDataNode* node = event.getDataNode()) {
        for (int32 i = 0; i < node->getEventCount(); ++i) {
            MEvent* inner = node->getEventAt(i);
            if (!inner) fuzz::fail("null event in the part");
            if (MAudioEvent* audio = castToMAudioEvent(inner)) audio->getNextPartner();
        }
    }
}

void usePart(MAudioPartEvent& event) {
    checkPart(event);
    for (int32 kind : {MAudioPartEvent::kCopyPart, MAudioPartEvent::kNoPart, MAudioPartEvent::kSharePart}) {
        MAudioPartEvent* copy = event.copyEvent(kind);
        checkPart(*copy);
        copy->release();
    }
    fuzz::writeAndReadBack<MAudioPartEvent>(&event, "MAudioPartEvent",
                                            [](MAudioPartEvent& again) { checkPart(again); });
    auto* tree = new FAttributes;
    if (event.storeAttributes(*tree)) {
        auto* again = new MAudioPartEvent;
        again->restoreAttributes(*tree);
        checkPart(*again);
        again->release();
    }
    tree->release();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::readBothForms<MAudioPartEvent>(
        data, size, "MAudioPartEvent", [] { return new MAudioPartEvent; }, usePart, usePart);
    return 0;
}
