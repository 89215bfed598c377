// The transport device's archive form read from outside (`TransportDevice::load`): the version
// word, the stored position, the switches, the locators, the pre- and post-roll and the two MIDI
// record modes, over an engine so that a loaded state is pushed to it.
//
// Properties: a refused input leaves the device's locators and switches as they were; a device
// that loaded saves a form that loads back into a fresh device with the same locators, switches
// and modes.
#include "sequencer/model/time/transport/tgtransport.h"
#include "sequencer/model/time/transport/ttransportdevice.h"
#include "sequencer/model/time/values/ttimevalue.h"
#include "sequencer/ui/values/ustringlistvalue.h"
#include "tests/fuzz/archivedobjects.h"
#include "tests/fuzz/fuzzsupport.h"
#include "tests/fuzz/transportengine.h"

#include <cmath>
#include <vector>

namespace {

std::vector<double> stateOf(TransportDevice& device) {
    return {device.getLeftLocator(),
            device.getRightLocator(),
            device.getPreRoll(),
            device.getPostRoll(),
            double(device.cycle->getValue()),
            double(device.punchIn->getValue()),
            double(device.punchOut->getValue()),
            double(device.metronomeOn->getValue()),
            double(device.precountOn->getValue()),
            double(device.usePreRoll->getValue()),
            double(device.usePostRoll->getValue()),
            double(device.midiRecordMode->getValue()),
            double(device.midiCycleRecordMode->getValue())};
}

bool same(const std::vector<double>& a, const std::vector<double>& b) {
    for (size_t i = 0; i < a.size(); ++i)
        if (!(a[i] == b[i] || (std::isnan(a[i]) && std::isnan(b[i])))) return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::transportEngine();
    auto* device = new TransportDevice;
    device->activate();
    const std::vector<double> before = stateOf(*device);
    FMemoryStream input;
    fuzz::fill(input, data, size);
    bool loaded = false;
    {
        CmBinaryArchive reader(&input, false);
        loaded = device->load(reader);
    }
    if (!loaded && !same(stateOf(*device), before)) fuzz::fail("a refused archive changed the device");
    if (loaded) {
        const std::vector<double> after = stateOf(*device);
        FMemoryStream saved;
        if (!fuzz::saveInto(saved, *device)) fuzz::fail("a loaded device could not be saved");
        device->deactivate();
        device->release();
        device = new TransportDevice;
        device->activate();
        {
            CmBinaryArchive reader(&saved, false);
            if (!device->load(reader)) fuzz::fail("a saved device did not load");
        }
        if (!same(stateOf(*device), after)) fuzz::fail("a saved device loaded another state");
    }
    device->deactivate();
    device->release();
    return 0;
}
