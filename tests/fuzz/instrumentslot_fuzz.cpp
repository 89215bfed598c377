// An instrument slot read from the older binary slot form (`ASynthSlot::load`): the insert slot's
// record, then the instrument's channel section. No module is loaded: the slot's registry of the
// run offers no class, so every plug-in the record names becomes a placeholder through the
// plug-in host's insert side; no mixer runs, so no output gets a channel.
//
// Properties: the first pass and the channel section never read or allocate by a stored count
// (the sanitizers see every access; each entry the section counts took two bytes of the input);
// the load leaves the binary-load flag clear and no output connected; a slot that holds a device
// stores it, and what it stores restores again.
#include "sequencer/mixer/slots/ainstrumentslot.h"
#include "tests/fuzz/slotloadfuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    slotfuzz::loadAndCheck<ASynthSlot>(
        data, size, "a stored instrument slot does not restore", [size](ASynthSlot& slot) {
            const ASynthSlot::BinarySection& section = slot.getBinarySection();
            if (int64(section.inputEntries + section.outputEntries) * 2 > int64(size))
                fuzz::fail("the channel section counted more entries than the input holds");
            for (int32 i = 0; i < slot.countOutputs(); ++i)
                if (slot.outputChannel(i)) fuzz::fail("an output has a channel without a mixer");
        });
    return 0;
}
