// An instrument slot read from the older binary slot form (`ASynthSlot::load`): the insert slot's
// record, then the instrument's channel section. No module is loaded: the slot's registry of the
// run offers no class, so every plug-in the record names becomes a placeholder through the
// plug-in host's insert side; no mixer runs, so no output gets a channel.
//
// Properties: the first pass and the channel section never read or allocate by a stored count
// (the sanitizers see every access; each entry the section counts took two bytes of the input);
// the load leaves the binary-load flag clear and no output connected; a slot that holds a device
// stores it, and what it stores restores again.
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/archives/fbasestorage.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/mixer/slots/ainstrumentslot.h"
#include "sequencer/plugins/slots/pluxinsertdevices.h"
#include "tests/fuzz/fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    installBaseStorage();
    PluxInsertDevices::install();
    FComponentRegistry registry;
    APluginSlot::setComponentRegistry(&registry);
    FMemoryStream input;
    fuzz::fill(input, data, size);
    auto* slot = new ASynthSlot(0);
    {
        CmBinaryArchive reader(&input, false);
        slot->load(reader);
    }
    if (slot->hasSlotFlag(ASlot::kFlag10)) fuzz::fail("the binary load flag stays set");
    const ASynthSlot::BinarySection& section = slot->getBinarySection();
    if (int64(section.inputEntries + section.outputEntries) * 2 > int64(size))
        fuzz::fail("the channel section counted more entries than the input holds");
    for (int32 i = 0; i < slot->countOutputs(); ++i)
        if (slot->outputChannel(i)) fuzz::fail("an output has a channel without a mixer");
    auto* stored = new FAttributes;
    slot->storeAttributes(*stored);
    if ((slot->getSlotDevice() != nullptr) != APluginSlot::storesPlugin(*stored))
        fuzz::fail("the stored state does not say whether the slot holds a device");
    if (slot->getSlotDevice()) {
        auto* again = new ASynthSlot(0);
        if (!again->restoreAttributes(*stored)) fuzz::fail("a stored instrument slot does not restore");
        again->reset();
        again->release();
    }
    stored->release();
    slot->reset();
    slot->release();
    APluginSlot::setComponentRegistry(nullptr);
    return 0;
}
