// The channel's insert rack while recording (inserts whose latency is too high are suspended) and
// the description of what is routed into its input bus and into its inserts' side-chain busses.
#include "sequencer/audio/graph/busses/pluxopbus.h"
#include "sequencer/audio/graph/operators/pluxopeffect.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/mixer/engine/channels/pluxchannel.h"
#include "sequencer/mixer/slots/apluginslot.h"
#include "sequencer/mixer/slots/aslotfolder.h"

#include <cstdio>

namespace {

// The plug-in slots of the insert rack, in index order.
template <class Visit> void forEachPluginSlot(ASlotFolder* rack, Visit visit) {
    // A null rack counts as empty, so callers need no check of their own.
    const int32 count = rack ? rack->countSlots() : 0;
    for (int32 i = 0; i < count; ++i) {
        ASlot* slot = rack->getSlot(i);
        // The index passed on is the position in the whole rack: slots of other types and empty
        // positions are skipped but still counted.
        if (slot && slot->isTypeOf("APluginSlot")) visit(i, *static_cast<APluginSlot*>(slot));
    }
}

} // namespace

void PLUXChannel::constrainLatency(bool on, int32 maximum) {
    if (!insertFolder) return;
    forEachPluginSlot(insertFolder, [&](int32, APluginSlot& slot) {
        if (!on) {
            // Lifting the limit resumes every suspended plug-in slot, even one that is switched
            // off or has no effect operator.
            if (slot.isSuspended()) slot.setSuspended(false);
            return;
        }
        PluxOperator* effect = slot.getEffectOperator();
        // A latency equal to the maximum is still accepted: with 64, an insert of 64 samples keeps
        // running and one of 65 is suspended. This branch never resumes a slot, so raising the
        // maximum needs a call with on false first.
        if (effect && slot.isOn() && effect->getLatencySamples() > maximum) slot.setSuspended(true);
    });
}

FAttributes* PLUXChannel::getSideChainBusses() {
    FAttributes* result = nullptr;
    auto add = [&result](const char8* key, FAttributes* description) {
        if (!description) return;
        // Created with the first description, so the result stays null when there is nothing to
        // describe.
        if (!result) result = new FAttributes;
        result->setObject(key, description, true);
    };
    if (inputBusOperator) add("InputBus", inputBusOperator->storeRouting());
    // The visitor is a plain function without captures, so the local lambda travels as the context
    // pointer, valid only during this call.
    forEachSideChainBus(
        [](void* context, const char8* key, PluxOpBus& bus) {
            (*static_cast<decltype(add)*>(context))(key, bus.storeRouting());
        },
        &add);
    if (result) result->convertObjectsForArchive();
    return result;
}

void PLUXChannel::forEachSideChainBus(SideChainVisit visit, void* context) {
    forEachPluginSlot(insertFolder, [&](int32 index, APluginSlot& slot) {
        PluxOperator* op = slot.getEffectOperator();
        if (!op || !op->isTypeOf("PluxOpEffect")) return;
        auto* effect = static_cast<PluxOpEffect*>(op);
        const int32 busses = effect->countAllSideChainBusses();
        for (int32 j = 0; j < busses; ++j) {
            PluxOpBus* bus = effect->getSideChainBusAt(j);
            if (!bus) continue;
            // Both numbers count from zero: the first side-chain bus of the insert at rack index 2
            // gets "Slot2 SideChain0". The buffer lasts for one pass, so a visitor must not keep
            // the pointer.
            char8 key[48];
            std::snprintf(key, sizeof(key), "Slot%d SideChain%d", static_cast<int>(index),
                          static_cast<int>(j));
            visit(context, key, *bus);
        }
    });
}

// Counts slots of any type, not just plug-ins; a missing rack or predicate gives 0.
int32 PLUXChannel::countSlotsWhere(ASlotFolder* rack, SlotPredicate predicate, void* context) {
    if (!rack || !predicate) return 0;
    int32 count = 0;
    const int32 slots = rack->countSlots();
    for (int32 i = 0; i < slots; ++i)
        if (ASlot* slot = rack->getSlot(i); slot && predicate(slot, context)) ++count;
    return count;
}
