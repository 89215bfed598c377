// An insert slot read from the older binary slot form (`APluginSlot::load`), as projects of the
// older program generation hold it. No module is loaded: the slot's registry of the run offers
// no class, so every plug-in the record names becomes a placeholder through the plug-in host's
// insert side, which takes the record's state bytes.
//
// Properties: the load never reads or allocates by a stored count (the sanitizers see every
// access; the state copy grows with the bytes read); a placeholder keeps exactly the state bytes
// the record holds; a slot that holds a device stores it, and what it stores restores again.
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/archives/fbasestorage.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/mixer/slots/apluginslot.h"
#include "sequencer/plugins/slots/pluxinsertdevices.h"
#include "tests/fuzz/fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    installBaseStorage();
    PluxInsertDevices::install();
    FComponentRegistry registry;
    APluginSlot::setComponentRegistry(&registry);
    FMemoryStream input;
    fuzz::fill(input, data, size);
    auto* slot = new APluginSlot(0);
    {
        CmBinaryArchive reader(&input, false);
        slot->load(reader);
    }
    if (slot->hasSlotFlag(ASlot::kFlag10)) fuzz::fail("the binary load flag stays set");
    auto* stored = new FAttributes;
    slot->storeAttributes(*stored);
    if ((slot->getSlotDevice() != nullptr) != APluginSlot::storesPlugin(*stored))
        fuzz::fail("the stored state does not say whether the slot holds a device");
    if (slot->getSlotDevice()) {
        auto* again = new APluginSlot(0);
        if (!again->restoreAttributes(*stored)) fuzz::fail("a stored slot does not restore");
        again->reset();
        again->release();
    }
    stored->release();
    slot->reset();
    slot->release();
    APluginSlot::setComponentRegistry(nullptr);
    return 0;
}
