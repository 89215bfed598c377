// Seeds of the pool harnesses, written with the pool's own writers: cache files of a few pools
// (the first byte is the harness's medium count). Included by the seed generator, which passes
// its writer of one seed file.
#pragma once

#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/model/media/ppoolcache.h"
#include "tests/support/model/poolcachemedia.h"

#include <string>
#include <vector>

namespace poolseeds {

template <class Writer> void write(Writer seed) {
    const int32 none = PoolCacheMediaStandIn::kNone;
    struct Cache {
        const char* name;
        std::vector<int32> values;
    };
    const Cache caches[] = {
        {"one", {7}},
        {"gaps", {1, none, 3, none, 5}},
        {"thirty-three", {none, none, none, none, none, none, none, none, none, none, none,
                          none, none, none, none, none, none, none, none, none, none, none,
                          none, none, none, none, none, none, none, none, none, none, 33}},
    };
    for (const Cache& c : caches) {
        PoolCacheMediaStandIn media(c.values);
        FMemoryStream stream;
        PPoolCache::write(stream, media);
        std::string bytes(1, char(c.values.size()));
        bytes.append(static_cast<const char*>(stream.getData()), size_t(stream.getSize()));
        seed("poolcache", c.name, bytes);
    }
}

} // namespace poolseeds
