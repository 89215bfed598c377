// Audio events from outside data, as projects store them: the input is read as an audio event in
// its binary archive form (with its fades, crossfade links, older crossfade records and the
// clip's record) and, separately, as an attribute tree in its binary form restored into an event.
// Whatever was taken must have finite times, fades whose lengths are numbers, and crossfade links
// that lead to audio events and back; it is then copied, written again and read back, and the
// partners are let go before the event, after it, or with it.
#include "sequencer/model/audio/maudioevent.h"
#include "sequencer/model/audio/mfade.h"
#include "sequencer/model/audio/minterpolator.h"
#include "sequencer/model/audio/paudioclip.h"
#include "tests/fuzz/archivedobjects.h"
#include "tests/fuzz/fuzzsupport.h"

#include <cmath>

namespace {

void checkFade(const MFade* fade) {
    if (!fade) return;
    if (std::isnan(fade->getLength())) fuzz::fail("fade length not a number");
    if (const MInterpolator* curve = fade->getCurve())
        for (int32 i = 1; i < curve->countPoints(); ++i)
            if (curve->getPoint(i)->x < curve->getPoint(i - 1)->x) fuzz::fail("curve points out of order");
}

void checkEvent(MAudioEvent& event) {
    if (!std::isfinite(event.getStart()) || !std::isfinite(event.getLength())) fuzz::fail("time not finite");
    checkFade(event.getFadeIn());
    checkFade(event.getFadeOut());
    if (MAudioEvent* next = event.getNextPartner()) {
        if (next == &event) fuzz::fail("event is its own partner");
        if (!next->isTypeOf("MAudioEvent")) fuzz::fail("partner of another class");
    }
    if (PAudioClip* clip = event.getClip()) {
        clip->getFrameCount();
        clip->getSyncPoint();
    }
    event.getSnapOffset();
    event.getDisplayName();
    event.getSyncOffset();
    event.getVolumeCurve();
    event.isPlayedInArrangement(true);
}

void useEvent(MAudioEvent& event) {
    checkEvent(event);
    auto* copy = static_cast<MAudioEvent*>(event.clone());
    if (copy->getNextPartner()) fuzz::fail("copy kept the partner");
    checkEvent(*copy);
    copy->release();
    fuzz::writeAndReadBack<MAudioEvent>(&event, "MAudioEvent", [](MAudioEvent& again) { checkEvent(again); });
    auto* tree = new FAttributes;
    if (event.storeAttributes(*tree)) {
        auto* again = new MAudioEvent;
        again->restoreAttributes(*tree);
        checkEvent(*again);
        again->release();
    }
    tree->release();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::readBothForms<MAudioEvent>(
        data, size, "MAudioEvent", [] { return new MAudioEvent; }, useEvent, useEvent);
    return 0;
}
