// The binary rack record of older projects (`ASlotFolder::load`, `loadAsPreset`), read into an
// insert rack of eight plug-in slots and a send rack of eight send slots, each in the plain and
// the preset mode.
//
// Properties: a load never reads behind the input; the stored slot count allocates nothing (the
// loop stops at the rack's own slots); whatever the result, the rack's bypass is on exactly when
// every bypassable slot is bypassed and there is one, and its first post-fader index is not
// negative.
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/mixer/slots/apluginslot.h"
#include "sequencer/mixer/slots/asendslot.h"
#include "sequencer/mixer/slots/aslotfolder.h"
#include "sequencer/ui/values/uvalue.h"
#include "tests/fuzz/fuzzsupport.h"

namespace {

ASlotFolder* makeRack(bool sends) {
    auto* rack = new ASlotFolder(sends ? "Sends" : "Inserts");
    for (int32 i = 0; i < 8; ++i) {
        if (sends)
            rack->addChild(new ASendSlot(nullptr, i));
        else
            rack->addChild(new APluginSlot(i));
    }
    return rack;
}

void check(ASlotFolder& rack) {
    int32 bypassable = 0;
    bool all = true;
    for (int32 i = 0; i < rack.countSlots(); ++i) {
        ASlot* slot = rack.getSlot(i);
        if (!slot || !slot->isBypassable()) continue;
        ++bypassable;
        all = all && slot->isBypassed();
    }
    const int32 expected = bypassable > 0 && all ? 1 : 0;
    if (rack.findValue("bypass")->getValue() != expected)
        fuzz::fail("the rack bypass disagrees with its slots");
    if (rack.getPreFaderCount() < 0) fuzz::fail("a negative first post-fader index");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (const bool sends : {false, true}) {
        for (const bool asPreset : {false, true}) {
            FMemoryStream input;
            fuzz::fill(input, data, size);
            ASlotFolder* rack = makeRack(sends);
            {
                CmBinaryArchive reader(&input, false);
                if (asPreset)
                    rack->loadAsPreset(reader);
                else
                    rack->load(reader);
            }
            int64 position = 0;
            if (input.tell(&position) != kResultOk || position > int64(size))
                fuzz::fail("the load went behind the input");
            check(*rack);
            rack->release();
        }
    }
    return 0;
}
