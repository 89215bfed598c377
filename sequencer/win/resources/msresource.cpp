#include "sequencer/win/resources/msresource.h"

#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/win/plat/desktop.h"

#include <limits>

namespace {

// A memory stream over read-only bytes: reading and seeking work, everything that would write
// or resize fails, so that the module's data can never be written through it.
class ReadOnlyMemoryStream : public FMemoryStream {
public:
    ReadOnlyMemoryStream(const uint8* data, int32 size) : FMemoryStream(const_cast<uint8*>(data), size) {}

    int64 writeRaw(const void*, int64) override { return -1; }
    tresult setStreamSize(int64) override { return kResultFailed; }
    bool readFrom(FStream&, uint32) override { return false; }
    bool load(CmArchive&) override { return false; }
    bool restoreAttributes(FAttributes&) override { return false; }
};

} // namespace

MsResource::MsResource(int16 kind, int32 id, HInstance module)
    : kind(kind), id(id), name(nullptr), module(module ? module : ModuleResources::programModule()) {}

MsResource::MsResource(int16 kind, const char16* name, HInstance module)
    : kind(kind), id(-1), name(name), module(module ? module : ModuleResources::programModule()) {}

const ModuleResourceEntry* MsResource::findEntry() const {
    // A numeric id names an integer resource, which is 16 bits wide: higher bits are not part
    // of the id.
    return ModuleResources::find(module, kind, name ? id : int32(uint16(id)), name);
}

uint32 MsResource::loadCursor() {
    if (kind != kCursor) return 0;
    const ModuleResourceEntry* entry = findEntry();
    if (!entry) return 0;
    return plat::cursorFromFile(entry->begin, static_cast<size_t>(entry->end - entry->begin));
}

int32 MsResource::getSize() {
    if (size > 0) return size;
    const ModuleResourceEntry* entry = findEntry();
    if (!entry) return 0;
    int64 n = entry->end - entry->begin;
    size = n > std::numeric_limits<int32>::max() ? 0 : int32(n);
    return size;
}

FMemoryStream* MsResource::openStream() {
    const ModuleResourceEntry* entry = findEntry();
    if (!entry) return nullptr;
    if (size <= 0) getSize();
    if (size <= 0 && entry->end != entry->begin) return nullptr;
    return new ReadOnlyMemoryStream(entry->begin, size);
}
