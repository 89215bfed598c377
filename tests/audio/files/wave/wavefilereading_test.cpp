// Reading Wave, RF64 and Broadcast Wave files: format, frames, padding, metadata chunks, and
// files that are unfinished, cut short or crafted, which open with the frames really present or
// as unreadable, and are never written by opening.
#include "sequencer/audio/files/audiofileattributes.h"
#include "sequencer/audio/files/wave/wavefilehandler.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/values/cmrational.h"
#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/files/ffiletype.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/model/media/imediaattributes.h"
#include "sequencer/model/media/pattributes.h"
#include "tests/audio/files/wave/wavefoldertest.h"
#include "tests/audio/wave64testing.h"
#include "tests/audio/wavetesting.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

using namespace AudioFileAttributes;

namespace {

class WaveReadingTest : public WaveFolderTest {
protected:
    WaveReadingTest() : WaveFolderTest("waveread") {}
    void SetUp() override {
        // The Wave support is set up before the base fixture and so before a test opens its first
        // file.
        useWaveFiles();
        WaveFolderTest::SetUp();
    }
};

// The fallback tells a missing attribute from a stored one: the value goes in preset, and -12345
// coming back means the key was not there. Tests such as the pad byte one expect exactly that
// number.
int64 waveReadingIntOf(AudioFile& file, const char8* key, int64 fallback = -12345) {
    int64 value = fallback;
    file.getIntAttribute(key, value);
    return value;
}

// A missing attribute and an empty text both come back as "", so a test that must tell them apart
// needs hasAttribute.
std::string waveReadingTextOf(AudioFile& file, const char8* key) {
    String text;
    file.getTextAttribute(key, text);
    return std::string(text.text8());
}

// Makes a chunk of 24 bytes, 8 of header and 16 of format, with 4 bytes to a frame. Tests that
// count offsets or frames by hand rely on both numbers.
std::string stereoFormat() {
    return riffChunk("fmt ", pcmFormat(1, 2, 44100, 16));
}

// Builds the long form of the format chunk, where the tag 0xFFFE moves the real sample format into
// the extension. Its 22 bytes are 2 for the valid bits, 4 for the mask, 2 for the subformat and 14
// fixed ones that complete the 16-byte subformat id.
std::string extensibleFormat(int channels, int bits, uint32_t mask, int subformat) {
    const int align = channels * bits / 8;
    // The length 14 has to be given, since the literal starts with a zero byte and would otherwise
    // become an empty string.
    std::string ext = le(bits, 2) + le(mask, 4) + le(subformat, 2) +
                      std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
    return riffChunk("fmt ", le(0xFFFE, 2) + le(channels, 2) + le(48000, 4) + le(48000 * align, 4) +
                                 le(align, 2) + le(bits, 2) + le(22, 2) + ext);
}

} // namespace

TEST_F(WaveReadingTest, theSnifferKnowsTheFourForms) {
    struct Case {
        std::string bytes;
        int32 type; // -1: none
    };
    // The size field says 100 although the buffers hold 16 bytes or fewer, so detection goes by
    // the ids and not by that size. "WAVEfm" stops two bytes short of a whole chunk id and gives
    // no type.
    const std::vector<Case> cases = {
        {"RIFF" + le(100, 4) + "WAVEfmt ", WaveFileHandler::kWaveFile},
        {"RIFF" + le(100, 4) + "WAVEbext", WaveFileHandler::kBroadcastWaveFile},
        {"RF64" + le(100, 4) + "WAVEds64", WaveFileHandler::kRF64WaveFile},
        {"RIFF" + le(100, 4) + "WAVEJUNK", WaveFileHandler::kWaveFile}, // as this program writes them
        {"RIFF" + le(100, 4) + "WAVELIST", -1},
        {"RIFF" + le(100, 4) + "AVI fmt ", -1},
        {"RIFF" + le(100, 4) + "WAVEfm", -1},
        {"XIFF" + le(100, 4) + "WAVEfmt ", -1},
    };
    for (const Case& c : cases) {
        FFileType* type = WaveFileHandler::detectWaveFile(c.bytes.data(), int32(c.bytes.size()));
        // Pointers are compared, so detection must hand out the very object that getWaveFileType
        // returns and not an equal one.
        EXPECT_EQ(type, c.type < 0 ? nullptr : WaveFileHandler::getWaveFileType(c.type)) << c.bytes;
    }
    // The index one past the four forms gives null instead of reading beyond them.
    EXPECT_EQ(WaveFileHandler::getWaveFileType(4), nullptr);
    EXPECT_EQ(String(WaveFileHandler::getWaveFileType(1)->getDescription()), String(u"Broadcast Wave File"));
}

// Padding is found by walking both ways: an odd chunk without pad byte reads as well as one with.
TEST_F(WaveReadingTest, oddChunksReadWithAndWithoutPadBytes) {
    struct Case {
        const char* name;
        bool pad;
        // The value expected in the force-alignment attribute: 1 when pad bytes were found, or the
        // helper's fallback when the attribute is not set.
        int64 alignment;
    };
    const std::string data = std::string(400, '\x11');
    for (const Case& c : {Case{"padded.wav", true, 1}, Case{"unpadded.wav", false, -12345}}) {
        SCOPED_TRACE(c.name);
        // The payloads of 3 and 5 bytes are both odd, so a wrong guess about padding puts the next
        // chunk id one byte off. With the samples last, their offset is the file size less 400: 70
        // with pad bytes and 68 without.
        const std::string bytes = riffFile(stereoFormat() + riffChunk("umid", "odd", c.pad) +
                                           riffChunk("ovwf", "xyzzy", c.pad) + riffChunk("data", data));
        auto file = open(c.name, bytes);
        EXPECT_EQ(file->getStatus(), 0);
        EXPECT_EQ(file->getFrameCount(), 100);
        EXPECT_EQ(file->getHandler()->getDataOffset(), int64(bytes.size() - data.size()));
        EXPECT_EQ(waveReadingIntOf(*file, WaveFileHandler::kAudioWAVForceAlignment), c.alignment);
    }
}

// Unfinished and cut-short files report the frames on disk; opening corrects memory only. A chunk
// found where the "data" chunk's size ends confirms that size: the samples end there, also when
// the format chunk only follows them, and that chunk's bytes never read as samples.
TEST_F(WaveReadingTest, unfinishedAndShortFilesReportTheFramesPresent) {
    struct Case {
        const char* name;
        std::string bytes;
        int64 frames;
    };
    // 1000 bytes at 4 bytes a frame, hence the 250 in most of the cases. The byte 0x22 also cannot
    // be taken for one of the chunk ids used here.
    const std::string samples(4 * 250, '\x22');
    // Added after riffFile has closed the file, so it lies beyond the RIFF size, and its bytes
    // form no readable chunk id.
    const std::string garbage(40, '\x01');
    // The start of an RF64 file whose size table gives dataSize bytes of samples.
    const auto rf64 = [](uint64_t dataSize) {
        // Just the data size is filled in. The RIFF size and the frame count stay 0, so a reader
        // cannot lean on them.
        return "RF64" + le(0xFFFFFFFF, 4) + "WAVE" +
               riffChunk("ds64", le(0, 8) + le(dataSize, 8) + le(0, 8) + le(0, 4));
    };
    // In RF64 this 32-bit size is a marker that sends the reader to the "ds64" chunk for the real
    // one.
    const std::string rf64Data = "data" + le(0xFFFFFFFF, 4);
    // What follows the stated size decides. In staleSize the size 400 ends among sample bytes, so
    // it is not believed and the remaining 600 bytes count too. In emptyData a LIST header stands
    // right where the size 0 ends, so 0 frames is the true answer, while zeroSize has samples
    // there and gives 250. In partialFrame 1002 bytes are present and the last two, half a frame,
    // are dropped.
    const std::vector<Case> cases = {
        {"zeroSize.wav", riffFile(stereoFormat() + "data" + le(0, 4) + samples), 250},
        {"cutShort.wav", riffFile(stereoFormat() + "data" + le(4000, 4) + samples), 250},
        {"partialFrame.wav", riffFile(stereoFormat() + "data" + le(4000, 4) + samples + "\x01\x02"), 250},
        {"staleSize.wav", riffFile(stereoFormat() + "data" + le(400, 4) + samples), 250},
        {"trailingChunk.wav",
         riffFile(stereoFormat() + riffChunk("data", samples) + riffChunk("LIST", "INFOabcd")), 250},
        {"emptyChunkAfterData.wav",
         riffFile(stereoFormat() + riffChunk("data", samples) + riffChunk("LIST", "") +
                  riffChunk("iXML", "<BWFXML/>")),
         250},
        {"emptyData.wav", riffFile(stereoFormat() + riffChunk("data", "") + riffChunk("LIST", "INFOabcd")),
         0},
        {"emptyDataThenAnother.wav",
         riffFile(stereoFormat() + riffChunk("data", "") + riffChunk("data", samples)), 0},
        {"emptyDataThenFormat.wav", riffFile(stereoFormat() + riffChunk("data", "") + stereoFormat()), 0},
        {"rf64NoSizeYet.wav", rf64(0) + stereoFormat() + rf64Data + samples, 250},
        {"rf64StaleSize.wav", rf64(400) + stereoFormat() + rf64Data + samples, 250},
        {"rf64CutShort.wav", rf64(4000) + stereoFormat() + rf64Data + samples, 250},
        {"dataBeforeFormat.wav", riffFile(riffChunk("data", samples) + stereoFormat()), 250},
        {"dataBeforeFormatThenGarbage.wav", riffFile(riffChunk("data", samples) + stereoFormat()) + garbage,
         250},
        {"dataBeforeListAndFormat.wav",
         riffFile(riffChunk("data", samples) + riffChunk("LIST", "INFOabcd") + stereoFormat()), 250},
        {"emptyDataBeforeFormat.wav", riffFile(riffChunk("data", "") + stereoFormat()), 0},
        {"rf64DataBeforeFormat.wav", rf64(samples.size()) + rf64Data + samples + stereoFormat(), 250},
        {"chunkAfterDataThenGarbage.wav",
         riffFile(stereoFormat() + riffChunk("data", samples) + riffChunk("iXML", "<BWFXML/>")) + garbage,
         250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto file = open(c.name, c.bytes);
        EXPECT_EQ(file->getStatus(), 0);
        EXPECT_EQ(file->getFrameCount(), c.frames);
        // The file is read again through its path. For the cases with 0 frames the expected part
        // is an empty string.
        EXPECT_TRUE(readFrames(folder.nativeOf(c.name)) == samples.substr(0, size_t(c.frames) * 4));
        // Without the forced repair there is nothing to save, even though the sizes in memory may
        // differ from those in the header. The byte comparison below then covers both the opening
        // and this call.
        EXPECT_FALSE(file->saveChanges(false));
        EXPECT_TRUE(readNative(folder.nativeOf(c.name)) == c.bytes);
    }
}

TEST_F(WaveReadingTest, theRepairOfAnUnfinishedHeaderHappensOnlyWhenAsked) {
    const std::string samples(4 * 250, '\x22');
    const std::string path = folder.nativeOf("repair.wav");
    // The header says 0 bytes of samples while 1000 follow it, as in a recording that was never
    // finished.
    auto file = open("repair.wav", riffFile(stereoFormat() + "data" + le(0, 4) + samples));
    EXPECT_TRUE(file->saveChanges(true));
    const std::string repaired = readNative(path);
    // The RIFF size leaves out its own 8 bytes. It is taken from the repaired file's length, so
    // the test does not fix whether the repair makes the file longer.
    EXPECT_EQ(repaired.substr(4, 4), le(repaired.size() - 8, 4));
    // The data size field lies at 40: 12 bytes of RIFF header, 24 of format chunk and 4 of the
    // "data" id.
    EXPECT_EQ(repaired.substr(40, 4), le(1000, 4));
    EXPECT_TRUE(readFrames(path) == samples);
}

TEST_F(WaveReadingTest, extensibleFormatsGiveArrangementAndSampleFormat) {
    struct Case {
        const char* name;
        int channels, bits;
        uint32_t mask;
        int subformat;
        int32 sampleFormat;
        uint32_t expectedMask;
    };
    // Masks 31 and 47 share bits 0 to 3 and differ in the fifth speaker, bit 4 or bit 5. Both are
    // expected to become 271, the same four bits plus bit 8. The pcm32 and float32 rows differ in
    // the subformat alone, which must decide between sample formats 1 and 2.
    const std::vector<Case> cases = {
        {"fiveMask31.wav", 5, 16, 31, 1, 1, 271},  {"fiveMask47.wav", 5, 16, 47, 1, 1, 271},
        {"pcm32.wav", 2, 32, 3, 1, 1, 3},          {"float32.wav", 2, 32, 3, 3, 2, 3},
        {"sixFloat.wav", 6, 32, 0x3F, 3, 2, 0x3F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int align = c.channels * c.bits / 8;
        auto file = open(c.name, riffFile(extensibleFormat(c.channels, c.bits, c.mask, c.subformat) +
                                          riffChunk("data", std::string(align * 10, '\0'))));
        EXPECT_EQ(file->getStatus(), 0);
        EXPECT_EQ(file->getChannelCount(), c.channels);
        EXPECT_EQ(file->getSampleFormat(), c.sampleFormat);
        EXPECT_EQ(file->getFrameCount(), 10);
        ASpeakerArrangement arrangement;
        file->getSpeakerArrangement(arrangement);
        EXPECT_EQ(arrangement.getChannelMask(), c.expectedMask);
        // Searching backwards from position 0 can match at the start only, so this asks whether
        // the text begins with that word. The rest of the text is left open.
        EXPECT_EQ(waveReadingTextOf(*file, WaveFileHandler::kAudioInfo).rfind("Configuration: ", 0), 0u);
    }
}

// A channel mask that does not fit the channel count gives the file the default arrangement of its
// count, which the project then stores with the file.
TEST_F(WaveReadingTest, aMaskThatDoesNotFitGivesTheDefaultArrangement) {
    struct Case {
        const char* name;
        int channels;
        uint32_t mask;
        uint32_t expectedMask;
    };
    // A mask fits when it has as many bits as the file has channels. 0x3 names two speakers for
    // six channels, and 0 names none for two, so both are replaced: by 0x3F for six and 0x3 for
    // two.
    const std::vector<Case> cases = {
        {"sixMaskStereo.wav", 6, 0x3, 0x3F},
        {"stereoNoMask.wav", 2, 0, 0x3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto file = open(c.name, riffFile(extensibleFormat(c.channels, 16, c.mask, 1) +
                                          riffChunk("data", std::string(2 * c.channels * 10, '\0'))));
        ASSERT_EQ(file->getStatus(), 0);
        EXPECT_EQ(file->getChannelCount(), c.channels);
        EXPECT_TRUE(file->hasAttribute(kAudioChannelList));
        ASpeakerArrangement arrangement;
        file->getSpeakerArrangement(arrangement);
        EXPECT_EQ(arrangement.getChannelMask(), c.expectedMask);
        // An arrangement that was chosen by default is not described in the info text, unlike one
        // read from a fitting mask.
        EXPECT_EQ(waveReadingTextOf(*file, WaveFileHandler::kAudioInfo), "");
        FAttributes stored;
        ASSERT_TRUE(file->storeAttributes(stored));
        // The arrangement is stored in place of the plain channel count, since the count follows
        // from it.
        EXPECT_TRUE(stored.contains("SpeakerArr"));
        EXPECT_FALSE(stored.contains("Channels"));
    }
}

TEST_F(WaveReadingTest, acidAndSliceChunksGiveMusicalAttributesAndHitpoints) {
    // Packs the 24 bytes of an "acid" chunk. The denominator comes before the numerator, both in
    // the payload and in the parameters, which is easy to swap when adding a case.
    auto acid = [](uint32_t flags, uint32_t root, uint32_t beats, int denominator, int numerator,
                   float tempo) {
        std::string tempoBytes(4, '\0');
        // Copies the float's bytes as they lie in memory, which matches the little-endian file on
        // a little-endian machine.
        std::memcpy(tempoBytes.data(), &tempo, 4);
        return riffChunk("acid", le(flags, 4) + le(root, 4) + le(0, 4) + le(beats, 4) + le(denominator, 2) +
                                     le(numerator, 2) + tempoBytes);
    };
    // Packs a 28-byte head (4 + 4 + 20) and then 32 bytes for each slice, with the position 8
    // bytes into the slice. The count is passed apart from the positions so that a test can make
    // the two disagree.
    auto strc = [](uint32_t count, const std::vector<uint32_t>& positions) {
        std::string payload = le(28, 4) + le(count, 4) + std::string(20, '\0');
        for (uint32_t position : positions)
            payload += le(2, 4) + le(0, 4) + le(position, 4) + le(0, 4) + le(1, 4) + le(0, 4) + le(0, 2) +
                       le(0, 2) + le(0, 4);
        return riffChunk("strc", payload);
    };
    const std::string data = riffChunk("data", std::string(400, '\0'));
    {
        // The root note 57 is 4 * 12 + 9 and so reads as key 9, without its octave. 16 beats in
        // 4/4 make the 4 bars of the info text.
        auto file = open("acid.wav", riffFile(stereoFormat() + acid(2, 57, 16, 4, 4, 128) +
                                              strc(1000000, {0, 480, 960}) + data));
        EXPECT_EQ(file->getStatus(), 0);
        EXPECT_EQ(waveReadingIntOf(*file, WaveFileHandler::kTempoSync), 1);
        EXPECT_EQ(waveReadingIntOf(*file, IMediaAttributes::kMusicalRootKey), 9);
        EXPECT_EQ(waveReadingIntOf(*file, WaveFileHandler::kMusicalBeats), 16);
        EXPECT_EQ(waveReadingTextOf(*file, WaveFileHandler::kAudioInfo), "ACID: 4/4 - 128 bpm- 4 bars");
        // The count claims a million entries; the chunk holds three.
        auto* list =
            dynamic_cast<CmLinkedList*>(file->getObjectAttribute(WaveFileHandler::kAudioHitpointList));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->count(), 3);
        // Hitpoints follow a change of the sample rate: the second one lies at 480 for 44100, so
        // at 88200 it has to start at 960. The list fetched before the change is the one looked at
        // after it.
        file->setSampleRate(88200);
        auto* second = dynamic_cast<TolMedia::PAttributes*>(list->at(1));
        ASSERT_NE(second, nullptr);
        double start = 0;
        EXPECT_TRUE(getFloatAttribute(*second, WaveFileHandler::kAudioMarkerStart, start));
        EXPECT_EQ(start, 960.0);
    }
    {
        // Here the slices come before "acid", and the time signature is 0/0. The signature
        // attribute falls back to 4/4, while the text shows the 0/0 that was read and leaves out
        // the bars, which would need a division by the numerator.
        auto file = open("noNumerator.wav",
                         riffFile(stereoFormat() + strc(1, {10}) + acid(0, 60, 6, 0, 0, 500) + data));
        auto* signature =
            dynamic_cast<CmRational*>(file->getObjectAttribute(WaveFileHandler::kMusicalSignature));
        ASSERT_NE(signature, nullptr);
        EXPECT_EQ(signature->getNumerator(), 4);
        EXPECT_EQ(signature->getDenominator(), 4);
        // The tempo of 500 is not taken over: the text shows 120, and no tempo attribute is set
        // further down.
        EXPECT_EQ(waveReadingTextOf(*file, WaveFileHandler::kAudioInfo), "ACID: 0/0 - 120 bpm");
        EXPECT_EQ(file->getObjectAttribute(WaveFileHandler::kAudioHitpointList), nullptr);
        EXPECT_FALSE(file->hasAttribute(WaveFileHandler::kMusicalTempo));
    }
}

// A Wave file keeps no loops: reading one leaves none of the loops the file object held before.
TEST_F(WaveReadingTest, readingAWaveFileLeavesNoLoops) {
    // The path serves to make a file object. The header under test comes from the memory stream
    // below.
    auto file = waveFileAt(folder.nativeOf("looped.wav"), true);
    file->setMaxLoops(2);
    // Must succeed, or the loop count of 0 at the end would hold without the parser having removed
    // anything.
    ASSERT_TRUE(file->addLoop(10, 20));
    const std::string bytes =
        riffFile(riffChunk("fmt ", pcmFormat(1, 1, 44100, 16)) + riffChunk("data", std::string(40, '\0')));
    // The cast is needed because the stream takes a plain pointer. The buffer is declared before
    // the stream and so outlives it.
    FMemoryStream stream(const_cast<char*>(bytes.data()), int32(bytes.size()));
    WaveFileHandler handler(file.get());
    ASSERT_TRUE(handler.parseHeader(stream));
    EXPECT_FALSE(file->supportsLoops());
    EXPECT_EQ(file->getLoopCount(), 0);
}

TEST_F(WaveReadingTest, theFirstBroadcastChunkHolds) {
    auto bext = [](const std::string& description) {
        // The description is the first field, and the zero bytes behind it end the text. Replacing
        // as many bytes as it has keeps the payload at 602.
        std::string payload(602, '\0');
        payload.replace(0, description.size(), description);
        return riffChunk("bext", payload);
    };
    // One chunk stands before the format and one after it, so a parser that simply stored each one
    // would end up with "second".
    auto file = open("twoBext.wav", riffFile(bext("first") + stereoFormat() + bext("second") +
                                             riffChunk("data", std::string(40, '\0'))));
    EXPECT_EQ(file->getStatus(), 0);
    EXPECT_EQ(waveReadingTextOf(*file, kAudioBWFDescription), "first");
    EXPECT_EQ(waveReadingIntOf(*file, kChunkBroadast), 1);
}

TEST_F(WaveReadingTest, rf64UsesTheDs64Sizes) {
    const std::string samples(4 * 300, '\x33');
    // The RIFF size of 1000 is smaller than the real file, which holds 1200 bytes of samples
    // alone. The full 300 frames are still expected, so that field must not limit the reading.
    auto ds64 = [&](uint32_t table) {
        return riffChunk("ds64", le(1000, 8) + le(samples.size(), 8) + le(300, 8) + le(table, 4));
    };
    // The second value claims about four billion table entries, though the chunk ends right after
    // the count. The reader must not go looking for them, and both files have to read alike.
    for (uint32_t table : {0u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(table);
        const std::string bytes = "RF64" + le(0xFFFFFFFF, 4) + "WAVE" + ds64(table) + stereoFormat() +
                                  "data" + le(0xFFFFFFFF, 4) + samples;
        auto file = open("rf64.wav", bytes);
        EXPECT_EQ(file->getStatus(), 0);
        EXPECT_EQ(file->getFrameCount(), 300);
        EXPECT_EQ(waveReadingIntOf(*file, WaveFileHandler::kAudioRF64FileFormat), 1);
        EXPECT_TRUE(readFrames(folder.nativeOf("rf64.wav")) == samples);
    }
}

// An iXML track list read before the "fmt " chunk belongs to the file only when its length is the
// format's channel count: otherwise a stereo file would report (and copies of it would take) the
// speakers of another layout.
TEST_F(WaveReadingTest, anIXmlTrackListBeforeTheFormatKeepsToTheFormatsChannels) {
    // The fixture sets up Wave alone, and half of the cases below are Wave64 files.
    useWave64Files();
    auto tracks = [](std::initializer_list<const char*> functions) {
        std::string list = "<TRACK_LIST>";
        for (const char* function : functions)
            list += std::string("<TRACK><FUNCTION>") + function + "</FUNCTION></TRACK>";
        return "<?xml version=\"1.0\"?><BWFXML>" + list + "</TRACK_LIST></BWFXML>";
    };
    const std::string sixTracks = tracks({"L-5.1", "R-5.1", "C-5.1", "LFE-5.1", "Ls-5.1", "Rs-5.1"});
    // Right stands before left on purpose: the speakers must come out as 2 and then 1, which a
    // default stereo arrangement would not give.
    const std::string twoTracks = tracks({"R-MIX", "L-MIX"});
    const std::string format = pcmFormat(1, 2, 44100, 16);
    const std::string samples(4 * 50, '\x21');
    // The iXML chunk goes first, so its track list is read while the channel count is still
    // unknown and can be checked only once the format arrives.
    auto wave = [&](const std::string& ixml) {
        return riffFile(riffChunk("iXML", ixml) + riffChunk("fmt ", format) + riffChunk("data", samples));
    };
    auto wave64 = [&](const std::string& ixml) {
        return w64File(w64Chunk(Wave64FileHandler::kIXml, ixml) +
                       w64Chunk(Wave64FileHandler::kFormat, format) +
                       w64Chunk(Wave64FileHandler::kData, samples));
    };
    struct Case {
        const char* name;
        std::string bytes;
        // The speaker types expected in order. Empty means that the track list is dropped, and
        // then just the number of speakers is checked.
        std::vector<int32> speakers;
    };
    const std::vector<Case> cases = {
        {"sixBeforeStereo.wav", wave(sixTracks), {}},
        {"sixBeforeStereo.w64", wave64(sixTracks), {}},
        // A list of the right length stays, in its own order.
        {"twoBeforeStereo.wav", wave(twoTracks), {2, 1}},
        {"twoBeforeStereo.w64", wave64(twoTracks), {2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto file = open(c.name, c.bytes);
        ASSERT_EQ(file->getStatus(), 0);
        EXPECT_EQ(file->getChannelCount(), 2);
        EXPECT_EQ(file->getFrameCount(), 50);
        ASpeakerArrangement arrangement;
        file->getSpeakerArrangement(arrangement);
        // Fatal, because the two speakers are then fetched by index.
        ASSERT_EQ(arrangement.getSpeakerCount(), 2);
        if (!c.speakers.empty()) {
            EXPECT_EQ(arrangement.getSpeakerTypeAt(0), c.speakers[0]);
            EXPECT_EQ(arrangement.getSpeakerTypeAt(1), c.speakers[1]);
        }
        // A file made in the format of this one is a stereo file too.
        auto copy = waveFileAt(folder.nativeOf(std::string("copy-") + c.name), true);
        // The channel count and the arrangement are checked separately on the copy, since a
        // leftover six-speaker layout could come along beside a count of 2.
        copy->copyFormatFrom(file.get(), false);
        EXPECT_EQ(copy->getChannelCount(), 2);
        ASpeakerArrangement copied;
        copy->getSpeakerArrangement(copied);
        EXPECT_EQ(copied.getSpeakerCount(), 2);
    }
}

// Crafted headers open as unreadable, or with no more frames than the file holds.
TEST_F(WaveReadingTest, craftedHeadersOpenUnreadableOrWithTheFramesPresent) {
    const std::string samples(400, '\x44');
    // The last field says whether the file should open. In hugeData the size claims 4 GB, but the
    // 400 bytes present make 100 frames. In blockAlignZero the frame size still follows from 2
    // channels of 16 bits, which is 4 bytes. In hugeFormat the chunk's end lies far past the file
    // and would wrap around in 32-bit arithmetic. In truncatedHeader the cut at byte 30 leaves 10
    // of the 16 format bytes.
    const std::vector<CraftedFile> cases = {
        {"notRiff.wav", "JUNK" + le(4, 4) + "WAVE" + stereoFormat() + riffChunk("data", samples), false},
        {"notWave.wav", "RIFF" + le(100, 4) + "AVI " + stereoFormat() + riffChunk("data", samples), false},
        {"noFormat.wav", riffFile(riffChunk("data", samples)), false},
        {"noData.wav", riffFile(stereoFormat()), false},
        {"zeroChannels.wav",
         riffFile(riffChunk("fmt ", pcmFormat(1, 0, 44100, 16)) + riffChunk("data", samples)), false},
        {"zeroRate.wav", riffFile(riffChunk("fmt ", pcmFormat(1, 2, 0, 16)) + riffChunk("data", samples)),
         false},
        {"hugeBits.wav",
         riffFile(riffChunk("fmt ", pcmFormat(1, 2, 44100, 4096)) + riffChunk("data", samples)), false},
        {"double.wav", riffFile(riffChunk("fmt ", pcmFormat(3, 2, 44100, 64)) + riffChunk("data", samples)),
         false},
        {"encoded.wav",
         riffFile(riffChunk("fmt ", pcmFormat(0x55, 2, 44100, 16)) + riffChunk("data", samples)), false},
        {"shortFormat.wav", riffFile(riffChunk("fmt ", "\x01\x00\x02\x00") + riffChunk("data", samples)),
         false},
        {"ds64InRiff.wav",
         riffFile(riffChunk("ds64", std::string(28, '\0')) + stereoFormat() + riffChunk("data", samples)),
         false},
        {"hugeData.wav", riffFile(stereoFormat() + "data" + le(0xFFFFFFFF, 4) + samples), true},
        {"hugeFormat.wav",
         riffFile("fmt " + le(0xFFFFFFF0, 4) + pcmFormat(1, 2, 44100, 16) + riffChunk("data", samples)),
         false},
        {"rf64HugeDs64.wav",
         "RF64" + le(0xFFFFFFFF, 4) + "WAVE" +
             riffChunk("ds64", le(~0ull, 8) + le(~0ull, 8) + le(~0ull, 8) + le(0xFFFFFFFF, 4)) +
             stereoFormat() + "data" + le(0xFFFFFFFF, 4) + samples,
         true},
        {"blockAlignZero.wav",
         riffFile(riffChunk("fmt ", le(1, 2) + le(2, 2) + le(44100, 4) + le(0, 4) + le(0, 2) + le(16, 2)) +
                  riffChunk("data", samples)),
         true},
        {"truncatedHeader.wav", riffFile(stereoFormat()).substr(0, 30), false},
    };
    openEach(cases, [&](const CraftedFile& c, AudioFile& file) {
        const int64 frameSize = file.getFrameSize();
        // With a frame size of 0 the two checks below would hold for whatever frame count the file
        // reported.
        ASSERT_GT(frameSize, 0);
        // The frames must end inside the file. For hugeData that is 100 * 4 + 44 = 444, exactly
        // its length.
        EXPECT_LE(file.getFrameCount() * frameSize + file.getHandler()->getDataOffset(),
                  int64(c.bytes.size()));
        // Reading has to deliver as many bytes as the frame count promises, so the count is not
        // merely small enough but true.
        EXPECT_EQ(readFrames(folder.nativeOf(c.name)).size(), size_t(file.getFrameCount() * frameSize));
    });
}

// A take cut off by SIGKILL while it was written: the file opens with at least the frames of its
// last sizes-only update, and opening leaves it byte-identical.
TEST_F(WaveReadingTest, aKilledRecordingOpensWithTheFramesOnDisk) {
    const std::string path = folder.nativeOf("killed.wav");
    WaveSpec spec;
    spec.bext = true;
    spec.ixml = true;
    // The same block is written again and again, so the samples can be checked later without
    // knowing how many blocks reached the disk.
    const std::string block = sampleBytes(spec, 480);
    // Made before the fork so that both processes hold it. The child reports header updates
    // through it, and the parent waits on them instead of on a timer.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    // The child runs no test assertions, because a failed one would return into the rest of the
    // test run in a second process. It leaves through _exit, which skips the exit handlers and
    // buffered output inherited from the parent.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // If the child kept its own read end open, its writes could not fail once the parent is
        // gone.
        close(ready[0]);
        auto file = waveFileAt(path, true);
        applySpec(*file, spec);
        AudioStreamHandle* stream = file->createDataStream(3);
        if (!stream) _exit(1);
        auto* data = static_cast<AudioFileDataStream*>(stream);
        // Bounded, so that a parent that failed early leaves no child filling the disk.
        for (int i = 0; i < 2000; i++) {
            if (stream->write(480, block.data()) != 480) _exit(2);
            if (i % 10 == 9) {
                // The sizes are updated every ten blocks, 4800 frames, and before the count is
                // sent. A number the parent receives is therefore already in the header.
                file->getHandler()->updateSizes(*data->getByteStream());
                // Tells the parent how many frames the header holds now.
                const int64 frames = file->getFrameCount();
                if (write(ready[1], &frames, sizeof(frames)) != sizeof(frames)) _exit(3);
            }
        }
        // Returning would run the destructors, and the child must not get that far: it waits here
        // until the kill, so the file stays as an interrupted take leaves it.
        for (;;) pause();
    }
    // The parent has to drop its copy of the write end. Otherwise a child that exits early would
    // leave the read below waiting forever instead of returning 0 and failing the test.
    close(ready[1]);
    // Works from its destructor so that a failed assertion, which returns from the test, still
    // ends the child. Waiting after the kill makes sure the process is gone, so the file no longer
    // changes and no zombie stays.
    struct Reaper {
        pid_t pid;
        ~Reaper() {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    };
    int64 updated = 0;
    {
        // Kills the writer however the reads go.
        Reaper reaper{child};
        // Each read replaces the one before, so the fifth count remains: 5 * 10 * 480 = 24000
        // frames. Leaving this scope then kills the writer, before the file is looked at.
        for (int i = 0; i < 5; i++)
            ASSERT_EQ(read(ready[0], &updated, sizeof(updated)), ssize_t(sizeof(updated)));
    }
    close(ready[0]);

    // Taken once the writer is dead and before the file is opened, so a difference later can come
    // only from opening or reading.
    const std::string before = readNative(path);
    auto file = waveFileAt(path, false);
    EXPECT_EQ(file->getStatus(), 0);
    const int64 frames = file->getFrameCount();
    // Not an exact match, because the writer goes on between its fifth message and the kill.
    EXPECT_GE(frames, updated);
    // The frames written after the last size update count as well, since the file's length
    // decides. The division by the 4 bytes of a frame drops a frame the kill cut in half.
    EXPECT_EQ(frames, int64(before.size() - file->getHandler()->getDataOffset()) / 4);
    EXPECT_TRUE(readNative(path) == before);
    const std::string samples = readFrames(path);
    EXPECT_EQ(samples.size(), size_t(frames * 4));
    // Goes through the whole blocks and leaves out a shorter rest at the end. A start that is off
    // by a few bytes, or metadata read as samples, would break the match.
    for (int64 at = 0; at + int64(block.size()) <= int64(samples.size()); at += int64(block.size()))
        ASSERT_TRUE(samples.compare(size_t(at), block.size(), block) == 0) << at;
    // Repeated because the frames have been read since the first comparison, and reading must not
    // write either.
    EXPECT_TRUE(readNative(path) == before);
}
