/*
 * Tests of AudioFile against a small test format, with real files in a temporary folder. A typical
 * test writes a file there, or leaves it out, makes an AudioFile for it and checks what the object
 * answers, what is on disk afterwards and what the hooks of the test format counted. The hooks are
 * one state shared by the whole process, so the fixture resets them around each test and the
 * counts in the expectations start from zero. The subjects run from data streams, header reading
 * and threads over the project and archive forms to loops, attributes, copies and the factory
 * interfaces. Tables with one row per case drive the parts where many inputs share one rule.
 */
#include "sequencer/audio/files/audiofile.h"

#include "sequencer/audio/files/audiofileattributes.h"
#include "sequencer/audio/files/audiofilehandler.h"
#include "sequencer/audio/files/irestoremonitor.h"
#include "sequencer/audio/files/metadata/recordmetadata.h"
#include "sequencer/audio/files/wave/wavefilehandler.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/audio/streams/aspeakerproperty.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/model/media/imediaattributes.h"
#include "tests/audio/files/testaudiofilehandler.h"
#include "tests/support/audio/countingrestoremonitor.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

using namespace AudioFileAttributes;

namespace {

class AudioFileTest : public ::testing::Test {
protected:
    // The hook counters outlive a single test, so expectations such as "one header read" hold only
    // after this reset. A failed assertion here is fatal, and the test body is then not run
    // without its folder.
    void SetUp() override {
        registerTestAudioFormats();
        testAudioHooks().reset();
        ASSERT_TRUE(folder.ok());
    }
    // A test may leave a parse hook behind that captured its own local variables by reference.
    // Those are gone once the body has returned, so the hooks are reset here and not only before
    // the next test.
    void TearDown() override { testAudioHooks().reset(); }

    // adopt takes over the reference that new created, so the path is freed with its last
    // SharedPtr and needs no release.
    SharedPtr<FNPath> pathOf(const std::string& name) const {
        return SharedPtr<FNPath>::adopt(new FNPath(folder.path(name)));
    }
    // An object for a file of the folder, as clips and the pool make them.
    SharedPtr<AudioFile> fileOf(const std::string& name, bool newFile = false) const {
        return SharedPtr<AudioFile>::adopt(new AudioFile(pathOf(name), newFile));
    }
    // The header claims the declared number of frames, while only the present number follows it.
    // Equal numbers give a whole file; 1000 declared and 25 present give one whose writing was cut
    // short.
    void writeTestFile(const std::string& name, int16 channels, int16 bits, float rate, int64 declared,
                       int64 present) const {
        folder.writeFile(name, makeTestAudioFile(channels, bits, rate, declared, present));
    }

    // Each test gets its own folder object, so the same file name can be used by several tests.
    TempFolder folder{"audiofile"};
};

// The getter's own answer is dropped. The fallback is a number that no expectation here uses, so
// an attribute that is not set cannot pass for a stored value.
int64 audioFileIntOf(AudioFile& file, const char8* key, int64 fallback = -12345) {
    int64 value = fallback;
    file.getIntAttribute(key, value);
    return value;
}

} // namespace

// Reading and writing through data streams.

TEST_F(AudioFileTest, writtenFramesReadBackThroughANewObject) {
    {
        // The block ends the life of the writing object before the file is opened again, so the
        // values checked below it come from the disk and not from memory.
        auto file = fileOf("take.tsta", true);
        file->setChannelCount(2);
        file->setSampleSize(16);
        file->setSampleRate(48000);
        AudioStreamHandle* stream = file->createDataStream(3);
        ASSERT_NE(stream, nullptr);
        int16 samples[20];
        for (int i = 0; i < 20; i++) samples[i] = int16(i * 100);
        // Streams count in frames, not samples: 10 frames of two channels use up all 20 samples of
        // the array, and the position moves on by 10.
        EXPECT_EQ(stream->write(10, samples), 10);
        EXPECT_EQ(stream->tell(), 10);
        EXPECT_EQ(file->getFrameCount(), 10);
        EXPECT_TRUE(stream->close());
        stream->release();
        // The file has an identity by now, although nothing in this test set one.
        EXPECT_NE(file->getMUID(), nullptr);
    }
    auto again = fileOf("take.tsta");
    EXPECT_EQ(again->getChannelCount(), 2);
    EXPECT_EQ(again->getSampleRate(), 48000.0f);
    EXPECT_EQ(again->getFrameCount(), 10);
    AudioStreamHandle* stream = again->openDataStream(5);
    ASSERT_NE(stream, nullptr);
    int16 back[20] = {};
    // Frame 2 of a stereo file begins at sample 4, which holds 4 * 100 = 400. Reading 4 frames
    // fills 8 samples, numbers 4 to 11, so the last one is 1100.
    EXPECT_EQ(stream->seek(2), 2);
    EXPECT_EQ(stream->read(4, back), 4);
    EXPECT_EQ(back[0], 400);
    EXPECT_EQ(back[7], 1100);
    stream->close();
    stream->release();
}

namespace {

// One way of ending a recording. A stream is closed after framesWritten frames, and closeAnswer is
// what the first close must return. headersFinished counts attempts: it is 1 in the failing rows
// too. The size of the file follows from framesWritten as well, since 4 mono frames of 16 bits add
// 8 bytes to the header and 0 frames add none.
struct CloseCase {
    const char* name;
    // At most 4, the length of the sample array in the test that uses this table.
    int32 framesWritten;
    bool finishFails;
    bool closeAnswer;
    int32 headersFinished;
};

const CloseCase kCloseCases[] = {
    {"aWrittenFileWhoseHeaderFinishes", 4, false, true, 1},
    {"aWrittenFileWhoseHeaderFailsToFinish", 4, true, false, 1},
    // A file the stream made is finished even without a frame (an empty take is a whole file).
    {"aMadeFileNothingWasWrittenToIsFinished", 0, false, true, 1},
    {"aMadeFileNothingWasWrittenToWhoseHeaderFailsToFinish", 0, true, false, 1},
};

class AudioFileDataStreamClose : public AudioFileTest, public ::testing::WithParamInterface<CloseCase> {};

} // namespace

TEST_P(AudioFileDataStreamClose, reportsWhetherTheHeaderWasFinished) {
    const CloseCase& c = GetParam();
    auto file = fileOf("closing.tsta", true);
    file->setChannelCount(1);
    file->setSampleSize(16);
    // The handler of the test format takes this attribute as the order to fail when it finishes
    // the header. It has to be set before the stream is closed.
    if (c.finishFails) file->setIntAttribute(TestAudioFileHandler::kFailFinishKey, 1, true);
    AudioStreamHandle* stream = file->createDataStream(3);
    ASSERT_NE(stream, nullptr);
    const int16 samples[4] = {1, 2, 3, 4};
    // With 0 frames write is not called at all, so those rows show what close does on a stream
    // that never saw a write.
    if (c.framesWritten > 0) {
        ASSERT_EQ(stream->write(c.framesWritten, samples), c.framesWritten);
    }
    EXPECT_EQ(stream->close(), c.closeAnswer);
    EXPECT_EQ(testAudioHooks().headersFinished.load(), c.headersFinished);
    // Closed either way: a second close has nothing left to finish.
    EXPECT_TRUE(stream->close());
    EXPECT_EQ(testAudioHooks().headersFinished.load(), c.headersFinished);
    stream->release();
    // The samples written stay in the file.
    EXPECT_EQ(folder.sizeOf("closing.tsta"), TestAudioFileHandler::kHeaderSize + c.framesWritten * 2);
}

// The name of a row becomes part of the test name. GoogleTest takes only letters, digits and
// underscores there, and each name must be unique within the table.
INSTANTIATE_TEST_SUITE_P(Cases, AudioFileDataStreamClose, ::testing::ValuesIn(kCloseCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AudioFileTest, readNearTheEndStopsAtTheFrameCount) {
    writeTestFile("short.tsta", 1, 16, 44100, 8, 8);
    auto file = fileOf("short.tsta");
    AudioStreamHandle* stream = file->openDataStream(5);
    ASSERT_NE(stream, nullptr);
    int16 buffer[16] = {};
    EXPECT_EQ(stream->seek(6), 6);
    // Frames 6 and 7 are the only ones left of 8, so a request for 16 is answered with 2. The
    // position is then at the end, and the next read answers 0.
    EXPECT_EQ(stream->read(16, buffer), 2);
    EXPECT_EQ(stream->read(16, buffer), 0);
    stream->release();
}

// The file on disk differs from the values set below in every field of its format. If a getter
// read the header of an object made as a new file, the 8-bit mono format would replace what the
// setters stored.
TEST_F(AudioFileTest, aNewFileNeverReadsAHeader) {
    writeTestFile("existing.tsta", 1, 8, 22050, 4, 4);
    auto file = fileOf("existing.tsta", true);
    file->setChannelCount(6);
    file->setSampleSize(24);
    file->setSampleRate(96000);
    EXPECT_EQ(file->getChannelCount(), 6);
    EXPECT_EQ(file->getSampleSize(), 24);
    // 6 channels of 3 bytes each make 18 bytes. The setters never name the frame size; it is
    // derived from the other two.
    EXPECT_EQ(file->getFrameSize(), 18);
    EXPECT_EQ(file->getSampleRate(), 96000.0f);
    EXPECT_EQ(testAudioHooks().headersRead, 0);
}

// Opening never writes: a header cut short is corrected in memory, and repaired on disk only
// when asked.
TEST_F(AudioFileTest, openingAnUnfinishedHeaderLeavesTheFileAsItIs) {
    writeTestFile("cut.tsta", 2, 16, 44100, 1000, 25);
    const std::string before = folder.readFile("cut.tsta");
    auto file = fileOf("cut.tsta");
    // The header claims 1000 frames, but the data holds 25, and the smaller number counts.
    EXPECT_EQ(file->getFrameCount(), 25);
    AudioStreamHandle* stream = file->openDataStream(5);
    ASSERT_NE(stream, nullptr);
    stream->release();
    // The corrected length is not a change made by the user. An ordinary save therefore has
    // nothing to do and answers false, and the bytes compared below stay the same.
    EXPECT_FALSE(file->saveChanges(false));
    EXPECT_EQ(testAudioHooks().headersFinished, 0);
    EXPECT_EQ(folder.readFile("cut.tsta"), before);

    EXPECT_TRUE(file->saveChanges(true));
    // A new object is needed here, since the first one already holds the corrected length in
    // memory. Even this one would answer 25 from an unrepaired header, so it is the comparison of
    // the bytes below that proves the repair was written.
    auto repaired = fileOf("cut.tsta");
    EXPECT_EQ(repaired->getFrameCount(), 25);
    EXPECT_NE(folder.readFile("cut.tsta"), before);
}

TEST_F(AudioFileTest, saveChangesWaitsWhileTheFileIsWrittenUnlessForced) {
    writeTestFile("rec.tsta", 1, 16, 44100, 4, 4);
    auto file = fileOf("rec.tsta");
    // The loop gives the file an unsaved change; without one, saveChanges(false) would answer
    // false whether or not the file is being written.
    ASSERT_TRUE(file->addLoop(0, 2));
    file->setWriting(true);
    EXPECT_FALSE(file->saveChanges(false));
    file->setWriting(false);
    // The change was kept while the save was held back, and is written now. The save clears
    // kModified, so the next call answers false and the count of finished headers stays at 1.
    EXPECT_TRUE(file->saveChanges(false));
    EXPECT_FALSE(file->hasStateFlag(AudioFile::kModified));
    EXPECT_FALSE(file->saveChanges(false));
    EXPECT_EQ(testAudioHooks().headersFinished, 1);
}

// Header lock and state flags.

TEST_F(AudioFileTest, aReaderWaitingForAFailingHeaderReadAlsoFails) {
    // The content is no header the test format can parse, so the read fails after parsing has
    // begun.
    folder.writeFile("broken.tsta", "TSTA-not-a-header");
    auto file = fileOf("broken.tsta");
    std::atomic<bool> parsing{false};
    std::atomic<bool> release{false};
    // The hook runs in the middle of the parse and keeps the first thread there. That leaves time
    // for the second thread to ask while the outcome is still open. Both flags are atomic because
    // they are read in one thread while another sets them.
    testAudioHooks().duringParse = [&] {
        parsing = true;
        while (!release) std::this_thread::yield();
    };
    // Both answers start as true, so a thread that stored nothing would fail the test. A plain
    // bool is enough, as each is written by one thread and read after its join.
    bool firstAnswer = true;
    std::thread first([&] { firstAnswer = file->ensureHeaderRead(); });
    while (!parsing) std::this_thread::yield();
    bool waiterAnswer = true;
    std::thread waiter([&] { waiterAnswer = file->ensureHeaderRead(); });
    // The waiter has passed the unlocked check by now and waits for the lock.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    release = true;
    first.join();
    waiter.join();
    EXPECT_FALSE(firstAnswer);
    EXPECT_FALSE(waiterAnswer);
    EXPECT_TRUE(file->hasStateFlag(AudioFile::kUnreadable));
    // The waiter took over the outcome of the first read. A second parse of the same broken header
    // would make this 2.
    EXPECT_EQ(testAudioHooks().headersRead, 1);
}

TEST_F(AudioFileTest, aHeaderIsReadOnceWhenThreadsAskTogether) {
    writeTestFile("shared.tsta", 2, 24, 48000, 10, 10);
    auto file = fileOf("shared.tsta");
    std::vector<std::thread> readers;
    // The threads only count their matches, and the expectations run in the main thread after the
    // joins. The counter is atomic because all four may raise it at once.
    std::atomic<int32> rates{0};
    for (int i = 0; i < 4; i++)
        readers.emplace_back([&] {
            if (file->getSampleRate() == 48000.0f) rates++;
        });
    for (auto& reader : readers) reader.join();
    EXPECT_EQ(rates, 4);
    EXPECT_EQ(testAudioHooks().headersRead, 1);
}

// A file that plays while its take stops: the preloader asks its format while the main thread
// stamps the take, each new attribute growing the set's list. The reader never walks a list that
// is being rebuilt (under ThreadSanitizer: no race) and always sees the file's one format.
TEST_F(AudioFileTest, theFormatReadsWhileAnotherThreadStampsTheFile) {
    // Made as a new file, so there is no header to read and the format comes only from the two
    // setters. Whatever else the preloader sees is an error of the locking.
    auto file = fileOf("stamped.tsta", true);
    file->setChannelCount(2);
    file->setSampleRate(48000);
    std::atomic<bool> stamping{true};
    std::atomic<int64> reads{0};
    std::atomic<int64> wrong{0};
    std::thread preloader([&] {
        while (stamping.load()) {
            if (file->getChannelCount() != 2 || file->getSampleRate() != 48000.0f) wrong++;
            reads++;
        }
    });
    while (reads.load() == 0) std::this_thread::yield();
    // The wait above makes sure the preloader is already reading when the stamping starts. Each
    // round uses a key of its own, AudioFileTestStamp0 to AudioFileTestStamp399, so the list
    // really grows; one repeated key would only replace a value.
    for (int i = 0; i < 400; i++) {
        setRecordOrigin(*file, double(i));
        file->setIntAttribute(("AudioFileTestStamp" + std::to_string(i)).c_str(), i, false);
    }
    stamping = false;
    preloader.join();
    EXPECT_EQ(wrong.load(), 0);
    // Starts at a value no round stores, so the last round's 399 must have come from the set.
    int64 last = -1;
    EXPECT_TRUE(file->getIntAttribute("AudioFileTestStamp399", last));
    EXPECT_EQ(last, 399);
}

TEST_F(AudioFileTest, stateFlagsSetFromTwoThreadsAreAllKept) {
    auto file = SharedPtr<AudioFile>::adopt(new AudioFile);
    // Must be even. Even rounds set the flag and odd ones clear it, so the last round, 199999,
    // clears. With an odd number both flags would end up set and the first expectation below would
    // fail.
    constexpr int kRounds = 200000;
    std::thread a([&] {
        for (int i = 0; i < kRounds; i++) file->setStateFlag(AudioFile::kTemporary, (i & 1) == 0);
    });
    // The flags are bits of one value. If a change were a plain read followed by a write, one
    // thread could put back an old state of the bit the other thread has just changed.
    std::thread b([&] {
        for (int i = 0; i < kRounds; i++) file->setStateFlag(AudioFile::kEncoded, (i & 1) == 0);
    });
    a.join();
    b.join();
    // Each thread's last write cleared its own flag; a lost update would leave one set.
    file->setStateFlag(AudioFile::kModified, true);
    EXPECT_EQ(file->getStateFlags(), AudioFile::kModified);

    // The same race in the other direction: now both threads only set, so each bit must be there
    // at the end, and so must kModified from before.
    std::thread c([&] {
        for (int i = 0; i < kRounds; i++) file->setStateFlag(AudioFile::kTemporary, true);
    });
    std::thread d([&] {
        for (int i = 0; i < kRounds; i++) file->setStateFlag(AudioFile::kEncoded, true);
    });
    c.join();
    d.join();
    EXPECT_EQ(file->getStateFlags(), AudioFile::kModified | AudioFile::kTemporary | AudioFile::kEncoded);
}

// Project and archive forms.

namespace {

// A format as a project or archive may hold it. The fields are wide, so that the rows can also
// carry values no real file has. sampleSize is in bits and frameSize in bytes; usable tells
// whether a restore may keep the format.
struct AudioFileStoredCase {
    const char* name;
    int64 frames;
    int64 sampleSize;
    int64 frameSize;
    int64 channels;
    double rate;
    bool usable;
};

// The frame size must hold all channels but may be larger: two channels of 24 bits need 6 bytes,
// so 8 passes and 5 does not. A length of 0 frames is usable and a negative one is not. Rates that
// are negative, not a number or far too large are refused, and one bad field makes the whole row
// unusable.
const AudioFileStoredCase kStoredCases[] = {
    {"stereo16", 1000, 16, 4, 2, 48000, true},
    {"mono24", 7, 24, 3, 1, 96000, true},
    {"sixFloat", 0, 32, 24, 6, 44100, true},
    {"paddedFrame", 5, 24, 8, 2, 44100, true},
    {"noChannels", 5, 16, 4, 0, 44100, false},
    {"negativeChannels", 5, 16, 4, -3, 44100, false},
    {"oddSampleSize", 5, 12, 4, 2, 44100, false},
    {"zeroSampleSize", 5, 0, 4, 2, 44100, false},
    {"frameTooSmall", 5, 24, 5, 2, 44100, false},
    {"zeroFrameSize", 5, 16, 0, 1, 44100, false},
    {"negativeFrames", -1, 16, 2, 1, 44100, false},
    {"nanRate", 5, 16, 2, 1, std::numeric_limits<double>::quiet_NaN(), false},
    {"hugeRate", 5, 16, 2, 1, 1e300, false},
    {"negativeRate", 5, 16, 2, 1, -44100, false},
};

// Builds the project form by hand, so that values no setter would accept can be stored. The keys
// must be spelled as the restore reads them. A null path leaves its key out of the tree.
void fillTree(FAttributes& tree, FPath* path, const AudioFileStoredCase& c) {
    if (path) {
        // The last argument of setObject hands a reference over to the tree. The path belongs to
        // the caller, so the tree needs a reference of its own, or the same one would be released
        // twice.
        path->addRef();
        tree.setObject("FPath", path, true);
    }
    tree.setInt("FrameCount", c.frames);
    tree.setInt("Sample Size", c.sampleSize);
    tree.setInt("Frame Size", c.frameSize);
    tree.setInt("Channels", c.channels);
    tree.setFloat("Rate", c.rate);
    // Two values share this number: the sample format is in the upper 16 bits and the frame format
    // in the lower ones. 2 and 0 make 131072, and the restored file must answer 2 and 0 again.
    tree.setInt("Format", (int64(2) << 16) | 0);
    tree.setInt("ByteOrder", 1);
}

// The binary form as `save` writes it, from raw values (16-bit sizes, float rate).
void fillArchive(FMemoryStream& stream, FPath* path, const AudioFileStoredCase& c) {
    CmBinaryArchive writer(&stream, true);
    // The binary form has no keys, so the order of the values and their widths are the format:
    // frames, sample size, frame size, channels, rate and, at the end, the path.
    stream.writeInt64(c.frames);
    stream.writeInt16(int16(c.sampleSize));
    stream.writeInt16(int16(c.frameSize));
    stream.writeInt16(int16(c.channels));
    // A double beyond the range of float must not be cast, as the result is undefined. Both the
    // rate that is not a number and 1e300 are therefore written as infinity, which is just as
    // unusable.
    stream.writeFloat(std::isfinite(c.rate) && std::fabs(c.rate) < 1e30
                          ? float(c.rate)
                          : std::numeric_limits<float>::infinity());
    writer.writeObject(path);
}

class AudioFileStoredFormat : public AudioFileTest,
                              public ::testing::WithParamInterface<AudioFileStoredCase> {};

} // namespace

TEST_P(AudioFileStoredFormat, aMissingFileKeepsTheStoredFormatOnlyWhenItIsUsable) {
    const AudioFileStoredCase& c = GetParam();
    // This file is never written, so the restore has only the stored values to go by.
    auto path = pathOf("gone.tsta");
    FAttributes tree;
    fillTree(tree, path, c);
    auto file = SharedPtr<AudioFile>::adopt(new AudioFile);
    // A missing file is no failure of the restore. The object is kept, marked unreadable, and is
    // not modified, because nothing the user did has changed it.
    EXPECT_TRUE(file->restoreAttributes(tree));
    EXPECT_TRUE(file->hasStateFlag(AudioFile::kUnreadable));
    EXPECT_TRUE(file->hasStateFlag(AudioFile::kPersisted));
    EXPECT_FALSE(file->hasStateFlag(AudioFile::kModified));
    EXPECT_EQ(testAudioHooks().headersRead, 0);
    if (c.usable) {
        EXPECT_EQ(audioFileIntOf(*file, kMediaFrameCount), c.frames);
        EXPECT_EQ(audioFileIntOf(*file, kAudioSampleSize), c.sampleSize);
        EXPECT_EQ(audioFileIntOf(*file, kAudioFrameSize), c.frameSize);
        EXPECT_EQ(audioFileIntOf(*file, kAudioChannels), c.channels);
        EXPECT_EQ(audioFileIntOf(*file, kAudioSampleFormat), 2);
        EXPECT_EQ(audioFileIntOf(*file, kAudioFrameFormat), 0);
        EXPECT_EQ(audioFileIntOf(*file, kAudioByteOrder), 1);
        EXPECT_EQ(file->getSampleRate(), float(c.rate));
    } else {
        // The defaults answer: every reader gets a format it can use.
        EXPECT_EQ(audioFileIntOf(*file, kAudioChannels), 1);
        EXPECT_EQ(audioFileIntOf(*file, kAudioSampleSize), 16);
        EXPECT_EQ(audioFileIntOf(*file, kAudioFrameSize), 2);
        EXPECT_EQ(file->getSampleRate(), 44100.0f);
    }
    // A usable stored format describes the file but does not make it playable: without the file
    // there is no stream, whichever branch was taken above.
    EXPECT_EQ(file->openDataStream(5), nullptr);
    EXPECT_EQ(file->getStatus(), IAudioFileStatus::kStatusUnreadable);
}

TEST_P(AudioFileStoredFormat, aBinaryArchiveIsCheckedBeforeTheHeaderIsRead) {
    const AudioFileStoredCase& c = GetParam();
    // The file on disk is whole and differs from the rows in its rate and length, which shows
    // below which source each value came from.
    writeTestFile("here.tsta", 2, 16, 22050, 40, 40);
    auto path = pathOf("here.tsta");
    FMemoryStream stream;
    fillArchive(stream, path, c);
    stream.rewind();
    CmBinaryArchive reader(&stream, false);
    auto file = SharedPtr<AudioFile>::adopt(new AudioFile);
    file->load(reader);
    EXPECT_TRUE(file->hasStateFlag(AudioFile::kPersisted));
    // Unusable values in the archive end the load before the file is touched. The object counts as
    // unreadable although the file itself is fine, and its frame size is the default of 2 bytes.
    if (!c.usable) {
        EXPECT_TRUE(file->hasStateFlag(AudioFile::kUnreadable));
        EXPECT_EQ(testAudioHooks().headersRead, 0);
        EXPECT_EQ(audioFileIntOf(*file, kAudioFrameSize), 2);
        return;
    }
    // The header's sizes, the archive's rate and length.
    EXPECT_EQ(testAudioHooks().headersRead, 1);
    // For the row mono24 the archive says one channel of 24 bits, 96000 and 7 frames, while the
    // header says two channels of 16 bits, 22050 and 40 frames. The object must answer 2 channels,
    // 16 bits, 96000 and 7 frames.
    EXPECT_EQ(audioFileIntOf(*file, kAudioChannels), 2);
    EXPECT_EQ(audioFileIntOf(*file, kAudioSampleSize), 16);
    EXPECT_EQ(audioFileIntOf(*file, kAudioFrameSize), 4);
    EXPECT_EQ(file->getSampleRate(), float(c.rate));
    EXPECT_EQ(file->getFrameCount(), c.frames);
}

INSTANTIATE_TEST_SUITE_P(Cases, AudioFileStoredFormat, ::testing::ValuesIn(kStoredCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AudioFileTest, aRestoredFileOfAFormatNoHandlerKnowsKeepsTheStoredFormat) {
    folder.writeFile("foreign.zzz", "no format of ours");
    auto path = pathOf("foreign.zzz");
    FAttributes tree;
    // fillTree uses neither the name nor the usable field, so both only complete the row.
    fillTree(tree, path, {"stored", 99, 24, 6, 2, 48000, true});
    auto file = SharedPtr<AudioFile>::adopt(new AudioFile);
    ASSERT_TRUE(file->restoreAttributes(tree));
    // The file exists, but without a handler its header cannot be read. The stored format stays in
    // use and the status names the missing handler instead of calling the file unreadable.
    EXPECT_EQ(file->getHandler(), nullptr);
    EXPECT_EQ(file->getFrameCount(), 99);
    EXPECT_EQ(file->getChannelCount(), 2);
    EXPECT_EQ(file->getFrameSize(), 6);
    EXPECT_EQ(file->getSampleRate(), 48000.0f);
    EXPECT_EQ(file->getStatus(), IAudioFileStatus::kStatusNoHandler);
}

TEST_F(AudioFileTest, aRestoredFileThatReadsKeepsItsOwnRate) {
    writeTestFile("replaced.tsta", 1, 16, 32000, 12, 12);
    auto path = pathOf("replaced.tsta");
    FAttributes tree;
    fillTree(tree, path, {"stored", 99, 24, 6, 2, 48000, true});
    auto file = SharedPtr<AudioFile>::adopt(new AudioFile);
    ASSERT_TRUE(file->restoreAttributes(tree));
    EXPECT_FALSE(file->hasStateFlag(AudioFile::kUnreadable));
    // All of the stored format gives way to the header here, the rate and length included. The
    // binary archive differs in this: there the stored rate and length win.
    EXPECT_EQ(file->getSampleRate(), 32000.0f);
    EXPECT_EQ(file->getChannelCount(), 1);
    EXPECT_EQ(file->getFrameCount(), 12);
}

namespace {

// Installs a monitor for one test, as project loading does for one load.
struct MonitorScope {
    explicit MonitorScope(IRestoreMonitor* monitor) { setRestoreMonitor(monitor); }
    // Runs on an early return from a failed assertion too, so no later restore can call a monitor
    // that lives on the stack of a finished test.
    ~MonitorScope() { setRestoreMonitor(nullptr); }
};

} // namespace

TEST_F(AudioFileTest, restoresAdvanceTheMonitorAndStopWhenTheUserCancels) {
    auto path = pathOf("Take 1.tsta");
    FAttributes tree;
    fillTree(tree, path, {"stored", 10, 16, 2, 1, 44100, true});
    CountingRestoreMonitor monitor;
    // Must be declared after the monitor: locals are destroyed in reverse order, so the pointer is
    // taken back before the monitor goes.
    MonitorScope scope(&monitor);
    auto first = SharedPtr<AudioFile>::adopt(new AudioFile);
    // The restore counts as a step although the file is missing, and the monitor is shown the name
    // of the file without its folder.
    EXPECT_TRUE(first->restoreAttributes(tree));
    EXPECT_EQ(monitor.steps, 1);
    EXPECT_EQ(monitor.lastText, String(u"Take 1.tsta"));

    monitor.cancelled = true;
    auto second = SharedPtr<AudioFile>::adopt(new AudioFile);
    // The step is still counted, and then the cancelled state stops the restore. The object is not
    // marked as persisted, since it did not become part of the project.
    EXPECT_FALSE(second->restoreAttributes(tree));
    EXPECT_EQ(monitor.steps, 2);
    EXPECT_FALSE(second->hasStateFlag(AudioFile::kPersisted));
}

TEST_F(AudioFileTest, projectFormRoundTripsAMissingFile) {
    auto original = fileOf("away.tsta", true);
    // Reversed, so that only the stored list gives this order back.
    ASpeakerArrangement stereo(ASpeakerArrangement::kStereo);
    ASpeakerArrangement surround;
    surround.appendSpeaker(stereo.getSpeakerTypeAt(1));
    surround.appendSpeaker(stereo.getSpeakerTypeAt(0));
    original->setChannelList(surround);
    original->setSampleSize(24);
    original->setSampleRate(88200);
    original->setFrameCount(321);
    original->setSampleFormat(kSampleFormatSigned);
    FAttributes tree;
    ASSERT_TRUE(original->storeAttributes(tree));
    // Storing has an effect on the object itself: it is now persisted, which also keeps its file
    // from being deleted as a temporary one.
    EXPECT_TRUE(original->hasStateFlag(AudioFile::kPersisted));
    // The list of speakers already gives the number of channels, so the count is not stored beside
    // it.
    EXPECT_TRUE(tree.contains("SpeakerArr"));
    EXPECT_FALSE(tree.contains("Channels"));
    // The file was never created, yet the tree holds the place where the samples of this format
    // begin.
    EXPECT_EQ(tree.getIntValue("DataOffset"), TestAudioFileHandler::kHeaderSize);

    auto restored = SharedPtr<AudioFile>::adopt(new AudioFile);
    ASSERT_TRUE(restored->restoreAttributes(tree));
    EXPECT_TRUE(restored->hasStateFlag(AudioFile::kUnreadable));
    EXPECT_EQ(restored->getFrameCount(), 321);
    EXPECT_EQ(audioFileIntOf(*restored, kAudioChannels), 2);
    // Two channels of 24 bits make 6 bytes, although only the list named the channels.
    EXPECT_EQ(audioFileIntOf(*restored, kAudioFrameSize), 6);
    EXPECT_EQ(audioFileIntOf(*restored, kAudioSampleSize), 24);
    ASpeakerArrangement back;
    restored->getSpeakerArrangement(back);
    ASSERT_EQ(back.getSpeakerCount(), 2);
    EXPECT_EQ(back.getSpeakerTypeAt(0), surround.getSpeakerTypeAt(0));
    ASSERT_NE(restored->getFile(), nullptr);
    EXPECT_TRUE(restored->getFile()->isEqual(original->getFile()));
}

TEST_F(AudioFileTest, theArchivePathSurvivesResetsAndRestoresAsAPathOnly) {
    auto original = fileOf("kept.tsta", true);
    auto archived = pathOf("backup.tsta");
    original->setObjectAttribute(kArchivePath, archived, true);
    // A reset takes attributes away but must spare the archive path, which is checked again after
    // a full store and restore.
    original->resetAttributes(false);
    ASSERT_NE(original->getObjectAttribute(kArchivePath), nullptr);
    FAttributes tree;
    original->storeAttributes(tree);
    auto restored = SharedPtr<AudioFile>::adopt(new AudioFile);
    ASSERT_TRUE(restored->restoreAttributes(tree));
    CmObject* back = restored->getObjectAttribute(kArchivePath);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->isEqual(archived));

    // An object that is not a path is stored under the key of the archive path. The restore as a
    // whole still succeeds and leaves that one attribute out, so readers of the attribute can rely
    // on finding a path or nothing.
    FAttributes crafted;
    crafted.setObject(AudioFileAttributes::kArchivePath, new FAttributes, true);
    auto other = SharedPtr<AudioFile>::adopt(new AudioFile);
    ASSERT_TRUE(other->restoreAttributes(crafted));
    EXPECT_EQ(other->getObjectAttribute(kArchivePath), nullptr);
}

TEST_F(AudioFileTest, isMadeByItsClassName) {
    FUnknown* made = ClassFactory::instance()->createInstance("AudioFile");
    ASSERT_NE(made, nullptr);
    // The object answers to the type name AudioStream although it was made under another name. The
    // factory gave the caller a reference, which is released at the end.
    CmObject* object = castToCmObject(made);
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(object->isTypeOf("AudioStream"));
    made->release();
}

TEST_F(AudioFileTest, binaryFormRoundTripsAMissingFile) {
    auto original = fileOf("away.tsta", true);
    original->setChannelCount(3);
    original->setSampleSize(8);
    original->setSampleRate(11025);
    original->setFrameCount(77);
    FMemoryStream stream;
    {
        // The writer is gone before the stream is rewound for reading, as the block ends its life.
        CmBinaryArchive writer(&stream, true);
        ASSERT_TRUE(original->save(writer));
    }
    stream.rewind();
    CmBinaryArchive reader(&stream, false);
    auto loaded = SharedPtr<AudioFile>::adopt(new AudioFile);
    ASSERT_TRUE(loaded->load(reader));
    EXPECT_TRUE(loaded->hasStateFlag(AudioFile::kUnreadable));
    EXPECT_EQ(loaded->getChannelCount(), 3);
    // 3 channels of one byte each.
    EXPECT_EQ(loaded->getFrameSize(), 3);
    EXPECT_EQ(loaded->getSampleRate(), 11025.0f);
    EXPECT_EQ(loaded->getFrameCount(), 77);
}

TEST_F(AudioFileTest, aCutBinaryArchiveLeavesAnUnreadableFileWithTheDefaults) {
    FMemoryStream stream;
    // Only the length and the sample size are there, and the stream ends where the frame size
    // should follow. What was read up to then is not kept: the default frame size answers, and
    // there is no path, as that comes last in the form.
    stream.writeInt64(5);
    stream.writeInt16(16);
    stream.rewind();
    CmBinaryArchive reader(&stream, false);
    auto file = SharedPtr<AudioFile>::adopt(new AudioFile);
    EXPECT_FALSE(file->load(reader));
    EXPECT_TRUE(file->hasStateFlag(AudioFile::kUnreadable));
    EXPECT_EQ(file->getFrameSize(), 2);
    EXPECT_EQ(file->getFile(), nullptr);
}

// Temporary files.

namespace {

// A set of state flags and whether the file goes away with its object. Only kTemporary on its own
// deletes. kPersisted means that a project refers to the file, and either it or kUnreadable
// outweighs kTemporary.
struct AudioFileTemporaryCase {
    const char* name;
    uint16 flags;
    bool deleted;
};

const AudioFileTemporaryCase kTemporaryCases[] = {
    {"temporary", AudioFile::kTemporary, true},
    {"persisted", AudioFile::kTemporary | AudioFile::kPersisted, false},
    {"unreadable", AudioFile::kTemporary | AudioFile::kUnreadable, false},
    {"kept", 0, false},
};

class AudioFileTemporary : public AudioFileTest,
                           public ::testing::WithParamInterface<AudioFileTemporaryCase> {};

} // namespace

TEST_P(AudioFileTemporary, isDeletedWithItsObjectOnlyWhenNeitherPersistedNorUnreadable) {
    writeTestFile("scratch.tsta", 1, 16, 44100, 1, 1);
    {
        auto file = fileOf("scratch.tsta");
        // Each flag is set by its own call. The file itself can be read, so kUnreadable is here
        // only because the row asks for it. The block then destroys the object, which is the
        // moment the file may be deleted.
        for (uint16 flag : {AudioFile::kTemporary, AudioFile::kPersisted, AudioFile::kUnreadable})
            if (GetParam().flags & flag) file->setStateFlag(flag, true);
    }
    EXPECT_EQ(folder.exists("scratch.tsta"), !GetParam().deleted);
}

TEST_F(AudioFileTest, aCopyOfATemporaryFileLeavesTheFileToTheOriginal) {
    writeTestFile("scratch.tsta", 1, 16, 44100, 1, 1);
    auto original = fileOf("scratch.tsta");
    original->setStateFlag(AudioFile::kTemporary, true);
    {
        auto copy = SharedPtr<AudioFile>::adopt(static_cast<AudioFile*>(original->clone()));
        // If the copy kept the flag, two objects would each delete the same file, and the copy's
        // end would take it away from the original.
        EXPECT_FALSE(copy->hasStateFlag(AudioFile::kTemporary));
    }
    EXPECT_TRUE(folder.exists("scratch.tsta"));
    // Drops the last reference, so the original is destroyed here and removes the file.
    original = nullptr;
    EXPECT_FALSE(folder.exists("scratch.tsta"));
}

INSTANTIATE_TEST_SUITE_P(Cases, AudioFileTemporary, ::testing::ValuesIn(kTemporaryCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Loops.

TEST_F(AudioFileTest, loopsStopAtTheFormatsLimit) {
    writeTestFile("loops.tsta", 1, 16, 44100, 100, 100);
    auto file = fileOf("loops.tsta");
    EXPECT_TRUE(file->addLoop(0, 10));
    EXPECT_TRUE(file->addLoop(20, 30));
    // The test format allows two loops. The third is refused and leaves the count at 2.
    EXPECT_FALSE(file->addLoop(40, 50));
    EXPECT_EQ(file->getLoopCount(), 2);
    int64 start = 0, end = 0;
    EXPECT_TRUE(file->getLoop(1, start, end));
    EXPECT_EQ(start, 20);
    EXPECT_EQ(end, 30);
    EXPECT_FALSE(file->getLoop(2, start, end));
    // Loops are counted from 0, so with two of them index 1 is the last. setLoop replaces an
    // existing loop and never adds one at index 2.
    EXPECT_TRUE(file->setLoop(0, 1, 11));
    EXPECT_FALSE(file->setLoop(2, 1, 11));
    EXPECT_TRUE(file->hasStateFlag(AudioFile::kModified));

    // An object without a file has no format that could store loops, so every loop call answers
    // false.
    auto noLoops = SharedPtr<AudioFile>::adopt(new AudioFile);
    EXPECT_FALSE(noLoops->supportsLoops());
    EXPECT_FALSE(noLoops->addLoop(0, 1));
    EXPECT_FALSE(noLoops->getLoop(0, start, end));
}

// Attributes.

TEST_F(AudioFileTest, aRateChangeMarksTheFileAndTellsTheHandlerOnce) {
    writeTestFile("rate.tsta", 1, 16, 44100, 1, 1);
    auto file = fileOf("rate.tsta");
    // The header is read first, so that a mark or a count seen later comes from the setter alone.
    ASSERT_TRUE(file->ensureHeaderRead());
    EXPECT_FALSE(file->hasStateFlag(AudioFile::kModified));
    file->setSampleRate(48000);
    EXPECT_TRUE(file->hasStateFlag(AudioFile::kModified));
    EXPECT_EQ(testAudioHooks().rateChanges, 1);
    // Cleared by hand, so that setting the same rate again can be seen to leave the mark off. The
    // handler is not told a second time either.
    file->setStateFlag(AudioFile::kModified, false);
    file->setSampleRate(48000);
    EXPECT_FALSE(file->hasStateFlag(AudioFile::kModified));
    EXPECT_EQ(testAudioHooks().rateChanges, 1);

    // A rate that cannot be used is ignored as a whole: the old rate stays and the file is not
    // marked.
    for (double unusable : {-1.0, 1e300, std::numeric_limits<double>::quiet_NaN()}) {
        file->setSampleRate(unusable);
        EXPECT_EQ(file->getSampleRate(), 48000.0f);
    }
    EXPECT_FALSE(file->hasStateFlag(AudioFile::kModified));
}

TEST_F(AudioFileTest, channelListKeepsItsOrderAndAChannelCountDropsIt) {
    auto file = SharedPtr<AudioFile>::adopt(new AudioFile);
    ASpeakerArrangement five;
    // The order is deliberately neither rising nor falling, so a list that was sorted on the way
    // would be noticed.
    for (int32 type : {5, 1, 3, 2, 4}) five.appendSpeaker(type);
    file->setChannelList(five);
    EXPECT_EQ(audioFileIntOf(*file, kAudioChannels), 5);
    ASpeakerArrangement back;
    file->getSpeakerArrangement(back);
    ASSERT_EQ(back.getSpeakerCount(), 5);
    for (int32 i = 0; i < 5; i++) EXPECT_EQ(back.getSpeakerTypeAt(i), five.getSpeakerTypeAt(i));

    // A count of 0 is refused and leaves both the count and the list alone. A count of 2 is
    // accepted, and the list of five speakers goes because it would contradict it.
    file->setChannelCount(0);
    EXPECT_EQ(audioFileIntOf(*file, kAudioChannels), 5);
    EXPECT_TRUE(file->hasAttribute(kAudioChannelList));
    file->setChannelCount(2);
    EXPECT_FALSE(file->hasAttribute(kAudioChannelList));
    EXPECT_EQ(audioFileIntOf(*file, kAudioFrameSize), 4);
}

// The frame size follows every change of the channel count, whichever setter makes it (a
// recording may give the arrangement after the sample size).
TEST_F(AudioFileTest, theFrameSizeFollowsTheChannelsOfANewArrangement) {
    struct Case {
        int32 bits;
        std::vector<int32> speakers;
        // In bytes, the number of speakers times the bits divided by 8: six speakers of 24 bits
        // make 18.
        int64 frameSize;
    };
    const Case cases[] = {
        {16, {1, 2}, 4},
        {24, {1, 2}, 6},
        {24, {1, 2, 3, 4, 5, 6}, 18},
        {32, {1, 2, 3}, 12},
    };
    for (const Case& c : cases) {
        auto file = SharedPtr<AudioFile>::adopt(new AudioFile);
        // The frame size is first worked out for one channel, 3 bytes at 24 bits for example. If
        // the arrangement changed only the channel count, that old value would remain.
        file->setChannelCount(1);
        file->setSampleSize(c.bits);
        ASpeakerArrangement arrangement;
        for (int32 type : c.speakers) arrangement.appendSpeaker(type);
        EXPECT_TRUE(file->setSpeakerArrangement(arrangement));
        EXPECT_EQ(audioFileIntOf(*file, kAudioChannels), int64(c.speakers.size())) << c.frameSize;
        EXPECT_EQ(audioFileIntOf(*file, kAudioFrameSize), c.frameSize);
    }
}

TEST_F(AudioFileTest, typedSettersMarkOnlyRealChanges) {
    auto file = SharedPtr<AudioFile>::adopt(new AudioFile);
    EXPECT_TRUE(file->setIntAttribute(WaveFileHandler::kMusicalBeats, 4, false));
    EXPECT_TRUE(file->hasStateFlag(AudioFile::kModified));
    file->setStateFlag(AudioFile::kModified, false);
    // The setters answer whether the stored value changed, so the same number again gives false.
    EXPECT_FALSE(file->setIntAttribute(WaveFileHandler::kMusicalBeats, 4, false));
    EXPECT_TRUE(file->setTextAttribute(kAudioNotes, "first", false));
    // The text is compared by its characters: the narrow and the 16-bit literal spell the same
    // word and count as no change.
    EXPECT_FALSE(file->setTextAttribute(kAudioNotes, u"first", false));
    file->setStateFlag(AudioFile::kModified, false);
    // While this flag is set a value is stored as usual, but the file is not marked. What a header
    // brings with it is not a change by the user.
    file->setStateFlag(AudioFile::kApplyingHeader, true);
    EXPECT_TRUE(file->setFloatAttribute(kAudioOriginTime, 2.5, false));
    EXPECT_FALSE(file->hasStateFlag(AudioFile::kModified));
    file->setStateFlag(AudioFile::kApplyingHeader, false);
    // There is no attribute of this name, so giving it no object changes nothing.
    EXPECT_FALSE(file->setObjectAttribute("Nothing", nullptr, false));
    EXPECT_TRUE(file->removeAttribute(WaveFileHandler::kMusicalBeats));
    EXPECT_FALSE(file->removeAttribute(WaveFileHandler::kMusicalBeats));
    // The mark comes from the removal that succeeded. It was cleared before the rest of the calls,
    // and the change made in between did not set it.
    EXPECT_TRUE(file->hasStateFlag(AudioFile::kModified));
}

TEST_F(AudioFileTest, aFailedMetadataSaveTakesBackTheIdentityItMade) {
    writeTestFile("meta.tsta", 1, 16, 44100, 2, 2);
    auto file = fileOf("meta.tsta");
    file->setIntAttribute(TestAudioFileHandler::kFailFinishKey, 1, true);
    // An identity made for a save that fails must not stay, or the object would claim one that the
    // file does not have. The switch for the iXML chunk stays on all the same.
    EXPECT_FALSE(file->saveAttributes());
    EXPECT_EQ(file->getMUID(), nullptr);
    EXPECT_EQ(audioFileIntOf(*file, kChunkIXML), 1);

    // Nothing else is reset before the second attempt: a failed save leaves the object in a state
    // from which it can be saved again.
    file->removeAttribute(TestAudioFileHandler::kFailFinishKey);
    EXPECT_TRUE(file->saveAttributes());
    EXPECT_NE(file->getMUID(), nullptr);
}

TEST_F(AudioFileTest, chunkSwitchesKnowTwoIds) {
    auto file = SharedPtr<AudioFile>::adopt(new AudioFile);
    EXPECT_TRUE(file->setChunkEnabled("BWF", true));
    EXPECT_TRUE(file->setChunkEnabled("IXML", false));
    EXPECT_FALSE(file->setChunkEnabled("LIST", true));
    EXPECT_FALSE(file->setChunkEnabled(nullptr, true));
    EXPECT_EQ(audioFileIntOf(*file, kChunkBroadast), 1);
    // Switching a chunk off stores 0 and does not remove the attribute. An unknown id and a null
    // one are refused.
    EXPECT_EQ(audioFileIntOf(*file, kChunkIXML), 0);
    int32 flags = 0;
    file->getMediaAttributes().getAttributeFlags(kChunkBroadast, flags);
    EXPECT_EQ(flags, kFlagsChunkSwitch);
}

TEST_F(AudioFileTest, aCopyLeavesOutWhatBelongsToOneFile) {
    writeTestFile("copy.tsta", 2, 16, 44100, 3, 3);
    auto file = fileOf("copy.tsta");
    ASSERT_TRUE(file->ensureHeaderRead());
    file->setIntAttribute("OnlyHere", 1, false);
    // This flag is what keeps an attribute out of the copy; the one named Shared gets no such flag
    // and is carried over.
    file->getMediaAttributes().setAttributeFlags("OnlyHere", kFlagsThisFileOnly);
    file->setIntAttribute("Shared", 1, false);
    auto copy = SharedPtr<AudioFile>::adopt(static_cast<AudioFile*>(file->clone()));
    EXPECT_FALSE(copy->hasAttribute("OnlyHere"));
    EXPECT_TRUE(copy->hasAttribute("Shared"));
    EXPECT_NE(copy->getHandler(), nullptr);
    // The copy has a handler and a path object of its own. The two paths are equal in value, so
    // changing one object's path does not move the other.
    EXPECT_NE(copy->getHandler(), file->getHandler());
    EXPECT_NE(copy->getFile(), file->getFile());
    EXPECT_TRUE(copy->getFile()->isEqual(file->getFile()));
    EXPECT_EQ(copy->getChannelCount(), 2);
}

TEST_F(AudioFileTest, copyFormatFromAnotherFileTakesTheMetadataList) {
    writeTestFile("source.tsta", 2, 24, 96000, 6, 6);
    auto source = fileOf("source.tsta");
    ASSERT_TRUE(source->ensureHeaderRead());
    source->setTextAttribute(kAudioNotes, "take one", false);
    source->setIntAttribute(WaveFileHandler::kMusicalBeats, 8, false);
    ASSERT_TRUE(source->addLoop(1, 2));
    auto target = fileOf("target.tsta", true);
    // With false only a chosen list of metadata comes along with the format: the notes and the
    // loop do, the musical beats do not. With true, as further down, the beats come too.
    target->copyFormatFrom(source, false);
    EXPECT_EQ(target->getSampleRate(), 96000.0f);
    EXPECT_EQ(target->getChannelCount(), 2);
    EXPECT_EQ(target->getSampleSize(), 24);
    String notes;
    EXPECT_TRUE(target->getTextAttribute(kAudioNotes, notes));
    EXPECT_FALSE(target->hasAttribute(WaveFileHandler::kMusicalBeats));
    EXPECT_EQ(target->getLoopCount(), 1);
    EXPECT_TRUE(target->hasStateFlag(AudioFile::kModified));
    // Its own path, not the source's.
    auto* stored = castToFNPath(target->getObjectAttribute(kFilePath));
    ASSERT_NE(stored, nullptr);
    EXPECT_TRUE(stored->isEqual(target->getFile()));

    auto everything = fileOf("all.tsta", true);
    everything->copyFormatFrom(source, true);
    EXPECT_TRUE(everything->hasAttribute(WaveFileHandler::kMusicalBeats));
}

// A source nobody has read yet gives the format of its header, not the defaults of an object.
TEST_F(AudioFileTest, copyFormatFromAnUnreadFileTakesTheFormatOfItsHeader) {
    writeTestFile("unread.tsta", 2, 24, 96000, 6, 6);
    for (bool copyAll : {false, true}) {
        SCOPED_TRACE(copyAll ? "copyAll" : "metadata list");
        auto source = fileOf("unread.tsta");
        // The test means something only while the source is unread. This is also why each round
        // makes a new source: copying reads its header.
        ASSERT_FALSE(source->hasStateFlag(AudioFile::kHeaderRead));
        auto target = fileOf(copyAll ? "all.tsta" : "list.tsta", true);
        target->copyFormatFrom(source, copyAll);
        EXPECT_EQ(target->getSampleRate(), 96000.0f);
        EXPECT_EQ(target->getSampleSize(), 24);
        EXPECT_EQ(target->getChannelCount(), 2);
        EXPECT_EQ(target->getFrameSize(), 6);
    }
}

// Interfaces and status.

TEST_F(AudioFileTest, statusTellsWhatKeepsAFileFromBeingRead) {
    writeTestFile("fine.tsta", 1, 16, 44100, 1, 1);
    folder.writeFile("bad.tsta", "TSTA");
    folder.writeFile("unknown.xyz", "nothing we know");
    struct Case {
        const char* name;
        bool seekable;
        int32 status;
    } cases[] = {
        {"fine.tsta", true, IAudioFileStatus::kStatusOk},
        {"fine.tsta", false, IAudioFileStatus::kStatusNotSeekable},
        {"bad.tsta", true, IAudioFileStatus::kStatusParseFailed},
        {"missing.tsta", true, IAudioFileStatus::kStatusUnreadable},
        {"unknown.xyz", true, IAudioFileStatus::kStatusNoHandler},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Belongs to the shared hooks and not to the file, so every row sets it. The same good
        // file then gives two different answers.
        testAudioHooks().seekable = c.seekable;
        ClassFactory* factory = ClassFactory::instance();
        // Asked for an interface id, the factory gives an object seen through that interface, so
        // the static cast below is enough. The reference belongs to this loop and is released in
        // each round.
        FUnknown* made = factory->createInstance(IAudioFileStatus::iid);
        ASSERT_NE(made, nullptr);
        auto* status = static_cast<IAudioFileStatus*>(made);
        auto path = pathOf(c.name);
        EXPECT_TRUE(status->setPath(static_cast<FObject*>(path.get())));
        EXPECT_EQ(status->getStatus(), c.status);
        status->release();
    }
}

TEST_F(AudioFileTest, theSetupClassIdMakesAFileWhoseHeaderCountsAsRead) {
    FUnknown* made = ClassFactory::instance()->createInstance(IAudioFileSetup::iid);
    ASSERT_NE(made, nullptr);
    auto* setup = static_cast<IAudioFileSetup*>(made);
    void* face = nullptr;
    // The second interface comes with a reference of its own, so both pointers have to be released
    // at the end.
    ASSERT_EQ(setup->queryInterface(IAudioFileAttributes::iid, &face), kResultOk);
    auto* attributes = static_cast<IAudioFileAttributes*>(face);
    EXPECT_EQ(setup->getFileTypeCount(), AudioFileHandler::getFileTypeCount());
    EXPECT_FALSE(setup->setPath(nullptr));
    // No file of this name exists. The channel count set below still answers through the attribute
    // interface, since no header is looked for.
    auto path = pathOf("made.tsta");
    EXPECT_TRUE(setup->setPath(static_cast<FObject*>(path.get())));
    setup->setChannelCount(2);
    IMediaAttributes* set = attributes->getAttributes();
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(AudioFileAttributes::getChannelCount(*set), 2);
    EXPECT_TRUE(attributes->canStoreMetadata());
    attributes->release();
    setup->release();
}

TEST_F(AudioFileTest, isValidNeedsAReadableHeaderWithUsableSizes) {
    writeTestFile("valid.tsta", 1, 16, 44100, 1, 1);
    EXPECT_TRUE(fileOf("valid.tsta")->isValid());
    EXPECT_FALSE(fileOf("missing.tsta")->isValid());
    folder.writeFile("junk.tsta", "TSTA");
    auto junk = fileOf("junk.tsta");
    EXPECT_FALSE(junk->isValid());
    // Asked twice, because a failed parse must not turn into a valid answer the second time.
    EXPECT_FALSE(junk->isValid());

    // A missing file comes back once it is there again.
    auto later = fileOf("later.tsta");
    // A missing file is treated differently from a broken one: its failure is not final, and the
    // same object reads the header once the file is there.
    EXPECT_FALSE(later->isValid());
    writeTestFile("later.tsta", 1, 16, 44100, 1, 1);
    EXPECT_TRUE(later->isValid());
}

TEST_F(AudioFileTest, setFileChoosesAHandlerAndForgetsTheOldHeader) {
    writeTestFile("one.tsta", 1, 16, 44100, 1, 1);
    writeTestFile("two.tsta", 2, 16, 48000, 1, 1);
    auto file = fileOf("one.tsta");
    // Reads the header of the first file, so that there is an old state to forget.
    EXPECT_EQ(file->getChannelCount(), 1);
    EXPECT_TRUE(file->setFile(pathOf("two.tsta")));
    // setFile only forgets the old header. The new one is read when the next getter asks for it,
    // which gives the 2 channels.
    EXPECT_FALSE(file->hasStateFlag(AudioFile::kHeaderRead));
    EXPECT_EQ(file->getChannelCount(), 2);
    auto* stored = castToFNPath(file->getObjectAttribute(kFilePath));
    ASSERT_NE(stored, nullptr);
    EXPECT_TRUE(stored->isEqual(file->getFile()));
}

TEST_F(AudioFileTest, removeFileReportsAFileThatIsGone) {
    writeTestFile("bin.tsta", 1, 16, 44100, 1, 1);
    auto file = fileOf("bin.tsta");
    file->setStateFlag(AudioFile::kTemporary, true);
    EXPECT_TRUE(file->removeFile(false));
    EXPECT_FALSE(folder.exists("bin.tsta"));
    // The flag goes with the file. Otherwise the object would later delete a new file that took
    // the same name.
    EXPECT_FALSE(file->hasStateFlag(AudioFile::kTemporary));
    // A file that is already gone counts as removed, so a second call answers true as well.
    EXPECT_TRUE(file->removeFile(false));
}

// The attributes that name the file: "FilePath" holds a copy of its path and "FileName" its name
// (flags 8) after every operation that gives the object a path.
TEST_F(AudioFileTest, pathAndNameFollowEveryPathTheFileGets) {
    writeTestFile("first.tsta", 1, 16, 44100, 2, 2);
    writeTestFile("second.tsta", 2, 16, 48000, 2, 2);
    // One way for an object to get its path. The same checks run on whatever make returns, so a
    // new operation that changes the path needs only a row here.
    struct Case {
        const char* name;
        std::function<SharedPtr<AudioFile>()> make;
        const char* expected;
    };
    const Case cases[] = {
        {"made with a path", [this] { return fileOf("first.tsta"); }, "first.tsta"},
        {"given another path",
         [this] {
             auto file = fileOf("first.tsta");
             file->setFile(pathOf("second.tsta"));
             return file;
         },
         "second.tsta"},
        {"a copy",
         [this] {
             auto file = fileOf("second.tsta");
             return SharedPtr<AudioFile>::adopt(static_cast<AudioFile*>(file->clone()));
         },
         "second.tsta"},
        {"made like another file",
         [this] {
             auto source = fileOf("first.tsta");
             auto target = fileOf("made.tsta", true);
             // Copies every attribute of the source, yet the path and the name must still be those
             // of the target.
             target->copyFormatFrom(source, true);
             return target;
         },
         "made.tsta"},
        {"moved by its metadata",
         [this] {
             auto file = fileOf("first.tsta");
             // Puts another path straight into the set, past the object, as a changed set of
             // metadata would. The object takes it up as its own file in saveAttributes.
             file->getMediaAttributes().setAttribute(
                 kFilePath,
                 FTaggedValue(static_cast<FUnknown*>(static_cast<FObject*>(pathOf("second.tsta")->clone()))),
                 kFlagsPath);
             file->saveAttributes();
             return file;
         },
         "second.tsta"},
        {"restored from a project",
         [this] {
             auto file = fileOf("first.tsta");
             FAttributes tree;
             file->storeAttributes(tree);
             auto restored = SharedPtr<AudioFile>::adopt(new AudioFile);
             restored->restoreAttributes(tree);
             return restored;
         },
         "first.tsta"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto file = c.make();
        ASSERT_NE(file->getFile(), nullptr);
        EXPECT_EQ(file->getFile()->getName(), String(c.expected));
        auto* stored = castToFNPath(file->getObjectAttribute(kFilePath));
        ASSERT_NE(stored, nullptr);
        EXPECT_TRUE(stored->isEqual(file->getFile()));
        // Equal in value but not the same object, so a change to one of the two paths does not
        // reach the other unnoticed.
        EXPECT_NE(static_cast<FPath*>(stored), file->getFile()) << "the set holds a copy";
        String name;
        EXPECT_TRUE(file->getTextAttribute(kFileName, name));
        EXPECT_EQ(name, String(c.expected));
        int32 flags = 0;
        file->getMediaAttributes().getAttributeFlags(kFileName, flags);
        EXPECT_EQ(flags, kFlagsThisFileOnly);
        String type;
        EXPECT_TRUE(file->getTextAttribute(kMediaType, type));
        EXPECT_EQ(type, String("Audio"));
    }
}

TEST_F(AudioFileTest, theKindOfMediumIsSetWhenTheSetIsFirstHandedOut) {
    writeTestFile("kind.tsta", 1, 16, 44100, 1, 1);
    auto file = fileOf("kind.tsta");
    // Taken away first, so that the value found below must have been put back by getAttributes.
    file->getMediaAttributes().removeAttribute(kMediaType);
    IMediaAttributes* set = file->getAttributes();
    String type;
    EXPECT_TRUE(AudioFileAttributes::getTextAttribute(*set, kMediaType, type));
    EXPECT_EQ(type, String("Audio"));
    int32 flags = 0;
    set->getAttributeFlags(kMediaType, flags);
    EXPECT_EQ(flags, kFlagsFormat);
    // The second removal comes after the first hand-out. From then on the attribute is not put
    // back, so a user of the set can remove it for good.
    set->removeAttribute(kMediaType);
    file->getAttributes();
    EXPECT_FALSE(file->hasAttribute(kMediaType)) << "only before the header was read";
}

// Which setters mark the file modified: only real changes, and never the format fields the
// handlers and the data stream keep up to date themselves.
TEST_F(AudioFileTest, formatSettersMarkOnlyWhatTheUserChanged) {
    writeTestFile("marks.tsta", 2, 16, 44100, 10, 10);
    ASpeakerArrangement stereo;
    // The arrangement the file reports for its two channels. A row below sets it again and expects
    // that to be no change.
    ASSERT_TRUE(fileOf("marks.tsta")->getSpeakerArrangement(stereo));
    ASSERT_EQ(stereo.getSpeakerCount(), 2);
    // Arrangements compare by their speakers, not by their order.
    ASpeakerArrangement swapped;
    swapped.appendSpeaker(stereo.getSpeakerTypeAt(1));
    swapped.appendSpeaker(stereo.getSpeakerTypeAt(0));
    // Also two speakers, so the channel count stays the same and only the kind of arrangement can
    // cause the mark.
    ASpeakerArrangement other;
    other.appendSpeaker(ASpeakerProperty::kLeftSurround);
    other.appendSpeaker(ASpeakerProperty::kRightSurround);
    struct Case {
        const char* name;
        std::function<void(AudioFile&)> change;
        bool marks;
    };
    // The values called "same" are those of the file written above: 2 channels, 16 bits, 44100 and
    // 10 frames. A length given through setFrameCount marks the file, while one reported by
    // noteFramesWritten does not.
    const Case cases[] = {
        {"sample format", [](AudioFile& f) { f.setSampleFormat(2); }, false},
        {"same sample size", [](AudioFile& f) { f.setSampleSize(16); }, false},
        {"other sample size", [](AudioFile& f) { f.setSampleSize(24); }, true},
        {"same channel count", [](AudioFile& f) { f.setChannelCount(2); }, false},
        {"other channel count", [](AudioFile& f) { f.setChannelCount(1); }, true},
        {"same frame count", [](AudioFile& f) { f.setFrameCount(10); }, false},
        {"other frame count", [](AudioFile& f) { f.setFrameCount(11); }, true},
        {"frames the data stream wrote", [](AudioFile& f) { f.noteFramesWritten(20); }, false},
        {"same rate", [](AudioFile& f) { f.setSampleRate(44100); }, false},
        {"an object",
         [](AudioFile& f) {
             // The set takes a reference of its own.
             auto thing = SharedPtr<ASpeakerArrangement>::adopt(new ASpeakerArrangement);
             f.setObjectAttribute("Thing", thing, false);
         },
         true},
        {"removing a missing attribute", [](AudioFile& f) { f.removeAttribute("Nothing"); }, false},
        {"removing an attribute", [](AudioFile& f) { f.removeAttribute(kAudioChannels); }, true},
        {"the default arrangement", [&](AudioFile& f) { EXPECT_FALSE(f.setSpeakerArrangement(stereo)); },
         false},
        {"another arrangement", [&](AudioFile& f) { EXPECT_TRUE(f.setSpeakerArrangement(other)); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets a new object, and nothing is saved, so no row sees the change of another.
        // Reading the header must not set the mark itself.
        auto file = fileOf("marks.tsta");
        ASSERT_TRUE(file->ensureHeaderRead());
        ASSERT_FALSE(file->hasStateFlag(AudioFile::kModified));
        c.change(*file);
        EXPECT_EQ(file->hasStateFlag(AudioFile::kModified), c.marks);
    }

    // What the setters store.
    auto file = fileOf("marks.tsta");
    ASSERT_TRUE(file->ensureHeaderRead());
    file->noteFramesWritten(20);
    EXPECT_EQ(file->getFrameCount(), 20);
    file->setSampleSize(24);
    // The bits went from 16 to 24, and two channels of 3 bytes make 6.
    EXPECT_EQ(audioFileIntOf(*file, kAudioFrameSize), 6);
    ASSERT_TRUE(file->setSpeakerArrangement(other));
    ASpeakerArrangement back;
    ASSERT_TRUE(file->getSpeakerArrangement(back));
    EXPECT_FALSE(back != other);
    EXPECT_TRUE(file->hasAttribute(kAudioChannelList));
    // A bare pointer, so this test holds the first reference itself. The set stores the very same
    // object, not a copy, and adds its own reference. It therefore still has the object after the
    // release below.
    auto* arrangement = new ASpeakerArrangement;
    EXPECT_TRUE(file->setObjectAttribute("Thing", arrangement, true));
    EXPECT_EQ(file->getObjectAttribute("Thing"), arrangement);
    int32 flags = 0;
    file->getMediaAttributes().getAttributeFlags("Thing", flags);
    // The last argument, true, is what gave the attribute these flags.
    EXPECT_EQ(flags, kFlagsInternal);
    arrangement->release();
    EXPECT_NE(file->getObjectAttribute("Thing"), nullptr) << "the set holds a reference of its own";
}
