// Seeds of the binary instrument slot harness (instrumentslot_fuzz.cpp), composed by the test
// writer of the form (binaryinstrumentslot.h): a slot without a plug-in, an instrument with no
// channel section, with absent output entries in a block and without one, with a present channel
// record that does not read, with stored output records (busarrangementrecord.h), and with
// forged counts. Included by the seed generator, which passes its writer of one
// seed file.
#pragma once

#include "tests/mixer/engine/busarrangementrecord.h"
#include "tests/support/plugins/binaryinstrumentslot.h"

#include <string>

namespace instrumentslotseeds {

template <class Seed> void write(Seed seed) {
    const FUID classId(makeTUID(0x5C0F3A21, 0x8E474B19, 0xA6D239E1, 0xC07B44F8));
    binaryslot::Slot empty;
    empty.storesPlugin = false;
    seed("instrumentslot", "empty", binaryslot::bytesOf(empty));
    binaryslot::Slot synth;
    synth.idString = binaryslot::idStringOf(classId, "Test Synth");
    synth.state = std::string("TGst\x01\0\0\0\x10\0\0\0", 12) + std::string(16, '\x3F');
    using binaryinstrumentslot::Entry;
    using binaryinstrumentslot::Section;
    Section none;
    none.version = 0;
    seed("instrumentslot", "no-channel-section", binaryinstrumentslot::bytesOf(synth, none));
    Section block;
    block.inputs = {Entry{}};
    block.outputs = {Entry{}, Entry{}, Entry{}};
    seed("instrumentslot", "absent-outputs-in-a-block", binaryinstrumentslot::bytesOf(synth, block));
    Section plain = block;
    plain.version = 1;
    seed("instrumentslot", "absent-outputs-without-a-block", binaryinstrumentslot::bytesOf(synth, plain));
    Section record = block;
    record.outputs[1] = Entry{true, std::string(48, 'r')};
    seed("instrumentslot", "present-channel-record", binaryinstrumentslot::bytesOf(synth, record));
    Section stored = block;
    for (const int32 output : {0, 2}) {
        BusArrangementRecord channel;
        channel.bus.input = channel.bus.output = {-1, -2};
        FMemoryStream bytes;
        writeBusArrangementRecord(bytes, channel);
        stored.outputs[size_t(output)] =
            Entry{true, std::string(static_cast<const char*>(bytes.getData()), size_t(bytes.getSize()))};
    }
    seed("instrumentslot", "stored-output-records", binaryinstrumentslot::bytesOf(synth, stored));
    Section forged = block;
    forged.statedInputs = 0x7FFFFFFF;
    forged.statedOutputs = 0x40000000;
    seed("instrumentslot", "forged-counts", binaryinstrumentslot::bytesOf(synth, forged));
}

} // namespace instrumentslotseeds
