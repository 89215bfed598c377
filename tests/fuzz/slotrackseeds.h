// Seeds of the rack record harness (slotrack_fuzz.cpp). The rack only reads its binary record, so
// each seed is put together as an older project holds it (tests/support/mixer/rackrecord.h), with
// the slots' records written by the slots' own writer: an insert rack of three plug-in slots, a
// send rack of two send slots, a rack with no slots, a bypassed rack, and a record whose version
// is above the ceiling. Included by the seed generator, which passes its writer of one seed file.
#pragma once

#include "sequencer/mixer/slots/apluginslot.h"
#include "sequencer/mixer/slots/asendslot.h"
#include "sequencer/mixer/slots/aslotfolder.h"
#include "tests/support/mixer/rackrecord.h"

#include <string>

namespace slotrackseeds {

template <class Seed> void write(Seed seed) {
    rackrecord::Record inserts;
    for (int32 i = 0; i < 3; ++i) {
        auto* slot = new APluginSlot(i);
        inserts.slots.push_back(rackrecord::slotRecord(*slot));
        slot->release();
    }
    seed("slotrack", "inserts", rackrecord::rackRecord(inserts));
    rackrecord::Record sends;
    sends.firstPostFader = 0;
    for (int32 i = 0; i < 2; ++i) {
        auto* slot = new ASendSlot(nullptr, i);
        sends.slots.push_back(rackrecord::slotRecord(*slot));
        slot->release();
    }
    seed("slotrack", "sends", rackrecord::rackRecord(sends));
    seed("slotrack", "no-slots", rackrecord::rackRecord(rackrecord::Record()));
    rackrecord::Record bypassed = inserts;
    bypassed.bypass = 1;
    seed("slotrack", "bypassed", rackrecord::rackRecord(bypassed));
    rackrecord::Record future = inserts;
    future.version = ASlotFolder::kMaxBinaryVersion + 1;
    seed("slotrack", "version-above-ceiling", rackrecord::rackRecord(future));
}

} // namespace slotrackseeds
