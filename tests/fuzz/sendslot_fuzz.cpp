// A send slot read from its binary form (`ASendSlot::load`), as older projects and mixer settings
// hold it: the values' binary forms inside a size-prefixed block.
//
// Properties: the load reads no more than the stream holds (the sanitizers see every access); a
// loaded send writes a form that loads again to the same switch, side, level, bus id and bypass
// memory.
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/mixer/slots/asendslot.h"
#include "tests/fuzz/fuzzsupport.h"

namespace {

bool sameSend(ASendSlot& a, ASendSlot& b) {
    return a.isOn() == b.isOn() && a.isPreFaderSend() == b.isPreFaderSend() && a.getLevel() == b.getLevel() &&
           a.getOutputBusId() == b.getOutputBusId() && a.isBypassed() == b.isBypassed();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FMemoryStream input;
    fuzz::fill(input, data, size);
    auto* send = new ASendSlot(nullptr, 0);
    {
        CmBinaryArchive reader(&input, false);
        send->load(reader);
    }
    FMemoryStream written;
    {
        CmBinaryArchive writer(&written, true);
        if (!send->save(writer)) fuzz::fail("a loaded send does not save");
    }
    written.seek(0, FStreamer::kSeekSet);
    auto* again = new ASendSlot(nullptr, 0);
    {
        CmBinaryArchive reader(&written, false);
        if (!again->load(reader)) fuzz::fail("a saved send does not load");
    }
    if (!sameSend(*send, *again)) fuzz::fail("a saved send loads differently");
    again->release();
    send->release();
    return 0;
}
