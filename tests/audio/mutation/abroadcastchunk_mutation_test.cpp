// Seeded byte flips, cuts, copies and field edits of a Broadcast Wave chunk the program wrote, read with the
// length it has, a shorter one and one beyond the stream: the read never passes its payload
// and leaves the file's format alone, and what it stored is a fixed point of writing: a new
// chunk written from it reads back into attributes that write the very same chunk.
#include "sequencer/audio/files/audiofileattributes.h"
#include "sequencer/audio/files/metadata/abroadcastchunk.h"
#include "sequencer/base/time/cmtime.h"
#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/model/media/pattributes.h"
#include "tests/support/bytes.h"
#include "tests/support/mutation.h"
#include "tests/support/stereofileformat.h"

#include <gtest/gtest.h>

#include <string>

namespace AFA = AudioFileAttributes;
using TolMedia::PAttributes;

namespace {

std::string newChunkOf(PAttributes& set) {
    FMemoryStream stream;
    ABroadcastChunk chunk(set);
    EXPECT_TRUE(chunk.write(&stream, ABroadcastChunk::kNewChunk));
    return streamBytes(stream);
}

std::string chunkFixture() {
    PAttributes source;
    stereofile::setFormat(source);
    source.setAttribute(AFA::kAudioBWFDescription, FTaggedValue(u"Take 1"), 0);
    source.setAttribute(AFA::kMediaAuthor, FTaggedValue(u"Marrick Live"), 0);
    source.setAttribute(AFA::kAudioRecordDate,
                        FTaggedValue(int64(CmTime(CmDate(4, 7, 2011), 13, 5, 9).getSeconds())), 2);
    source.setAttribute(AFA::kAudioOriginTime, FTaggedValue(10.0), 2);
    source.setAttribute(AFA::kAudioMUID, FTaggedValue("00112233445566778899AABBCCDDEEFF"), 2);
    source.setAttribute(AFA::kAudioBWFLoudnessValue, FTaggedValue(-23.0), 2);
    source.setAttribute(AFA::kAudioBWFLoudnessRange, FTaggedValue(7.25), 2);
    source.setAttribute(AFA::kAudioBWFCodingHistory, FTaggedValue(u"A=PCM,F=48000,W=24\r\n"), 2);
    return newChunkOf(source);
}

// The version and the five loudness fields: 16-bit values a reader has to bound.
const std::vector<SizeField> kFields = {{346, 2, false}, {412, 2, false}, {414, 2, false},
                                        {416, 2, false}, {418, 2, false}, {420, 2, false}};

enum class Claim { kWhole, kHalf, kBeyond };

class ABroadcastChunkMutation : public ::testing::TestWithParam<Claim> {
protected:
    void read(const std::string& bytes) {
        const int64 size = int64(bytes.size());
        const int64 claim = GetParam() == Claim::kWhole  ? size
                            : GetParam() == Claim::kHalf ? size / 2
                                                         : size + 4096;
        FMemoryStream stream;
        fillStream(stream, bytes + std::string(64, 'N'));
        PAttributes set;
        stereofile::setFormat(set);
        ABroadcastChunk chunk(set);
        ASSERT_TRUE(chunk.read(&stream, claim));
        EXPECT_LE(stream.tell(), claim);
        std::string missing;
        EXPECT_TRUE(stereofile::hasFormat(set, &missing)) << missing << " changed";

        const std::string once = newChunkOf(set);
        FMemoryStream written;
        fillStream(written, once);
        PAttributes back;
        stereofile::setFormat(back);
        ABroadcastChunk reader(back);
        ASSERT_TRUE(reader.read(&written, int64(once.size())));
        EXPECT_EQ(newChunkOf(back), once) << "the chunk written from what was read does not read back";
    }
};

std::string claimName(const ::testing::TestParamInfo<Claim>& info) {
    static const char* const names[] = {"wholePayload", "halfPayload", "beyondTheStream"};
    return names[int(info.param)];
}

TEST_P(ABroadcastChunkMutation, readsStayInTheirPayloadAndWhatTheyStoreWritesBackTheSame) {
    MutationPlan plan;
    plan.seed = 60 + uint32_t(GetParam());
    plan.mutants = 3000;
    plan.cutsAndCopies = true;
    plan.maxFlips = 6;
    checkEachMutant(chunkFixture(), kFields, plan, [&](const std::string& bytes) { read(bytes); });
}

INSTANTIATE_TEST_SUITE_P(Claims, ABroadcastChunkMutation,
                         ::testing::Values(Claim::kWhole, Claim::kHalf, Claim::kBeyond), claimName);

} // namespace
