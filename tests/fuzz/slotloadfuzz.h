// The shared run of the harnesses of the older binary slot forms (an insert slot, an instrument
// slot): the slot of type Slot read from the input with no class offered (every plug-in the record
// names becomes a placeholder through the plug-in host's insert side), then the checks every slot
// form owes, with the form's own checks in between. Each harness includes this once.
#pragma once

#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/archives/fbasestorage.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/mixer/slots/apluginslot.h"
#include "sequencer/plugins/slots/pluxinsertdevices.h"
#include "tests/fuzz/fuzzsupport.h"

#include <cstddef>
#include <cstdint>

namespace slotfuzz {

// Loads a Slot(0) from data; fails when the binary-load flag stays set, then runs checkForm on the
// loaded slot; a slot that holds a device must say so in what it stores, and what it stores must
// restore into a second Slot(0) (restoreFailure is the message when not).
template <class Slot, class FormCheck>
void loadAndCheck(const uint8_t* data, size_t size, const char* restoreFailure, FormCheck&& checkForm) {
    installBaseStorage();
    PluxInsertDevices::install();
    FComponentRegistry registry;
    APluginSlot::setComponentRegistry(&registry);
    FMemoryStream input;
    fuzz::fill(input, data, size);
    auto* slot = new Slot(0);
    {
        CmBinaryArchive reader(&input, false);
        slot->load(reader);
    }
    if (slot->hasSlotFlag(ASlot::kFlag10)) fuzz::fail("the binary load flag stays set");
    checkForm(*slot);
    auto* stored = new FAttributes;
    slot->storeAttributes(*stored);
    if ((slot->getSlotDevice() != nullptr) != APluginSlot::storesPlugin(*stored))
        fuzz::fail("the stored state does not say whether the slot holds a device");
    if (slot->getSlotDevice()) {
        auto* again = new Slot(0);
        if (!again->restoreAttributes(*stored)) fuzz::fail(restoreFailure);
        again->reset();
        again->release();
    }
    stored->release();
    slot->reset();
    slot->release();
    APluginSlot::setComponentRegistry(nullptr);
}

} // namespace slotfuzz
