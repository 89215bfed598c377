// Wave files made the way the recorder and the other modules make them: an `AudioFile` with the
// Wave handler, its writer accessor fed with float blocks, and the samples read back through the
// accessor of a new object. Integer formats get floats that are whole steps of their sample size,
// so every format must give back exactly what was written; every file must also pass the outside
// tools and the tests' own chunk walk, with or without Broadcast Wave and iXML chunks.
#include "sequencer/audio/files/audiofile.h"
#include "sequencer/audio/streams/audioaccessor.h"
#include "sequencer/base/objects/sharedptr.h"
#include "tests/audio/wavetesting.h"
#include "tests/support/audiochunkwalk.h"
#include "tests/support/audiofilecheck.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr int32 kRoundTripBlock = 256;

struct RoundTripCase {
    const char* name;
    int channels;
    int bits;
    bool isFloat;
    int64_t frames;
    int formatTag;
    // Where the first sample lies, as the writer lays out new files; 0 where no fixture names it.
    uint64_t dataOffset;
    // sox 14.4.2 warns "wave header missing extended part of fmt chunk" on every extensible float
    // file; the other tools must still agree.
    bool soxWarns = false;
    // "ChunkBroadast" and "ChunkIXML".
    bool bext = false;
    bool ixml = false;
};

const RoundTripCase kCases[] = {
    {"mono8", 1, 8, false, 1001, 1, 80},
    {"stereo8", 2, 8, false, 1000, 1, 80},
    {"sixChannels8", 6, 8, false, 777, 0xFFFE, 104},
    {"mono16", 1, 16, false, 1001, 1, 80},
    {"stereo16", 2, 16, false, 4800, 1, 80},
    {"sixChannels16", 6, 16, false, 1000, 0xFFFE, 104},
    {"mono24", 1, 24, false, 999, 1, 80},
    {"stereo24", 2, 24, false, 1001, 1, 80},
    {"sixChannels24", 6, 24, false, 2000, 0xFFFE, 104},
    {"monoFloat", 1, 32, true, 1001, 3, 0},
    {"stereoFloat", 2, 32, true, 3000, 3, 92},
    {"sixChannelsFloat", 6, 32, true, 500, 0xFFFE, 104, true},
    {"mono24BroadcastWithIXml", 1, 24, false, 1001, 1, 900, false, true, true},
    {"stereoFloatWithIXml", 2, 32, true, 999, 3, 92, false, false, true},
};

// Floats that the case's format holds exactly: whole steps of its sample size over the full range
// (both ends included), or for float files values of every magnitude within -1..1.
std::vector<float> samplesFor(const RoundTripCase& c) {
    std::vector<float> out(size_t(c.frames * c.channels));
    uint32_t state = uint32_t(c.channels * 7919 + c.bits);
    const int64_t steps = c.isFloat ? 0 : int64_t(1) << (c.bits - 1);
    for (size_t i = 0; i < out.size(); i++) {
        state = state * 1664525u + 1013904223u;
        if (c.isFloat) {
            out[i] = float(int32_t(state >> 8) - (1 << 23)) / float(1 << 23) * 0.99f;
        } else {
            int64_t step = int64_t(state % uint32_t(2 * steps)) - steps;
            if (i == 0) step = -steps;
            if (i == 1) step = steps - 1;
            out[i] = float(double(step) / double(steps));
        }
    }
    return out;
}

void roundTripSetFloatClient(IAudioAccessor& accessor) {
    accessor.setFrameFormat(kFrameFormatInterleaved);
    accessor.setSampleFormat(kSampleFormatFloat);
    accessor.setSampleSize(32);
}

class AudioFileRoundTrip : public ::testing::Test {
protected:
    void SetUp() override {
        useWaveFiles();
        ASSERT_TRUE(folder.ok());
    }

    // A new file of the case's format, as the recorder sets one up.
    SharedPtr<AudioFile> newFile(const std::string& path, const RoundTripCase& c) {
        auto file = waveFileAt(path, true);
        WaveSpec spec;
        spec.channels = c.channels;
        spec.bits = c.bits;
        spec.isFloat = c.isFloat;
        spec.rate = 48000;
        spec.bext = c.bext;
        spec.ixml = c.ixml;
        applySpec(*file, spec);
        return file;
    }

    // Writes samples through the file's writer in blocks, the last one flushed.
    static bool writeThroughWriter(AudioFile& file, const std::vector<float>& samples, int channels) {
        auto writer = SharedPtr<IAudioAccessor>::adopt(file.createWriter());
        if (!writer || !writer->isValid()) return false;
        roundTripSetFloatClient(*writer);
        const int64_t frames = int64_t(samples.size()) / channels;
        for (int64_t at = 0; at < frames;) {
            const uint32 block = uint32(frames - at < kRoundTripBlock ? frames - at : kRoundTripBlock);
            const bool last = at + block >= frames;
            if (writer->write(block, samples.data() + at * channels, last) != int32(block)) return false;
            at += block;
        }
        return true;
    }

    // Every frame of the file as floats through a new object's accessor.
    static std::vector<float> readThroughAccessor(const std::string& path, int channels) {
        auto file = waveFileAt(path, false);
        auto reader = SharedPtr<IAudioAccessor>::adopt(file->createAccessor());
        std::vector<float> out;
        if (!reader || !reader->isValid()) return out;
        roundTripSetFloatClient(*reader);
        std::vector<float> block(size_t(kRoundTripBlock) * size_t(channels));
        for (;;) {
            const int32 got = reader->read(kRoundTripBlock, block.data());
            if (got <= 0) break;
            out.insert(out.end(), block.begin(), block.begin() + got * channels);
        }
        return out;
    }

    TempFolder folder{"audiofileroundtrip"};
};

} // namespace

TEST_F(AudioFileRoundTrip, floatBlocksWrittenThroughTheWriterReadBackSampleExactAndPassTheTools) {
    for (const RoundTripCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.nativeOf(std::string(c.name) + ".wav");
        const std::vector<float> samples = samplesFor(c);
        {
            auto file = newFile(path, c);
            ASSERT_TRUE(writeThroughWriter(*file, samples, c.channels));
            EXPECT_EQ(file->getFrameCount(), c.frames) << "the writer's object counts what it wrote";
        }

        AudioChunkWalk walk;
        ExpectedAudio expected;
        expected.channels = c.channels;
        expected.sampleRate = 48000;
        expected.frames = c.frames;
        if (!c.soxWarns) {
            EXPECT_TRUE(checkAudioFile(path, expected, walk));
        } else {
            EXPECT_TRUE(walkAudioChunks(path, walk));
            for (AudioTool tool : allAudioTools()) {
                const AudioToolReport report = runAudioTool(tool, path);
                EXPECT_TRUE(report.ran) << report.name << ": run scripts/setup";
                if (tool != AudioTool::kSoxiSamples) {
                    EXPECT_EQ(report.channels, c.channels) << report.name;
                }
                if (tool != AudioTool::kSoxi && tool != AudioTool::kSoxiSamples) {
                    EXPECT_EQ(report.frames, c.frames) << report.name;
                    for (const std::string& remark : report.remarks)
                        EXPECT_NE(remark.find("'fact' chunk"), std::string::npos)
                            << report.name << ": " << remark;
                }
            }
        }
        EXPECT_EQ(walk.container, AudioContainer::kWave);
        EXPECT_EQ(walk.formatTag, c.formatTag);
        EXPECT_EQ(walk.channels, c.channels);
        EXPECT_EQ(walk.bitsPerSample, c.bits);
        EXPECT_EQ(walk.isFloat(), c.isFloat);
        EXPECT_EQ(walk.frames(), c.frames);
        EXPECT_EQ(walk.dataOffset % 4, 0u) << "the first sample stays on a multiple of 4";
        EXPECT_EQ(walk.find("bext") != nullptr, c.bext);
        EXPECT_EQ(walk.find("iXML") != nullptr, c.ixml);
        if (c.dataOffset) {
            EXPECT_EQ(walk.dataOffset, c.dataOffset);
        }

        const std::vector<float> back = readThroughAccessor(path, c.channels);
        ASSERT_EQ(back.size(), samples.size());
        size_t differing = 0;
        for (size_t i = 0; i < samples.size(); i++)
            if (back[i] != samples[i]) ++differing;
        EXPECT_EQ(differing, 0u) << "first sample back " << back[0] << ", written " << samples[0];
    }
}

TEST_F(AudioFileRoundTrip, theWriterTakesTheFilesFormatAndOwnsItsNewStream) {
    const RoundTripCase& c = kCases[7]; // stereo 24-bit
    const std::string path = folder.nativeOf("format.wav");
    auto file = newFile(path, c);
    auto writer = SharedPtr<IAudioAccessor>::adopt(file->createWriter());
    ASSERT_TRUE(writer && writer->isValid());
    EXPECT_EQ(writer->getChannelCount(), 2);
    EXPECT_EQ(writer->getSampleSize(), 24);
    EXPECT_EQ(writer->getFrameSize(), 6);
    EXPECT_EQ(writer->getSampleRate(), 48000.0f);
    EXPECT_FALSE(writer->needsConversion()) << "a writer starts in the file's own format";
    EXPECT_NE(file->getMUID(), nullptr) << "the identity is made when the file is created";

    const std::vector<float> samples = samplesFor(c);
    roundTripSetFloatClient(*writer);
    ASSERT_EQ(writer->write(uint32(c.frames), samples.data(), true), int32(c.frames));
    EXPECT_EQ(writer->getPosition(), c.frames);
    writer = nullptr;
    // Releasing the writer closed its stream, which finished the header.
    AudioChunkWalk walk;
    ASSERT_TRUE(walkAudioChunks(path, walk));
    EXPECT_EQ(walk.frames(), c.frames);
    EXPECT_EQ(readThroughAccessor(path, 2), samples);
}

TEST_F(AudioFileRoundTrip, aFileThatCannotBeCreatedGivesAnInvalidWriter) {
    // A file stands where the folder would have to be.
    folder.writeFile("blocker", "not a folder");
    const std::string path = folder.nativeOf("blocker/take.wav");
    auto file = newFile(path, kCases[4]);
    auto writer = SharedPtr<IAudioAccessor>::adopt(file->createWriter());
    ASSERT_TRUE(writer) << "an accessor comes back even then";
    EXPECT_FALSE(writer->isValid());
    float frame[2] = {0.5f, -0.5f};
    EXPECT_EQ(writer->write(1, frame, true), kAudioResultFailed);
}

TEST_F(AudioFileRoundTrip, readersShareTheFileWhileTheWriterStillWrites) {
    const RoundTripCase& c = kCases[4]; // stereo 16-bit
    const std::string path = folder.nativeOf("shared.wav");
    const std::vector<float> samples = samplesFor(c);
    auto file = newFile(path, c);
    auto writer = SharedPtr<IAudioAccessor>::adopt(file->createWriter());
    ASSERT_TRUE(writer && writer->isValid());
    roundTripSetFloatClient(*writer);
    const int64_t half = c.frames / 2;
    ASSERT_EQ(writer->write(uint32(half), samples.data(), false), int32(half));

    // The writing object's own accessor reads what was written so far.
    auto reader = SharedPtr<IAudioAccessor>::adopt(file->createAccessor());
    ASSERT_TRUE(reader && reader->isValid()) << "the file opens for shared reading while it is written";
    roundTripSetFloatClient(*reader);
    EXPECT_EQ(reader->getFrameCount(), half);
    std::vector<float> back(size_t(half) * 2);
    ASSERT_EQ(reader->read(int32(half), back.data()), int32(half));
    EXPECT_TRUE(std::equal(back.begin(), back.end(), samples.begin()));
    EXPECT_EQ(reader->read(16, back.data()), 0) << "nothing beyond the frames written";

    ASSERT_EQ(writer->write(uint32(c.frames - half), samples.data() + half * 2, true),
              int32(c.frames - half));
    reader = nullptr;
    writer = nullptr;
    EXPECT_EQ(readThroughAccessor(path, 2), samples);
}
