// The Broadcast Wave metadata of recorded takes: two mono tracks record a take on the dummy
// driver into 24-bit Broadcast Wave at 48 kHz with a second of pre-record (the fixture is
// recordroadfixture.h). Each take's "bext" chunk must carry the local date and time its take
// started, the time of its first sample as the time reference and the coding history of its
// format, read back by our own reader and by `sndfile-info --broadcast`.
#include "sequencer/audio/files/audiofile.h"
#include "sequencer/audio/files/audiofileattributes.h"
#include "sequencer/audio/files/metadata/recordmetadata.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/time/cmtime.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "tests/record/recordroadfixture.h"
#include "tests/support/audiofilecheck.h"
#include "tests/support/outsidetool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sstream>
#include <string>
#include <utility>

using namespace recordroad;

namespace {

constexpr double kBroadcastTakeSeconds = 2.0;
constexpr const char* kExpectedHistory = "A=PCM,F=48000,W=24,M=mono,T=Marrick Live\r\n";

class BroadcastTakeRoad : public RecordRoad {
protected:
    // The road's 24-bit Broadcast Wave with a second of pre-record, on two tracks at 48 kHz.
    BroadcastTakeRoad() {
        road.tracks = 2;
        road.rate = 48000;
        setRecordProgramName(String(u"Marrick Live"));
    }
    ~BroadcastTakeRoad() override { setRecordProgramName(String()); }
};

// What our own reader finds in a take file's "bext" chunk.
struct BroadcastFields {
    bool hasDate = false;
    int64 date = 0;
    double origin = -1;
    std::string history;
};

BroadcastFields readBroadcastFields(const std::string& nativePath) {
    BroadcastFields fields;
    const String text = FNFileSystem::fromNativePath(nativePath.c_str());
    FNPath path(text.text16(), FPath::kFile);
    auto* file = new AudioFile(&path, false);
    // Asking for the frames reads the header.
    if (file->getFrameCount() <= 0) {
        file->release();
        return fields;
    }
    fields.hasDate = file->getIntAttribute(AudioFileAttributes::kAudioRecordDate, fields.date);
    file->getFloatAttribute(AudioFileAttributes::kAudioOriginTime, fields.origin);
    String history;
    if (file->getTextAttribute(AudioFileAttributes::kAudioBWFCodingHistory, history))
        fields.history = history.text8();
    file->release();
    return fields;
}

// The local wall clock of a moment (seconds since 1970) as "yyyy:mm:dd" and "hh:mm:ss".
std::pair<std::string, std::string> localTextsOf(std::time_t moment) {
    std::tm local{};
    localtime_r(&moment, &local);
    char date[48];
    char time[48];
    std::snprintf(date, sizeof(date), "%04d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday);
    std::snprintf(time, sizeof(time), "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    return {date, time};
}

} // namespace

// Each take is dated by the moment its take started, its time reference is the time of its first
// sample (the pre-record before t1) in samples at the file's rate, and its coding history tells
// the format and the program; sndfile-info reads the same date, time, reference and history.
TEST_F(BroadcastTakeRoad, everyTakeCarriesItsStartDateTimeReferenceAndCodingHistory) {
    ASSERT_TRUE(toolInstalled("sndfile-info"));
    const std::time_t before = std::time(nullptr);
    Take take;
    recordTake(kBroadcastTakeSeconds, take);
    if (HasFatalFailure()) return;
    const std::time_t after = std::time(nullptr);
    ASSERT_EQ(int32(take.paths.size()), road.tracks);
    const double firstSample = (take.t1 - road.preRecordSeconds) * road.rate;

    for (const std::string& path : take.paths) {
        SCOPED_TRACE(path);
        const BroadcastFields fields = readBroadcastFields(path);
        ASSERT_TRUE(fields.hasDate) << "no origination date";
        // The date type counts seconds from 1901 in universal time.
        const std::time_t dated = std::time_t(fields.date - CmTime::kUnixEpoch);
        EXPECT_GE(dated, before);
        EXPECT_LE(dated, after);
        EXPECT_NEAR(fields.origin * road.rate, firstSample, 1.0);
        EXPECT_EQ(fields.history, kExpectedHistory);

        const BroadcastToolFields run = sndfileInfoBroadcast(path);
        ASSERT_TRUE(run.ran) << run.output;
        const auto [date, time] = localTextsOf(dated);
        EXPECT_EQ(run.originationDate, date) << run.output;
        EXPECT_EQ(run.originationTime, time) << run.output;
        EXPECT_EQ(run.timeReference, static_cast<uint64_t>(std::llround(fields.origin * road.rate)))
            << run.output;
        EXPECT_EQ(run.codingHistory, "A=PCM,F=48000,W=24,M=mono,T=Marrick Live") << run.output;
    }
}
