// An audio channel's stored record folder and input arrangement, and its setup from a track's
// channel data: the forms of the setup object, the surround limit, the legacy stream's bounded
// count and the version stop; a project's record folder outside the project waits for the user.
#include "sequencer/audio/device/irecordfolderprompt.h"
#include "sequencer/audio/device/pluxdeck.h"
#include "sequencer/audio/device/pluxdecksides.h"
#include "sequencer/audio/graph/channels/pluxprocesschannel.h"
#include "sequencer/audio/graph/disk/pluxoptrack.h"
#include "sequencer/audio/graph/disk/pluxstreamcache.h"
#include "sequencer/audio/graph/operators/pluxopchannelsplitters.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/mixer/engine/channels/pluxaudiochannel.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/win/edition/editionstore.h"
#include "tests/mixer/engine/channelroottesting.h"
#include "tests/support/answeringprompt.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

class AudioChannelStorageTest : public ChannelRootTest {
protected:
    void SetUp() override {
        ChannelRootTest::SetUp();
        channel = new PLUXAudioChannel("Audio 1", u"Audio 1", nullptr, 1, true);
    }
    void TearDown() override {
        // A posted "SetupBuffers" holds the channel: it goes with the test, not in a later one.
        if (FMessenger* messenger = FMessenger::instance()) messenger->cancelMessages(channel);
        channel->release();
        ChannelRootTest::TearDown();
    }
    // The channel's track width before a setup: 5 speakers in the track and the cache.
    void startAtFive() {
        const ASpeakerArrangement five = ASpeakerArrangement::ofChannels(5);
        channel->getTrackOperator()->setArrangements(five, five);
        channel->setupBuffers(5, 1024);
    }
    int32 trackWidth() {
        ASpeakerArrangement speakers;
        return channel->getTrackArrangement(&speakers) ? speakers.getSpeakerCount() : -1;
    }
    int32 cacheWidth() {
        if (FMessenger* messenger = FMessenger::instance()) messenger->dispatchMessages();
        return channel->getPlaybackStream()->getChannelCount();
    }
    PLUXAudioChannel* channel = nullptr;
};

// A legacy setup stream: type code, then channel count (cut after `bytes` bytes when given).
FMemoryStream* legacyStream(int32 type, int32 count, int64 bytes = -1) {
    auto* stream = new FMemoryStream;
    stream->writeInt32(type);
    stream->writeInt32(count);
    if (bytes >= 0) stream->setSize(bytes);
    return stream;
}

// The project the deck sees: a folder on disk.
class Project : public IDeckProjectSide, public IDeckDocument {
public:
    explicit Project(const FNPath& folder) : folder(folder) {}
    IDeckDocument* getCurrentDocument() override { return this; }
    bool getFolder(FNPath& out) override {
        out = folder;
        return true;
    }
    FAttributes* getAttributes() override { return nullptr; }
    FNPath folder;
};

FAttributes* withRecordDir(const FNPath& folder) {
    auto* set = new FAttributes;
    auto* path = new FNPath(folder);
    set->storeObject(PLUXAudioChannel::kRecordDirKey, path);
    path->release();
    return set;
}

// The forms of a track's channel setup, with this product's surround switch off: what the track
// operator and the cache end with. A setup the channel cannot use changes neither (5 before).
TEST_F(AudioChannelStorageTest, theSetupFormsGiveTheTrackItsArrangement) {
    struct Case {
        const char* name;
        std::function<FObject*()> make;
        int32 width;
    } cases[] = {
        {"none", [] { return static_cast<FObject*>(nullptr); }, 2},
        {"5.1 limited to stereo", [] { return new ASpeakerArrangement(ASpeakerArrangement::k51); }, 2},
        {"mono", [] { return new ASpeakerArrangement(0); }, 1},
        {"legacy counted speakers", [] { return legacyStream(-2, 3); }, 3},
        {"legacy stereo layout", [] { return legacyStream(1, 2); }, 2},
        {"legacy count too large", [] { return legacyStream(-2, 100000000); }, 5},
        {"legacy count negative", [] { return legacyStream(-2, -4); }, 5},
        {"legacy cut", [] { return legacyStream(-2, 3, 6); }, 5},
        {"attributes with mono",
         [] {
             auto* set = new FAttributes;
             auto* speakers = new ASpeakerArrangement(0);
             set->setObject("speakerArr", speakers, true);
             return static_cast<FObject*>(set);
         },
         1},
        {"attributes without arrangement", [] { return static_cast<FObject*>(new FAttributes); }, 5},
        {"another object", [] { return static_cast<FObject*>(new UValue); }, 5},
    };
    for (const Case& c : cases) {
        startAtFive();
        FObject* setup = c.make();
        channel->setupFromTrackData(setup, nullptr);
        if (setup) setup->release();
        EXPECT_EQ(trackWidth(), c.width) << c.name;
        EXPECT_EQ(cacheWidth(), c.width) << c.name;
    }
}

// The arrangement of a stored setup is read, not kept: the set's reference is the only one.
TEST_F(AudioChannelStorageTest, aSetupsArrangementIsReadNotKept) {
    auto* set = new FAttributes;
    auto* speakers = new ASpeakerArrangement(0);
    speakers->addRef();
    set->setObject("speakerArr", speakers, true);
    channel->setupFromTrackData(set, nullptr);
    set->release();
    EXPECT_EQ(speakers->getRefCount(), 1);
    speakers->release();
}

// Data that carry the full channel settings (version 0x60000000 and later) stop the setup.
TEST_F(AudioChannelStorageTest, aFullSettingsVersionStopsTheSetup) {
    startAtFive();
    auto* version = new FAttributes;
    version->setInt("Version", PLUXAudioChannel::kFullSettingsVersion);
    channel->setupFromTrack(nullptr, version);
    EXPECT_EQ(trackWidth(), 5);
    FMemoryStream stream;
    stream.writeStringRecord("Track");
    stream.writeInt32(PLUXAudioChannel::kFullSettingsVersion);
    stream.rewind();
    channel->setupFromTrackData(nullptr, &stream);
    EXPECT_EQ(trackWidth(), 5);
    version->setInt("Version", PLUXAudioChannel::kFullSettingsVersion - 1);
    channel->setupFromTrack(nullptr, version);
    EXPECT_EQ(trackWidth(), 2);
    version->release();
}

// A missing "InputBusArrangementType" reads as -3; a stored one comes back.
TEST_F(AudioChannelStorageTest, theInputArrangementTypeDefaultsToUnset) {
    channel->setInputBusArrangementType(7);
    auto* set = new FAttributes;
    channel->restoreSettings(*set, PLUXChannel::kRestoreProject, 0);
    EXPECT_EQ(channel->getInputBusArrangementType(), -3);
    set->setInt(PLUXAudioChannel::kArrangementTypeKey, 1);
    channel->restoreSettings(*set, PLUXChannel::kRestoreProject, 0);
    EXPECT_EQ(channel->getInputBusArrangementType(), 1);
    // Mode 3 (a track's device attributes) leaves it alone.
    set->setInt(PLUXAudioChannel::kArrangementTypeKey, 4);
    channel->restoreSettings(*set, PLUXChannel::kRestoreTrackDevice, 0);
    EXPECT_EQ(channel->getInputBusArrangementType(), 1);
    set->release();
}

// A project's "RecordDir" inside the project is recorded into. One outside is not, unless the
// user confirms it; it stays in the channel's stored settings either way.
TEST_F(AudioChannelStorageTest, aRecordFolderOutsideTheProjectWaitsForTheUser) {
    TempFolder temp("h8recorddir");
    ASSERT_TRUE(temp.ok());
    temp.makeFolder("project");
    temp.makeFolder("project/Takes");
    temp.makeFolder("elsewhere");
    Project project(temp.path("project", FPath::kFolder));
    AnsweringPrompt prompt;
    setDeckProjectSide(&project);
    setRecordFolderPrompt(&prompt);
    struct Case {
        const char* name;
        std::string folder;
        bool answer;
        bool used;
    } cases[] = {
        {"inside", "project/Takes", false, true},
        {"outside, refused", "elsewhere", false, false},
        {"outside, confirmed", "elsewhere", true, true},
    };
    for (const Case& c : cases) {
        auto* fresh = new PLUXAudioChannel("Audio 2", u"Audio 2", nullptr, 2, true);
        prompt.answer = c.answer;
        FAttributes* set = withRecordDir(temp.path(c.folder, FPath::kFolder));
        fresh->restoreSettings(*set, PLUXChannel::kRestoreProject, 0);
        set->release();
        EXPECT_EQ(fresh->getExternalRecordFolder() != nullptr, c.used) << c.name;
        EXPECT_EQ(fresh->getKeptRecordFolder() != nullptr, !c.used) << c.name;
        auto* again = new FAttributes;
        fresh->storeAttributes(*again);
        EXPECT_NE(again->getAttributes(PLUXAudioChannel::kRecordDirKey), nullptr) << c.name;
        again->release();
        if (FMessenger* messenger = FMessenger::instance()) messenger->cancelMessages(fresh);
        fresh->release();
    }
    setRecordFolderPrompt(nullptr);
    setDeckProjectSide(nullptr);
}

// A stored relative "RecordDir" means the audio device's own record folder when it has one; an
// absolute one inside the project is that folder.
TEST_F(AudioChannelStorageTest, aRelativeRecordFolderFallsBackToTheDevicesFolder) {
    TempFolder temp("a8recorddir");
    ASSERT_TRUE(temp.ok());
    temp.makeFolder("project");
    temp.makeFolder("project/Takes");
    temp.makeFolder("device");
    Project project(temp.path("project", FPath::kFolder));
    setDeckProjectSide(&project);
    auto* deck = new PluxDeck;
    auto* deviceFolder = new FNPath(temp.path("device", FPath::kFolder));
    deck->setRecordFolder(deviceFolder);
    struct Case {
        const char* name;
        FNPath stored;
        FNPath expected;
    } cases[] = {
        {"relative", FNPath(u"Takes", FPath::kFolder), *deviceFolder},
        {"absolute", temp.path("project/Takes", FPath::kFolder), temp.path("project/Takes", FPath::kFolder)},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(c.stored.isAbsolute(), std::string(c.name) == "absolute") << c.name;
        FAttributes* set = withRecordDir(c.stored);
        channel->restoreSettings(*set, PLUXChannel::kRestoreProject, 0);
        set->release();
        FNPath* used = channel->getExternalRecordFolder();
        ASSERT_NE(used, nullptr) << c.name;
        String got;
        String wanted;
        used->getFullPath(got);
        c.expected.getFullPath(wanted);
        EXPECT_EQ(got, wanted) << c.name;
    }
    deviceFolder->release();
    deck->release();
    setDeckProjectSide(nullptr);
}

// With surround on and the six-channel limit, a wider track arrangement becomes 5.1 when it has
// an Lfe speaker, else 6.0 Cine when it has a centre, else 6.0 Music; six speakers and fewer pass
// unchanged.
TEST_F(AudioChannelStorageTest, theSixChannelLimitPicksTheLayoutBySpeakers) {
    EditionStore::clear();
    const EditionStore::Row table[] = {{EditionKey::kSurround, 1.f},
                                       {EditionKey::kSurroundSixChannelMax, 1.f}};
    EditionStore::loadEditionTable(table, 2);
    EditionStore::loadEditionTable(EditionStore::kProductTable, EditionStore::kProductTableCount);
    struct Case {
        int32 type;
        int32 expected;
    } cases[] = {
        {ASpeakerArrangement::k71Cine, ASpeakerArrangement::k51},
        {ASpeakerArrangement::k70Cine, ASpeakerArrangement::k60Cine},
        {ASpeakerArrangement::kCube, ASpeakerArrangement::k60Music},
        {ASpeakerArrangement::k51, ASpeakerArrangement::k51},
        {ASpeakerArrangement::kStereo, ASpeakerArrangement::kStereo},
    };
    for (const Case& c : cases) {
        startAtFive();
        auto* setup = new ASpeakerArrangement(c.type);
        channel->setupFromTrackData(setup, nullptr);
        setup->release();
        ASpeakerArrangement speakers;
        ASSERT_TRUE(channel->getTrackArrangement(&speakers)) << c.type;
        EXPECT_EQ(speakers.getType(), c.expected) << c.type;
        EXPECT_EQ(cacheWidth(), speakers.getSpeakerCount()) << c.type;
    }
    EditionStore::clear();
    EditionStore::loadEditionTable(EditionStore::kProductTable, EditionStore::kProductTableCount);
}

// The track's new arrangement reaches the channel's process chain: the track operator is put back
// at its head, so the chain's input takes the track's width.
TEST_F(AudioChannelStorageTest, theSetupRebuildsTheChainForTheTracksWidth) {
    PluxProcessChannel* chain = channel->getProcessChannel();
    ASSERT_NE(chain, nullptr);
    ASSERT_NE(chain->getInputSplitter(), nullptr);
    ASSERT_EQ(chain->getTrackOperator(), static_cast<PluxOperator*>(channel->getTrackOperator()));
    for (const int32 type : {int32(ASpeakerArrangement::kStereo), int32(ASpeakerArrangement::kMono),
                             int32(ASpeakerArrangement::kStereo)}) {
        auto* setup = new ASpeakerArrangement(type);
        channel->setupFromTrackData(setup, nullptr);
        const int32 width = setup->getSpeakerCount();
        setup->release();
        const ASpeakerArrangement* input = chain->getInputSplitter()->getInputArrangement(0);
        ASSERT_NE(input, nullptr) << type;
        EXPECT_EQ(input->getSpeakerCount(), width) << type;
    }
}

// A restore that gives the track operator the stored bus ("OwnInputBus") puts it back at the head
// of the chain too: the chain takes the restored width, in the modes that read the bus.
TEST_F(AudioChannelStorageTest, aRestoredInputBusReachesTheChain) {
    PluxProcessChannel* chain = channel->getProcessChannel();
    ASSERT_NE(chain, nullptr);
    auto* mono = new PLUXAudioChannel("Audio 2", u"Audio 2", nullptr, 2, true);
    const ASpeakerArrangement one(ASpeakerArrangement::kMono);
    mono->getTrackOperator()->setArrangements(one, one);
    auto* set = new FAttributes;
    mono->storeAttributes(*set);
    struct Case {
        int32 mode;
        int32 width; // of the chain's input afterwards
    } cases[] = {{PLUXChannel::kRestoreExisting, 2}, {PLUXChannel::kRestoreProject, 1}};
    for (const Case& c : cases) {
        auto* stereo = new ASpeakerArrangement(ASpeakerArrangement::kStereo);
        channel->setupFromTrackData(stereo, nullptr);
        stereo->release();
        set->rewindLists();
        channel->restoreSettings(*set, c.mode, 0);
        const ASpeakerArrangement* input = chain->getInputSplitter()->getInputArrangement(0);
        ASSERT_NE(input, nullptr) << c.mode;
        EXPECT_EQ(input->getSpeakerCount(), c.width) << c.mode;
    }
    set->release();
    // The stored names are the channel's own texts, not copies: it outlives the restores.
    if (FMessenger* messenger = FMessenger::instance()) messenger->cancelMessages(mono);
    mono->release();
}

} // namespace
