// Stand-in media of the pool cache file: each medium's cache data is one int32 (none when its
// value is kNone); the medium at overreader reads two, past its block. Reads and releases are
// recorded; seen keeps every value a medium read, also after a release. Used by the cache file's tests, its
// fuzz harness and its seeds.
#pragma once

#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/model/media/ppoolcache.h"

#include <utility>
#include <vector>

class PoolCacheMediaStandIn : public PPoolCacheMedia {
public:
    explicit PoolCacheMediaStandIn(std::vector<int32> values) : values(std::move(values)) {
        read.assign(this->values.size(), {});
        seen.assign(this->values.size(), {});
        released.assign(this->values.size(), false);
    }
    int32 countMedia() override { return int32(values.size()); }
    bool writeCacheData(int32 index, CmArchive& archive) override {
        if (values[size_t(index)] == kNone) return false;
        return archive.getStream()->writeInt32(values[size_t(index)]);
    }
    bool readCacheData(int32 index, CmArchive& archive) override {
        for (int32 w = 0, n = index == overreader ? 2 : 1; w < n; w++) {
            int32 value = 0;
            if (!archive.getStream()->readInt32(value)) return false;
            read[size_t(index)].push_back(value);
            seen[size_t(index)].push_back(value);
        }
        return true;
    }
    void releaseCacheData(int32 index) override {
        read[size_t(index)].clear();
        released[size_t(index)] = true;
    }

    static constexpr int32 kNone = -1;
    std::vector<int32> values;
    std::vector<std::vector<int32>> read;
    std::vector<std::vector<int32>> seen;
    std::vector<bool> released;
    int32 overreader = -1;
};
