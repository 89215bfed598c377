// An insert slot read from the older binary slot form (`APluginSlot::load`), as projects of the
// older program generation hold it. No module is loaded: the slot's registry of the run offers
// no class, so every plug-in the record names becomes a placeholder through the plug-in host's
// insert side, which takes the record's state bytes.
//
// Properties: the load never reads or allocates by a stored count (the sanitizers see every
// access; the state copy grows with the bytes read); a placeholder keeps exactly the state bytes
// the record holds; a slot that holds a device stores it, and what it stores restores again.
#include "sequencer/mixer/slots/apluginslot.h"
#include "tests/fuzz/slotloadfuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    slotfuzz::loadAndCheck<APluginSlot>(data, size, "a stored slot does not restore", [](APluginSlot&) {});
    return 0;
}
