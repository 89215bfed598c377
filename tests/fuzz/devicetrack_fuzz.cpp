// Device tracks from outside data: the input is read as a device track in its binary archive form
// (`MDeviceTrackEvent::load`) and, separately, as an attribute tree in its binary form restored
// into a device track. Whatever was taken must have a kind of the table, be sizable exactly for
// groups and effects, and answer its kind names; it is then written again and read back.
#include "sequencer/model/edit/events/ieventobject.h"
#include "sequencer/model/project/mdevicetrackevent.h"
#include "sequencer/model/project/mtrack.h"
#include "tests/fuzz/archivedobjects.h"
#include "tests/fuzz/fuzzsupport.h"

#include <cstdlib>
#include <cstring>

namespace {

void checkDeviceTrack(MDeviceTrackEvent& track) {
    const int32 kind = track.getDeviceType();
    if (kind < MDeviceTrackEvent::kUndetermined || kind > MDeviceTrackEvent::kLastKind) std::abort();
    const bool sizable = kind == MDeviceTrackEvent::kGroup || kind == MDeviceTrackEvent::kEffect;
    if (((track.getFlags() & MEvent::kNotSizable) == 0) != sizable) std::abort();
    if (!track.getEventObject()->isKind(MDeviceTrackEvent::kDeviceKindName)) std::abort();
    const char8* name = track.getKindName();
    if ((name == nullptr) != (kind == MDeviceTrackEvent::kUndetermined)) std::abort();
    if (name && !track.getEventObject()->isKind(name)) std::abort();
    if (track.getTrack() && !track.getTrack()->isTypeOf("MTrack")) std::abort();
    track.getName();
}

void writeAndReadBackDeviceTrack(MDeviceTrackEvent* track) {
    const int32 kind = track->getDeviceType();
    fuzz::writeAndReadBack<MDeviceTrackEvent>(track, "MDeviceTrackEvent",
                                              [kind](const MDeviceTrackEvent& back) {
                                                  if (back.getDeviceType() != kind) std::abort();
                                              });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::readBothForms<MDeviceTrackEvent>(
        data, size, "MDeviceTrackEvent", [] { return new MDeviceTrackEvent; },
        [](MDeviceTrackEvent& track) {
            checkDeviceTrack(track);
            writeAndReadBackDeviceTrack(&track);
        },
        [](MDeviceTrackEvent& track) {
            checkDeviceTrack(track);
            writeAndReadBackDeviceTrack(&track);
        });
    return 0;
}
