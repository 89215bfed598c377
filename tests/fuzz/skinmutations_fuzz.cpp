// Skin mutations lists ("mutations.xml") through their lenient reader: any bytes give at most the
// bounded number of entries, and the entries written again read back as as many entries.
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/ui/skin/uskinmutations.h"
#include "tests/fuzz/fuzzsupport.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto* stream = new FMemoryStream;
    fuzz::fill(*stream, data, size);
    stream->rewind();
    std::vector<std::string> entries;
    USkinMutations::readEntries(stream, entries);
    stream->release();
    if (entries.size() > USkinMutations::kMaxEntries) fuzz::fail("more entries than the bound");
    std::string written = USkinMutations::writeEntries(entries);
    FMemoryStream again(written.data(), static_cast<int32>(written.size()));
    std::vector<std::string> reread;
    if (!USkinMutations::readEntries(&again, reread)) fuzz::fail("the written list does not parse");
    if (reread.size() != entries.size()) fuzz::fail("the written list reads back to another count");
    return 0;
}
