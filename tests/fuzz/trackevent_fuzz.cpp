// Track events from outside data, as projects and in-memory copies store them: the input is read
// as a track in its binary archive form (`MTrackEvent::load`) and, separately, as an attribute
// tree in its binary form whose values are restored into a track
// (`MTrackEvent::restoreAttributes`). Whatever was taken must have a finite delay, a connection
// that really is one (or none) and its own loop handler; it is then written again and read back,
// and a track read from an archive is copied through its archive copy.
#include "sequencer/model/edit/events/meventattributes.h"
#include "sequencer/model/project/mtrack.h"
#include "sequencer/model/project/mtrackcolorcontroller.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/model/project/mtrackloophandler.h"
#include "tests/fuzz/archivedobjects.h"
#include "tests/fuzz/fuzzsupport.h"

#include <cmath>
#include <cstdlib>

namespace {

void check(const MTrackEvent& track) {
    if (!std::isfinite(track.getDelay())) std::abort();
    if (track.getTrack() && !track.getTrack()->isTypeOf("MTrack")) std::abort();
    if (!track.getLoopHandler() || track.getLoopHandler()->getTrack() != &track) std::abort();
}

void writeAndReadBack(MTrackEvent* track) {
    fuzz::writeAndReadBack<MTrackEvent>(track, "MTrackEvent", [](const MTrackEvent& back) { check(back); });
}

void copyThroughArchive(MTrackEvent& track) {
    if (MEvent* copy = track.duplicate(0)) {
        if (!copy->findAttribute(EventAttributes::kCopied)) std::abort();
        check(*static_cast<MTrackEvent*>(copy));
        copy->release();
    }
}

// The colour attributes ('Colr', 'Farb', 'AuCo') of whatever was taken, read by the track's
// colour controller: a track outside a project has no colour set, so whatever index it stores
// shows as -1, and a pending automatic colour is settled without one.
void checkTrackColours(MTrackEvent& track) {
    MTrackEventColorController* colors = track.ensureColorController();
    colors->getEffectiveColor();
    if (colors->getColorIndex() != -1) std::abort();
    for (const char8* name :
         {MTrackEventColorController::kColorIndexValue, MTrackEventColorController::kColorSpecValue,
          MTrackEventColorController::kInvertedColorValue})
        if (!colors->getValue(name)) std::abort();
    if (colors->getColorIndex() != -1) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::readBothForms<MTrackEvent>(
        data, size, "MTrackEvent", [] { return new MTrackEvent; },
        [](MTrackEvent& track) {
            check(track);
            writeAndReadBack(&track);
            copyThroughArchive(track);
            checkTrackColours(track);
        },
        [](MTrackEvent& track) {
            check(track);
            FAttributes again;
            track.storeAttributes(again);
            writeAndReadBack(&track);
            checkTrackColours(track);
        });
    return 0;
}
