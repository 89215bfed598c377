// The transport device's state read from outside as attribute trees in XML: its project
// attributes (`TransportDevice::restoreAttributes`), the settings group "Transport" of the
// defaults pool (the tree's entries as the group's values) (`readSettings` at start-up, the timecode reader's
// settings at construction) and the wind-speed page's stored options
// (`TWindspeedPreference::restoreAttributes`). The first byte picks the reader; the rest is the XML document.
//
// Properties: every list value holds an index of its list, the locators and rolls are finite
// and inside their bounds, the lock count stays a doubled count that is not negative, and the
// wind-speed factors stay inside 2..50 with finite device speeds.
#include "sequencer/foundation/archives/fxmlrootarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/foundation/settings/fdefaults.h"
#include "sequencer/model/time/transport/tgtransport.h"
#include "sequencer/model/time/transport/ttransportdevice.h"
#include "sequencer/model/time/transport/twindspeedpreference.h"
#include "sequencer/model/time/values/ttimevalue.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/values/ustringlistvalue.h"
#include "tests/fuzz/fuzzsupport.h"
#include "tests/fuzz/transportengine.h"

#include <cmath>

namespace {

void checkList(UValue* value) {
    if (value->getValue() < 0 || value->getValue() > value->getMax())
        fuzz::fail("a list index lies outside its list");
}

void checkTime(TTimeValue* value) {
    const double x = value->getTimeValue();
    if (!std::isfinite(x)) fuzz::fail("a time is no number");
    if (x < value->getMinValue() || x > value->getMaxValue()) fuzz::fail("a time lies outside its range");
}

void checkDevice(TransportDevice& device) {
    for (UValue* list :
         {static_cast<UValue*>(device.midiRecordMode), static_cast<UValue*>(device.midiCycleRecordMode),
          static_cast<UValue*>(device.audioRecordMode)})
        checkList(list);
    for (TTimeValue* time :
         {device.time, device.cycleLeftTime, device.cycleRightTime, static_cast<TTimeValue*>(device.preRoll),
          static_cast<TTimeValue*>(device.postRoll)})
        checkTime(time);
    if (device.getLockFrames() < 0 || device.getLockFrames() % 2 != 0)
        fuzz::fail("the lock count is no doubled count");
    if (device.getDropOutFrames() < 0) fuzz::fail("a negative drop-out count");
    if (device.getInhibitMilliseconds() < 0) fuzz::fail("a negative inhibit time");
    FAttributes stored;
    device.storeAttributes(stored);
}

void checkFactor(UIntValue* value) {
    if (value->getValue() < TWindspeedPreference::kFactorMinimum ||
        value->getValue() > TWindspeedPreference::kFactorMaximum)
        fuzz::fail("a wind factor lies outside its range");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    fuzz::transportEngine();
    FMemoryStream input;
    fuzz::fill(input, data + 1, size - 1);
    auto* tree = new FAttributes;
    {
        FXmlRootArchive archive(&input, 0);
        archive.readTree("Settings", tree);
    }
    FDefaultPool* pool = FDefaultPool::instance();
    switch (data[0] % 3) {
    case 0: {
        auto* device = new TransportDevice;
        device->restoreAttributes(*tree);
        checkDevice(*device);
        device->release();
        break;
    }
    case 1: {
        // The tree's entries become the values of the group "Transport".
        FDefaults* group = pool->getDefaults("Transport", 0, true);
        FAttributes wrapper;
        wrapper.setObject("Values", tree, false);
        if (group) group->restoreAttributes(wrapper);
        auto* device = new TransportDevice;
        device->readSettings();
        checkDevice(*device);
        device->release();
        pool->removeDefaults("Transport");
        break;
    }
    default: {
        auto* device = new TransportDevice;
        {
            TWindspeedPreference page;
            page.restoreAttributes(*tree);
            checkFactor(page.speedFactor);
            checkFactor(page.fastWindFactorValue);
            if (page.adjustToZoom->getValue() == page.fixed->getValue())
                fuzz::fail("both or no choice is on");
            page.apply();
        }
        if (!std::isfinite(device->windSpeed) || !std::isfinite(device->fastWindFactor))
            fuzz::fail("a wind speed is no number");
        device->release();
        break;
    }
    }
    tree->release();
    return 0;
}
