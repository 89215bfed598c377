// The pool cache file (`PPoolCache::read`): the first byte gives the pool's medium count (0 to
// 63), the rest is the cache file. Whatever the lengths and counts say, nothing is read outside
// the stream, nothing is allocated by a stored count, and a medium's block is either read whole
// inside its length or dropped.
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/model/media/ppoolcache.h"
#include "tests/fuzz/fuzzsupport.h"
#include "tests/support/model/poolcachemedia.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const size_t count = data[0] & 0x3F;
    PoolCacheMediaStandIn media(std::vector<int32>(count, PoolCacheMediaStandIn::kNone));
    media.overreader = (data[0] & 0x40) ? 0 : -1;
    FMemoryStream input;
    fuzz::fill(input, data + 1, size - 1);
    PPoolCache::read(input, media);
    for (size_t i = 0; i < count; i++) {
        if (media.released[i] && !media.read[i].empty()) fuzz::fail("a dropped block kept its data");
        if (media.read[i].size() > 1) fuzz::fail("a medium kept data read past its block");
    }
    return 0;
}
