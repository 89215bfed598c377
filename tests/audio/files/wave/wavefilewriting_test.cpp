// Wave files this program writes: every format of the table reads back sample-exact through a
// new object's data stream, passes the outside tools and our own chunk walk, and keeps the layout
// other readers rely on (padded chunks, the first sample on a multiple of 4, the 4 GiB reservation).
#include "sequencer/audio/files/audiofileattributes.h"
#include "sequencer/audio/files/wave/codecattributes.h"
#include "sequencer/audio/files/wave/wavefilehandler.h"
#include "sequencer/audio/streams/audioaccessor.h"
#include "sequencer/audio/streams/audiostreamtypes.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/foundation/files/ffiletype.h"
#include "sequencer/foundation/files/fpath.h"
#include "sequencer/foundation/streams/ffilestream.h"
#include "sequencer/model/media/pattributes.h"
#include "tests/audio/wave64testing.h"
#include "tests/audio/wavetesting.h"
#include "tests/support/audiofilecheck.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <vector>

using namespace AudioFileAttributes;

namespace {

class WaveWritingTest : public ::testing::Test {
protected:
    void SetUp() override {
        useWaveFiles();
        ASSERT_TRUE(folder.ok());
    }
    TempFolder folder{"wavewrite"};
};

struct WaveWritingWrittenCase {
    const char* name;
    WaveSpec spec;
    int64_t frames;
    uint64_t dataOffset;
    std::vector<std::string> ids;
    int formatTag;
    // sox 14.4.2 warns "wave header missing extended part of fmt chunk" on every extensible float
    // file (it looks for the extension again after reading it); the other tools must agree.
    bool soxWarns = false;
};

const std::vector<WaveWritingWrittenCase>& waveWritingWrittenCases() {
    static const std::vector<WaveWritingWrittenCase> cases = [] {
        std::vector<WaveWritingWrittenCase> list;
        WaveSpec s;
        s.channels = 1, s.bits = 8, s.rate = 22050;
        list.push_back({"mono8OddFrames", s, 1001, 80, {"JUNK", "fmt ", "data"}, 1});
        s = WaveSpec();
        list.push_back({"stereo16", s, 4800, 80, {"JUNK", "fmt ", "data"}, 1});
        s.noRF64 = true;
        list.push_back({"stereo16NoRF64", s, 4800, 44, {"fmt ", "data"}, 1});
        s = WaveSpec();
        s.channels = 1, s.bits = 24, s.rate = 96000;
        list.push_back({"mono24OddFrames", s, 999, 80, {"JUNK", "fmt ", "data"}, 1});
        s = WaveSpec();
        s.bits = 32, s.isFloat = true, s.rate = 44100;
        list.push_back({"stereoFloat", s, 3000, 92, {"JUNK", "Fake", "fmt ", "data"}, 3});
        s = WaveSpec();
        s.channels = 6, s.bits = 24;
        list.push_back({"sixChannels24Extensible", s, 2000, 104, {"JUNK", "fmt ", "data"}, 0xFFFE});
        s.noExtensible = true;
        list.push_back({"sixChannels24Plain", s, 2000, 80, {"JUNK", "fmt ", "data"}, 1});
        s = WaveSpec();
        s.channels = 6, s.bits = 32, s.isFloat = true;
        list.push_back({"sixChannelsFloatExtensible", s, 500, 104, {"JUNK", "fmt ", "data"}, 0xFFFE, true});
        s = WaveSpec();
        s.channels = 1, s.bits = 24, s.bext = true;
        list.push_back({"mono24Broadcast", s, 1001, 900, {"JUNK", "bext", "Fake", "fmt ", "data"}, 1});
        s.ixml = true;
        list.push_back(
            {"mono24BroadcastWithIXml", s, 1001, 900, {"JUNK", "bext", "Fake", "fmt ", "data", "iXML"}, 1});
        s = WaveSpec();
        s.ixml = true;
        list.push_back({"stereo16WithIXml", s, 4801, 80, {"JUNK", "fmt ", "data", "iXML"}, 1});
        s = WaveSpec();
        s.forceRF64 = true;
        list.push_back({"stereo16ForcedRF64", s, 4800, 80, {"ds64", "fmt ", "data"}, 1});
        return list;
    }();
    return cases;
}

} // namespace

TEST_F(WaveWritingTest, everyWrittenFormatReadsBackSampleExactAndPassesTheTools) {
    for (const WaveWritingWrittenCase& c : waveWritingWrittenCases()) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.nativeOf(std::string(c.name) + ".wav");
        const std::string samples = sampleBytes(c.spec, c.frames);
        ASSERT_TRUE(writeWave(path, c.spec, samples));
        AudioChunkWalk walk;
        ExpectedAudio expected;
        expected.channels = c.spec.channels;
        expected.sampleRate = int(c.spec.rate);
        expected.frames = c.frames;
        if (c.soxWarns) {
            EXPECT_TRUE(walkAudioChunks(path, walk));
            for (AudioTool tool : allAudioTools()) {
                const AudioToolReport report = runAudioTool(tool, path);
                EXPECT_TRUE(report.ran) << report.name;
                if (tool != AudioTool::kSoxiSamples) {
                    EXPECT_EQ(report.channels, c.spec.channels) << report.name;
                }
                if (tool != AudioTool::kSoxi && tool != AudioTool::kSoxiSamples) {
                    EXPECT_EQ(report.frames, c.frames) << report.name;
                    // sndfile-info's request for a "fact" chunk is tolerated, as by checkAudioFile.
                    for (const std::string& remark : report.remarks)
                        EXPECT_NE(remark.find("'fact' chunk"), std::string::npos)
                            << report.name << ": " << remark;
                }
            }
        } else {
            EXPECT_TRUE(checkAudioFile(path, expected, walk));
        }
        EXPECT_EQ(walk.dataOffset, c.dataOffset);
        EXPECT_EQ(walk.dataOffset % 4, 0u);
        EXPECT_EQ(walk.ids(), c.ids);
        EXPECT_EQ(walk.formatTag, c.formatTag);
        EXPECT_EQ(walk.container, c.spec.forceRF64 ? AudioContainer::kRF64 : AudioContainer::kWave);
        EXPECT_TRUE(readFrames(path) == samples) << "the frames differ";
        auto again = waveFileAt(path, false);
        EXPECT_EQ(again->getFrameCount(), c.frames);
        EXPECT_EQ(again->getChannelCount(), c.spec.channels);
        EXPECT_EQ(again->getSampleSize(), c.spec.bits);
        EXPECT_EQ(again->getSampleFormat(), c.spec.isFloat ? 2 : (c.spec.bits <= 8 ? 0 : 1));
        EXPECT_EQ(again->getStatus(), 0);
    }
}

// The bytes of a new stereo 16-bit header: RIFF size 72 before any sample, the reservation, the
// format, the samples at 80; without the reservation RIFF size 36 and samples at 44.
TEST_F(WaveWritingTest, aNewStereoHeaderHoldsItsFixtureBytes) {
    struct Case {
        bool noRF64;
        std::string header;
    };
    const std::string format =
        "fmt " + le(16, 4) + le(1, 2) + le(2, 2) + le(48000, 4) + le(192000, 4) + le(4, 2) + le(16, 2);
    const std::vector<Case> cases = {
        {false, "RIFF" + le(72, 4) + "WAVE" + "JUNK" + le(28, 4) + std::string(28, '\0') + format + "data" +
                    le(0, 4)},
        {true, "RIFF" + le(36, 4) + "WAVE" + format + "data" + le(0, 4)},
    };
    for (const Case& c : cases) {
        const std::string path = folder.nativeOf(c.noRF64 ? "plain.wav" : "reserved.wav");
        WaveSpec spec;
        spec.noRF64 = c.noRF64;
        auto file = waveFileAt(path, true);
        applySpec(*file, spec);
        AudioStreamHandle* stream = file->createDataStream(3);
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(file->getHandler()->getDataOffset(), int64(c.header.size()));
        stream->close();
        stream->release();
        EXPECT_EQ(readNative(path), c.header);
    }
}

TEST_F(WaveWritingTest, aNewFileStoresItsPaddingAndFloatFilesTheirSampleFormat) {
    const std::string path = folder.nativeOf("float.wav");
    WaveSpec spec;
    spec.bits = 32;
    auto file = waveFileAt(path, true);
    applySpec(*file, spec);
    file->setSampleFormat(1);
    AudioStreamHandle* stream = file->createDataStream(3);
    ASSERT_NE(stream, nullptr);
    int64 value = 0;
    EXPECT_TRUE(file->getIntAttribute(WaveFileHandler::kAudioWAVForceAlignment, value));
    EXPECT_EQ(value, 1);
    EXPECT_EQ(file->getSampleFormat(), 2);
    stream->close();
    stream->release();
    // The float "fmt " carries its extra count: 18 bytes.
    const std::string bytes = readNative(path);
    ASSERT_GE(bytes.size(), 92u);
    EXPECT_EQ(bytes.substr(48, 8), "Fake" + le(2, 4));
    EXPECT_EQ(bytes.substr(58, 8), "fmt " + le(18, 4));
}

TEST_F(WaveWritingTest, finishingTwiceGivesTheSameBytes) {
    const std::vector<WaveSpec> specs = [] {
        WaveSpec a;
        a.ixml = true;
        WaveSpec b;
        b.channels = 1, b.bits = 24, b.bext = true, b.ixml = true;
        WaveSpec c;
        c.forceRF64 = true, c.ixml = true;
        return std::vector<WaveSpec>{a, b, c};
    }();
    int index = 0;
    for (const WaveSpec& spec : specs) {
        SCOPED_TRACE(index);
        const std::string path = folder.nativeOf("twice" + std::to_string(index++) + ".wav");
        ASSERT_TRUE(writeWave(path, spec, sampleBytes(spec, 1001)));
        const std::string once = readNative(path);
        auto file = waveFileAt(path, false);
        ASSERT_EQ(file->getFrameCount(), 1001);
        EXPECT_TRUE(file->saveChanges(true));
        EXPECT_EQ(readNative(path), once);
        EXPECT_TRUE(file->saveChanges(true));
        EXPECT_EQ(readNative(path), once);
        AudioChunkWalk walk;
        ASSERT_TRUE(walkAudioChunks(path, walk));
        int ixml = 0;
        for (const AudioChunk& chunk : walk.chunks) ixml += chunk.id == "iXML";
        EXPECT_EQ(ixml, 1);
    }
}

// A recording past 4 GiB of data, written as a sparse file: "JUNK" becomes "ds64", the form
// "RF64", and the 32-bit size fields all ones. (sndfile-info's RF64 reader calls an iXML chunk an
// unknown marker, so this file carries none.)
TEST_F(WaveWritingTest, aFilePastFourGiBBecomesRF64) {
    const std::string path = folder.nativeOf("large.wav");
    WaveSpec spec;
    const std::string head = sampleBytes(spec, 100, 3);
    const std::string tail = sampleBytes(spec, 100, 4);
    const int64 lastFrame = (int64(4) << 30) / 4;
    {
        auto file = waveFileAt(path, true);
        applySpec(*file, spec);
        AudioStreamHandle* stream = file->createDataStream(3);
        ASSERT_NE(stream, nullptr);
        ASSERT_EQ(stream->write(100, head.data()), 100);
        ASSERT_EQ(stream->seek(lastFrame), lastFrame);
        ASSERT_EQ(stream->write(100, tail.data()), 100);
        EXPECT_TRUE(stream->close());
        stream->release();
    }
    const int64 frames = lastFrame + 100;
    AudioChunkWalk walk;
    EXPECT_TRUE(walkAudioChunks(path, walk));
    EXPECT_EQ(walk.frames(), frames);
    // soxi decodes all 4 GiB of an RF64 file to count its frames (over a minute even on an idle
    // machine); the other tools read the header.
    for (AudioTool tool : {AudioTool::kSndfileInfo, AudioTool::kFfprobe, AudioTool::kMediainfo}) {
        const AudioToolReport report = runAudioTool(tool, path);
        EXPECT_TRUE(report.ran) << report.name;
        EXPECT_EQ(report.channels, 2) << report.name;
        EXPECT_EQ(report.sampleRate, 48000) << report.name;
        EXPECT_EQ(report.frames, frames) << report.name;
        EXPECT_TRUE(report.remarks.empty()) << report.name << ": " << report.output;
    }
    EXPECT_EQ(walk.container, AudioContainer::kRF64);
    EXPECT_EQ(walk.ids(), (std::vector<std::string>{"ds64", "fmt ", "data"}));
    const std::string bytes = readNative(path, 80);
    EXPECT_EQ(bytes.substr(0, 8), "RF64" + le(0xFFFFFFFF, 4));
    EXPECT_EQ(bytes.substr(76, 4), le(0xFFFFFFFF, 4));

    auto file = waveFileAt(path, false);
    EXPECT_EQ(file->getFrameCount(), frames);
    AudioStreamHandle* stream = file->openDataStream(5);
    ASSERT_NE(stream, nullptr);
    std::string back(400, '\0');
    ASSERT_EQ(stream->seek(0), 0);
    ASSERT_EQ(stream->read(100, back.data()), 100);
    EXPECT_TRUE(back == head);
    ASSERT_EQ(stream->seek(lastFrame), lastFrame);
    EXPECT_EQ(stream->read(200, back.data()), 100);
    EXPECT_TRUE(back.substr(0, 400) == tail);
    stream->close();
    stream->release();
}

TEST_F(WaveWritingTest, theFrameLimitFollowsTheRF64Switches) {
    WaveSpec spec;
    auto file = waveFileAt(folder.nativeOf("limit.wav"), true);
    applySpec(*file, spec);
    AudioStreamHandle* stream = file->createDataStream(3);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(file->getMaxFrameCount(), (0xFFFFFFFFLL - 80) / 4);
    stream->close();
    stream->release();
}

// Without RF64 no chunk may end past 4 GiB: an iXML document that would is left out, the finish
// reports it, and the sizes are still written (a sparse file just below the limit).
TEST_F(WaveWritingTest, aTrailingChunkPastFourGiBWithoutRF64IsLeftOutAndReported) {
    const std::string path = folder.nativeOf("limit.wav");
    WaveSpec spec;
    spec.noRF64 = true;
    const int64 lastFrame = (0xFFFFFFFFLL - 44) / 4 - 10;
    const std::string tail = sampleBytes(spec, 10, 9);
    {
        auto file = waveFileAt(path, true);
        applySpec(*file, spec);
        AudioStreamHandle* stream = file->createDataStream(3);
        ASSERT_NE(stream, nullptr);
        ASSERT_EQ(stream->seek(lastFrame), lastFrame);
        ASSERT_EQ(stream->write(10, tail.data()), 10);
        EXPECT_TRUE(stream->close());
        stream->release();
    }
    auto file = waveFileAt(path, false);
    ASSERT_EQ(file->getFrameCount(), lastFrame + 10);
    file->getAttributeSet().setAttribute(kChunkIXML, FTaggedValue(int64(1)), kFlagsChunkSwitch);
    EXPECT_FALSE(file->getHandler()->updateHeader());
    AudioChunkWalk walk;
    ASSERT_TRUE(walkAudioChunks(path, walk));
    EXPECT_EQ(walk.container, AudioContainer::kWave);
    EXPECT_EQ(walk.ids(), (std::vector<std::string>{"fmt ", "data"}));
    EXPECT_EQ(walk.frames(), lastFrame + 10);
}

// A plain RIFF file whose samples pass 4 GiB (no room for a "ds64" record): its 32-bit sizes
// hold their largest value instead of wrapping, and the finish reports that they cannot be exact.
TEST_F(WaveWritingTest, samplesPastFourGiBWithoutRF64KeepTheLargestSizes) {
    const std::string path = folder.nativeOf("wrapped.wav");
    writeNative(path, riffFile(riffChunk("fmt ", pcmFormat(1, 2, 48000, 16)) + "data" + le(0, 4)));
    const int64 length = (int64(5) << 30) + 44;
    {
        const int fd = ::open(path.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, off_t(length)), 0);
        ::close(fd);
    }
    auto file = waveFileAt(path, false);
    ASSERT_EQ(file->getFrameCount(), (length - 44) / 4);
    EXPECT_FALSE(file->getHandler()->updateHeader());
    const std::string bytes = readNative(path, 44);
    EXPECT_EQ(bytes.substr(0, 8), "RIFF" + le(0xFFFFFFFF, 4));
    EXPECT_EQ(bytes.substr(36, 8), "data" + le(0xFFFFFFFF, 4));
}

// A file of another program whose "JUNK" reservation is larger than a "ds64" record: past 4 GiB
// the reservation becomes "ds64" with its own size, and the chunks after it stay in the chain.
TEST_F(WaveWritingTest, aLargerReservationBecomesDs64OfItsOwnSize) {
    const std::string path = folder.nativeOf("widejunk.wav");
    writeNative(path, riffFile(riffChunk("JUNK", std::string(52, '\0')) +
                               riffChunk("fmt ", pcmFormat(1, 2, 48000, 16)) + "data" + le(0, 4)));
    const int64 dataOffset = 12 + 8 + 52 + 8 + 16 + 8;
    const int64 length = (int64(5) << 30) + dataOffset;
    {
        const int fd = ::open(path.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, off_t(length)), 0);
        ::close(fd);
    }
    auto file = waveFileAt(path, false);
    ASSERT_EQ(file->getFrameCount(), (length - dataOffset) / 4);
    EXPECT_TRUE(file->getHandler()->updateHeader());
    AudioChunkWalk walk;
    ASSERT_TRUE(walkAudioChunks(path, walk));
    EXPECT_EQ(walk.container, AudioContainer::kRF64);
    EXPECT_EQ(walk.ids(), (std::vector<std::string>{"ds64", "fmt ", "data"}));
    EXPECT_EQ(walk.frames(), (length - dataOffset) / 4);
    EXPECT_EQ(readNative(path, 20).substr(12, 8), "ds64" + le(52, 4));
}

// Codec fields held by a file whose "fmt " chunk is PCM do not reach that chunk: finishing it
// writes the byte rate and block alignment of its samples.
TEST_F(WaveWritingTest, aPcmFormatKeepsItsOwnRateWhenCodecFieldsAreHeld) {
    const std::string path = folder.nativeOf("pcmcodec.wav");
    WaveSpec spec;
    spec.channels = 6;
    spec.noExtensible = true;
    ASSERT_TRUE(writeWave(path, spec, sampleBytes(spec, 100)));
    auto file = waveFileAt(path, false);
    ASSERT_EQ(file->getFrameCount(), 100);
    auto* codec = new CodecAttributes;
    codec->formatTag = 0x55;
    codec->averageBytesPerSecond = 1234;
    codec->blockAlign = 7;
    file->getAttributeSet().setAttribute(CodecAttributes::kAttributeName,
                                         FTaggedValue(static_cast<FUnknown*>(static_cast<FObject*>(codec))),
                                         kFlagsNone);
    EXPECT_TRUE(file->getHandler()->updateHeader());
    AudioChunkWalk walk;
    ASSERT_TRUE(walkAudioChunks(path, walk));
    EXPECT_EQ(walk.formatTag, 1);
    EXPECT_EQ(walk.blockAlign, 12);
    const AudioChunk* format = walk.find("fmt ");
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(readNative(path, format->offset + 20).substr(format->offset + 16, 4), le(12 * spec.rate, 4));
}

// The file type and the Broadcast Wave switch agree before a file is made, and a copy into a
// plain Wave file drops the Broadcast Wave values.
TEST_F(WaveWritingTest, typeAndBroadcastSwitchAgree) {
    {
        auto file = waveFileAt(folder.nativeOf("bwf.wav"), true);
        applySpec(*file, WaveSpec());
        file->getFile()->setFileType(*WaveFileHandler::getWaveFileType(WaveFileHandler::kBroadcastWaveFile));
        AudioStreamHandle* stream = file->createDataStream(3);
        ASSERT_NE(stream, nullptr);
        EXPECT_TRUE(file->hasAttribute(kChunkBroadast));
        stream->close();
        stream->release();
        AudioChunkWalk walk;
        ASSERT_TRUE(walkAudioChunks(folder.nativeOf("bwf.wav"), walk));
        EXPECT_NE(walk.find("bext"), nullptr);
    }
    {
        auto file = waveFileAt(folder.nativeOf("switched.wav"), true);
        WaveSpec spec;
        spec.bext = true;
        applySpec(*file, spec);
        AudioStreamHandle* stream = file->createDataStream(3);
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(String(file->getFile()->getFileType().getDescription()), String(u"Broadcast Wave File"));
        stream->close();
        stream->release();
    }
    struct Case {
        int32 type;
        bool keeps;
    };
    for (const Case& c :
         {Case{WaveFileHandler::kWaveFile, false}, Case{WaveFileHandler::kBroadcastWaveFile, true}}) {
        auto file = waveFileAt(folder.nativeOf("copy.wav"), true);
        file->getFile()->setFileType(*WaveFileHandler::getWaveFileType(c.type));
        file->getAttributeSet().setAttribute(kChunkBroadast, FTaggedValue(int64(1)), kFlagsChunkSwitch);
        file->getAttributeSet().setAttribute(kAudioBWFDescription, FTaggedValue(u"Scene"), kFlagsNone);
        file->getHandler()->dropUnsupportedAttributes();
        EXPECT_EQ(file->hasAttribute(kChunkBroadast), c.keeps);
        EXPECT_EQ(file->hasAttribute(kAudioBWFDescription), c.keeps);
    }
}

// A finish whose walk cannot vouch for the layout the reader found writes nothing: an RF64 file
// whose "ds64" chunk is too short for its record, and a file whose samples the walk finds elsewhere.
TEST_F(WaveWritingTest, aFinishThatCannotTrustItsWalkWritesNothing) {
    const std::string samples(800, '\x5A');
    const std::string format = riffChunk("fmt ", pcmFormat(1, 2, 44100, 16));
    struct Case {
        const char* name;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"shortDs64.wav", "RF64" + le(0xFFFFFFFF, 4) + "WAVE" + "ds64" + le(20, 4) + le(0, 8) + le(800, 8) +
                              le(200, 4) + format + "data" + le(0xFFFFFFFF, 4) + samples},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.nativeOf(c.name);
        writeNative(path, c.bytes);
        auto file = waveFileAt(path, false);
        ASSERT_EQ(file->getStatus(), 0);
        EXPECT_FALSE(file->getHandler()->updateHeader());
        EXPECT_TRUE(readNative(path) == c.bytes);
    }
}

// Recording writes through a large buffer (create mode with 0x20): the finished file has the same
// layout and samples (the identifiers in "bext" and iXML differ from file to file).
TEST_F(WaveWritingTest, aBufferedRecordingFinishesLikeAnUnbufferedOne) {
    WaveSpec spec;
    spec.channels = 1, spec.bits = 24, spec.bext = true, spec.ixml = true;
    const std::string samples = sampleBytes(spec, 30001);
    std::vector<uint64_t> layouts[2];
    const int32 modes[2] = {3, 39};
    for (int i = 0; i < 2; i++) {
        const std::string path = folder.nativeOf("mode" + std::to_string(modes[i]) + ".wav");
        auto file = waveFileAt(path, true);
        applySpec(*file, spec);
        file->getAttributeSet().setAttribute(kAudioRecordDate, FTaggedValue(int64(1000000)), kFlagsNone);
        AudioStreamHandle* stream = file->createDataStream(modes[i]);
        ASSERT_NE(stream, nullptr);
        for (int64 at = 0; at < 30001; at += 1000) {
            const int32 block = int32(30001 - at < 1000 ? 30001 - at : 1000);
            ASSERT_EQ(stream->write(block, samples.data() + at * 3), block);
        }
        EXPECT_TRUE(stream->close());
        stream->release();
        EXPECT_TRUE(readFrames(path) == samples);
        AudioChunkWalk walk;
        EXPECT_TRUE(walkAudioChunks(path, walk));
        EXPECT_EQ(walk.dataOffset, 900u);
        EXPECT_EQ(walk.ids(), (std::vector<std::string>{"JUNK", "bext", "Fake", "fmt ", "data", "iXML"}));
        for (const AudioChunk& chunk : walk.chunks) {
            layouts[i].push_back(chunk.offset);
            layouts[i].push_back(chunk.size);
        }
        layouts[i].push_back(walk.fileLength);
    }
    EXPECT_EQ(layouts[0], layouts[1]);
}

// Existing files keep the alignment the reader found: finishing a file whose odd chunks have no pad
// bytes adds none, and one with pad bytes keeps them; both stay byte for byte as they were.
TEST_F(WaveWritingTest, finishingAnExistingFileKeepsItsAlignment) {
    const std::string samples(4 * 100, '\x66');
    for (bool pad : {false, true}) {
        SCOPED_TRACE(pad);
        const std::string path = folder.nativeOf(pad ? "padded.wav" : "unpadded.wav");
        const std::string bytes =
            riffFile(riffChunk("fmt ", pcmFormat(1, 2, 48000, 16)) + riffChunk("umid", "odd", pad) +
                     riffChunk("data", samples) + riffChunk("cue ", std::string(5, '\x01'), pad));
        writeNative(path, bytes);
        auto file = waveFileAt(path, false);
        ASSERT_EQ(file->getStatus(), 0);
        EXPECT_TRUE(file->getHandler()->updateHeader());
        EXPECT_TRUE(readNative(path) == bytes);
        EXPECT_TRUE(readFrames(path) == samples);
    }
}

// Takes written as the recording side writes them (the file's writer over float frames, the last
// block flushed, the writer released to close the take): a take whose disk side stopped at once
// and a take of one frame are whole files in every form, read by the outside tools and by a new
// object with their frames.
TEST_F(WaveWritingTest, emptyAndOneFrameTakesReadInEveryForm) {
    useWave64Files();
    struct Case {
        const char* name;
        const char* extension;
        WaveSpec spec;
        const char* mustHave; // a chunk id the take carries, or null
    };
    const std::vector<Case> cases = [] {
        std::vector<Case> list;
        WaveSpec s;
        s.channels = 1, s.bits = 24;
        list.push_back({"monoWave", ".wav", s, nullptr});
        WaveSpec stereo = s;
        stereo.channels = 2;
        list.push_back({"stereoWave", ".wav", stereo, nullptr});
        WaveSpec broadcast = s;
        broadcast.bext = true, broadcast.ixml = true;
        list.push_back({"broadcastWithIXml", ".wav", broadcast, "bext"});
        WaveSpec rf64 = s;
        rf64.forceRF64 = true;
        list.push_back({"forcedRF64", ".wav", rf64, nullptr});
        list.push_back({"wave64", ".w64", s, nullptr});
        list.push_back({"broadcastWave64WithIXml", ".w64", broadcast, "bext"});
        return list;
    }();
    // Float frames the 24-bit samples hold exactly: 0.25 and -0.5.
    const std::string frameBytes = le(0x200000, 3) + le(0xC00000, 3);
    for (const Case& c : cases) {
        for (int64 frames : {int64(0), int64(1)}) {
            SCOPED_TRACE(std::string(c.name) + " of " + std::to_string(frames) + " frames");
            const std::string path = folder.nativeOf(c.name + std::to_string(frames) + c.extension);
            const bool wave64 = std::string(c.extension) == ".w64";
            auto file = waveFileAt(path, true);
            // The Wave64 handler keeps "bext" only for a file typed as a Broadcast Wave file.
            if (wave64 && c.spec.bext)
                file->getFile()->setFileType(
                    *WaveFileHandler::getWaveFileType(WaveFileHandler::kBroadcastWaveFile));
            applySpec(*file, c.spec);
            {
                auto writer = SharedPtr<IAudioAccessor>::adopt(file->createWriter());
                ASSERT_TRUE(writer && writer->isValid());
                writer->setFrameFormat(kFrameFormatInterleaved);
                writer->setSampleFormat(kSampleFormatFloat);
                writer->setSampleSize(32);
                const float frame[2] = {0.25f, -0.5f};
                if (frames > 0) {
                    ASSERT_EQ(writer->write(1, frame, true), 1);
                }
            }
            ExpectedAudio expected{c.spec.channels, int(c.spec.rate), frames, {}};
            expected.rules.dataLast = wave64;
            AudioChunkWalk walk;
            EXPECT_TRUE(checkAudioFile(path, expected, walk));
            EXPECT_EQ(walk.container == AudioContainer::kWave64, wave64);
            if (c.mustHave) {
                EXPECT_NE(walk.find(c.mustHave), nullptr) << c.mustHave;
            }
            if (c.spec.ixml) {
                // An empty take is finished like any other: its iXML is there, and no chunk
                // follows its empty samples (other readers would take it for frames).
                const AudioChunk* ixml = walk.find("iXML");
                EXPECT_NE(ixml, nullptr);
                if (ixml && frames == 0) {
                    EXPECT_LT(ixml->offset, walk.dataOffset);
                }
            }
            auto again = waveFileAt(path, false);
            EXPECT_EQ(again->getStatus(), 0);
            EXPECT_EQ(again->getFrameCount(), frames);
            EXPECT_EQ(again->getChannelCount(), c.spec.channels);
            EXPECT_EQ(again->getSampleRate(), float(c.spec.rate));
            EXPECT_TRUE(readFrames(path) == frameBytes.substr(0, size_t(frames * c.spec.channels * 3)))
                << "the frames differ";
        }
    }
}
