// Track connections from outside data, as projects store them: the input is read as a connection
// in its binary archive form (`MTrack::load`) and, separately, as an attribute tree in its binary
// form restored into a connection (`MTrack::restoreAttributes`). Whatever was taken connects to a
// stand-in mixer (so that pending settings and older channel setups are applied to a channel),
// disconnects again, hands out a copy of its settings, and is written in both forms and read back.
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/mixer/devices/pdeviceconnection.h"
#include "sequencer/mixer/studio/pstudio.h"
#include "sequencer/model/project/mtrack.h"
#include "tests/fuzz/archivedobjects.h"
#include "tests/fuzz/fuzzsupport.h"
#include "tests/model/project/fakemixerchannel.h"

namespace {

// One studio with one mixer for the whole run, as the program has.
void ensureStudio() {
    static bool made = false;
    if (made) return;
    made = true;
    auto* studio = new PStudio;
    if (!studio->addDevice(new fakemixer::FakeMixer("Mixer"), 0))
        fuzz::fail("the mixer did not join the studio");
}

void exercise(MTrack& track) {
    fakemixer::calls().clear();
    const bool connected = track.activate();
    if (!track.isActive()) fuzz::fail("an activation left the connection unlisted");
    (void)connected;
    if (PDeviceNode* object = track.getConnectedObject())
        if (!object->isTypeOf("PDeviceNode")) fuzz::fail("connected to something that is no device node");
    track.snapshotDeviceAttributes();
    MTrack::snapshotAllConnections();
    if (!track.deactivate()) fuzz::fail("a connected connection did not disconnect");
    if (track.getConnectedObject()) fuzz::fail("a disconnected connection kept its object");
    if (MTrack::countConnected() != 0) fuzz::fail("a disconnected connection stayed listed");
    if (FAttributes* copy = track.copyDeviceAttributes()) {
        if (copy->getIntValue(MTrack::kDuplicateKey) != 1) fuzz::fail("copied settings without the mark");
        copy->release();
    }
    FAttributes again;
    track.storeAttributes(again);
    fuzz::writeAndReadBack<MTrack>(&track, "MTrack", [](MTrack& back) {
        if (back.isActive()) fuzz::fail("a loaded connection came back connected");
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ensureStudio();
    fuzz::readBothForms<MTrack>(
        data, size, "MTrack", [] { return new MTrack; }, [](MTrack& track) { exercise(track); },
        [](MTrack& track) { exercise(track); });
    return 0;
}
