// The recording road into every record file type: eight mono tracks record ten seconds into Wave
// at 16 and 24 bits and in float, Broadcast Wave, Wave 64 and RF64 (the fixture is
// recordroadfixture.h). Each take must be whole (the identity signal checked at 16 bits for 16-bit
// takes, else 24), its container and sample format the chosen ones, and the outside readers must
// read it, with `xmllint` passing its iXML document.
//
// The RF64 row lowers the size at which a Wave file switches to RF64 to 8 MiB, so that a
// ten-second take passes it: a take that crosses the switch must keep every frame written before
// and after, and the readers must follow the new sizes.
#include "sequencer/audio/device/pluxdeck.h"
#include "sequencer/audio/files/wave/largeaudiofiles.h"
#include "tests/record/recordroadfixture.h"
#include "tests/support/audiofilecheck.h"
#include "tests/support/sanitizedbuild.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

using namespace recordroad;

namespace {

// Also in sanitized builds (at real-time speed there): the RF64 row needs the whole take to pass
// the switch point.
constexpr double kFileTypeTakeSeconds = 10.0;
constexpr int64 kSwitchPoint = 8 * 1024 * 1024;

// The deck's record file types, in its list's order.
enum FileTypeIndex : int32 { kWaveFileType = 0, kBroadcastWaveFileType = 1, kWave64FileType = 2 };

struct FileTypeCase {
    const char* name;
    int32 typeIndex;
    int32 bits;
    bool floatSamples;
    int32 rate;
    double preRecordSeconds;
    // RF64 permitted, the switch point lowered: the file must end as RF64.
    bool rf64;
    AudioContainer container;
    // A chunk the type carries besides "fmt ", "data" and "iXML" (none: empty).
    const char* extraChunk;
};

void PrintTo(const FileTypeCase& c, std::ostream* out) {
    *out << c.name;
}

const FileTypeCase kFileTypeCases[] = {
    {"Wave16", kWaveFileType, 16, false, 96000, 1.0, false, AudioContainer::kWave, ""},
    {"Wave24", kWaveFileType, 24, false, 96000, 1.0, false, AudioContainer::kWave, ""},
    {"WaveFloat", kWaveFileType, 24, true, 96000, 1.0, false, AudioContainer::kWave, ""},
    {"BroadcastWave", kBroadcastWaveFileType, 24, false, 96000, 1.0, false, AudioContainer::kWave, "bext"},
    {"Wave64", kWave64FileType, 24, false, 96000, 1.0, false, AudioContainer::kWave64, ""},
    // Float at 192 kHz writes 768000 bytes a second: the file passes 8 MiB in its eleventh second
    // (two of pre-record, then nine of the take).
    {"RF64", kWaveFileType, 24, true, 192000, 2.0, true, AudioContainer::kRF64, ""},
};

class FileTypeRoad : public RecordRoad, public ::testing::WithParamInterface<FileTypeCase> {
protected:
    FileTypeRoad() {
        const FileTypeCase& c = GetParam();
        road.tracks = 8;
        road.rate = c.rate;
        road.speed = kSanitizedBuild ? 1 : 4;
        road.bits = c.bits;
        road.floatSamples = c.floatSamples;
        road.fileTypeIndex = c.typeIndex;
        road.preRecordSeconds = c.preRecordSeconds;
        // The dummy's identity signal at the width the checker reads it with.
        if (c.bits == 16 && !c.floatSamples) road.extraDummyConfig = ",bits=16";
    }
    void SetUp() override {
        // The switch point is read when a file is prepared: lowered before the first one.
        if (GetParam().rf64) setWaveSwitchPointForTesting(kSwitchPoint);
        RecordRoad::SetUp();
        if (HasFatalFailure()) return;
        deck->setRecordWithRF64(GetParam().rf64);
        ASSERT_EQ(deck->isRF64Permitted(), GetParam().rf64);
    }
    void TearDown() override {
        RecordRoad::TearDown();
        setWaveSwitchPointForTesting(0);
        setLargeAudioFilesEnabled(false);
    }
};

} // namespace

TEST_P(FileTypeRoad, everyTakeIsWholeInItsType) {
    const FileTypeCase& c = GetParam();
    ASSERT_EQ(deck->getRecordFileTypeIndex(), c.typeIndex);
    Take take;
    recordTake(kFileTypeTakeSeconds, take);
    if (HasFatalFailure()) return;
    const int64 frames = expectedFrames(take);
    // Whole, aligned, and read by the outside readers (with xmllint on an iXML document).
    expectWholeTakes(take, frames);
    // The container and sample format chosen, with Wave 64's "data" last as this program writes it.
    const int32 bytesPerSample = c.floatSamples ? 4 : c.bits / 8;
    if (c.rf64) {
        ASSERT_GT(frames * bytesPerSample, kSwitchPoint) << "the take passes the switch point";
    }
    for (const std::string& path : take.paths) {
        SCOPED_TRACE(path);
        AudioChunkWalk walk;
        AudioChunkRules rules;
        rules.dataLast = c.container == AudioContainer::kWave64;
        ASSERT_TRUE(walkAudioChunks(path, walk, rules));
        EXPECT_EQ(walk.container, c.container);
        EXPECT_EQ(walk.isFloat(), c.floatSamples);
        EXPECT_EQ(walk.bitsPerSample, c.floatSamples ? 32 : c.bits);
        EXPECT_EQ(walk.channels, 1);
        EXPECT_EQ(walk.sampleRate, c.rate);
        EXPECT_EQ(walk.frames(), frames);
        // Every take carries its iXML document, which the file check passed through xmllint.
        EXPECT_NE(walk.find("iXML"), nullptr);
        if (c.extraChunk[0]) {
            EXPECT_NE(walk.find(c.extraChunk), nullptr) << c.extraChunk;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(RecordFileTypes, FileTypeRoad, ::testing::ValuesIn(kFileTypeCases),
                         [](const ::testing::TestParamInfo<FileTypeCase>& info) {
                             return std::string(info.param.name);
                         });
