// The freeze player: how its reader fills the ring from the freeze file along the project's
// pieces (cycle jumps, boundaries a hair below a frame, the speaker mapping of multichannel
// files, refused layouts), how a block comes out of the ring, and its stored forms.
#include "sequencer/audio/graph/disk/pluxopfreezeplayer.h"

#include "sequencer/audio/files/audiofile.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/base/threads/freclaimer.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/model/time/conversion/tcycletransformer.h"
#include "sequencer/model/time/conversion/teternaltoprojecttransformer.h"
#include "sequencer/model/time/transport/itransport.h"
#include "tests/audio/graph/disk/freezetesting.h"
#include "tests/audio/graph/graphengine.h"
#include "tests/audio/graph/storedbusrecord.h"
#include "tests/audio/wavetesting.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace freezetesting;

// Reads [start, start + frames) through the player into n channels; the result and the samples.
struct Read {
    // 0 when the range was read, -1 when the player refused it; a refused range still has its
    // buffers silenced.
    int32 result = 0;
    std::vector<std::vector<float>> channels;
};
// The buffers start at -1, a value no freeze file sample has. Both the file's samples and the
// zeros of a refused read must therefore have been written by the player.
Read readThrough(PluxOpFreezePlayer& player, int64 start, int32 frames, int32 n) {
    Read read;
    read.channels.assign(static_cast<size_t>(n), std::vector<float>(static_cast<size_t>(frames), -1.f));
    std::vector<float*> buffers;
    for (auto& channel : read.channels) buffers.push_back(channel.data());
    read.result = player.readRange(start, frames, n, buffers.data());
    return read;
}

// For tests that call the player's reader without an engine. The transformer is process-wide, so
// it is reset on both sides: a cycle left behind by one test would send the next one's reads to
// other file frames.
class FreezePlayerReading : public ::testing::Test {
protected:
    void SetUp() override { resetTransformer(); }
    void TearDown() override { resetTransformer(); }
    FreezeFiles files;
};

// Reads 64 frames from frame 100 for several pairs of file and requested channel counts. Differing
// counts are refused with -1 and silence, in both directions; equal counts are read straight or
// mapped by speaker type.
TEST_F(FreezePlayerReading, EachLayoutReachesTheRequestedChannelsOrFailsAsSilence) {
    ASpeakerArrangement surround;
    surround.setType(ASpeakerArrangement::k51);
    // The channel's speakers in another order than the file's: L R C Lfe Ls Rs as Rs Ls Lfe C R L.
    ASpeakerArrangement reversed;
    // Walks the 5.1 speakers from last to first, so requested channel 0 is the right surround,
    // which is channel 5 of the file.
    for (int32 k = surround.getSpeakerCount() - 1; k >= 0; --k)
        reversed.appendSpeaker(surround.getSpeakerTypeAt(k));

    struct Case {
        const char* what;
        int32 fileChannels;
        int32 requested;
        const ASpeakerArrangement* speakers; // the player's own, or null
        int32 result;
        std::vector<int32> sourceChannel; // file channel behind each requested one; empty: silence
    };
    // In the mapped row, requested channel 0 at offset 21 must hold 5 x 1000 + 121 = 5121. Without
    // the mapping it would be 121, from file channel 0.
    const Case cases[] = {
        {"mono straight into the buffer", 1, 1, nullptr, 0, {0}},
        {"stereo into the pair of buffers", 2, 2, nullptr, 0, {0, 1}},
        {"six channels through the interleaved block", 6, 6, nullptr, 0, {0, 1, 2, 3, 4, 5}},
        {"six channels mapped by speaker type", 6, 6, &reversed, 0, {5, 4, 3, 2, 1, 0}},
        {"two channels from a mono file", 1, 2, nullptr, -1, {}},
        {"one channel from a stereo file", 2, 1, nullptr, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SharedPtr<AudioFile> file = files.make(c.fileChannels);
        auto* player = new PluxOpFreezePlayer(String("freeze"), file.get());
        // Must come before setupPlayback(), which is where the player takes its speakers. Rows
        // with null keep the arrangement the player was made with.
        if (c.speakers) player->setArrangements(*c.speakers, *c.speakers);
        player->setupPlayback(); // no recorder here: only the speakers are taken
        const Read read = readThrough(*player, 100, 64, c.requested);
        EXPECT_EQ(read.result, c.result);
        for (int32 k = 0; k < c.requested; ++k) {
            const std::vector<float>& got = read.channels[static_cast<size_t>(k)];
            // Steps through offsets 0, 21, 42 and 63, so the first and last frame of the range are
            // both checked.
            for (int32 f = 0; f < 64; f += 21) {
                const float want = c.sourceChannel.empty()
                                       ? 0.f
                                       : sampleAt(c.sourceChannel[static_cast<size_t>(k)], 100 + f);
                ASSERT_EQ(got[static_cast<size_t>(f)], want) << "channel " << k << ", frame " << f;
            }
        }
        player->release();
    }
}

// A range beyond the limit of a single read must be refused as a whole, with silence up to its
// last frame and no partly read start.
TEST_F(FreezePlayerReading, SpanTooLongForOneReadIsSilencedWhole) {
    // One frame more than one read of the file takes. The buffer is only reserved: the pages the
    // probes and the silence touch are all it costs.
    constexpr int32 kTooLong = 0x7FFFFFF + 1;
    // 134,217,728 frames of 4 bytes make 512 MiB, which is why the buffer is mapped rather than
    // allocated and filled.
    const size_t bytes = static_cast<size_t>(kTooLong) * sizeof(float);
    void* memory =
        mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(memory, MAP_FAILED);
    float* buffer = static_cast<float*>(memory);
    const size_t probes[] = {0, kTooLong / 2, kTooLong - 1};
    // A fresh anonymous mapping reads as zero, so without these marks at the start, middle and end
    // the silence check below would pass even if nothing had been written.
    for (size_t f : probes) buffer[f] = -1.f;

    SharedPtr<AudioFile> file = files.make(1);
    auto* player = new PluxOpFreezePlayer(String("freeze"), file.get());
    player->setupPlayback();
    // One channel is requested, so the address of the single pointer serves as the array of
    // channel buffers.
    EXPECT_EQ(player->readRange(0, kTooLong, 1, &buffer), -1);
    for (size_t f : probes) EXPECT_EQ(buffer[f], 0.f) << "frame " << f << " was not read: silence";
    player->release();
    munmap(memory, bytes);
}

// A block that crosses the cycle end must take its remaining frames from the cycle start, and the
// boundary must fall on a whole frame even when the time is slightly below it.
TEST_F(FreezePlayerReading, BlockAcrossACycleJumpIsReadInTwoPiecesOfTheFile) {
    SharedPtr<AudioFile> file = files.make(1);
    auto* player = new PluxOpFreezePlayer(String("freeze"), file.get());
    // At 1000 Hz a time in seconds becomes a frame number by moving the decimal point: 0.1 s is
    // frame 100.
    player->setSampleRate(1000.0);

    struct Case {
        const char* what;
        double left; // seconds at 1000 Hz
        double right;
        int64 start;
        int32 frames;
        std::vector<std::pair<int32, int32>> pieces; // (file frame, count) in order
    };
    // In the second row the cycle covers frames 100 to 200. A block of 40 from 180 has 20 frames
    // left before the end, then continues with 100 to 119. In the third, 0.0999995 s is 99.9995
    // frames; cutting it down to 99 would give pieces of 9 and 11 instead of 10 and 10.
    const Case cases[] = {
        {"no cycle: one piece", 0.0, 0.0, 180, 40, {{180, 40}}},
        {"the jump inside the block continues at the cycle start", 0.1, 0.2, 180, 40, {{180, 20}, {100, 20}}},
        {"an end of 99.9995 frames is read as frame 100", 0.0, 0.0999995, 90, 20, {{90, 10}, {0, 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the previous row's cycle, since a row whose right end is 0 installs none of its
        // own.
        resetTransformer();
        if (c.right > 0.0) {
            TCycleTransformer::Input input;
            input.left = TTime(gSecondsDomain, c.left);
            input.right = TTime(gSecondsDomain, c.right);
            input.cycleEnabled = true;
            input.transportMode = ITransport::Realtime;
            auto cycle = SharedPtr<TCycleTransformer>::adopt(new TCycleTransformer);
            cycle->updateFrom(input, true);
            TEternalToProjectTransformer::getGlobal()->setTransformer(cycle);
        }
        const Read read = readThrough(*player, c.start, c.frames, 1);
        ASSERT_EQ(read.result, 0);
        // The pieces are laid end to end and compared with the whole channel, so a frame lost or
        // repeated at the jump fails the test.
        std::vector<float> expected;
        for (const auto& [from, count] : c.pieces)
            for (int32 f = 0; f < count; ++f) expected.push_back(sampleAt(0, from + f));
        EXPECT_EQ(read.channels[0], expected);
    }
    player->release();
}

// The player is given a file object for a path where the file no longer exists, and must find it
// by name in the Freeze folder of the project folder it is handed.
TEST_F(FreezePlayerReading, FileMovedIntoTheProjectsFreezeFolderIsFoundAgain) {
    SharedPtr<AudioFile> file = files.make(2);
    auto* player = new PluxOpFreezePlayer(String("freeze"), file.get());
    // The parent folder is made first, and both must exist before the rename, which cannot create
    // its target folder.
    files.folder.makeFolder("project");
    files.folder.makeFolder("project/Freeze");
    ASSERT_EQ(std::rename(files.folder.nativeOf("freeze2.wav").c_str(),
                          files.folder.nativeOf("project/Freeze/freeze2.wav").c_str()),
              0);
    SharedPtr<AudioFile> missing = waveFileAt(files.folder.nativeOf("freeze2.wav"), false);
    player->setFreezeFile(missing.get());
    // The failing search comes first, while the player still points at the missing file; after a
    // successful one it would already have a valid path.
    EXPECT_FALSE(player->relocateFreezeFile(files.folder.path("elsewhere", FPath::kFolder)));
    EXPECT_TRUE(player->relocateFreezeFile(files.folder.path("project", FPath::kFolder)));
    // Reading proves that the relocated file is usable, not merely that a path was found: channel
    // 1 at frame 7 holds 1007.
    const Read read = readThrough(*player, 7, 3, 2);
    EXPECT_EQ(read.result, 0);
    EXPECT_EQ(read.channels[1][0], sampleAt(1, 7));
    player->release();
}

TEST_F(FreezePlayerReading, FileInUseOutlivesItsLastReference) {
    {
        SharedPtr<AudioFile> file = files.make(2);
        auto* player = new PluxOpFreezePlayer(String("freeze"), file.get());
        // Marking the file as in use has to clear its temporary flag, as that flag would have the
        // file deleted along with its object.
        player->setFileInUse(true);
        EXPECT_TRUE(player->isFileInUse());
        EXPECT_FALSE(file->hasStateFlag(AudioFile::kTemporary)) << "a scratch file goes with its object";
        player->release();
    }
    // Checked outside the inner scope, where both the player and the test's own reference to the
    // file are gone.
    EXPECT_TRUE(files.folder.exists("freeze2.wav")) << "the freeze file is the frozen channel's sound";
}

// The stored forms: the freeze file comes back only from an object that is an audio stream.
TEST_F(FreezePlayerReading, RestoreTakesTheStreamOnlyWhenItIsAnAudioStream) {
    SharedPtr<AudioFile> file = files.make(2);
    auto* stored = new PluxOpFreezePlayer(String("freeze"), file.get());
    auto* tree = new FAttributes;
    ASSERT_TRUE(stored->storeAttributes(*tree));

    auto* again = new PluxOpFreezePlayer;
    EXPECT_TRUE(again->restoreAttributes(*tree));
    ASSERT_NE(again->getFreezeFile(), nullptr);
    // The same object is expected, not an equal one: the attribute tree hands back the very file
    // that was stored.
    EXPECT_EQ(again->getFreezeFile(), file.get());

    struct Case {
        const char* what;
        CmObject* stream; // owned by the case
    };
    auto* notAStream = new FAttributes;
    const Case refused[] = {{"no stream at all", nullptr}, {"an object of another class", notAStream}};
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        auto* forged = new FAttributes;
        // Everything but the stream comes from a genuine store, so only the replaced entry can be
        // the reason for the refusal.
        stored->storeAttributes(*forged);
        forged->setObject("Stream", c.stream, false);
        auto* player = new PluxOpFreezePlayer;
        EXPECT_FALSE(player->restoreAttributes(*forged));
        EXPECT_EQ(player->getFreezeFile(), nullptr);
        player->release();
        forged->release();
    }
    // Released after the loop, since the case table holds only a plain pointer to it.
    notAStream->release();
    again->release();
    tree->release();
    stored->release();
}

// The binary form is a bus record followed by the file object. Loading must fail, and leave the
// player without a file, when another class or the end of the stream follows the record.
TEST_F(FreezePlayerReading, BinaryFormTakesOnlyAnAudioStreamBehindTheBusRecord) {
    SharedPtr<AudioFile> file = files.make(2);
    auto* notAStream = new FAttributes;
    struct Case {
        const char* what;
        CmObject* behind;
        bool loads;
    };
    const Case cases[] = {
        {"the freeze file", file.get(), true},
        {"an object of another class", notAStream, false},
        {"nothing behind the record", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StoredBusRecord record;
        // Two numbered channels on each side, the same count as the stereo file behind the record.
        record.input = record.output = {-1, -2};
        FMemoryStream stream;
        {
            // The writer lives in its own scope, so it is gone before the stream is rewound and
            // read.
            CmBinaryArchive writer(&stream, true);
            writeStoredBusRecord(stream, writer, record);
            if (c.behind) writer.writeObject(c.behind);
        }
        stream.rewind();
        auto* player = new PluxOpFreezePlayer;
        CmBinaryArchive reader(&stream, false);
        EXPECT_EQ(player->load(reader), c.loads);
        EXPECT_EQ(player->getFreezeFile() != nullptr, c.loads);
        if (c.loads) {
            // The channel count is compared rather than the pointer, because the player gets its
            // file from the bytes of the stream, not from the test's object.
            EXPECT_EQ(player->getFreezeFile()->getChannelCount(), 2);
        }
        player->release();
    }
    notAStream->release();
}

// Runs two blocks through the engine with only the first one loaded, and listens at the probe
// behind the player.
TEST_F(FreezePlayerBlocks, BlockComesFromTheRingAndIsSilenceWithoutIt) {
    // What setupPlayback gives the ring with a recorder: the file's channels.
    TestProbeOperator* probe = nullptr;
    PluxOpFreezePlayer* player = startStereoPlayer(probe);
    // Loads exactly one block from frame 0, which leaves the second block outside the loaded
    // range.
    ASSERT_TRUE(player->getCache().fill(0, kBlock));
    ASSERT_TRUE(block());
    EXPECT_EQ(probe->sample(0, 0), sampleAt(0, 0));
    // The telling sample: it must be 1000 + kBlock - 1, whereas channel 0 at frame 0 is 0 and
    // would look the same in silence.
    EXPECT_EQ(probe->sample(1, kBlock - 1), sampleAt(1, kBlock - 1));
    // The next block is not in the ring: silence, never the last block again.
    ASSERT_TRUE(block());
    EXPECT_EQ(probe->sample(0, 0), 0.f);
    EXPECT_EQ(probe->sample(1, kBlock - 1), 0.f);
    // Checked last, after a played and a silent block, so a write into the buffer by either of
    // them would show.
    for (int32 i = 0; i < kBlock; ++i)
        ASSERT_EQ(player->getSilenceBuffer()[i], 0.f) << "the silence buffer stays silent";
}

} // namespace
