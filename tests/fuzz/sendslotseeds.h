// Seeds of the send slot harness (sendslot_fuzz.cpp), written by the send's own writer: a send
// at its defaults, one on before the fader at half level with a bus id, and one bypassed while it
// was on. Included by the seed generator, which passes its writer of one seed file.
#pragma once

#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/mixer/slots/asendslot.h"
#include "sequencer/ui/values/uintvalue.h"

#include <string>

namespace sendslotseeds {

inline std::string sendBytes(ASendSlot& send) {
    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        send.save(writer);
    }
    const auto* bytes = static_cast<const char*>(stream.getData());
    return std::string(bytes, bytes + stream.getSize());
}

template <class Seed> void write(Seed seed) {
    auto* defaults = new ASendSlot(nullptr, 0);
    seed("sendslot", "defaults", sendBytes(*defaults));
    defaults->release();
    auto* pre = new ASendSlot(nullptr, 1);
    pre->setActive(true);
    pre->setPreFader(true);
    pre->setLevel(0.5f);
    pre->getOutputBusValue()->setValue(77);
    seed("sendslot", "on-pre-half-level", sendBytes(*pre));
    pre->setBypass(true);
    seed("sendslot", "bypassed", sendBytes(*pre));
    pre->release();
}

} // namespace sendslotseeds
