/*
 * Checks what the stream base class answers by itself and what it derives from the few methods a
 * subclass overrides. TestStream overrides those methods with values a test can set, and StreamRef
 * releases it at the end of the test. The first tests cover format, comparison, type information,
 * flags and archiving, then come the plain handle and its result codes. The last group works on a
 * temporary folder, where relocate takes a stream's file, asks a path mapper for a replacement and
 * installs it through setFile.
 */
#include "sequencer/audio/streams/audiostream.h"

#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/files/fnpathmapper.h"
#include "sequencer/foundation/files/ipath.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <vector>

namespace {

// A stream that answers only what a test sets: a file, validity, channel count and frame size;
// everything else is the base's.
class TestStream : public AudioStream {
public:
    TestStream() = default;
    // The stream holds a reference of its own to the path. Tests pass paths from the stack and
    // declare them before the stream, so the stream has released its reference by the time the
    // path is destroyed.
    explicit TestStream(FPath* path) : file(path) {
        if (file) file->addRef();
    }
    // Only the base part, the file and the validity are copied. The channel count, frame size,
    // refusal switch and log of a copy start at their defaults.
    TestStream(const TestStream& other) : AudioStream(other), file(other.file), valid(other.valid) {
        if (file) file->addRef();
    }
    ~TestStream() override {
        if (file) file->release();
    }

    CmObject* clone() const override { return new TestStream(*this); }
    // Each call makes a new handle, which the caller has to release.
    AudioStreamHandle* createDataStream(int32) override { return new AudioStreamHandle(this); }
    AudioStreamHandle* openDataStream(int32) override { return new AudioStreamHandle(this); }

    bool isValid() override { return valid; }
    FPath* getFile() const override { return file; }
    // The call is logged before it can be refused, so a test can tell a replacement that was
    // turned down from one that was never offered.
    bool setFile(FPath* path) override {
        installed.push_back(path);
        if (!acceptsFiles) return false;
        // The new path gets its reference before the old one is released. Setting the path that is
        // already held would otherwise drop it to zero first if this were the last reference.
        if (path) path->addRef();
        if (file) file->release();
        file = path;
        return true;
    }
    // An unset value falls back to the base, so a test that sets nothing sees the base's own
    // answer.
    int32 getChannelCount() override { return channels ? *channels : AudioStream::getChannelCount(); }
    int32 getFrameSize() override { return frameSize ? *frameSize : AudioStream::getFrameSize(); }

    void setReadOnly(bool on) { setStreamFlag(kStreamFlagReadOnly, on); }

    FPath* file = nullptr;
    bool valid = true;
    bool acceptsFiles = true;
    std::optional<int32> channels;
    std::optional<int32> frameSize;
    // These pointers hold no references and may outlive their paths, so they are good for counting
    // calls but not for use.
    std::vector<FPath*> installed;
};

// Releases the stream when the test ends.
struct StreamRef {
    // Takes over the reference that new gave the stream and adds none, which is why the tests
    // below expect a count of 1.
    explicit StreamRef(TestStream* stream) : stream(stream) {}
    ~StreamRef() { stream->release(); }
    TestStream* operator->() const { return stream; }
    TestStream* stream;
};

} // namespace

TEST(AudioStream, aStreamAnsweringNoQueryDescribes16BitMonoAt44100) {
    StreamRef stream(new TestStream);
    EXPECT_EQ(stream->getSampleRate(), 44100.0f);
    EXPECT_EQ(stream->getChannelCount(), 1);
    EXPECT_EQ(stream->getFrameSize(), 2);
    EXPECT_EQ(stream->getSampleSize(), 16);
    EXPECT_EQ(stream->getSampleFormat(), kSampleFormatSigned);
    EXPECT_EQ(stream->getFrameFormat(), kFrameFormatInterleaved);
    EXPECT_EQ(stream->getByteOrder(), kByteOrderLittleEndian);
    EXPECT_EQ(stream->getFrameCount(), 0);
    // 44100 frames x 16 bits x 1 channel = 705600 bits per second.
    EXPECT_EQ(stream->getBitRate(), 705600.0f);
}

TEST(AudioStream, sampleSizeFollowsFrameSizeAndChannelsWithoutDividingByZero) {
    struct Case {
        int32 channels;
        int32 frameSize;
        int32 expected;
    };
    // The size is counted in whole bytes per channel. Two channels in 6 bytes give 3 bytes or 24
    // bits, while three channels in 4 bytes give 1 byte or 8 bits and not 10. A channel count of
    // zero or less answers 0.
    const Case cases[] = {
        {0, 2, 0},
        {-3, 2, 0},
        {2, 6, 24},
        {2, 8, 32},
        {3, 4, 8},
        {6, 18, 24},
        {1, INT_MAX, INT_MAX}, // more bits than an int32 holds: saturates instead of overflowing
    };
    for (const Case& c : cases) {
        StreamRef stream(new TestStream);
        stream->channels = c.channels;
        stream->frameSize = c.frameSize;
        EXPECT_EQ(stream->getSampleSize(), c.expected) << c.channels << " x " << c.frameSize;
    }
}

TEST(AudioStream, defaultSpeakerArrangementFollowsTheChannelCount) {
    struct Case {
        int32 channels;
        int32 type; // -1: a generic list of numbered speakers
    };
    // Counts of 3, 7 and 12 have no named arrangement here, but they must still give one speaker
    // per channel.
    const Case cases[] = {{1, ASpeakerArrangement::kMono},
                          {2, ASpeakerArrangement::kStereo},
                          {3, -1},
                          {4, ASpeakerArrangement::kQuadro},
                          {5, ASpeakerArrangement::k50},
                          {6, ASpeakerArrangement::k51},
                          {7, -1},
                          {8, ASpeakerArrangement::k71Cine},
                          {12, -1}};
    for (const Case& c : cases) {
        StreamRef stream(new TestStream);
        stream->channels = c.channels;
        // Starting from stereo shows that the call really replaces the content: an untouched
        // arrangement would pass for two channels only.
        ASpeakerArrangement arrangement(ASpeakerArrangement::kStereo);
        ASSERT_TRUE(stream->getSpeakerArrangement(arrangement)) << c.channels;
        EXPECT_EQ(arrangement.getSpeakerCount(), c.channels) << c.channels;
        if (c.type >= 0) {
            EXPECT_EQ(arrangement.getType(), c.type) << c.channels;
        } else {
            // The numbered speakers count downwards from -1, so three channels give -1, -2 and -3.
            for (int32 i = 0; i < c.channels; ++i) EXPECT_EQ(arrangement.getSpeakerTypeAt(i), -(i + 1));
        }
    }
}

TEST(AudioStream, noChannelsGiveAnEmptyArrangement) {
    StreamRef stream(new TestStream);
    stream->channels = 0;
    // The arrangement starts with two speakers, so the count of 0 below proves that it was
    // emptied.
    ASpeakerArrangement arrangement(ASpeakerArrangement::kStereo);
    EXPECT_TRUE(stream->getSpeakerArrangement(arrangement));
    EXPECT_EQ(arrangement.getSpeakerCount(), 0);
}

TEST(AudioStream, streamsAreEqualOnlyByTheirFiles) {
    FNPath a(u"/tmp/a.wav", FPath::kFile);
    // A separate object with the same text, so equality has to come from comparing the paths and
    // not their addresses.
    FNPath sameAsA(u"/tmp/a.wav", FPath::kFile);
    FNPath b(u"/tmp/b.wav", FPath::kFile);
    StreamRef none(new TestStream);
    StreamRef first(new TestStream(&a));
    StreamRef second(new TestStream(&sameAsA));
    StreamRef other(new TestStream(&b));

    EXPECT_FALSE(none->isEqual(none.stream)); // no file: not even equal to itself
    EXPECT_FALSE(first->isEqual(none.stream));
    EXPECT_FALSE(none->isEqual(first.stream));
    EXPECT_TRUE(first->isEqual(second.stream));
    EXPECT_FALSE(first->isEqual(other.stream));
    EXPECT_FALSE(first->isEqual(&a)); // a path is not a stream
    EXPECT_FALSE(first->isEqual(nullptr));

    EXPECT_EQ(first->compare(second.stream), 0);
    EXPECT_EQ(first->compare(other.stream), a.compare(&b));
    EXPECT_EQ(other->compare(first.stream), b.compare(&a));
    EXPECT_NE(first->compare(other.stream), 0);
    // Without a file on both sides compare has nothing to order by and answers 0. A result of 0
    // therefore does not mean equal: isEqual is false for these same pairs.
    EXPECT_EQ(first->compare(&a), 0);
    EXPECT_EQ(first->compare(none.stream), 0);
    EXPECT_EQ(first->compare(nullptr), 0);
}

TEST(AudioStream, answersItsFormatInterfaceAsTheSameObject) {
    StreamRef stream(new TestStream);
    stream->channels = 2;
    void* answer = nullptr;
    ASSERT_EQ(stream->queryInterface(IAudioStreamFormat::iid, &answer), kResultOk);
    // The answer comes back as a void pointer, so it has to be cast to exactly the interface that
    // was asked for. A cast to the stream class could give a wrong address, since a base class
    // need not lie at the start of its object.
    auto* format = static_cast<IAudioStreamFormat*>(answer);
    EXPECT_EQ(format, static_cast<IAudioStreamFormat*>(stream.stream));
    // The query added a reference for the caller, which the release through the interface gives
    // back.
    EXPECT_EQ(stream->getRefCount(), 2);
    // The call through the interface reaches the override in TestStream and not the base's default
    // of 1.
    EXPECT_EQ(format->getChannelCount(), 2);
    format->release();
    EXPECT_EQ(stream->getRefCount(), 1);

    // The interface leads back to the object.
    EXPECT_EQ(castToCmObject(format), stream.stream);
}

TEST(AudioStream, isRegisteredByNameWithoutCreator) {
    const MetaClass* meta = ClassFactory::instance()->findByName("AudioStream");
    ASSERT_NE(meta, nullptr);
    // Without a creator the class can be looked up and tested for its type, but the factory has no
    // function to make an object with.
    EXPECT_EQ(meta->getCreator(), nullptr);
    EXPECT_EQ(meta->getParent(), &CmObject::metaClass);
    StreamRef stream(new TestStream);
    // TestStream declares no meta class of its own, so it reports that of its base.
    EXPECT_EQ(stream->getMetaClass(), meta);
    EXPECT_TRUE(stream->isTypeOf("AudioStream"));
    EXPECT_TRUE(stream->isTypeOf("CmObject"));
    EXPECT_TRUE(stream->isTypeOf("FObject"));
    EXPECT_STREQ(stream->getClassName(), "AudioStream");
}

TEST(AudioStream, writingAndReadOnlyFlagsAreIndependentBits) {
    StreamRef stream(new TestStream);
    EXPECT_EQ(stream->getStreamFlags(), 0);
    stream->setWriting(true);
    EXPECT_TRUE(stream->isWriting());
    EXPECT_FALSE(stream->isReadOnly());
    EXPECT_EQ(stream->getStreamFlags(), AudioStream::kStreamFlagWriting);
    stream->setReadOnly(true);
    EXPECT_EQ(stream->getStreamFlags(), AudioStream::kStreamFlagWriting | AudioStream::kStreamFlagReadOnly);
    stream->setWriting(false);
    EXPECT_FALSE(stream->isWriting());
    EXPECT_TRUE(stream->isReadOnly());
    // With the writing bit cleared, only the read-only bit is left, so this also pins its value to
    // 4.
    EXPECT_EQ(stream->getStreamFlags(), 4);
}

TEST(AudioStream, baseAnswersOfTheFileQuestions) {
    StreamRef stream(new TestStream);
    // The qualified name bypasses the override in TestStream, which would accept the null path and
    // answer true.
    EXPECT_FALSE(stream->AudioStream::setFile(nullptr));
    EXPECT_FALSE(stream->removeFile(true));
    EXPECT_FALSE(stream->removeFile(false));
    EXPECT_EQ(stream->getAudioFile(), nullptr);
    EXPECT_EQ(stream->getSourceStream(), nullptr);
    EXPECT_EQ(stream->getFileType(), nullptr);
    EXPECT_EQ(stream->getPathInterface(), nullptr);
    EXPECT_EQ(stream->AudioStream::getFile(), nullptr);
}

TEST(AudioStream, pathInterfaceAndFileTypeComeFromTheFile) {
    FNPath path(u"/tmp/take.wav", FPath::kFile);
    StreamRef stream(new TestStream(&path));
    IPath* pathInterface = stream->getPathInterface();
    ASSERT_NE(pathInterface, nullptr);
    // getName is given no length, so the buffer must have the full size that paths are allowed.
    char16 name[kPathBufferSize] = {};
    EXPECT_EQ(pathInterface->getName(name), kResultOk);
    EXPECT_EQ(std::u16string(name), u"take.wav");
    // The path interface came with a reference that the caller must give back. The file type below
    // is a plain pointer to the path's own and is not released.
    pathInterface->release();
    EXPECT_EQ(stream->getFileType(), &path.getFileType());
}

TEST(AudioStream, storesNothingAndLoadsWhileTheArchiveIsSound) {
    StreamRef stream(new TestStream);
    FMemoryStream memory;
    {
        CmBinaryArchive writer(&memory, true);
        EXPECT_TRUE(stream->save(writer));
    }
    EXPECT_EQ(memory.getSize(), 0);
    memory.rewind();
    CmBinaryArchive reader(&memory, false);
    EXPECT_TRUE(stream->load(reader));
    // There is nothing to read either way, so the changed answer comes only from the archive's
    // error state.
    reader.setError(CmArchive::kStreamError, "test");
    EXPECT_FALSE(stream->load(reader));
}

TEST(AudioStream, cloneKeepsTheFlags) {
    StreamRef stream(new TestStream);
    stream->setWriting(true);
    // clone gives a new object with its own reference, which has to be released apart from the
    // original's.
    auto* copy = static_cast<TestStream*>(stream->clone());
    EXPECT_TRUE(copy->isWriting());
    copy->release();
}

TEST(AudioStreamHandle, withoutStorageEveryTransferFails) {
    StreamRef stream(new TestStream);
    AudioStreamHandle* handle = stream->openDataStream(1);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle->getStream(), stream.stream);
    char buffer[16] = {};
    EXPECT_EQ(handle->read(4, buffer), kAudioResultFailed);
    EXPECT_EQ(handle->write(4, buffer), kAudioResultFailed);
    // This is the 32-bit failure code 0x80000000 extended with its sign to 64 bits, which is
    // -2147483648 in both widths.
    EXPECT_EQ(handle->seek(10), static_cast<int64>(0xFFFFFFFF80000000ull));
    EXPECT_EQ(handle->tell(), widenAudioResult(kAudioResultFailed));
    EXPECT_TRUE(handle->close());
    EXPECT_EQ(stream->getRefCount(), 1); // the handle holds no reference of its own
    handle->release();                   // a handle made on its own deletes itself (ASan checks)
}

TEST(AudioStreamResults, codesAndTheirWideForms) {
    EXPECT_EQ(static_cast<uint32>(kAudioResultFailed), 0x80000000u);
    EXPECT_EQ(static_cast<uint32>(kAudioResultNotSupported), 0x80000001u);
    EXPECT_EQ(static_cast<uint32>(kAudioResultNotReady), 0x80000003u);
    // Widening keeps the sign, so callers can test a 64-bit position for less than zero just as
    // they test a 32-bit frame count. Filling with zeros would turn the code into the large
    // valid-looking position 2147483651.
    EXPECT_EQ(static_cast<uint64>(widenAudioResult(kAudioResultNotReady)), 0xFFFFFFFF80000003ull);
    EXPECT_LT(widenAudioResult(kAudioResultFailed), 0);
}

namespace {

// Sets up a file that has moved: the stream's path names gone/take.wav, which is not created,
// while the mapper's root holds a file of the same name.
class AudioStreamRelocation : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.ok());
        folder.makeFolder("found");
        folder.writeFile("found/take.wav", "RIFF");
        missing = folder.path("gone/take.wav");
        FNPath root = folder.path("found", FPath::kFolder);
        mapper = new FNPathMapper(&root);
    }
    void TearDown() override {
        // When the folder could not be made, the assertion leaves SetUp early and there is no
        // mapper to release.
        if (mapper) mapper->release();
    }

    TempFolder folder{"audiostream"};
    FNPath missing;
    FNPathMapper* mapper = nullptr;
};

} // namespace

TEST_F(AudioStreamRelocation, aValidStreamIsLeftAloneWithoutForce) {
    StreamRef stream(new TestStream(&missing));
    // What counts is the stream's own answer to isValid, which is true here although its file does
    // not exist. setFile must not be called at all.
    EXPECT_FALSE(stream->relocate(mapper, false));
    EXPECT_TRUE(stream->installed.empty());
    EXPECT_EQ(stream->getFile(), &missing);
}

TEST_F(AudioStreamRelocation, forceOrAMissingFileAsksTheMapper) {
    struct Case {
        bool valid;
        bool force;
    };
    // The three combinations that do relocate. The fourth, valid without force, is the test above.
    const Case cases[] = {{true, true}, {false, false}, {false, true}};
    for (const Case& c : cases) {
        StreamRef stream(new TestStream(&missing));
        stream->valid = c.valid;
        EXPECT_TRUE(stream->relocate(mapper, c.force)) << c.valid << c.force;
        // Exactly one call to setFile: the replacement is installed once and no other path is
        // tried on the stream before it.
        ASSERT_EQ(stream->installed.size(), 1u);
        String text;
        stream->getFile()->getFullPath(text);
        // The replacement keeps the file name take.wav and differs in its folder.
        FNPath expected = folder.path("found/take.wav");
        EXPECT_TRUE(stream->getFile()->isEqual(&expected));
        EXPECT_EQ(stream->getFile()->getRefCount(), 1); // the mapper's reference was dropped
    }
}

TEST_F(AudioStreamRelocation, failsWithoutAReplacementANativePathOrAStreamThatTakesIt) {
    StreamRef noFile(new TestStream);
    noFile->valid = false;
    EXPECT_FALSE(noFile->relocate(mapper, true));

    // A plain FPath is not an FNPath, so the stream is left alone even with force, and nothing is
    // offered to setFile.
    FPath plain(u"\\gone\\take.wav", FPath::kFile);
    StreamRef notNative(new TestStream(&plain));
    notNative->valid = false;
    EXPECT_FALSE(notNative->relocate(mapper, true));
    EXPECT_TRUE(notNative->installed.empty());

    // The root holds no other.wav, so the mapper finds no replacement and the stream keeps its
    // path.
    FNPath nowhere = folder.path("gone/other.wav");
    StreamRef unknown(new TestStream(&nowhere));
    unknown->valid = false;
    EXPECT_FALSE(unknown->relocate(mapper, true));
    EXPECT_TRUE(unknown->installed.empty());

    StreamRef refusing(new TestStream(&missing));
    refusing->valid = false;
    // relocate has to pass on setFile's answer: finding the file alone is not a success.
    refusing->acceptsFiles = false;
    EXPECT_FALSE(refusing->relocate(mapper, true)); // found, but the stream kept its old file
    EXPECT_EQ(refusing->installed.size(), 1u);
    EXPECT_EQ(refusing->getFile(), &missing);

    StreamRef stream(new TestStream(&missing));
    // A null mapper is answered with false, even with force.
    EXPECT_FALSE(stream->relocate(nullptr, true));
}
