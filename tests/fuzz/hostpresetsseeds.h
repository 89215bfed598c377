// Seeds of the host preset bank harness (hostpresets_fuzz.cpp), written with the bank's own
// writer: a bank with a name and ID, one with neither, and a record whose version is above the
// ceiling. Included by the seed generator, which passes its writer of one seed file.
#pragma once

#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/mixer/slots/phostpresets.h"

#include <string>

namespace hostpresetsseeds {

inline std::string bankBytes(PHostPresets& bank) {
    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        bank.save(writer);
    }
    const auto* bytes = static_cast<const char*>(stream.getData());
    return std::string(bytes, bytes + stream.getSize());
}

template <class Seed> void write(Seed seed) {
    PHostPresets named;
    named.setName(u"Channel Presets");
    named.setStorageType(1);
    named.setBankId(u"Channel");
    const std::string namedBytes = bankBytes(named);
    seed("hostpresets", "named", namedBytes);
    PHostPresets empty;
    seed("hostpresets", "empty", bankBytes(empty));
    std::string future = namedBytes;
    // The version's first byte: above the ceiling in either byte order.
    future[0] = char(PHostPresets::kMaxVersion + 1);
    seed("hostpresets", "version-above-ceiling", future);
}

} // namespace hostpresetsseeds
