// Audio tracks from outside data, as projects store them: the input is read as an audio track
// event (`MAudioTrackEvent::load`, with its connection, an `MAudioTrack`) in its binary archive
// form and, separately, as an attribute tree in its binary form restored into an audio track
// event and into an audio track. Whatever was taken must have a finite delay, a connection that
// really is one, an auto-fade setting that really is one and only the kept flag bits; it is then
// written again and read back.
#include "sequencer/model/audio/maudiotrack.h"
#include "sequencer/model/audio/mautofadesetting.h"
#include "tests/fuzz/archivedobjects.h"
#include "tests/fuzz/fuzzsupport.h"

#include <cmath>
#include <cstdlib>

namespace {

constexpr uint32 kKeptBits =
    MAudioTrack::kFlag0 | MAudioTrack::kFlag2 | MAudioTrack::kFlag3 | MAudioTrack::kFlag4;

void checkTrack(const MAudioTrack& track) {
    if ((track.getTrackFlags() & ~kKeptBits) != 0) std::abort();
    if (track.getOlderLayoutCode() < -1 || track.getOlderLayoutCode() > 1) std::abort();
}

void check(const MAudioTrackEvent& event) {
    if (!std::isfinite(event.getDelay())) std::abort();
    if (event.getTrack() && !event.getTrack()->isTypeOf("MTrack")) std::abort();
    if (MAutoFadeSetting* setting = event.getOwnAutoFadeSetting())
        if (!setting->isTypeOf("MAutoFadeSetting")) std::abort();
    if (MAudioTrack* track = event.getAudioTrack()) {
        checkTrack(*track);
        if (track->getOwnerEvent() != &event) std::abort();
    }
}

void writeAndReadBack(MAudioTrackEvent* event) {
    fuzz::writeAndReadBack<MAudioTrackEvent>(event, "MAudioTrackEvent",
                                             [](const MAudioTrackEvent& back) { check(back); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::readBothForms<MAudioTrackEvent>(
        data, size, "MAudioTrackEvent", [] { return new MAudioTrackEvent; },
        [](MAudioTrackEvent& event) {
            check(event);
            writeAndReadBack(&event);
        },
        [](MAudioTrackEvent& event) {
            check(event);
            FAttributes again;
            event.storeAttributes(again);
            writeAndReadBack(&event);
        });
    // The connection alone, in both forms.
    fuzz::readBothForms<MAudioTrack>(
        data, size, "MAudioTrack", [] { return new MAudioTrack; },
        [](MAudioTrack& track) {
            checkTrack(track);
            fuzz::writeAndReadBack<MAudioTrack>(&track, "MAudioTrack",
                                                [](const MAudioTrack& back) { checkTrack(back); });
        },
        [](MAudioTrack& track) { checkTrack(track); });
    return 0;
}
