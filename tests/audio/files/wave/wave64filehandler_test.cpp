// Wave64 files: the layout of new files (every chunk before "data", nothing after it), round trips
// with loops, "bext" and iXML that the outside tools accept, files sox writes, finishing in place,
// and crafted or unfinished files that open with the frames really present or as unreadable and
// are never written by opening.
#include "sequencer/audio/files/audiofileattributes.h"
#include "sequencer/audio/files/wave/wave64filehandler.h"
#include "sequencer/audio/files/wave/wavefilehandler.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/foundation/files/ffiletype.h"
#include "sequencer/model/media/pattributes.h"
#include "tests/audio/files/wave/wavefoldertest.h"
#include "tests/audio/wave64testing.h"
#include "tests/audio/wavetesting.h"
#include "tests/support/audiofilecheck.h"
#include "tests/support/outsidetool.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace AudioFileAttributes;

namespace {

// Fixture for the tests below. They reach its temporary folder through `folder`, and the base
// class gets "wave64" as the name for it.
class Wave64Test : public WaveFolderTest {
protected:
    Wave64Test() : WaveFolderTest("wave64") {}
    void SetUp() override {
        // The switch to Wave64 comes before the base class sets up, so whatever that setup
        // prepares already works with Wave64 files.
        useWave64Files();
        WaveFolderTest::SetUp();
    }
};

// Turns the spec a file was written with into what the outside check must find. The rate is cut to
// a whole number, and the frame count is passed in because the spec does not hold it.
ExpectedAudio expectedOf(const WaveSpec& spec, int64_t frames) {
    ExpectedAudio expected;
    expected.channels = spec.channels;
    expected.sampleRate = int(spec.rate);
    expected.frames = frames;
    // Files written here must end with their samples, so a chunk after "data" fails the check even
    // when the audio itself reads correctly.
    expected.rules.dataLast = true;
    return expected;
}

} // namespace

TEST_F(Wave64Test, theSnifferKnowsWave64AndNothingElse) {
    const std::string file = w64File(w64Chunk(Wave64FileHandler::kFormat, pcmFormat(1, 2, 48000, 16)));
    EXPECT_EQ(Wave64FileHandler::detectWave64File(file.data(), int32(file.size())),
              Wave64FileHandler::getWave64FileType());
    // Wave64 puts a 16-byte id and an 8-byte size before the 16-byte wave id, so 27 bytes hold
    // only three bytes of that second id. The detector has to answer from the length it is given,
    // though the buffer goes on.
    EXPECT_EQ(Wave64FileHandler::detectWave64File(file.data(), 27), nullptr);
    // A plain RIFF file has the same format payload but four-letter chunk ids, so only the 16-byte
    // ids can tell the two kinds apart.
    const std::string wave = riffFile(riffChunk("fmt ", pcmFormat(1, 2, 48000, 16)));
    EXPECT_EQ(Wave64FileHandler::detectWave64File(wave.data(), int32(wave.size())), nullptr);
}

// A new stereo 16-bit file: riff, fmt, a marker chunk with four empty entries and its pad, the
// iXML reserve, then "data" last; the riff size is the file's length.
TEST_F(Wave64Test, aNewStereoFileHasItsSamplesAfterTheReserve) {
    const std::string path = folder.nativeOf("layout.w64");
    WaveSpec spec;
    const std::string samples = sampleBytes(spec, 480);
    ASSERT_TRUE(writeWave64(path, spec, samples));
    const std::string bytes = readNative(path);
    const size_t reserve = size_t(Wave64FileHandler::kMinIXmlReserve);
    // The 264 fixed bytes are the 40-byte file header, the 40-byte format chunk, the marker chunk
    // padded to 160 and the 24-byte data header. The junk chunk takes `reserve` bytes, its own
    // header included.
    ASSERT_EQ(bytes.size(), 264 + reserve + samples.size());
    EXPECT_EQ(bytes.substr(0, 16), guidText(Wave64FileHandler::kRiff));
    EXPECT_EQ(le64At(bytes, 16), bytes.size());
    EXPECT_EQ(bytes.substr(24, 16), guidText(Wave64FileHandler::kWave));
    EXPECT_EQ(bytes.substr(40, 16), guidText(Wave64FileHandler::kFormat));
    // Wave64 chunk sizes count their own 24-byte header: 24 plus the 16-byte PCM format is 40, so
    // the next chunk starts at 40 + 40 = 80.
    EXPECT_EQ(le64At(bytes, 56), 40u);
    EXPECT_EQ(bytes.substr(80, 16), guidText(Wave64FileHandler::kMarker));
    // 24 header bytes, a 4-byte count and four 32-byte entries make 156. The size leaves out the
    // pad, and since chunks start on multiples of 8 the next one is at 80 + 160 = 240.
    EXPECT_EQ(le64At(bytes, 96), 156u);
    EXPECT_EQ(bytes.substr(104, 136), std::string(136, '\0')) << "count 0, four empty entries, pad";
    EXPECT_EQ(bytes.substr(240, 16), guidText(Wave64FileHandler::kJunk));
    EXPECT_EQ(le64At(bytes, 256), reserve);
    EXPECT_EQ(bytes.substr(240 + reserve, 16), guidText(Wave64FileHandler::kData));
    // The data size also counts its header: for 480 stereo 16-bit frames that is 24 + 1920 = 1944.
    EXPECT_EQ(le64At(bytes, 256 + reserve), 24 + samples.size());
    EXPECT_EQ(bytes.substr(264 + reserve), samples);

    AudioChunkWalk walk;
    EXPECT_TRUE(checkAudioFile(path, expectedOf(spec, 480), walk));
    EXPECT_EQ(walk.ids(), (std::vector<std::string>{"fmt ", "marker", "junk", "data"}));
    auto file = waveFileAt(path, false);
    // The count is not used. Asking for it first makes sure the header has been read, so the
    // offset checked next is the one found in the file.
    file->getFrameCount();
    EXPECT_EQ(file->getHandler()->getDataOffset(), int64(264 + reserve));
    EXPECT_TRUE(readFrames(path) == samples);
}

TEST_F(Wave64Test, writtenFilesReadBackSampleExactAndPassTheTools) {
    struct Case {
        const char* name;
        WaveSpec spec;
        std::vector<std::pair<int64, int64>> loops;
        std::vector<std::string> ids;
    };
    // Builds a spec from the fields that vary between the cases; the rate and the other fields
    // keep their defaults.
    const auto spec = [](int channels, int bits, bool isFloat, bool bext, bool ixml) {
        WaveSpec s;
        s.channels = channels;
        s.bits = bits;
        s.isFloat = isFloat;
        s.bext = bext;
        s.ixml = ixml;
        return s;
    };
    const std::vector<std::string> plain = {"fmt ", "marker", "junk", "data"};
    // The rows cover 8-bit, 24-bit and float samples, one to six channels, a loop whose start
    // equals its end, and each metadata chunk alone and together. The expected ids also fix the
    // order: "bext" goes before the marker chunk and iXML after it, and the junk chunk stays in
    // front of "data".
    const std::vector<Case> cases = {
        {"mono8.w64", spec(1, 8, false, false, false), {}, plain},
        {"stereo24.w64", spec(2, 24, false, false, false), {}, plain},
        {"stereoFloat.w64", spec(2, 32, true, false, false), {}, plain},
        {"six24.w64", spec(6, 24, false, false, false), {}, plain},
        {"loop.w64", spec(2, 16, false, false, false), {{100, 300}}, plain},
        {"pointLoop.w64", spec(1, 16, false, false, false), {{50, 50}}, plain},
        {"bext.w64", spec(2, 24, false, true, false), {}, {"fmt ", "bext", "marker", "junk", "data"}},
        {"ixml.w64", spec(2, 16, false, false, true), {{10, 20}}, {"fmt ", "marker", "iXML", "junk", "data"}},
        {"both.w64", spec(1, 24, false, true, true), {}, {"fmt ", "bext", "marker", "iXML", "junk", "data"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.nativeOf(c.name);
        const std::string samples = sampleBytes(c.spec, 480);
        // Every case gets the description "a take", but it can only reach the file through "bext"
        // or iXML, so the checks further down look for it only when one of those is on.
        ASSERT_TRUE(writeWave64(path, c.spec, samples, c.loops, "a take"));
        AudioChunkWalk walk;
        EXPECT_TRUE(checkAudioFile(path, expectedOf(c.spec, 480), walk));
        EXPECT_EQ(walk.ids(), c.ids);
        EXPECT_EQ(walk.isFloat(), c.spec.isFloat);
        EXPECT_TRUE(readFrames(path) == samples);

        auto file = waveFileAt(path, false);
        EXPECT_EQ(file->getChannelCount(), c.spec.channels);
        EXPECT_EQ(file->getSampleSize(), c.spec.bits);
        // Format 2 is float, 0 is samples of up to 8 bits and 1 is wider integers, so the 24-bit
        // cases expect 1 and the mono 8-bit case 0.
        EXPECT_EQ(file->getSampleFormat(), c.spec.isFloat ? 2 : (c.spec.bits <= 8 ? 0 : 1));
        ASSERT_EQ(file->getLoopCount(), int32(c.loops.size()));
        for (size_t i = 0; i < c.loops.size(); i++) {
            // Both positions start at -1, which no case uses, so a getLoop that returns true
            // without setting them still fails.
            int64 start = -1, end = -1;
            EXPECT_TRUE(file->getLoop(int32(i), start, end));
            EXPECT_EQ(start, c.loops[i].first);
            EXPECT_EQ(end, c.loops[i].second);
        }
        String text;
        if (c.spec.bext) {
            EXPECT_TRUE(file->getTextAttribute(kAudioBWFDescription, text));
            EXPECT_STREQ(text.text8(), "a take");
        }
        if (c.spec.ixml) {
            const AudioChunk* chunk = walk.find("iXML");
            ASSERT_NE(chunk, nullptr);
            // This looks for the element's name in the raw chunk, so it holds whatever the reading
            // side makes of the document.
            EXPECT_NE(readChunkPayload(path, *chunk).find("BWF_DESCRIPTION"), std::string::npos);
        }
    }
}

// Finishing again gives the same bytes, and with iXML leaves one document before "data".
TEST_F(Wave64Test, finishingTwiceGivesTheSameBytes) {
    WaveSpec spec;
    spec.ixml = true;
    spec.bext = true;
    const std::string path = folder.nativeOf("twice.w64");
    const std::string samples = sampleBytes(spec, 300);
    ASSERT_TRUE(writeWave64(path, spec, samples, {{1, 2}}, "twice"));
    auto file = waveFileAt(path, false);
    EXPECT_EQ(file->getFrameCount(), 300);
    // The file was opened anew, so the request for an iXML chunk is set again on this object
    // before it is finished.
    file->setIntAttribute(kChunkIXML, 1, false);
    EXPECT_TRUE(file->saveChanges(true));
    // The first finish gives the bytes to compare with, not the original write. A finish that
    // added a second iXML document or shrank the junk chunk again would differ on the next call.
    const std::string first = readNative(path);
    EXPECT_TRUE(file->saveChanges(true));
    EXPECT_TRUE(readNative(path) == first);
    AudioChunkWalk walk;
    EXPECT_TRUE(checkAudioFile(path, expectedOf(spec, 300), walk));
    // The single "iXML" in this list is what shows that the second finish replaced the document
    // and did not add another.
    EXPECT_EQ(walk.ids(), (std::vector<std::string>{"fmt ", "bext", "marker", "iXML", "junk", "data"}));
}

// A marker chunk with six entries keeps its size and takes the file's three loops.
TEST_F(Wave64Test, aLargerMarkerChunkKeepsItsSizeAndTakesTheLoops) {
    std::string markers = le(6, 4);
    // Each entry is four 64-bit values: number, start, length and a last one that is 0 here. Entry
    // 5 starts at 10 * 5 = 50 with length 5, so it must read back as the loop 50 to 55.
    for (int i = 0; i < 6; i++) markers += le(i, 8) + le(10 * i, 8) + le(5, 8) + le(0, 8);
    const std::string samples(400, '\x11');
    const std::string bytes = w64File(w64Chunk(Wave64FileHandler::kFormat, pcmFormat(1, 2, 48000, 16)) +
                                      w64Chunk(Wave64FileHandler::kMarker, markers) +
                                      w64Chunk(Wave64FileHandler::kData, samples, false));
    auto file = open("markers.w64", bytes);
    ASSERT_EQ(file->getStatus(), 0);
    EXPECT_EQ(file->getMaxLoops(), 6);
    ASSERT_EQ(file->getLoopCount(), 6);
    int64 start = 0, end = 0;
    EXPECT_TRUE(file->getLoop(5, start, end));
    EXPECT_EQ(start, 50);
    EXPECT_EQ(end, 55);
    // A second object reads the file from disk, so the loops it replaces come from the marker
    // chunk and not from what the first object holds.
    auto fresh = waveFileAt(folder.nativeOf("markers.w64"), false);
    fresh->getFrameCount();
    fresh->clearLoops();
    ASSERT_TRUE(fresh->addLoop(1, 2));
    ASSERT_TRUE(fresh->addLoop(3, 3));
    ASSERT_TRUE(fresh->addLoop(7, 9));
    EXPECT_TRUE(fresh->getHandler()->updateHeader());
    AudioChunkWalk walk;
    ASSERT_TRUE(walkAudioChunks(folder.nativeOf("markers.w64"), walk, AudioChunkRules{true}));
    const AudioChunk* marker = walk.find("marker");
    ASSERT_NE(marker, nullptr);
    // The chunk on disk is 24 + 4 + 6 * 32 = 220 bytes, and the walk reports sizes without the
    // header, here 196. Three loops therefore leave the room for six entries in place.
    EXPECT_EQ(marker->size, 220u - 24);
    const std::string payload = readChunkPayload(folder.nativeOf("markers.w64"), *marker);
    EXPECT_EQ(payload.substr(0, 4), le(3, 4));
    // The loops 1 to 2, 3 to 3 and 7 to 9 are stored as start and length: 1 and 1, 3 and -1, 7 and
    // 2. A loop with equal ends is written with length -1, not 0. The numbers start again from 0.
    EXPECT_EQ(payload.substr(4, 96), le(0, 8) + le(1, 8) + le(1, 8) + le(0, 8) + le(1, 8) + le(3, 8) +
                                         le(uint64_t(-1), 8) + le(0, 8) + le(2, 8) + le(7, 8) + le(2, 8) +
                                         le(0, 8));
    // Comparing from the old start of the samples to the end of the file shows both that the
    // samples did not move and that nothing was added after them.
    EXPECT_EQ(readNative(folder.nativeOf("markers.w64")).substr(bytes.size() - samples.size()), samples);
}

// A new Wave64 file takes a loop from the start, before its data stream exists, and writes it in
// its marker chunk; a copy keeps the loop room of its original.
TEST_F(Wave64Test, aNewFileTakesALoopBeforeItsStreamIsCreated) {
    const WaveSpec spec;
    const std::string path = folder.nativeOf("looped.w64");
    auto file = waveFileAt(path, true);
    ASSERT_NE(file->getHandler(), nullptr);
    // A new file reports room for one loop, although the marker chunk it will write has space for
    // four entries.
    EXPECT_EQ(file->getMaxLoops(), 1);
    applySpec(*file, spec);
    ASSERT_TRUE(file->addLoop(0, 100));
    // The second loop has to be refused, not put in place of the first, and the read-back below
    // expects only the loop 0 to 100.
    EXPECT_FALSE(file->addLoop(200, 300));
    ASSERT_TRUE(writeAndClose(file->createDataStream(3), spec, sampleBytes(spec, 400)));

    auto back = waveFileAt(path, false);
    ASSERT_EQ(back->getLoopCount(), 1);
    int64 start = -1, end = -1;
    EXPECT_TRUE(back->getLoop(0, start, end));
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 100);

    // A file read without a marker chunk has no room for loops, and neither has its copy.
    const std::string plain = folder.nativeOf("plain.w64");
    // The 400 sample bytes are 100 frames of 4 bytes. The frame count is asked for first below, so
    // the header has been read when the loop room is checked.
    writeNative(plain, w64File(w64Chunk(Wave64FileHandler::kFormat, pcmFormat(1, 2, 48000, 16)) +
                               w64Chunk(Wave64FileHandler::kData, std::string(400, '\x11'))));
    auto read = waveFileAt(plain, false);
    ASSERT_EQ(read->getFrameCount(), 100);
    EXPECT_EQ(read->getMaxLoops(), 0);
    AudioFile copy(*read);
    EXPECT_EQ(copy.getMaxLoops(), 0);
}

// A Wave64 file of three or more channels always has the extensible format, whatever the option
// that leaves it out of Wave files says.
TEST_F(Wave64Test, manyChannelsAreAlwaysExtensible) {
    for (bool noExtensible : {false, true}) {
        SCOPED_TRACE(noExtensible);
        WaveSpec spec;
        spec.channels = 6, spec.bits = 24, spec.noExtensible = noExtensible;
        const std::string path = folder.nativeOf("six.w64");
        const std::string samples = sampleBytes(spec, 300);
        ASSERT_TRUE(writeWave64(path, spec, samples));
        const std::string bytes = readNative(path);
        ASSERT_EQ(bytes.substr(40, 16), guidText(Wave64FileHandler::kFormat));
        // The 18-byte format and its 22-byte extension come to 40, already a multiple of 8, so the
        // pad is empty and the chunk size is 64.
        EXPECT_EQ(le64At(bytes, 56), 24u + 40u) << "18 bytes and the 22-byte extension, padded";
        // The payload starts at 64. It opens with the extensible format tag, and 16 bytes further
        // on, at 80, stands the length of the extension, 22.
        EXPECT_EQ(bytes.substr(64, 2), le(0xFFFE, 2));
        EXPECT_EQ(bytes.substr(80, 2), le(22, 2));
        EXPECT_TRUE(readFrames(path) == samples);
    }
}

// A 32-bit extensible file is PCM or float as its subformat says.
TEST_F(Wave64Test, extensible32BitFilesFollowTheirSubformat) {
    // An extensible format chunk for four channels of 32 bits: 16 bytes a frame and 48000 * 16
    // bytes a second. The subformat is the first two bytes of a 16-byte id. The other 14 are given
    // with their length because they contain zero bytes, at which a plain C string would end.
    const auto extensible = [](int subformat) {
        return le(0xFFFE, 2) + le(4, 2) + le(48000, 4) + le(48000 * 16, 4) + le(16, 2) + le(32, 2) +
               le(22, 2) + le(32, 2) + le(0x33, 4) + le(subformat, 2) +
               std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
    };
    for (int subformat : {1, 3}) {
        SCOPED_TRACE(subformat);
        const std::string bytes = w64File(w64Chunk(Wave64FileHandler::kFormat, extensible(subformat)) +
                                          w64Chunk(Wave64FileHandler::kData, std::string(160, '\0'), false));
        auto file = open("ext32.w64", bytes);
        ASSERT_EQ(file->getStatus(), 0);
        // The tag and the bit depth are the same in both runs, so only the subformat can decide: 3
        // gives float, format 2, and 1 gives integer, format 1.
        EXPECT_EQ(file->getSampleFormat(), subformat == 3 ? 2 : 1);
        // 160 bytes at 16 bytes a frame are 10 frames.
        EXPECT_EQ(file->getFrameCount(), 10);
    }
}

// A recording cut off before its sizes were written reports the frames on disk; the header is
// repaired only when asked.
TEST_F(Wave64Test, anInterruptedRecordingReportsItsFramesFromTheFileLength) {
    // 250 frames of 4 bytes and 3 bytes of a frame that was never completed. The odd bytes must
    // not count as a frame.
    const std::string samples(4 * 250 + 3, '\x22');
    // The data size of 24 covers only the chunk's own header, as if no samples had been written,
    // and the riff size was computed without the data chunk. The frames can only come from the
    // length of the file.
    const std::string bytes = w64File(w64Chunk(Wave64FileHandler::kFormat, pcmFormat(1, 2, 48000, 16))) +
                              guidText(Wave64FileHandler::kData) + le(24, 8) + samples;
    auto file = open("cut.w64", bytes);
    ASSERT_EQ(file->getStatus(), 0);
    EXPECT_EQ(file->getFrameCount(), 250);
    EXPECT_EQ(readFrames(folder.nativeOf("cut.w64")).size(), 1000u);
    // Saving writes the repaired sizes. The walk after it goes by the chunk sizes in the file, so
    // its 250 frames show that they were put right on disk.
    EXPECT_TRUE(file->saveChanges(true));
    AudioChunkWalk walk;
    EXPECT_TRUE(walkAudioChunks(folder.nativeOf("cut.w64"), walk, AudioChunkRules{true}));
    EXPECT_EQ(walk.frames(), 250);
}

TEST_F(Wave64Test, craftedFilesOpenUnreadableOrWithTheFramesPresent) {
    const std::string samples(400, '\x44');
    const std::string format = w64Chunk(Wave64FileHandler::kFormat, pcmFormat(1, 2, 44100, 16));
    const std::string data = w64Chunk(Wave64FileHandler::kData, samples, false);
    // Writes the given size as it is, without padding or matching it to the payload, so a chunk
    // can claim anything. A negative size is stored as its 64-bit two's complement.
    const auto withSize = [](const Wave64FileHandler::Guid& guid, int64_t size, const std::string& payload) {
        return guidText(guid) + le(uint64_t(size), 8) + payload;
    };
    // The count claims over four billion entries while a single 32-byte entry follows, so reading
    // must be bounded by the chunk and not by the count.
    std::string manyMarkers = le(0xFFFFFFFF, 4) + le(0, 8) + le(4, 8) + le(4, 8) + le(0, 8);
    // Two entries are claimed and one is there, and its last field is 2 to the power 62, large
    // enough to overflow if it were added up or multiplied carelessly.
    std::string longTrailing = le(2, 4) + le(0, 8) + le(4, 8) + le(4, 8) + le(uint64_t(1) << 62, 8);
    // The flag says whether the file must open. A chunk size below the 24-byte header cannot be
    // stepped over: 0 would never advance and -48 would go backwards. INT64_MAX overflows when
    // added to a position. It is accepted only for the data chunk, where the samples present set
    // the limit. Broken marker chunks and a wrong riff size do not stop a file from opening. The
    // truncated file ends 6 bytes into its format payload.
    const std::vector<CraftedFile> cases = {
        {"notRiff.w64", std::string(40, 'x') + format + data, false},
        {"notWave.w64",
         guidText(Wave64FileHandler::kRiff) + le(500, 8) + guidText(Wave64FileHandler::kJunk) + format + data,
         false},
        {"noFormat.w64", w64File(data), false},
        {"noData.w64", w64File(format), false},
        {"encoded.w64", w64File(w64Chunk(Wave64FileHandler::kFormat, pcmFormat(0x55, 2, 44100, 16)) + data),
         false},
        {"zeroSize.w64", w64File(withSize(Wave64FileHandler::kJunk, 0, "") + format + data), false},
        {"smallSize.w64",
         w64File(withSize(Wave64FileHandler::kJunk, 8, std::string(16, '\0')) + format + data), false},
        {"negativeSize.w64",
         w64File(withSize(Wave64FileHandler::kJunk, -48, std::string(8, '\0')) + format + data), false},
        {"hugeJunk.w64", w64File(withSize(Wave64FileHandler::kJunk, INT64_MAX, "") + format + data), false},
        {"hugeFormat.w64",
         w64File(withSize(Wave64FileHandler::kFormat, INT64_MAX - 3, pcmFormat(1, 2, 44100, 16)) + data),
         false},
        {"hugeData.w64", w64File(format + withSize(Wave64FileHandler::kData, INT64_MAX, samples)), true},
        {"negativeData.w64", w64File(format + withSize(Wave64FileHandler::kData, -1, samples)), false},
        {"markerCount.w64", w64File(format + w64Chunk(Wave64FileHandler::kMarker, manyMarkers) + data), true},
        {"markerTrailing.w64", w64File(format + w64Chunk(Wave64FileHandler::kMarker, longTrailing) + data),
         true},
        {"shortMarker.w64",
         w64File(format +
                 withSize(Wave64FileHandler::kMarker, 26, std::string("\x05\x00", 2) + std::string(6, '\0')) +
                 data),
         true},
        {"truncated.w64", w64File(format + data).substr(0, 70), false},
        // The format may follow the samples, also with another chunk between them.
        {"dataBeforeFormat.w64", w64File(data + format), true},
        {"dataThenUnknownThenFormat.w64",
         w64File(data +
                 withSize(Wave64FileHandler::Guid{{0x5A, 0x5A, 0x5A, 0x5A}}, 32, std::string(8, '\0')) +
                 format),
         true},
        {"riffSizeWrong.w64",
         guidText(Wave64FileHandler::kRiff) + le(3, 8) + guidText(Wave64FileHandler::kWave) + format + data,
         true},
    };
    openEach(cases, [&](const CraftedFile& c, AudioFile& file) {
        const int64 frameSize = file.getFrameSize();
        // Checked before the division below, which a frame size of 0 would crash.
        ASSERT_GT(frameSize, 0);
        EXPECT_EQ(file.getFrameCount(), int64(samples.size()) / frameSize);
        // The frames reported must end inside the file. For hugeData.w64 the samples start at 40 +
        // 40 + 24 = 104, and 104 + 400 is exactly the file's 504 bytes.
        EXPECT_LE(file.getFrameCount() * frameSize + file.getHandler()->getDataOffset(),
                  int64(c.bytes.size()));
        EXPECT_TRUE(readFrames(folder.nativeOf(c.name)) == samples);
        // The crafted marker chunks hold one entry at most, whatever their count says.
        EXPECT_LE(file.getLoopCount(), 1);
    });
}

// sox's Wave64 files read sample-exact against sox's own decoding, and finishing one keeps its
// chunks in their order.
TEST_F(Wave64Test, soxWrittenFilesReadSampleExactAndKeepTheirChunks) {
    struct Case {
        const char* name;
        std::vector<std::string> encoding;
        int channels;
        int bits;
        // False where sox's decoding differs from the stored samples, so the stored bytes serve as
        // the reference instead.
        bool soxDecodesExactly;
    };
    const std::vector<Case> cases = {
        {"sox16.w64", {"-b", "16"}, 2, 16, true},
        {"sox24.w64", {"-b", "24"}, 1, 24, true},
        {"soxFloat.w64", {"-e", "floating-point", "-b", "32"}, 2, 32, false},
        {"sox8.w64", {"-b", "8", "-e", "unsigned-integer"}, 3, 8, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.nativeOf(c.name);
        // With -n sox takes no input file and makes the sound itself: a 440 Hz sine of 0.02
        // seconds, about 882 frames at 44100 Hz.
        std::vector<std::string> argv = {"sox", "-V1", "-n", "-r", "44100", "-c", std::to_string(c.channels)};
        argv.insert(argv.end(), c.encoding.begin(), c.encoding.end());
        argv.insert(argv.end(), {"-t", "w64", path, "synth", "0.02", "sine", "440"});
        const ToolRun run = runTool(argv);
        ASSERT_TRUE(run.started) << "sox is not installed: run scripts/setup";
        ASSERT_EQ(run.exitCode, 0) << run.output;
        std::string error;
        // The decoding and the raw bytes are both taken before the file is opened here, so they
        // show what sox wrote and can reveal any change that opening makes.
        const std::string decoded = soxDecoding(path, error);
        ASSERT_TRUE(error.empty()) << error;
        const std::string before = readNative(path);
        AudioChunkWalk walkBefore;
        ASSERT_TRUE(walkAudioChunks(path, walkBefore));
        auto file = waveFileAt(path, false);
        ASSERT_EQ(file->getStatus(), 0);
        EXPECT_EQ(file->getChannelCount(), c.channels);
        EXPECT_EQ(file->getSampleSize(), c.bits);
        // sox's own float decoding is not the identity; the float case compares with the payload.
        const AudioChunk* data = walkBefore.find("data");
        ASSERT_NE(data, nullptr);
        const std::string payload = readChunkPayload(path, *data);
        const std::string& expected = c.soxDecodesExactly ? decoded : payload;
        EXPECT_TRUE(readFrames(path) == expected);
        EXPECT_TRUE(readNative(path) == before) << "opening wrote the file";

        EXPECT_TRUE(file->getHandler()->updateHeader());
        AudioChunkWalk walkAfter;
        ASSERT_TRUE(walkAudioChunks(path, walkAfter));
        // sox's own chunk list is the measure here, not the layout of new files: a finish must
        // neither add the marker and junk chunks nor reorder what it finds.
        EXPECT_EQ(walkAfter.ids(), walkBefore.ids());
        EXPECT_TRUE(readFrames(path) == expected);
        // sox decodes the finished file again and must get the same result, so the new header is
        // judged by the tool that wrote the file and not only by this reader.
        const std::string again = soxDecoding(path, error);
        EXPECT_TRUE(error.empty()) << error;
        EXPECT_TRUE(again == decoded);
    }
}

// An iXML document larger than the room before "data" is left out: the finish says so, the riff
// size is still right, the attributes stay, and the file passes the tools.
TEST_F(Wave64Test, anIXmlDocumentTooLargeForItsReserveIsLeftOutAndReported) {
    WaveSpec spec;
    spec.ixml = true;
    const std::string path = folder.nativeOf("large.w64");
    const std::string samples = sampleBytes(spec, 200);
    ASSERT_TRUE(writeWave64(path, spec, samples));
    auto file = waveFileAt(path, false);
    ASSERT_EQ(file->getStatus(), 0);
    // Three times the whole reserve in text alone, so the document cannot fit however little its
    // markup adds.
    const std::string project(3 * size_t(Wave64FileHandler::kMinIXmlReserve), 'p');
    file->setIntAttribute(kChunkIXML, 1, false);
    file->setTextAttribute(kAudioBWFDescription, project.c_str(), false);
    // False reports the document that was left out, not a failed finish: the checks below find a
    // valid file with all its samples.
    EXPECT_FALSE(file->getHandler()->updateHeader());
    String kept;
    EXPECT_TRUE(file->getTextAttribute(kAudioBWFDescription, kept));
    EXPECT_TRUE(std::string(kept.text8()) == project);
    AudioChunkWalk walk;
    EXPECT_TRUE(checkAudioFile(path, expectedOf(spec, 200), walk));
    // No iXML chunk may remain at all, neither a cut-off document nor an earlier one that no
    // longer matches the attributes.
    EXPECT_EQ(walk.find("iXML"), nullptr);
    EXPECT_TRUE(readFrames(path) == samples);
}

// Files with "bext" and iXML after "data" (older writers) read; finishing one keeps the iXML
// there when no filler before "data" takes it, moves it before "data" when one does, and cuts
// trailing fillers.
TEST_F(Wave64Test, metadataAfterTheSamplesReadsAndStaysWhenNothingBeforeTakesIt) {
    const std::string samples(400, '\x33');
    const std::string ixml =
        "<?xml version=\"1.0\"?><BWFXML><NOTE>after</NOTE><PROJECT>old</PROJECT></BWFXML>";
    const std::string format = w64Chunk(Wave64FileHandler::kFormat, pcmFormat(1, 2, 48000, 16));
    struct Case {
        const char* name;
        std::string before;
        std::vector<std::string> idsAfter;
    };
    // Without a filler before "data" the iXML has to stay behind the samples. The 4096-byte junk
    // payload has room for it, so there it moves forward and the rest of the room stays junk. In
    // both lists the 64-byte junk at the end of the file is gone.
    const std::vector<Case> cases = {
        {"after.w64", "", {"fmt ", "data", "iXML"}},
        {"room.w64",
         w64Chunk(Wave64FileHandler::kJunk, std::string(4096, '\0')),
         {"fmt ", "iXML", "junk", "data"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = w64File(format + c.before + w64Chunk(Wave64FileHandler::kData, samples) +
                                          w64Chunk(Wave64FileHandler::kIXml, ixml) +
                                          w64Chunk(Wave64FileHandler::kJunk, std::string(64, '\0')));
        auto file = open(c.name, bytes);
        ASSERT_EQ(file->getStatus(), 0);
        EXPECT_EQ(file->getFrameCount(), 100);
        String project;
        EXPECT_TRUE(file->getTextAttribute(kMediaProjectName, project));
        // The project name is stored only in the iXML after the samples, so reading it shows that
        // parsing goes on past "data".
        EXPECT_STREQ(project.text8(), "old");
        file->setIntAttribute(kChunkIXML, 1, false);
        EXPECT_TRUE(file->getHandler()->updateHeader());
        AudioChunkWalk walk;
        const std::string path = folder.nativeOf(c.name);
        ASSERT_TRUE(walkAudioChunks(path, walk));
        EXPECT_EQ(walk.ids(), c.idsAfter);
        EXPECT_TRUE(readFrames(path) == samples);
        const AudioChunk* chunk = walk.find("iXML");
        ASSERT_NE(chunk, nullptr);
        // Whether it stayed or moved, the document must still carry the project name it was read
        // with.
        EXPECT_NE(readChunkPayload(path, *chunk).find("old"), std::string::npos);
    }
}

// While a take is written, the sizes-only update leaves a file that opens with its frames.
TEST_F(Wave64Test, sizesOnlyUpdatesKeepTheFramesWritten) {
    WaveSpec spec;
    const std::string path = folder.nativeOf("live.w64");
    auto file = waveFileAt(path, true);
    applySpec(*file, spec);
    AudioStreamHandle* stream = file->createDataStream(3);
    ASSERT_NE(stream, nullptr);
    const std::string samples = sampleBytes(spec, 256);
    ASSERT_EQ(stream->write(256, samples.data()), 256);
    // The sizes are written through the byte stream the open data stream is using. The cast is
    // needed because createDataStream returns the base type, which is not where the test gets that
    // stream from.
    ASSERT_TRUE(file->getHandler()->updateSizes(*static_cast<AudioFileDataStream*>(stream)->getByteStream()));
    // The file is read while the stream is still open, so this is what would be left on disk if
    // the recording stopped here.
    const std::string whileWriting = readNative(path);
    EXPECT_EQ(le64At(whileWriting, 16), whileWriting.size());
    AudioChunkWalk walk;
    EXPECT_TRUE(walkAudioChunks(path, walk, AudioChunkRules{true}));
    EXPECT_EQ(walk.frames(), 256);
    EXPECT_TRUE(stream->close());
    stream->release();
    EXPECT_TRUE(readFrames(path) == samples);
}

// A rate near the top of the 32-bit field survives a finish (rewriting it as 0 would make the
// file unreadable), and its byte rate saturates instead of wrapping.
TEST_F(Wave64Test, aFinishKeepsEveryRateTheFieldHolds) {
    // The top bit is set, so the value would be negative as a signed 32-bit number. Times 4 bytes
    // a frame it is about 16.3 billion, far more than the 32-bit byte rate field can hold.
    const uint32_t rate = 0xF300AC44u;
    const std::string format = le(1, 2) + le(2, 2) + le(rate, 4) + le(0, 4) + le(4, 2) + le(16, 2);
    const std::string bytes = w64File(w64Chunk(Wave64FileHandler::kFormat, format) +
                                      w64Chunk(Wave64FileHandler::kData, std::string(400, '\x55'), false));
    auto file = open("rate.w64", bytes);
    ASSERT_EQ(file->getStatus(), 0);
    EXPECT_TRUE(file->saveChanges(true));
    const std::string finished = readNative(folder.nativeOf("rate.w64"));
    // The format payload starts at 64, after two 2-byte fields comes the rate at 68 and then the
    // byte rate at 72. The latter was 0 in the crafted file, so its highest value must come from
    // the finish.
    EXPECT_EQ(finished.substr(68, 4), le(rate, 4));
    EXPECT_EQ(finished.substr(72, 4), le(0xFFFFFFFFu, 4));
    auto again = waveFileAt(folder.nativeOf("rate.w64"), false);
    EXPECT_EQ(again->getStatus(), 0);
    EXPECT_EQ(again->getFrameCount(), 100);
}

// A finish that finds the file broken before "data", or without "fmt ", answers false and leaves
// every byte as it was: the loops are not written into a file it cannot finish.
TEST_F(Wave64Test, aFinishThatFailsLeavesTheFileAsItWas) {
    const std::string samples(400, '\x33');
    const std::string format = w64Chunk(Wave64FileHandler::kFormat, pcmFormat(1, 2, 48000, 16));
    // The count of 1 with four zeroed entries gives the file loop room and one loop, which is
    // cleared below before the new one is added.
    const std::string markers = w64Chunk(Wave64FileHandler::kMarker, le(1, 4) + std::string(4 * 32, '\0'));
    const std::string junk = w64Chunk(Wave64FileHandler::kJunk, std::string(16, '\0'));
    const std::string bytes =
        w64File(format + markers + junk + w64Chunk(Wave64FileHandler::kData, samples, false));
    // 40 bytes of file header, 40 of format and 160 of padded markers put the junk chunk at 240.
    const size_t junkAt = 40 + format.size() + markers.size();
    struct Case {
        const char* name;
        size_t at;
        std::string replacement;
    };
    // The first case overwrites the junk chunk's size, 16 bytes into it, with 8, less than its own
    // header. The second turns the format chunk's id into junk, so the chunks can still be walked
    // but no format is found.
    const std::vector<Case> cases = {
        {"brokenBeforeData.w64", junkAt + 16, le(8, 8)},
        {"formatGone.w64", 40, guidText(Wave64FileHandler::kJunk)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is opened while it is still whole and damaged only afterwards, so the header
        // parses and the finish is the first to meet the damage.
        auto file = open(c.name, bytes);
        ASSERT_EQ(file->getStatus(), 0);
        file->clearLoops();
        ASSERT_TRUE(file->addLoop(10, 20));
        std::string changed = bytes;
        changed.replace(c.at, c.replacement.size(), c.replacement);
        writeNative(folder.nativeOf(c.name), changed);
        EXPECT_FALSE(file->getHandler()->updateHeader());
        // In the first case the marker chunk lies before the broken one. A finish that wrote the
        // loop while still walking the chunks would have changed it by the time it met the damage,
        // and this comparison would show it.
        EXPECT_TRUE(readNative(folder.nativeOf(c.name)) == changed);
    }
}
