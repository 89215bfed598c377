// The legacy key commands file "Key Commands.bin", imported once while there is no settings file.
// Whatever it holds, reading stops at the first record that does not read, makes nothing ahead by
// the stored count, binds every key to at most one command, and writes out again into a file that
// reads back the same into the same commands without their default keys (a record adds a key to
// the ones a command has, so defaults that the first file took away would come back).
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/commands/gkeycommand.h"
#include "tests/fuzz/fuzzsupport.h"

#include <set>
#include <vector>

namespace {

const GCommandRow kRows[] = {
    {"File", "Save", 'S', 0, 4, nullptr, nullptr},
    {"Transport", "Record", 0, 50, 0, nullptr, nullptr},
    {"Transport", "Record", 0, 51, 0, nullptr, nullptr},
    {"Quantize Category", "Quantize", 'Q', 0, 0, nullptr, "MIDI"},
    {"File", "Keyless", 0, 0, 0, nullptr, nullptr},
};

std::vector<int32> bindingsOf(const GCommandManager& manager) {
    std::vector<int32> packed;
    for (int32 i = 0; i < manager.keyCommands.count(); ++i)
        packed.push_back(static_cast<GKeyCommand*>(manager.keyCommands.at(i))->getPackedKey());
    return packed;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FMemoryStream input;
    if (size > 0) input.writeRaw(data, static_cast<int64>(size));
    input.seek(0, FStreamer::kSeekSet);
    GCommandManager manager;
    manager.registerCommands(kRows, 5);
    {
        CmBinaryArchive reader(&input, false);
        manager.load(reader);
    }
    const std::vector<int32> bound = bindingsOf(manager);
    if (std::set<int32>(bound.begin(), bound.end()).size() != bound.size()) fuzz::fail("a key bound twice");

    FMemoryStream output;
    {
        CmBinaryArchive writer(&output, true);
        if (!manager.save(writer)) fuzz::fail("the bindings do not write");
    }
    output.seek(0, FStreamer::kSeekSet);
    GCommandManager again;
    for (const GCommandRow& row : kRows)
        again.registerCommand(row.category, row.name, nullptr, nullptr, row.group);
    {
        CmBinaryArchive reader(&output, false);
        if (!again.load(reader)) fuzz::fail("written key commands do not read back");
    }
    if (bindingsOf(again) != bound) fuzz::fail("written key commands read back otherwise");
    return 0;
}
