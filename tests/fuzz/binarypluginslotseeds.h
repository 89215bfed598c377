// Seeds of the binary insert slot harness (binarypluginslot_fuzz.cpp). The program reads this
// form only, so the seeds are composed by the test writer of the form (binaryslot.h): an empty
// slot of each version, a slot with a plug-in and state bytes, one with an empty id string, one of
// the older id form, and a record whose state size claims more than it holds. Included by the
// seed generator, which passes its writer of one seed file.
#pragma once

#include "tests/support/plugins/binaryslot.h"

#include <string>

namespace binarypluginslotseeds {

template <class Seed> void write(Seed seed) {
    const FUID classId(makeTUID(0xBBA6DB3D, 0xCA1449C6, 0xBEA2C7A4, 0x65B8E5A7));
    for (int32 version : {1, 2, 3}) {
        binaryslot::Slot empty;
        empty.storesPlugin = false;
        empty.version = version;
        empty.option = 1;
        seed("binarypluginslot", "empty-v" + std::to_string(version), binaryslot::bytesOf(empty));
    }
    binaryslot::Slot plugin;
    plugin.idString = binaryslot::idStringOf(classId, "Test Gain");
    plugin.state = std::string("TGst\x01\0\0\0\x10\0\0\0", 12) + std::string(16, '\x3F');
    plugin.program = 1;
    seed("binarypluginslot", "plugin-with-state", binaryslot::bytesOf(plugin));
    binaryslot::Slot bypassed = plugin;
    bypassed.on = 0;
    bypassed.bypass = 1;
    bypassed.state.clear();
    seed("binarypluginslot", "plugin-off-bypassed", binaryslot::bytesOf(bypassed));
    binaryslot::Slot unnamed;
    seed("binarypluginslot", "empty-id-string", binaryslot::bytesOf(unnamed));
    binaryslot::Slot older;
    older.idString = "V1" + std::string("0000ABCD") + std::string(24, ' ') + "Echo Delay";
    older.state = "older state";
    seed("binarypluginslot", "older-id", binaryslot::bytesOf(older));
    binaryslot::Slot lying = plugin;
    lying.statedSize = 0x40000000;
    seed("binarypluginslot", "state-size-beyond-the-record", binaryslot::bytesOf(lying));
}

} // namespace binarypluginslotseeds
