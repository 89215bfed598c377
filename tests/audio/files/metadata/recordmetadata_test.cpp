// The metadata every new record file is given: the coding-history line of its format and the
// program, and the origin time of its first sample wrapped into one day.
#include "sequencer/audio/files/metadata/recordmetadata.h"

#include "sequencer/audio/files/audiofile.h"
#include "sequencer/audio/files/audiofileattributes.h"
#include "sequencer/base/strings/fstring.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct CodingHistoryCase {
    int32 rate;
    int32 bits;
    int32 channels;
    const char16* program;
    const char* expected;
};

const CodingHistoryCase kCodingHistoryCases[] = {
    {48000, 24, 2, u"Marrick Live", "A=PCM,F=48000,W=24,M=stereo,T=Marrick Live\r\n"},
    {96000, 32, 1, u"Marrick Live", "A=PCM,F=96000,W=32,M=mono,T=Marrick Live\r\n"},
    // More than two channels name no mode.
    {44100, 16, 6, u"Marrick Live", "A=PCM,F=44100,W=16,T=Marrick Live\r\n"},
    // Without a program the line names none.
    {48000, 24, 1, u"", "A=PCM,F=48000,W=24,M=mono\r\n"},
};

class RecordCodingHistory : public ::testing::TestWithParam<CodingHistoryCase> {
protected:
    ~RecordCodingHistory() override { setRecordProgramName(String()); }
};

} // namespace

TEST_P(RecordCodingHistory, namesTheFormatAndTheProgram) {
    const CodingHistoryCase& c = GetParam();
    setRecordProgramName(String(c.program));
    EXPECT_EQ(std::string(makeRecordCodingHistory(c.rate, c.bits, c.channels).text8()), c.expected);
}

INSTANTIATE_TEST_SUITE_P(RecordMetadata, RecordCodingHistory, ::testing::ValuesIn(kCodingHistoryCases));

// A new record file carries the coding history of the format it was given.
TEST(RecordMetadata, aNewRecordFileCarriesTheCodingHistoryOfItsFormat) {
    setRecordProgramName(String(u"Marrick Live"));
    auto* file = new AudioFile();
    file->setSampleRate(48000);
    file->setChannelCount(2);
    file->setSampleSize(24);
    applyDefaultRecordMetadata(*file);
    String history;
    ASSERT_TRUE(file->getTextAttribute(AudioFileAttributes::kAudioBWFCodingHistory, history));
    EXPECT_EQ(std::string(history.text8()), "A=PCM,F=48000,W=24,M=stereo,T=Marrick Live\r\n");
    file->release();
    setRecordProgramName(String());
}

// The origin of a take's first sample is a time of day: a timeline position past midnight wraps.
TEST(RecordMetadata, theOriginTimeOfATakeWrapsIntoOneDay) {
    auto* file = new AudioFile();
    file->setSampleRate(48000);
    setRecordOrigin(*file, 86400.0 + 12.5);
    EXPECT_DOUBLE_EQ(file->getOriginTime(), 12.5);
    file->release();
}
