// The chunk list's metadata rewrite over damaged RIFF files: a handler lists what it can walk
// of a mutated file (chunks within the file only), blanks the "LIST" chunks, places a new
// "iXML", compacts, cuts the trailing filler and pads. Whatever the damage, the list must stay
// in file order without overlaps, the fixed "data" chunk must keep its place and its samples,
// and the new iXML must stand in the file where the list says.
#include "sequencer/foundation/streams/fchunklist.h"

#include "sequencer/foundation/streams/fmemorystream.h"
#include "tests/support/bytes.h"
#include "tests/support/mutation.h"
#include "tests/support/riffchunk.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

RiffChunk junk("JUNK"), audio("data"), list("LIST"), ixml("iXML"), format("fmt "), other("othr");

RiffChunk* typeOf(const char* id) {
    for (RiffChunk* type : {&junk, &audio, &list, &ixml, &format})
        if (std::memcmp(type->id, id, 4) == 0) return type;
    return &other;
}

std::string le32(uint32 value) {
    return std::string{char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
}

// fmt, an odd LIST with its pad byte, data and an iXML; the size fields' offsets beside it.
struct Fixture {
    std::string bytes;
    std::vector<SizeField> sizes;
};

Fixture riffFixture() {
    Fixture f;
    auto add = [&](const char* id, const std::string& payload) {
        f.sizes.push_back({12 + (f.bytes.size()) + 4, 4, false});
        f.bytes += std::string(id, 4) + le32(uint32(payload.size())) + payload;
        if (payload.size() & 1) f.bytes.push_back('\0');
    };
    add("fmt ", std::string("\x01\x00\x02\x00\x80\xBB\x00\x00\x00\xEE\x02\x00\x04\x00\x10\x00", 16));
    add("LIST", "INFOISFT" + le32(13) + std::string("Lavf59.27.100", 13));
    add("data", randomBytes(960, 7));
    add("iXML", "<BWFXML><IXML_VERSION>1.5</IXML_VERSION></BWFXML>");
    f.bytes = "RIFF" + le32(uint32(f.bytes.size() + 4)) + "WAVE" + f.bytes;
    f.sizes.insert(f.sizes.begin(), SizeField{4, 4, false});
    return f;
}

std::string contentOf(FMemoryStream& stream) {
    return streamBytes(stream);
}

// Chunks in file order, none overlapping the one before.
::testing::AssertionResult inFileOrder(const FChunkList& chunks) {
    int64 end = 0;
    for (int32 i = 0; i < chunks.count(); ++i) {
        const FChunkInfo* chunk = chunks.chunkAt(i);
        if (chunk->offset < end)
            return ::testing::AssertionFailure() << "chunk " << i << " at " << chunk->offset
                                                 << " overlaps the one before, ending at " << end;
        end = chunks.getAlignedEnd(chunk);
    }
    return ::testing::AssertionSuccess();
}

void rewriteMetadata(const Mutant& mutant) {
    const std::string& bytes = mutant.bytes;
    auto* stream = new FMemoryStream;
    fillStream(*stream, bytes);

    FChunkList chunks(&junk, 2);
    int64 at = 12;
    const int64 size = int64(bytes.size());
    while (at + 8 <= size) {
        const auto* header = reinterpret_cast<const uint8*>(bytes.data() + at);
        const int64 length =
            int64(header[4]) | int64(header[5]) << 8 | int64(header[6]) << 16 | int64(header[7]) << 24;
        if (at + 8 + length > size) break;
        FChunkInfo* chunk = chunks.addChunk(typeOf(bytes.data() + at), at, length);
        if (chunk && chunk->type == &audio) chunk->fixed = 1;
        at += 8 + length + (length & 1);
    }
    chunks.truncate(size);
    ASSERT_TRUE(inFileOrder(chunks));
    const FChunkInfo* data = chunks.findChunk(&audio);
    const int64 dataOffset = data ? data->offset : -1;
    const std::string samples =
        data ? bytes.substr(size_t(chunks.getDataOffset(data)), size_t(data->size)) : "";

    chunks.blankChunks(stream, &list);
    auto* payload = new FMemoryStream;
    const std::string document = "<BWFXML><IXML_VERSION>1.6</IXML_VERSION><NOTE>x</NOTE></BWFXML>";
    fillStream(*payload, document);
    const FChunkInfo* placed = chunks.placeChunk(stream, &ixml, payload);
    payload->release();
    ASSERT_TRUE(inFileOrder(chunks));
    chunks.compact(stream);
    ASSERT_TRUE(inFileOrder(chunks));
    chunks.cutTrailingFiller(stream);
    chunks.padToAlignment(stream);
    ASSERT_TRUE(inFileOrder(chunks));

    const std::string after = contentOf(*stream);
    if (data) {
        const FChunkInfo* kept = chunks.findChunk(&audio);
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(kept->offset, dataOffset) << "the fixed data chunk moved";
        ASSERT_LE(size_t(chunks.getDataOffset(kept)) + samples.size(), after.size());
        EXPECT_EQ(after.substr(size_t(chunks.getDataOffset(kept)), samples.size()), samples)
            << "the samples changed";
    }
    if (placed) {
        const FChunkInfo* found = nullptr;
        for (int32 i = 0; i < chunks.count(); ++i)
            if (chunks.chunkAt(i)->type == &ixml && chunks.chunkAt(i)->size == int64(document.size()))
                found = chunks.chunkAt(i);
        ASSERT_NE(found, nullptr) << "the placed iXML left the list";
        const size_t offset = size_t(chunks.getDataOffset(found));
        ASSERT_LE(offset + document.size(), after.size());
        EXPECT_EQ(after.substr(offset, document.size()), document);
        EXPECT_EQ(after.substr(size_t(found->offset), 4), "iXML");
    }
    stream->release();
}

struct Run {
    uint32_t seed;
    int mutants;
};

class ChunkListMutation : public ::testing::TestWithParam<Run> {};

TEST_P(ChunkListMutation, keepsTheFileDescribedAndTheSamplesInPlace) {
    const Fixture fixture = riffFixture();
    MutationPlan plan;
    plan.seed = GetParam().seed;
    plan.mutants = GetParam().mutants;
    forEachMutant(fixture.bytes, fixture.sizes, plan, [](const Mutant& mutant) {
        SCOPED_TRACE(mutant.description);
        rewriteMetadata(mutant);
        // The first failing mutant is enough to replay the fault.
        return !::testing::Test::HasFailure();
    });
}

INSTANTIATE_TEST_SUITE_P(Seeds, ChunkListMutation,
                         ::testing::Values(Run{1, 40000}, Run{2, 40000}, Run{3, 40000}),
                         [](const ::testing::TestParamInfo<Run>& info) {
                             return "seed" + std::to_string(info.param.seed);
                         });

} // namespace
