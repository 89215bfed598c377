/*
 * Checks how an audio file finds the handler for its format, and what the format registry and that
 * handler then allow. A test puts bytes into a temporary folder or names a file still to be made,
 * wraps the path in an `AudioFile`, and looks at the handler, the streams it opens or the bytes
 * left on disk. The test formats and hooks are reached through free functions and outlive a single
 * test, so the setup registers the formats and resets the hooks before any file is made.
 */
#include "sequencer/audio/files/audiofilehandler.h"

#include "sequencer/audio/files/audiofile.h"
#include "sequencer/audio/files/audiofileattributes.h"
#include "sequencer/audio/files/wave/wavefilehandler.h"
#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/files/ffiletype.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/model/media/pattributes.h"
#include "tests/audio/files/testaudiofilehandler.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace AudioFileAttributes;

namespace {

class AudioFileHandlerTest : public ::testing::Test {
protected:
    // GoogleTest calls this before each test, so registration runs many times in one process.
    // Expectations on the list of types therefore use sets or lower bounds, not exact counts.
    void SetUp() override {
        registerTestAudioFormats();
        testAudioHooks().reset();
        // A fatal failure here makes GoogleTest skip the test body, so no test works on a folder
        // that is not there.
        ASSERT_TRUE(folder.ok());
    }

    // Each call makes a new path object: two files made for one name share the bytes on disk, but
    // no path.
    SharedPtr<FNPath> pathOf(const std::string& name) const {
        return SharedPtr<FNPath>::adopt(new FNPath(folder.path(name)));
    }
    SharedPtr<AudioFile> fileOf(const std::string& name, bool newFile = false) const {
        return SharedPtr<AudioFile>::adopt(new AudioFile(pathOf(name), newFile));
    }

    // Outlives the files a test body makes, as locals go before the fixture's members do.
    TempFolder folder{"audiofilehandler"};
};

// The cast is unchecked, so this is only for files whose extension belongs to a test format.
// Another handler class behind the pointer would be undefined behaviour.
TestAudioFileHandler* testHandlerOf(AudioFile& file) {
    AudioFileHandler* handler = file.getHandler();
    return handler ? static_cast<TestAudioFileHandler*>(handler) : nullptr;
}

// The extensions of the registry's test formats in a list of file types.
std::set<std::string> testExtensionsIn(const CmContainer& list) {
    // A set drops order and duplicates, so two entries for one extension count once.
    std::set<std::string> found;
    for (int32 i = 0; i < list.count(); i++) {
        auto* type = static_cast<FFileType*>(list.at(i));
        String extension(type->getExtension());
        std::string text = extension.text8();
        // Searching backwards from position 0 can match only at the start: "tsta" passes, "atst"
        // does not. This keeps other registered formats out of the comparison.
        if (text.rfind("tst", 0) == 0) found.insert(text);
    }
    return found;
}

} // namespace

// No file is written first: the extension alone has to be enough to pick the handler.
TEST_F(AudioFileHandlerTest, anEntryAtTheFrontServesItsExtensionBeforeOneRegisteredEarlier) {
    auto file = fileOf("front.tsta", true);
    TestAudioFileHandler* handler = testHandlerOf(*file);
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->kind, TestAudioFileHandler::kFront);
}

// With no extension to look up, the type can come only from the bytes. The frame count of 2 shows
// that the header was then read as that type.
TEST_F(AudioFileHandlerTest, aFileWithoutExtensionGetsTheTypeItsContentShows) {
    folder.writeFile("noextension", makeTestAudioFile(1, 16, 44100, 2, 2));
    auto file = fileOf("noextension");
    ASSERT_NE(file->getHandler(), nullptr);
    EXPECT_TRUE(file->getFile()->peekFileType().matches(testAudioFileType()));
    EXPECT_EQ(file->getFrameCount(), 2);
}

TEST_F(AudioFileHandlerTest, aDetectorServesAFileItsExtensionDoesNotName) {
    // Content no file-type detector knows: only the entry's own detector tells.
    folder.writeFile("detect-me.wav9", "DATA");
    auto file = fileOf("detect-me.wav9");
    EXPECT_NE(file->getHandler(), nullptr);
    // The second argument decides whether content may be looked at. The same file is known with
    // true and unknown with false, while "any.tstr" is known by name although it was never
    // written.
    EXPECT_TRUE(AudioFileHandler::isKnownAudioFile(pathOf("detect-me.wav9"), true));
    EXPECT_FALSE(AudioFileHandler::isKnownAudioFile(pathOf("detect-me.wav9"), false));
    EXPECT_TRUE(AudioFileHandler::isKnownAudioFile(pathOf("any.tstr"), false));
    EXPECT_FALSE(AudioFileHandler::isKnownAudioFile(pathOf("other.zzz"), true));
    EXPECT_FALSE(AudioFileHandler::isKnownAudioFile(nullptr, true));
}

// Without a handler each call has to end in null or false instead of reaching through the missing
// pointer.
TEST_F(AudioFileHandlerTest, aFileNoEntryKnowsHasNoHandlerAndDoesNotRead) {
    folder.writeFile("plain.zzz", "some text");
    auto file = fileOf("plain.zzz");
    EXPECT_EQ(file->getHandler(), nullptr);
    EXPECT_FALSE(file->ensureHeaderRead());
    EXPECT_EQ(file->openDataStream(5), nullptr);
    EXPECT_EQ(file->createDataStream(3), nullptr);
    EXPECT_FALSE(file->saveChanges(true));
}

// A zero mask sets no condition. "tste" shows the exclusion at work: it is listed as writable in
// the second row and dropped in the first, where encoded types are ruled out.
TEST_F(AudioFileHandlerTest, collectFileTypesFiltersByCapability) {
    struct Case {
        int32 anyOf;
        int32 noneOf;
        std::set<std::string> expected;
    } cases[] = {
        {AMetaHandler::kCanWrite, AMetaHandler::kEncoded, {"tsta", "tstd"}},
        {AMetaHandler::kCanWrite, 0, {"tsta", "tstd", "tste"}},
        {AMetaHandler::kCanRead, 0, {"tsta", "tstd", "tste", "tstr"}},
        {0, 0, {"tsta", "tstd", "tste", "tstr"}},
        {AMetaHandler::kEncoded, 0, {"tste"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.anyOf << "/" << c.noneOf);
        CmArray list;
        EXPECT_TRUE(AudioFileHandler::collectFileTypes(list, c.anyOf, c.noneOf));
        EXPECT_EQ(testExtensionsIn(list), c.expected);
    }
    // An owning list gets copies of its own to give back.
    CmLinkedList owning;
    owning.setOwnership(CmContainer::kOwning);
    EXPECT_TRUE(AudioFileHandler::collectFileTypes(owning, 0, 0));
    // Compares addresses, not contents. A list that owns its entries must not hold the registry's
    // own type object.
    EXPECT_NE(owning.at(0), AudioFileHandler::getHandlerFileType(0));
}

// Valid indexes run from 0 to count - 1; with five types, 4 is the last and both 5 and -1 are
// refused.
TEST_F(AudioFileHandlerTest, fileTypesAreListedByIndex) {
    const int32 count = AudioFileHandler::getFileTypeCount();
    ASSERT_GE(count, 5);
    FFileType type;
    EXPECT_TRUE(AudioFileHandler::getFileType(count - 1, type));
    EXPECT_TRUE(type.matches(*AudioFileHandler::getHandlerFileType(count - 1)));
    EXPECT_FALSE(AudioFileHandler::getFileType(count, type));
    EXPECT_FALSE(AudioFileHandler::getFileType(-1, type));
    EXPECT_EQ(AudioFileHandler::getHandlerFileType(count), nullptr);
}

// Read-only follows from the format here, not from permissions on disk. Reading still works, and
// the byte comparison proves that neither refused call touched the file.
TEST_F(AudioFileHandlerTest, aFormatWithoutTheWritableBitMakesItsFilesReadOnly) {
    const std::string bytes = makeTestAudioFile(1, 16, 44100, 3, 3);
    folder.writeFile("locked.tstr", bytes);
    auto file = fileOf("locked.tstr");
    EXPECT_TRUE(file->isReadOnly());
    EXPECT_EQ(file->openDataStream(AudioStream::kOpenWrite | 1), nullptr);
    // Creating would replace the file it has.
    EXPECT_EQ(file->createDataStream(3), nullptr);
    EXPECT_EQ(folder.readFile("locked.tstr"), bytes);
    AudioStreamHandle* reading = file->openDataStream(5);
    ASSERT_NE(reading, nullptr);
    reading->release();

    EXPECT_FALSE(fileOf("open.tsta", true)->isReadOnly());
}

TEST_F(AudioFileHandlerTest, anEmptyFileYieldsNoDataStream) {
    folder.writeFile("empty.tsta", "");
    auto file = fileOf("empty.tsta", true);
    EXPECT_EQ(file->openDataStream(5), nullptr);
    // The failure stays on the object as a state flag, so it can be asked about after the call has
    // returned null.
    EXPECT_TRUE(file->hasStateFlag(AudioFile::kUnreadable));
}

TEST_F(AudioFileHandlerTest, aNewFileWhoseHeaderDoesNotWriteIsRemoved) {
    auto file = fileOf("fails.tsta", true);
    // This channel count is the test handler's signal to fail its header. The file must be gone
    // afterwards, or a file without a valid header would stay under that name.
    file->setChannelCount(TestAudioFileHandler::kFailingChannelCount);
    EXPECT_EQ(file->createDataStream(3), nullptr);
    EXPECT_FALSE(folder.exists("fails.tsta"));
}

TEST_F(AudioFileHandlerTest, aBufferedNewFileHoldsItsHeaderAndSamples) {
    auto file = fileOf("buffered.tsta", true);
    file->setChannelCount(1);
    file->setSampleSize(16);
    AudioStreamHandle* stream = file->createDataStream(0x20 | 3);
    ASSERT_NE(stream, nullptr);
    int16 samples[3] = {1, 2, 3};
    EXPECT_EQ(stream->write(3, samples), 3);
    // Closing comes before the size check, as buffered bytes need not be on disk earlier.
    EXPECT_TRUE(stream->close());
    stream->release();
    // Three mono frames of 16 bits take 3 * 1 * 2 = 6 bytes after the header. The count below
    // comes from a new object, so it is read from disk.
    EXPECT_EQ(folder.sizeOf("buffered.tsta"), TestAudioFileHandler::kHeaderSize + 6);
    EXPECT_EQ(fileOf("buffered.tsta")->getFrameCount(), 3);
}

// Applying a header sets the same properties a user can change, so it must leave no modified flag,
// no applying flag and no rate-change call behind. The frame size is 2 channels * 3 bytes = 6.
TEST_F(AudioFileHandlerTest, readingAHeaderNeverCountsAsAChange) {
    folder.writeFile("read.tsta", makeTestAudioFile(2, 24, 48000, 5, 5));
    auto file = fileOf("read.tsta");
    ASSERT_TRUE(file->ensureHeaderRead());
    EXPECT_FALSE(file->hasStateFlag(AudioFile::kModified));
    EXPECT_FALSE(file->hasStateFlag(AudioFile::kApplyingHeader));
    EXPECT_EQ(testAudioHooks().rateChanges, 0);
    EXPECT_EQ(file->getFrameSize(), 6);
    double duration = 0;
    EXPECT_TRUE(file->getFloatAttribute(kMediaDuration, duration));
    EXPECT_DOUBLE_EQ(duration, 5.0 / 48000);
}

// The tempo is in the source but not among the keys copied, so it must stay out. An attribute's
// flags travel with its value, which the last check reads back for the chunk switch.
TEST_F(AudioFileHandlerTest, copyMetadataTakesTheListedKeysOnly) {
    auto file = SharedPtr<AudioFile>::adopt(new AudioFile(pathOf("meta.tsta"), true));
    TolMedia::PAttributes source;
    source.setAttribute(kAudioNotes, FTaggedValue("notes"), 0);
    source.setAttribute(kAudioSampleRate, FTaggedValue(96000.0), kFlagsFormat);
    source.setAttribute(kChunkBroadast, FTaggedValue(int64(1)), kFlagsChunkSwitch);
    source.setAttribute(WaveFileHandler::kMusicalTempo, FTaggedValue(120.0), 0);
    file->getHandler()->copyMetadata(source);
    EXPECT_TRUE(file->hasAttribute(kAudioNotes));
    EXPECT_TRUE(file->hasAttribute(kChunkBroadast));
    EXPECT_FALSE(file->hasAttribute(WaveFileHandler::kMusicalTempo));
    EXPECT_EQ(file->getSampleRate(), 96000.0f);
    int32 flags = 0;
    file->getMediaAttributes().getAttributeFlags(kChunkBroadast, flags);
    EXPECT_EQ(flags, kFlagsChunkSwitch);
}

TEST_F(AudioFileHandlerTest, theBaseAnswersItsConstantQueries) {
    auto file = fileOf("constant.tsta", true);
    AudioFileHandler* handler = file->getHandler();
    ASSERT_NE(handler, nullptr);
    EXPECT_FALSE(handler->reservedCheck1());
    EXPECT_FALSE(handler->hasDirectReader());
    EXPECT_FALSE(handler->startDirectReader());
    EXPECT_FALSE(handler->reservedCheck2());
    EXPECT_FALSE(handler->reservedCheck3());
    EXPECT_EQ(handler->getDirectReaderLength(), 0);
    EXPECT_EQ(handler->reservedValue(), 0);
    // The object is a test handler, yet it answers to the name of its base class.
    EXPECT_TRUE(handler->isTypeOf("AudioFileHandler"));
    EXPECT_GT(file->getMaxFrameCount(), 0);
}
