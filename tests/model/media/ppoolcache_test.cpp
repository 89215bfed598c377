// The pool cache file: its bytes (the presence bits, the blocks and their lengths), a write
// without data, a read back into the right media, and what a stale or forged cache does: a cache
// of another medium count is ignored, a block that is read past its length fails alone (its
// medium never sees a byte beyond it), and a length that leaves the stream stops the read
// without touching memory by it. The pool's file types and the companion file.
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/files/ffiletype.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/model/media/ppoolcache.h"
#include "tests/support/model/poolcachemedia.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string poolCacheBytes(FMemoryStream& stream) {
    return std::string(static_cast<const char*>(stream.getData()), size_t(stream.getSize()));
}

std::string poolCacheBe32(uint32 value) {
    return {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
}

std::string poolCacheLe32(uint32 value) {
    return {char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
}

// A cache read from bytes into media.
bool poolCacheRead(const std::string& bytes, PoolCacheMediaStandIn& media) {
    FMemoryStream stream;
    stream.write(bytes.data(), int32(bytes.size()), nullptr);
    stream.rewind();
    return PPoolCache::read(stream, media);
}

TEST(PoolCacheFile, aBlockOnlyForTheMediaThatWroteData) {
    std::vector<int32> values(33, PoolCacheMediaStandIn::kNone);
    values[32] = 0x01020304;
    PoolCacheMediaStandIn media(values);
    FMemoryStream stream;
    ASSERT_TRUE(PPoolCache::write(stream, media));
    const std::string expected = poolCacheBe32(33) + poolCacheLe32(0) + poolCacheLe32(1) + poolCacheBe32(8) +
                                 poolCacheBe32(0x01020304);
    EXPECT_EQ(poolCacheBytes(stream).substr(0, expected.size()), expected)
        << "N = 33, two words with bit 0 of the second set, one block of 8 bytes";

    PoolCacheMediaStandIn back(std::vector<int32>(33, PoolCacheMediaStandIn::kNone));
    EXPECT_TRUE(poolCacheRead(poolCacheBytes(stream), back));
    for (size_t i = 0; i < 33; i++)
        EXPECT_EQ(back.read[i], i == 32 ? std::vector<int32>{0x01020304} : std::vector<int32>{}) << i;
}

TEST(PoolCacheFile, noDataOrNoMediaWritesNoCache) {
    PoolCacheMediaStandIn silent({PoolCacheMediaStandIn::kNone, PoolCacheMediaStandIn::kNone});
    FMemoryStream stream;
    EXPECT_FALSE(PPoolCache::write(stream, silent));
    PoolCacheMediaStandIn none({});
    FMemoryStream empty;
    EXPECT_FALSE(PPoolCache::write(empty, none));
    EXPECT_TRUE(PPoolCache::read(empty, none)) << "a pool without media reads nothing";
}

// What a cache written for three media (the first and last with data) gives when read back
// into pools of other sizes, and when its blocks were cut or forged.
TEST(PoolCacheFile, aStaleOrForgedCacheTouchesNoWrongMedium) {
    PoolCacheMediaStandIn written({11, PoolCacheMediaStandIn::kNone, 33});
    FMemoryStream stream;
    ASSERT_TRUE(PPoolCache::write(stream, written));
    const std::string good = poolCacheBytes(stream);
    const size_t firstBlock = 4 + 4;
    const size_t secondBlock = firstBlock + 8;

    struct Case {
        const char* what;
        std::string bytes;
        size_t media;
        int32 overreader;
        bool result;
        std::vector<std::vector<int32>> read;
        std::vector<bool> released;
        // What the medium that reads too much saw: never a byte of the next block or the end.
        std::vector<int32> overreaderSaw;
    };
    std::string overLength = good;
    overLength.replace(firstBlock, 4, poolCacheBe32(0x7FFFFFF0));
    std::string shortLength = good;
    shortLength.replace(firstBlock, 4, poolCacheBe32(2));
    std::string negativeLength = good;
    negativeLength.replace(secondBlock, 4, poolCacheBe32(0x80000000u));
    std::string forgedCount = good;
    forgedCount.replace(0, 4, poolCacheBe32(0x7FFFFFFF));
    const Case cases[] = {
        {"the cache of the same pool", good, 3, -1, true, {{11}, {}, {33}}, {false, false, false}, {}},
        {"a pool that has a medium more",
         good,
         4,
         -1,
         true,
         {{}, {}, {}, {}},
         {false, false, false, false},
         {}},
        {"a pool that has a medium less", good, 2, -1, true, {{}, {}}, {false, false}, {}},
        {"a medium that reads past its block", good, 3, 0, false, {{}, {}, {33}}, {true, false, false}, {11}},
        {"the last medium reads past its block",
         good,
         3,
         2,
         false,
         {{11}, {}, {}},
         {false, false, true},
         {33}},
        {"a length past the stream's end", overLength, 3, -1, false, {{}, {}, {}}, {false, false, false}, {}},
        {"a length shorter than itself", shortLength, 3, -1, false, {{}, {}, {}}, {false, false, false}, {}},
        {"a negative length", negativeLength, 3, -1, false, {{11}, {}, {}}, {false, false, false}, {}},
        {"a forged medium count", forgedCount, 3, -1, true, {{}, {}, {}}, {false, false, false}, {}},
        {"a cut bit set", good.substr(0, 6), 3, -1, false, {{}, {}, {}}, {false, false, false}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PoolCacheMediaStandIn media(std::vector<int32>(c.media, PoolCacheMediaStandIn::kNone));
        media.overreader = c.overreader;
        EXPECT_EQ(poolCacheRead(c.bytes, media), c.result);
        EXPECT_EQ(media.read, c.read);
        EXPECT_EQ(media.released, c.released);
        if (c.overreader >= 0) {
            EXPECT_EQ(media.seen[size_t(c.overreader)], c.overreaderSaw);
        }
    }
}

TEST(PoolCacheFile, thePoolFileTypesAndTheCompanionFile) {
    struct Case {
        int32 selector;
        const char16* description;
        const char16* extension;
        const char16* typeCode;
    };
    const Case cases[] = {
        {kPoolFile, u"Pool File", u"rpl", u".RPL"},
        {kPoolCacheFile, u"Pool Cache File", u"pch", u"PCSH"},
    };
    for (const Case& c : cases) {
        const FFileType& type = getPoolFileType(c.selector);
        EXPECT_EQ(type.getDescription(), String(c.description));
        EXPECT_EQ(type.getExtension(), String(c.extension));
        EXPECT_EQ(type.getSecondExtension(), String(c.extension));
        EXPECT_EQ(type.getTypeCode(), FFileType::makeTypeCode(c.typeCode));
    }
    EXPECT_EQ(&getPoolFileType(kPoolCacheFile), &getPoolFileType(kPoolCacheFile)) << "one shared type";

    TempFolder folder("ppoolcache");
    ASSERT_TRUE(folder.ok());
    folder.writeFile("Show.rlpr", "project");
    folder.writeFile("Show.pch", "cache");
    const FNPath project = folder.path("Show.rlpr");
    FNPath companion(project);
    makeCompanionPath(project, getPoolFileType(kPoolCacheFile), companion);
    EXPECT_EQ(companion.getName(), String(u"Show.pch"));
    EXPECT_TRUE(removeCompanionFile(project, getPoolFileType(kPoolCacheFile)));
    EXPECT_FALSE(folder.exists("Show.pch"));
    EXPECT_TRUE(folder.exists("Show.rlpr"));
    EXPECT_FALSE(removeCompanionFile(project, getPoolFileType(kPoolCacheFile))) << "nothing left to delete";
}

} // namespace
