// A plug-in preset file as a preset medium reads it: the input is the file. The header and the
// chunk list are read, the "Info" chunk's MetaInfo XML is parsed into the medium's attributes,
// and then the MetaInfo is written back as storing it would. A forged file must be read partly
// or not at all, every recorded chunk must lie inside the file, and a rewritten file must read
// again with the same class id and its "Info" chunk last.
#include "sequencer/plugins/host/pluxpresetmedium.h"
#include "sequencer/plugins/sdk/pluxpresetarchive.h"
#include "tests/fuzz/fuzzsupport.h"

namespace {

void checkInside(Plux::PresetArchive& archive, int64 size) {
    for (int32 type = Plux::PresetArchive::kComponentState; type <= Plux::PresetArchive::kMetaInfo; type++) {
        const Plux::PresetArchive::Entry* entry = archive.getEntry(Plux::PresetArchive::ChunkType(type));
        if (entry && (entry->offset < 0 || entry->size < 0 || entry->offset + entry->size > size))
            fuzz::fail("a recorded chunk lies outside the file");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FMemoryStream stream;
    fuzz::fill(stream, data, size);
    {
        Plux::PresetArchive archive(&stream);
        if (archive.readChunkList()) checkInside(archive, int64(size));
    }
    PluxPresetMedium medium;
    stream.rewind();
    bool read = medium.readPreset(&stream);
    std::string rewritten;
    if (!read || !medium.rewriteMetaInfo(std::string(reinterpret_cast<const char*>(data), size), rewritten))
        return 0;

    FMemoryStream again;
    fuzz::fill(again, reinterpret_cast<const uint8_t*>(rewritten.data()), rewritten.size());
    Plux::PresetArchive archive(&again);
    if (!archive.readChunkList()) fuzz::fail("a rewritten preset does not read");
    if (archive.getClassId() != medium.getClassID()) fuzz::fail("a rewritten preset changed its class id");
    if (archive.getLastEntry() != archive.getEntry(Plux::PresetArchive::kMetaInfo))
        fuzz::fail("the rewritten MetaInfo is not the last chunk");
    checkInside(archive, int64(rewritten.size()));
    return 0;
}
