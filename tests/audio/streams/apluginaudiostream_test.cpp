/*
 * Runs the host's wrapper around a plug-in's audio stream against an in-memory fake plug-in. The
 * fake stream hands out fake handles, and both write what happened into a log inside the fake
 * stream, so a test can look at it after the handles are gone. Switches on the fake make it refuse
 * to open, hide its format or give false frame counts. Reference counts are compared before and
 * after a step, because the wrapper, its handles, its clones and its accessors share ownership of
 * the plug-in object and must give back what they hold.
 */
#include "sequencer/audio/streams/apluginaudiostream.h"

#include "sequencer/audio/streams/audioaccessor.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/foundation/streams/fmemorystream.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

// What a plug-in's handle did, kept by its stream so that it outlives the handle.
struct HandleLog {
    std::vector<int16> written;
    int32 reads = 0;
    // Reads, writes and seeks share this one position. It belongs to the log and not to the
    // handle, so a second handle on the same stream carries on where the first one stopped.
    int64 position = 0;
    int32 handlesAlive = 0;
};

// A plug-in handle of 16-bit mono frames: reads answer the frame numbers, writes append to the
// log. A test can make it answer a count of its choice and fail its close.
class PluginHandle : public FObject, public IPluginAudioStreamHandle {
public:
    // Keeps a reference to the log inside the PluginStream, so a handle must not be used or
    // destroyed after its stream.
    explicit PluginHandle(HandleLog& log) : log(log) { ++log.handlesAlive; }
    ~PluginHandle() override { --log.handlesAlive; }

    // All three calls go to FObject, so a reference taken through the interface pointer and one
    // taken through the object land in the same count.
    tresult queryInterface(const TUID& iid, void** obj) override { return FObject::queryInterface(iid, obj); }
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    // Frame values are the position cast to 16 bits: after a seek to 40, a read of 3 gives 40, 41,
    // 42 and leaves the position at 43. A null buffer is skipped, but the position still moves.
    int32 read(int32 frames, void* buffer) override {
        ++log.reads;
        auto* out = static_cast<int16*>(buffer);
        for (int32 i = 0; i < frames && out; ++i) out[i] = int16(log.position + i);
        log.position += frames;
        // Only the returned count is replaced. The buffer gets exactly the frames asked for, so an
        // answer of 11 to a request for 10 claims too much without writing past the caller's
        // memory.
        return answer ? *answer : frames;
    }
    int32 write(int32 frames, const void* buffer) override {
        const auto* in = static_cast<const int16*>(buffer);
        for (int32 i = 0; i < frames && in; ++i) log.written.push_back(in[i]);
        log.position += frames;
        return answer ? *answer : frames;
    }
    int64 seek(int64 frame) override { return log.position = frame; }
    int64 getPosition() override { return log.position; }
    // Closing does not touch handlesAlive; just the destructor lowers it. That lets a test tell a
    // closed handle from a released one.
    tresult close() override { return closeResult; }

    HandleLog& log;
    // Empty means the handle answers the count it was asked for. No number could stand for that,
    // since zero and negative answers are test cases themselves.
    std::optional<int32> answer;
    tresult closeResult = kResultOk;
};

// A plug-in's stream object; it answers the format interface only when told to.
class PluginStream : public FObject, public IPluginAudioStream, public IAudioStreamFormat {
public:
    // Adds the reference before handing out the pointer, as the caller will release it. The casts
    // matter: with several bases, each interface has its own address inside the object.
    tresult queryInterface(const TUID& iid, void** obj) override {
        if (iid == IPluginAudioStream::iid) {
            addRef();
            *obj = static_cast<IPluginAudioStream*>(this);
            return kResultOk;
        }
        // With answersFormat off, the query falls through to FObject, like that of a plug-in
        // object without a format interface.
        if (iid == IAudioStreamFormat::iid && answersFormat) {
            addRef();
            ++formatQueries;
            *obj = static_cast<IAudioStreamFormat*>(this);
            return kResultOk;
        }
        return FObject::queryInterface(iid, obj);
    }
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    // Notes the request before it may refuse, so refused opens show up in the list too. The caller
    // owns the returned handle's first reference.
    IPluginAudioStreamHandle* open(int32 forWrite) override {
        opens.push_back(forWrite);
        if (refusesOpen) return nullptr;
        auto* handle = new PluginHandle(log);
        // The settings are copied at open, so changing them on the stream later does not affect a
        // handle that is already out.
        handle->answer = answer;
        handle->closeResult = closeResult;
        return handle;
    }

    IPath* getPathInterface() override { return nullptr; }
    int32 getFrameFormat() override { return kFrameFormatInterleaved; }
    // Two bytes for each 16-bit sample: a stereo stream answers 4.
    int32 getFrameSize() override { return channels * 2; }
    int32 getByteOrder() override { return kByteOrderLittleEndian; }
    int32 getChannelCount() override { return channels; }
    float getSampleRate() override { return rate; }
    int64 getFrameCount() override { return frames; }
    int32 getSampleFormat() override { return kSampleFormatSigned; }
    int32 getSampleSize() override { return 16; }
    float getBitRate() override { return 0.0f; }
    IAudioAccessor* createAccessor() override { return nullptr; }

    bool answersFormat = true;
    bool refusesOpen = false;
    int32 channels = 1;
    // The rate and the frame count differ from the wrapper's fallbacks of 1.0 and 0, so a test can
    // see whose answer it got. The channel count of 1 equals the fallback, which is why tests that
    // need the difference set 2.
    float rate = 48000.0f;
    int64 frames = 1000;
    int32 formatQueries = 0;
    std::optional<int32> answer;
    tresult closeResult = kResultOk;
    std::vector<int32> opens;
    HandleLog log;
};

// An object of a plug-in that is not an audio stream.
class OtherPluginObject : public FObject {};

using Plugin = SharedPtr<PluginStream>;
using PluginAudioStreamRef = SharedPtr<APluginAudioStream>;

// A stream around the plug-in object; the stream takes a reference of its own here.
PluginAudioStreamRef streamAround(PluginStream* plugin) {
    // Raises the count before the constructor gets the raw pointer, so the caller's SharedPtr
    // still owns its own reference when the stream lets go of its one.
    plugin->addRef();
    return PluginAudioStreamRef::adopt(new APluginAudioStream(plugin));
}

// The caller gets a reference and must release it. The downcast relies on the factory returning
// the pointer of the very interface it was asked for; a null result stays null, so tests check it
// first.
IPluginAudioAccess* createAccess() {
    FUnknown* made = ClassFactory::instance()->createInstance(IPluginAudioAccess::iid);
    return static_cast<IPluginAudioAccess*>(made);
}

} // namespace

TEST(APluginAudioStream, withoutAPluginObjectItAnswersFixedDefaultsAndCannotOpen) {
    auto made = SharedPtr<FUnknown>::adopt(ClassFactory::instance()->createInstance("APluginAudioStream"));
    ASSERT_NE(made.get(), nullptr);
    auto* stream = static_cast<APluginAudioStream*>(castToCmObject(made));
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->getFrameFormat(), kFrameFormatInterleaved);
    // The fallbacks fit together as a mono 16-bit stream: one channel of 2 bytes makes a frame of
    // 2, and there are no frames.
    EXPECT_EQ(stream->getFrameSize(), 2);
    EXPECT_EQ(stream->getByteOrder(), kByteOrderLittleEndian);
    EXPECT_EQ(stream->getChannelCount(), 1);
    EXPECT_EQ(stream->getSampleRate(), 1.0f);
    EXPECT_EQ(stream->getFrameCount(), 0);
    EXPECT_EQ(stream->getSampleFormat(), kSampleFormatSigned);
    EXPECT_EQ(stream->getSampleSize(), 16);
    EXPECT_EQ(stream->openDataStream(1), nullptr);
    EXPECT_EQ(stream->createDataStream(AudioStream::kOpenWrite), nullptr);
    EXPECT_STREQ(stream->getClassName(), "APluginAudioStream");
    for (const char* name : {"APluginAudioStream", "AudioStream", "CmObject", "FObject"})
        EXPECT_TRUE(stream->isTypeOf(name)) << name;
    EXPECT_EQ(stream->getMetaClass()->getParent(), &AudioStream::metaClass);
}

TEST(APluginAudioStream, formatQueriesAskThePluginEveryTimeAndGiveItsReferenceBack) {
    Plugin plugin = Plugin::adopt(new PluginStream);
    plugin->channels = 2;
    PluginAudioStreamRef stream = streamAround(plugin);
    // Taken once the stream holds its reference, so an equal count at the end means that each
    // format query released the interface it was given.
    const int32 references = plugin->getRefCount();
    EXPECT_EQ(stream->getChannelCount(), 2);
    EXPECT_EQ(stream->getFrameSize(), 4);
    EXPECT_EQ(stream->getSampleRate(), 48000.0f);
    EXPECT_EQ(stream->getFrameCount(), 1000);
    // Frame size times rate times 8 bits gives 1536000. The fake's own getBitRate answers 0, so
    // this value shows that the wrapper computes the rate itself.
    EXPECT_EQ(stream->getBitRate(), 4.0f * 48000.0f * 8.0f);
    // Changed after the first queries: the new values must come through, which a cached format
    // would prevent.
    plugin->rate = 96000.0f;
    plugin->frames = 5;
    EXPECT_EQ(stream->getSampleRate(), 96000.0f);
    EXPECT_EQ(stream->getFrameCount(), 5);
    // Four single queries, two for the bit rate and two after the change make 8.
    EXPECT_EQ(plugin->formatQueries, 8); // the bit rate asks for the frame size and the rate
    EXPECT_EQ(plugin->getRefCount(), references);

    // A plug-in that does not describe its format gets the defaults.
    plugin->answersFormat = false;
    // The plug-in still has 2 channels, so an answer of 1 can come only from the fallback.
    EXPECT_EQ(stream->getChannelCount(), 1);
    EXPECT_EQ(stream->getSampleRate(), 1.0f);
}

TEST(APluginAudioStream, writeAndShareWriteBitsAskForAWriteHandle) {
    struct Case {
        int32 mode;
        int32 forWrite;
    };
    // Bit 2 or bit 8 in the mode asks for writing, whatever else is set. 5 is 4 + 1 and opens for
    // reading; 10 is 8 + 2, and 0x27 contains 2, so both open for writing.
    const Case cases[] = {{1, 0}, {5, 0}, {0x41, 0}, {2, 1}, {8, 1}, {10, 1}, {0x27, 1}};
    for (const Case& c : cases) {
        Plugin plugin = Plugin::adopt(new PluginStream);
        PluginAudioStreamRef stream = streamAround(plugin);
        AudioStreamHandle* handle = stream->openDataStream(c.mode);
        ASSERT_NE(handle, nullptr) << c.mode;
        // Comparing the whole list also proves that the plug-in was opened exactly once.
        EXPECT_EQ(plugin->opens, std::vector<int32>{c.forWrite}) << c.mode;
        EXPECT_EQ(handle->getStream(), stream.get());
        handle->release();
    }
}

TEST(APluginAudioStream, aPluginThatGivesNoHandleMakesOpenFail) {
    Plugin plugin = Plugin::adopt(new PluginStream);
    plugin->refusesOpen = true;
    PluginAudioStreamRef stream = streamAround(plugin);
    EXPECT_EQ(stream->openDataStream(1), nullptr);
}

TEST(APluginAudioStream, handlesForwardToThePluginHandleAndReleaseIt) {
    struct Case {
        tresult closeResult;
        bool closed;
    };
    // The plug-in's result code becomes a bool: kResultOk is true and the other code, 1, is false.
    // After a failed close the plug-in handle must still be released, as the count of living
    // handles shows below.
    for (const Case& c : {Case{kResultOk, true}, Case{1, false}}) {
        Plugin plugin = Plugin::adopt(new PluginStream);
        plugin->closeResult = c.closeResult;
        PluginAudioStreamRef stream = streamAround(plugin);
        AudioStreamHandle* handle = stream->openDataStream(AudioStream::kOpenWrite);
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(plugin->log.handlesAlive, 1);
        EXPECT_EQ(handle->seek(40), 40);
        int16 frames[3] = {};
        EXPECT_EQ(handle->read(3, frames), 3);
        EXPECT_EQ(frames[2], 42);
        // The calls work on one position held by the plug-in: seek to 40, read 3, and tell answers
        // 43.
        EXPECT_EQ(handle->tell(), 43);
        const int16 out[2] = {7, 8};
        EXPECT_EQ(handle->write(2, out), 2);
        EXPECT_EQ(plugin->log.written, (std::vector<int16>{7, 8}));
        EXPECT_EQ(handle->close(), c.closed);
        handle->release();
        EXPECT_EQ(plugin->log.handlesAlive, 0);
    }
}

// A plug-in answering more frames than it was asked for would make callers walk past their
// buffers; such a count is a failure. Negative result codes pass through unchanged.
TEST(APluginAudioStream, aPluginCountAboveTheFramesAskedIsAFailure) {
    struct Case {
        int32 asked;
        int32 answer;
        int32 expected;
    };
    // An answer equal to the request is the largest one accepted: 10 for 10 passes, 11 does not,
    // and for a request of 0 even 1 is too many.
    const Case cases[] = {{10, 10, 10},
                          {10, 4, 4},
                          {10, 0, 0},
                          {10, 11, kAudioResultFailed},
                          {0, 1, kAudioResultFailed},
                          {10, INT32_MAX, kAudioResultFailed},
                          {10, kAudioResultNotReady, kAudioResultNotReady},
                          {10, -1, -1}};
    for (const Case& c : cases) {
        Plugin plugin = Plugin::adopt(new PluginStream);
        plugin->answer = c.answer;
        PluginAudioStreamRef stream = streamAround(plugin);
        AudioStreamHandle* handle = stream->openDataStream(AudioStream::kOpenWrite);
        // One element more than asked, so that a request for 0 frames still passes a real buffer.
        std::vector<int16> frames(size_t(c.asked) + 1);
        EXPECT_EQ(handle->read(c.asked, frames.data()), c.expected) << "read " << c.answer;
        EXPECT_EQ(handle->write(c.asked, frames.data()), c.expected) << "write " << c.answer;
        handle->release();
    }
}

TEST(APluginAudioStream, isNeverStored) {
    Plugin plugin = Plugin::adopt(new PluginStream);
    PluginAudioStreamRef stream = streamAround(plugin);
    auto attributes = SharedPtr<FAttributes>::adopt(new FAttributes);
    EXPECT_FALSE(stream->storeAttributes(*attributes));
    EXPECT_FALSE(stream->restoreAttributes(*attributes));
    FMemoryStream memory;
    CmBinaryArchive writer(&memory, true);
    EXPECT_FALSE(stream->save(writer));
    EXPECT_FALSE(stream->load(writer));
}

TEST(APluginAudioStream, aCloneHoldsItsOwnReferenceToThePlugin) {
    Plugin plugin = Plugin::adopt(new PluginStream);
    PluginAudioStreamRef stream = streamAround(plugin);
    // Set before cloning so that the copy has to carry the writing flag along with the plug-in
    // pointer.
    stream->setWriting(true);
    const int32 references = plugin->getRefCount();
    {
        PluginAudioStreamRef copy =
            PluginAudioStreamRef::adopt(static_cast<APluginAudioStream*>(stream->clone()));
        EXPECT_EQ(copy->getPluginStream(), plugin.get());
        EXPECT_TRUE(copy->isWriting());
        // Exactly one more reference. Without it, the copy and the original would both release the
        // same one, and the plug-in object would die too early.
        EXPECT_EQ(plugin->getRefCount(), references + 1);
    }
    EXPECT_EQ(plugin->getRefCount(), references);
}

TEST(APluginAudioStream, answersItsAccessAndFormatInterfaces) {
    PluginAudioStreamRef stream = PluginAudioStreamRef::adopt(new APluginAudioStream);
    void* answer = nullptr;
    ASSERT_EQ(stream->queryInterface(IPluginAudioAccess::iid, &answer), kResultOk);
    // Compares with the address of that interface within the object, which need not be the address
    // of the object itself.
    EXPECT_EQ(answer, static_cast<IPluginAudioAccess*>(stream.get()));
    static_cast<IPluginAudioAccess*>(answer)->release();
    ASSERT_EQ(stream->queryInterface(IAudioStreamFormat::iid, &answer), kResultOk);
    EXPECT_EQ(answer, static_cast<IAudioStreamFormat*>(stream.get()));
    static_cast<IAudioStreamFormat*>(answer)->release();
    EXPECT_NE(stream->queryInterface(IPluginAudioStream::iid, &answer), kResultOk);
    // Each successful query added a reference that was released through the interface; the refused
    // query must not have added one.
    EXPECT_EQ(stream->getRefCount(), 1);
}

// The registry's adapter turns a plug-in stream into a host stream holding exactly one
// reference to it: the one its query added, released when the stream goes.
TEST(APluginAudioStream, theAdapterMakesAStreamThatHoldsOneReferenceToThePlugin) {
    FComponentRegistry registry;
    APluginAudioStream::registerAdapter(registry);
    Plugin plugin = Plugin::adopt(new PluginStream);
    const int32 references = plugin->getRefCount();
    {
        // A registry of the test's own holds just this adapter, so the result cannot come from one
        // registered elsewhere.
        FUnknown* adapted = registry.adaptObject(static_cast<IPluginAudioStream*>(plugin.get()));
        ASSERT_NE(adapted, nullptr);
        auto* stream = static_cast<APluginAudioStream*>(castToCmObject(adapted));
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(stream->getPluginStream(), plugin.get());
        EXPECT_EQ(plugin->getRefCount(), references + 1);
        EXPECT_EQ(stream->getChannelCount(), 1);
        // The adapted object is the only owner of the host stream, so this release destroys it and
        // with it the reference to the plug-in.
        adapted->release();
    }
    EXPECT_EQ(plugin->getRefCount(), references);

    auto other = SharedPtr<OtherPluginObject>::adopt(new OtherPluginObject);
    // An object that does not answer the plug-in stream interface gets no adapter, and a null
    // object gives null.
    EXPECT_EQ(registry.adaptObject(other.get()), nullptr);
    EXPECT_EQ(APluginAudioStream::adaptPluginStream(nullptr), nullptr);
}

TEST(APluginAudioStream, aWriteAccessorWritesIntoThePluginStream) {
    Plugin plugin = Plugin::adopt(new PluginStream);
    plugin->channels = 1;
    plugin->addRef(); // the reference handed over with the stream
    const int32 references = plugin->getRefCount();
    IPluginAudioAccess* access = createAccess();
    ASSERT_NE(access, nullptr);
    IAudioAccessor* accessor = access->createWriteAccessor(plugin);
    ASSERT_NE(accessor, nullptr);
    EXPECT_EQ(plugin->opens, std::vector<int32>{1});
    EXPECT_TRUE(accessor->isValid());
    EXPECT_EQ(accessor->getSampleRate(), 48000.0f);
    const int16 frames[4] = {1, 2, 3, 4};
    EXPECT_EQ(accessor->write(4, frames, false), 4);
    EXPECT_EQ(plugin->log.written, (std::vector<int16>{1, 2, 3, 4}));
    // The reference handed over is kept as it is: creating the accessor neither adds a lasting one
    // nor uses one up.
    EXPECT_EQ(plugin->getRefCount(), references);

    // The host stream lives while the plug-in holds either object, and no longer.
    access->release();
    // The accessor alone keeps the host stream and the open plug-in handle alive. Were the handle
    // tied to the access object, the plug-in would be left with a dead accessor.
    EXPECT_EQ(plugin->log.handlesAlive, 1);
    accessor->release();
    EXPECT_EQ(plugin->log.handlesAlive, 0);
    EXPECT_EQ(plugin->getRefCount(), references - 1);
}

TEST(APluginAudioStream, aStreamHandedOverLaterReplacesAndReleasesTheFirst) {
    Plugin first = Plugin::adopt(new PluginStream);
    Plugin second = Plugin::adopt(new PluginStream);
    IPluginAudioAccess* access = createAccess();
    ASSERT_NE(access, nullptr);
    first->addRef();
    IAudioAccessor* one = access->createWriteAccessor(first);
    ASSERT_NE(one, nullptr);
    one->release();
    // One reference is the test's and one belongs to the access object, which keeps the stream
    // after its accessor has gone.
    EXPECT_EQ(first->getRefCount(), 2);
    second->addRef();
    IAudioAccessor* two = access->createWriteAccessor(second);
    ASSERT_NE(two, nullptr);
    two->release();
    EXPECT_EQ(first->getRefCount(), 1);
    EXPECT_EQ(second->getRefCount(), 2);
    // The same stream once more keeps one reference.
    second->addRef();
    IAudioAccessor* again = access->createWriteAccessor(second);
    ASSERT_NE(again, nullptr);
    again->release();
    // The access object already held one reference and was handed another; it must drop one of
    // them, or the count would be 3 and the stream would leak.
    EXPECT_EQ(second->getRefCount(), 2);
    access->release();
    EXPECT_EQ(second->getRefCount(), 1);
}

TEST(APluginAudioStream, noWriteAccessorWhenThePluginGivesNoHandle) {
    Plugin plugin = Plugin::adopt(new PluginStream);
    plugin->refusesOpen = true;
    IPluginAudioAccess* access = createAccess();
    ASSERT_NE(access, nullptr);
    plugin->addRef();
    EXPECT_EQ(access->createWriteAccessor(plugin), nullptr);
    access->release();
    // The reference passes over even when no accessor comes back, so a caller that gets null must
    // not release the stream itself.
    EXPECT_EQ(plugin->getRefCount(), 1);
}
