// Seeds of the rack record harness (slotrack_fuzz.cpp). The rack only reads its binary record,
// so each seed is put together as an older project holds it (tests/support/mixer/rackrecord.h),
// with the send slots' records written by their own writer and the insert slots' older binary
// form by its test writer: an insert rack of three plug-in slots, a send rack of two send slots,
// a rack with no slots, a bypassed rack, and a record whose version is above the ceiling.
// Included by the seed generator, which passes its writer of one seed file.
#pragma once

#include "sequencer/mixer/slots/asendslot.h"
#include "sequencer/mixer/slots/aslotfolder.h"
#include "tests/support/mixer/rackrecord.h"
#include "tests/support/plugins/binaryslot.h"

#include <string>

namespace slotrackseeds {

template <class Seed> void write(Seed seed) {
    // Insert slots only read their older binary form, composed by its test writer: two empty
    // slots and one naming a class no registry knows.
    rackrecord::Record inserts;
    binaryslot::Slot empty;
    empty.storesPlugin = false;
    binaryslot::Slot named;
    named.idString =
        binaryslot::idStringOf(FUID(makeTUID(0x51A7AC01, 0x12345678, 0x9ABCDEF0, 0x0FEDCBA9)), "Gone");
    named.state = "state";
    for (const binaryslot::Slot* slot : {&empty, &named, &empty})
        inserts.slots.push_back(binaryslot::bytesOf(*slot));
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
