// Marker events from outside data, as projects store them: the input is read as a marker in its
// binary archive form (`MMarkerEvent::load`, any of the three marker classes) and, separately, as
// an attribute tree in its binary form restored into a position and a cycle marker. Whatever was
// taken has finite times, the zero-length flag of its kind, a user-attribute tree whose values
// read in every type, and no copy mark; it is then written again and read back.
#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/model/markers/mmarkerevent.h"
#include "tests/fuzz/archivedobjects.h"
#include "tests/fuzz/fuzzsupport.h"

#include <cmath>

namespace {

void checkMarker(MMarkerEvent& marker) {
    if (!std::isfinite(marker.getStart()) || !std::isfinite(marker.getLength()))
        fuzz::fail("a time that is not finite");
    if (((marker.getFlags() & MEvent::kNotTrimmable) != 0) != marker.isPointEvent())
        fuzz::fail("the zero-length flag disagrees with the kind");
    if (marker.hasCopyMark()) fuzz::fail("a copy mark came from outside");
    FAttributes* tree = marker.ensureUserAttributes();
    if (!tree || !tree->isTypeOf("FAttributes")) fuzz::fail("no user-attribute tree");
    (void)marker.getName();
    const int32 count = tree->countAttributes();
    for (int32 i = 0; i < count && i < 64; ++i) {
        const char8* key = tree->getAttributeID(i);
        if (!key) continue;
        for (int32 type = MMarkerEvent::kNoType; type <= MMarkerEvent::kCheckBoxType + 1; ++type) {
            FTaggedValue out;
            marker.getUserAttribute(key, type, out);
        }
    }
}

void exerciseMarker(MMarkerEvent& marker) {
    checkMarker(marker);
    FAttributes again;
    marker.storeAttributes(again);
    fuzz::writeAndReadBack<MMarkerEvent>(&marker, "MMarkerEvent",
                                         [](MMarkerEvent& back) { checkMarker(back); });
    auto* copy = static_cast<MMarkerEvent*>(marker.clone());
    if (copy->getID() != marker.getID() || !copy->hasCopyMark()) fuzz::fail("a copy lost its ID or its mark");
    copy->release();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::readBothForms<MMarkerEvent>(
        data, size, "MMarkerEvent", [] { return new MMarkerEvent; }, exerciseMarker, exerciseMarker);
    fuzz::readBothForms<MMarkerEvent>(
        data, size, "MRangeMarkerEvent", [] { return static_cast<MMarkerEvent*>(new MRangeMarkerEvent); },
        exerciseMarker, exerciseMarker);
    return 0;
}
