// Track connections: a channel's settings kept while the project is inactive and given back on
// activation (directly and through both stored forms), the order of the setup hooks for fresh,
// template, duplicate and older channel setups, snapshots around saving and deactivation,
// connections by name and by class id, and the stored forms with crafted inputs.
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/archives/fxmlrootarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/mixer/devices/pdeviceconnection.h"
#include "sequencer/mixer/studio/pstudio.h"
#include "sequencer/model/project/mcopymodeflags.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtrack.h"
#include "tests/model/project/fakemixerchannel.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace fakemixer;

namespace {

// A kind of connection with a class version of its own that leaves its stored form to the
// connection.
class OwnVersionConnection : public MTrack {
public:
    CMOBJECT_CLASS(OwnVersionConnection, MTrack)
    OwnVersionConnection() = default;
    explicit OwnVersionConnection(const PDeviceConnection& record) : MTrack(nullptr, record) {}
};

} // namespace
// The 7 is a version that no stored layout of the connection has. A load that took it for the
// connection's version would fail, which the tests below rely on.
CMOBJECT_REGISTER(OwnVersionConnection, MTrack, 7)

namespace {

// A device made by class id whose settings are one integer.
class ClassDevice : public PDevice {
public:
    ClassDevice() : PDevice("Synth", u"Synth") {}
    // Each hook logs before it calls the base class, so calls() shows the order in which the
    // connection drives its device.
    bool activate() override {
        logCall("device activate");
        return PDevice::activate();
    }
    bool deactivate() override {
        logCall("device deactivate");
        return PDevice::deactivate();
    }
    // Uses the same "Volume" key as settings() and pendingVolume(), so those helpers work for
    // devices as well as for channels.
    bool storeAttributes(FAttributes& attributes) override { return attributes.setInt("Volume", volume); }
    bool restoreAttributes(FAttributes& attributes) override {
        logCall("device restore");
        return attributes.getInt("Volume", volume);
    }
    // Logged on destruction, so the entry appears only when the last reference is gone.
    ~ClassDevice() override { logCall("device released"); }
    int32 volume = 0;
};

FUnknown* newClassDevice(FObject*, FComponentDescription*) {
    return static_cast<FObject*>(new ClassDevice);
}
// An attribute tree is a valid object but no device node, which is what a connection must turn
// down after creating it.
FUnknown* newPlainObject(FObject*, FComponentDescription*) {
    return static_cast<FObject*>(new FAttributes);
}

// Gives the text form of a class id, which is how a class connection stores the id as its name.
std::string idText(const FUID& id) {
    char8 text[40] = {};
    id.toString(text);
    return text;
}

// The caller owns the new tree. Tests pass it on to a setter that takes over the reference, or
// release it themselves. The duplicate mark sends the settings down the path for copied ones.
FAttributes* settings(int32 volume, bool duplicate = false) {
    auto* tree = new FAttributes;
    tree->setInt("Volume", volume);
    if (duplicate) tree->setInt(MTrack::kDuplicateKey, 1);
    return tree;
}

// Answers -1 both when nothing is pending and when the tree has no volume, so the tests use
// volumes of 0 and above.
int32 pendingVolume(MTrack& track) {
    FAttributes* pending = track.getPendingDeviceAttributes();
    int32 volume = -1;
    if (!pending || !pending->getInt("Volume", volume)) return -1;
    return volume;
}

// The connection through its binary form into a new one; null when loading fails.
MTrack* throughBinary(MTrack& track) {
    FMemoryStream stream;
    {
        // The inner scope ends the writer before the stream is rewound, so nothing can be written
        // after reading starts.
        CmBinaryArchive writer(&stream, true);
        EXPECT_TRUE(writer.writeObject(&track));
    }
    stream.rewind();
    CmBinaryArchive reader(&stream, false);
    // A failed load gives null and is passed on, so the caller has to check the result before
    // using it.
    CmObject* read = reader.readObject("MTrack");
    return read ? static_cast<MTrack*>(read) : nullptr;
}

// The connection through its attribute form as XML into a new one.
MTrack* trackThroughXml(MTrack& track) {
    // The checks in this helper are EXPECT, because ASSERT returns without a value and therefore
    // fits only functions that return void.
    auto* tree = new FAttributes;
    EXPECT_TRUE(track.storeAttributes(*tree));
    FMemoryStream stream;
    {
        FXmlRootArchive writer(&stream, 1);
        EXPECT_TRUE(writer.writeTree("Connection", tree));
    }
    tree->release();
    stream.rewind();
    auto* read = new FAttributes;
    FXmlRootArchive reader(&stream, 0);
    EXPECT_TRUE(reader.readTree("Connection", read));
    // The copy is always a plain connection, whatever class the source has: the tree carries the
    // settings, and the object to fill is made here.
    auto* copy = new MTrack;
    EXPECT_TRUE(copy->restoreAttributes(*read));
    read->release();
    return copy;
}

// A connection read from an archive whose "MTrack" record carries version and, as its data, the
// bytes body writes: an archive of a plain connection with its record's version, length and
// data replaced.
MTrack* loadStored(int32 version, const std::function<bool(FStream&)>& body) {
    // The data goes into a stream of its own first, because the record states its length before
    // the bytes.
    FMemoryStream data;
    EXPECT_TRUE(body(data));
    FMemoryStream plain;
    {
        CmBinaryArchive writer(&plain, true);
        auto* connection = new MTrack;
        EXPECT_TRUE(writer.writeObject(connection));
        connection->release();
    }
    const std::string bytes(static_cast<const char*>(plain.getData()), size_t(plain.getSize()));
    // sizeof counts the closing zero, so this name has 7 characters. The search matches the whole
    // stored name, and the position right behind it is where the version starts.
    const std::string name("MTrack", sizeof "MTrack");
    const size_t at = bytes.find(name);
    EXPECT_NE(at, std::string::npos);
    // Going on with npos would compute a meaningless offset, so a missing record ends the helper
    // with null after the failed check.
    if (at == std::string::npos) return nullptr;
    FMemoryStream stream;
    // Everything up to and including the name is copied unchanged. Then come a 16-bit version, a
    // 32-bit length and the new data in place of the original ones.
    stream.writeRaw(bytes.data(), int64(at + name.size()));
    stream.writeInt16(int16(version));
    stream.writeInt32(int32(data.getSize()));
    stream.writeRaw(data.getData(), data.getSize());
    stream.rewind();
    CmBinaryArchive reader(&stream, false);
    CmObject* read = reader.readObject("MTrack");
    return read ? static_cast<MTrack*>(read) : nullptr;
}

bool writeName(FStream& stream, const char8* name) {
    return stream.writeStringRecord(name);
}

class MTrackTest : public ::testing::Test {
protected:
    // The call log is shared by all tests and has to start empty. The studio takes over the
    // mixer's first reference, so the test needs a second one to use the mixer until TearDown.
    void SetUp() override {
        calls().clear();
        studio = new PStudio;
        mixer = new FakeMixer;
        mixer->addRef(); // the test's own reference
        ASSERT_TRUE(studio->addDevice(mixer, 0));
    }
    void TearDown() override {
        // Connections go first, while the mixer still exists to take its channels back. Only then
        // may the devices and the studio be removed.
        for (MTrack* track : tracks) {
            if (track->isActive()) track->deactivate();
            track->release();
        }
        // The list of connected objects is shared by the whole class, so one connection left in it
        // would disturb the counts of the next test.
        EXPECT_EQ(MTrack::countConnected(), 0);
        studio->removeAllDevices();
        mixer->release();
        studio->release();
        PStudio::clearInstance();
        for (const FUID& cid : registered) FComponentRegistry::instance().removeComponent(cid);
        // A test that stops at an assertion may leave a copy mode set. Clearing the three words
        // here keeps it from changing how later tests store and restore.
        CopyModeFlags::partialStore = 0;
        CopyModeFlags::restoreMode = 0;
        CopyModeFlags::archiveLevel = 0;
    }

    // Takes over one reference and releases it in TearDown. Null is let through, so the result of
    // a load can be wrapped first and checked afterwards.
    MTrack* keep(MTrack* track) {
        if (track) tracks.push_back(track);
        return track;
    }
    // The connection starts without an owner and inactive; no channel is allocated until
    // activate().
    MTrack* channelTrack(int32 number = 3) {
        return keep(new MTrack(nullptr, PDeviceConnection("Mixer", number)));
    }
    // A fresh id per call keeps the test classes apart, and the list lets TearDown take each one
    // out of the registry again.
    FUID registerClass(ComponentCreateFunction create) {
        FUID cid;
        cid.generate();
        EXPECT_TRUE(FComponentRegistry::instance().registerCompiledIn(
            "Test Devices", "Test Class", FComponentDescription::kManyInstances, create, &cid));
        registered.push_back(cid);
        return cid;
    }

    PStudio* studio = nullptr;
    FakeMixer* mixer = nullptr;
    std::vector<MTrack*> tracks;
    std::vector<FUID> registered;
};

// The main path: settings leave with the channel and come back with the next activation, also
// when the project was saved and loaded in between, and another user of the channel in between
// changes nothing.
TEST_F(MTrackTest, channelSettingsSurviveInactivityAndComeBackOnActivation) {
    // carry returns a reference of its own, whichever way it goes, because the result is handed to
    // keep().
    struct Case {
        const char* form;
        std::function<MTrack*(MTrack&)> carry;
    };
    const std::vector<Case> cases = {
        {"kept in memory",
         [](MTrack& track) {
             // The same object is returned and kept twice, so it needs a second reference to
             // balance the two releases in TearDown.
             track.addRef();
             return &track;
         }},
        {"binary form", [](MTrack& track) { return throughBinary(track); }},
        {"attribute form", [](MTrack& track) { return trackThroughXml(track); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        MTrack* track = channelTrack(3);
        ASSERT_TRUE(track->activate());
        FakeChannel* channel = mixer->channel(3);
        ASSERT_NE(channel, nullptr);
        EXPECT_EQ(track->getConnectedObject(), channel);
        channel->volume = 42;

        // Disconnecting does three things at once: it drops the object, frees channel 3 in the
        // mixer and moves the volume of 42 into the pending settings.
        ASSERT_TRUE(track->deactivate());
        EXPECT_EQ(track->getConnectedObject(), nullptr);
        EXPECT_FALSE(mixer->isAllocated(3));
        EXPECT_EQ(pendingVolume(*track), 42);
        // The fake channel object stays alive in the mixer. With 7 in it, finding 42 later can
        // only come from the carried settings.
        channel->volume = 7; // someone else's settings meanwhile

        MTrack* carried = c.carry(*track);
        ASSERT_NE(carried, nullptr);
        keep(carried);
        if (carried != track) {
            EXPECT_EQ(pendingVolume(*carried), 42);
        }
        // Source and copy name the same channel. This works because the source is inactive and has
        // given it back.
        ASSERT_TRUE(carried->activate());
        EXPECT_EQ(carried->getConnectedObject(), channel);
        EXPECT_EQ(channel->volume, 42);
        // The settings have been handed to the channel, so the connection keeps no second copy
        // that could go stale.
        EXPECT_EQ(carried->getPendingDeviceAttributes(), nullptr);
        // Frees channel 3 for the next case.
        carried->deactivate();
    }
}

// Which hooks a channel gets, in which order and under which copy-mode words, for each kind of
// pending data.
TEST_F(MTrackTest, connectingAChannelAppliesEachKindOfPendingDataThroughItsOwnPath) {
    // An older setup is a bare stream with the volume, preceded by a marker when it was copied. It
    // is left at its end, so the connecting code has to rewind it before a channel can read it.
    auto setupStream = [](bool duplicate, int32 volume) {
        auto* stream = new FMemoryStream;
        stream->setByteOrder(1);
        if (duplicate) stream->writeUInt32(MTrack::kDuplicateSetupMagic);
        stream->writeInt32(volume);
        return stream;
    };
    // The hooks are those expected between the allocation of the channel and the end of the
    // allocation; the volume shows which data finally arrived.
    struct Case {
        const char* name;
        int32 channelNumber;
        bool allocData;
        std::function<void(MTrack&)> prepare;
        std::vector<std::string> hooks;
        Words words; // as the last hook saw them
        int32 volume;
    };
    // The channel is reset only when nothing is pending. Otherwise allocation data goes in before
    // the settings, so that the settings have the last word. A plain older setup is given to the
    // allocation hook as a stream, a copied one is not. Copied settings with allocation data pass
    // 1 for channel 1 and 2 for channel 8; without allocation data they pass 2.
    const std::vector<Case> cases = {
        {"nothing pending", 1, false, [](MTrack&) {}, {"resetState"}, {}, 0},
        {"nothing pending, allocation data",
         1,
         true,
         [](MTrack&) {},
         {"resetState", "applyAllocationData data"},
         {},
         0},
        {"stored settings",
         1,
         false,
         [](MTrack& t) { t.setPendingDeviceAttributes(settings(5)); },
         {"restoreAttributes"},
         {},
         5},
        {"stored settings, allocation data",
         1,
         true,
         [](MTrack& t) { t.setPendingDeviceAttributes(settings(5)); },
         {"applyAllocationData data settings", "restoreAttributes"},
         {},
         5},
        {"copied settings",
         1,
         false,
         [](MTrack& t) { t.setPendingDeviceAttributes(settings(6, true)); },
         {"restoreDuplicate 2", "finishRestore"},
         {},
         6},
        {"copied settings, allocation data, channel 1",
         1,
         true,
         [](MTrack& t) { t.setPendingDeviceAttributes(settings(6, true)); },
         {"applyAllocationData data", "restoreDuplicate 1", "finishRestore"},
         {},
         6},
        {"copied settings, allocation data, channel 8",
         8,
         true,
         [](MTrack& t) { t.setPendingDeviceAttributes(settings(6, true)); },
         {"applyAllocationData data", "restoreDuplicate 2", "finishRestore"},
         {},
         6},
        {"older setup",
         1,
         false,
         [&](MTrack& t) { t.setPendingChannelSetup(setupStream(false, 9)); },
         {"load"},
         {},
         9},
        {"older setup, allocation data",
         1,
         true,
         [&](MTrack& t) { t.setPendingChannelSetup(setupStream(false, 9)); },
         {"applyAllocationStream rewound", "load"},
         {},
         9},
        {"older copied setup",
         1,
         true,
         [&](MTrack& t) { t.setPendingChannelSetup(setupStream(true, 11)); },
         {"applyAllocationData data", "loadDuplicate 2"},
         {},
         11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls().clear();
        MTrack* track = channelTrack(c.channelNumber);
        // The record is copied, changed and set again, so the allocation data reaches the
        // connection as part of a complete record.
        PDeviceConnection record = track->getConnection();
        if (c.allocData) {
            auto* data = new FMemoryStream;
            record.setObject(data);
            // The record holds the stream now, so the reference from its creation goes.
            data->release();
        }
        track->setConnection(record);
        c.prepare(*track);
        ASSERT_TRUE(track->activate());
        std::vector<std::string> expected = {"beginAllocation",
                                             "allocateChannel " + std::to_string(c.channelNumber)};
        expected.insert(expected.end(), c.hooks.begin(), c.hooks.end());
        expected.push_back("endAllocation");
        // The complete list is compared, so an extra hook, a missing one or a changed order fails
        // the case.
        EXPECT_EQ(calls(), expected);
        FakeChannel* channel = mixer->channel(c.channelNumber);
        EXPECT_EQ(channel->volume, c.volume);
        EXPECT_EQ(channel->lastWords, c.words);
        // Whatever was pending is used up by one activation, in whichever of the two places it was
        // kept.
        EXPECT_EQ(track->getPendingDeviceAttributes(), nullptr);
        EXPECT_EQ(track->getPendingChannelSetup(), nullptr);
        EXPECT_EQ(track->getConnection().getObject(), nullptr) << "the record drops its allocation data";
        // Most cases use channel 1, so it has to be free again before the next one allocates it.
        track->deactivate();
    }
}

// Settings restored from a template or a duplicate are applied under the archive words of that
// path and the words are back to what they were afterwards.
TEST_F(MTrackTest, templateAndDuplicateSettingsApplyUnderTheirArchiveWords) {
    // The mode is in force only while the connection is restored, but the channel is connected
    // later. The connection therefore has to remember in its flags where the settings came from
    // and set the words again around the hooks.
    struct Case {
        const char* name;
        int32 restoreMode;
        Words words;
    };
    // With both modes set the words equal those of the duplicate case, although the connection
    // carries both flags.
    const std::vector<Case> cases = {
        {"template", CopyModeFlags::kTemplate, {CopyModeFlags::kTemplateStore, CopyModeFlags::kTemplate, 6}},
        {"duplicate", CopyModeFlags::kDuplicate, {0x400, CopyModeFlags::kDuplicate, 6}},
        {"both: the duplicate wins",
         CopyModeFlags::kTemplate | CopyModeFlags::kDuplicate,
         {0x400, CopyModeFlags::kDuplicate, 6}},
        {"plain restore", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* stored = new FAttributes;
        // The stored form is built by hand: type 1 with a device name and number 4 describes
        // channel 4 of the mixer.
        stored->setInt(MTrack::kConnectionTypeKey, 1);
        stored->setString(MTrack::kDeviceNameKey, String("Mixer"));
        stored->setInt(MTrack::kChannelIdKey, 4);
        stored->setObject(MTrack::kDeviceAttributesKey, settings(13), true);

        MTrack* track = keep(new MTrack);
        // Set around this one call only. Activation below has to work with the word back at 0.
        CopyModeFlags::restoreMode = c.restoreMode;
        ASSERT_TRUE(track->restoreAttributes(*stored));
        CopyModeFlags::restoreMode = 0;
        stored->release();
        EXPECT_EQ((track->getFlags() & MTrack::kFromTemplate) != 0,
                  (c.restoreMode & CopyModeFlags::kTemplate) != 0);
        EXPECT_EQ((track->getFlags() & MTrack::kFromDuplicate) != 0,
                  (c.restoreMode & CopyModeFlags::kDuplicate) != 0);

        // A new track made from this one keeps where its settings came from.
        MTrack* taken = keep(new MTrack(track));
        // The settings move and are not shared: the source has none left, and the new connection
        // holds the volume of 13.
        EXPECT_EQ(track->getPendingDeviceAttributes(), nullptr);
        EXPECT_EQ(pendingVolume(*taken), 13);

        ASSERT_TRUE(taken->activate());
        FakeChannel* channel = mixer->channel(4);
        EXPECT_EQ(channel->volume, 13);
        EXPECT_EQ(channel->lastWords, c.words);
        // The words are global, so leaving them set after connecting would change every later
        // store or restore.
        EXPECT_EQ(currentWords(), Words{});
        // The marks are used up with the settings; without that, a later reconnection would again
        // count as one from a template or duplicate.
        EXPECT_EQ(taken->getFlags() & (MTrack::kFromTemplate | MTrack::kFromDuplicate), 0);
        taken->deactivate();
    }
}

// A duplicate of a track starts with the settings of the original, marked as copied, whether the
// original is connected or keeps them pending.
TEST_F(MTrackTest, copiedDeviceAttributesAreMarkedAndIndependentOfTheOriginal) {
    // A connection that is neither connected nor holding settings has nothing to copy and answers
    // null.
    MTrack* track = channelTrack(2);
    EXPECT_EQ(track->copyDeviceAttributes(), nullptr) << "nothing to copy";
    ASSERT_TRUE(track->activate());
    mixer->channel(2)->volume = 21;
    // The first round copies from the live channel. The deactivation at its end turns the settings
    // into pending ones, and the second round copies those.
    for (int round = 0; round < 2; round++) {
        SCOPED_TRACE(round == 0 ? "connected" : "pending");
        FAttributes* copy = track->copyDeviceAttributes();
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->getIntValue(MTrack::kDuplicateKey), 1);
        EXPECT_EQ(copy->getIntValue("Volume"), 21);
        // In the second round this matters most: marking the pending tree itself would make the
        // original look like a copy.
        EXPECT_NE(copy, track->getPendingDeviceAttributes());
        MTrack* duplicate = keep(new MTrack(nullptr, PDeviceConnection("Mixer", 5)));
        // The duplicate takes over the reference to the copy, so the test does not release it.
        duplicate->setPendingDeviceAttributes(copy);
        // Leaves only the calls of the activation that follows, so the entry searched for cannot
        // come from an earlier round.
        calls().clear();
        ASSERT_TRUE(duplicate->activate());
        EXPECT_EQ(mixer->channel(5)->volume, 21);
        EXPECT_NE(std::find(calls().begin(), calls().end(), "restoreDuplicate 2"), calls().end());
        // Gives channel 5 back before the next round uses it again.
        duplicate->deactivate();
        track->deactivate();
    }
}

// A snapshot taken before saving must not make the deactivation skip the channel: settings
// changed after the save are the ones the connection keeps. A snapshot taken while the project
// deactivates stands for that deactivation only.
TEST_F(MTrackTest, aSnapshotBeforeSavingDoesNotHideLaterChangesFromTheDeactivation) {
    // The volume goes 1, 2, 0 and finds its way back to 2: the 1 belongs to the save, the 2 is the
    // last edit before deactivation, and the 0 only makes sure that activation really writes.
    MTrack* track = channelTrack(3);
    ASSERT_TRUE(track->activate());
    FakeChannel* channel = mixer->channel(3);

    channel->volume = 1;
    ASSERT_TRUE(track->snapshotDeviceAttributes()); // before saving
    EXPECT_EQ(pendingVolume(*track), 1);
    // This snapshot must leave the flag clear, because the flag tells the disconnect that the
    // settings are already complete.
    EXPECT_EQ(track->getFlags() & MTrack::kSettingsTaken, 0);
    channel->volume = 2; // edited after the save

    // Replaces the older pending settings with current ones and sets the flag, so the disconnect
    // keeps this snapshot.
    MTrack::snapshotAllConnections(); // the project deactivates
    EXPECT_EQ(pendingVolume(*track), 2);
    EXPECT_NE(track->getFlags() & MTrack::kSettingsTaken, 0);
    ASSERT_TRUE(track->deactivate());
    EXPECT_EQ(pendingVolume(*track), 2);
    // The flag covers a single deactivation. If it stayed, the next disconnect would take outdated
    // settings for current ones.
    EXPECT_EQ(track->getFlags() & MTrack::kSettingsTaken, 0);

    channel->volume = 0;
    ASSERT_TRUE(track->activate());
    EXPECT_EQ(channel->volume, 2);

    // Without a deactivation snapshot, the disconnect takes the settings itself.
    channel->volume = 3;
    // Pending settings with a volume of 3 now exist, but without the flag. The disconnect must
    // store the channel again and end up with 4.
    ASSERT_TRUE(track->snapshotDeviceAttributes());
    channel->volume = 4;
    ASSERT_TRUE(track->deactivate());
    EXPECT_EQ(pendingVolume(*track), 4);
}

// A closing project keeps nothing, and a channel that cannot store its settings leaves none.
TEST_F(MTrackTest, closingOwnersAndFailedStoresKeepNoSettings) {
    // The connection gets this root as its owner, since a closing owner is what tells it to keep
    // nothing.
    MRoot* root = new MRoot;
    MTrack* track = keep(new MTrack(root, PDeviceConnection("Mixer", 3)));
    ASSERT_TRUE(track->activate());
    mixer->channel(3)->volume = 8;
    // From here on neither the common snapshot nor the disconnect stores settings, but the channel
    // is still given back to the mixer.
    root->setClosing();
    MTrack::snapshotAllConnections();
    EXPECT_EQ(track->getPendingDeviceAttributes(), nullptr);
    ASSERT_TRUE(track->deactivate());
    EXPECT_EQ(track->getPendingDeviceAttributes(), nullptr);
    EXPECT_FALSE(mixer->isAllocated(3));
    // The connection lives until TearDown while the root goes now, so the link to the owner is cut
    // first.
    track->setOwner(nullptr);
    root->release();

    MTrack* failing = channelTrack(6);
    // Activation uses these settings up. They must not reappear as a substitute when storing fails
    // later.
    failing->setPendingDeviceAttributes(settings(3));
    ASSERT_TRUE(failing->activate());
    mixer->channel(6)->failStore = true;
    MTrack::snapshotAllConnections();
    // A failed store does not count as taken, so the disconnect tries once more. That fails as
    // well and leaves null, not an empty or partly filled tree.
    EXPECT_EQ(failing->getFlags() & MTrack::kSettingsTaken, 0);
    ASSERT_TRUE(failing->deactivate());
    EXPECT_EQ(failing->getPendingDeviceAttributes(), nullptr);
}

// What activation answers for each kind of record, and that it lists the connection.
TEST_F(MTrackTest, activationAnswersByRecordKind) {
    // A node below the mixer that can be found by its plain name. It has no channels of its own,
    // which one of the cases uses.
    FakeChannel* named = new FakeChannel("Lead");
    mixer->addChild(named);
    // The answer and the connected object are separate expectations, because activation may
    // succeed without connecting anything.
    struct Case {
        const char* name;
        PDeviceConnection record;
        bool answer;
        PDeviceNode* connected;
    };
    PDeviceConnection olderKind(PDeviceConnection("x"));
    olderKind.setKind(PDeviceConnection::kOlderKind5);
    PDeviceConnection kind4(PDeviceConnection("x"));
    kind4.setKind(4);
    // A missing device and the kinds 4 and 5 answer false. A port, a refused channel and a channel
    // of a node without channels answer true although nothing is connected, so callers cannot
    // conclude from true that there is an object.
    const std::vector<Case> cases = {
        {"none", PDeviceConnection(), true, nullptr},
        {"device by path", PDeviceConnection("Mixer"), true, mixer},
        {"device by plain name", PDeviceConnection("Lead"), true, named},
        {"missing device", PDeviceConnection("Nowhere"), false, nullptr},
        {"port", PDeviceConnection("Mixer", "Out 1"), true, nullptr},
        {"kind 4", kind4, false, nullptr},
        {"kind 5", olderKind, false, nullptr},
        {"channel of a device without channels", PDeviceConnection("Lead", 1), true, nullptr},
        {"refused channel", PDeviceConnection("Mixer", 99), true, nullptr},
    };
    mixer->refused[99] = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MTrack* track = keep(new MTrack(nullptr, c.record));
        EXPECT_EQ(track->activate(), c.answer);
        // The connection counts as active even after an answer of false, and so it must be
        // deactivated in every case.
        EXPECT_TRUE(track->isActive());
        // A new connection goes to the end of the shared list, so it is found at the count minus
        // one.
        EXPECT_EQ(MTrack::getConnected(MTrack::countConnected() - 1), track);
        EXPECT_EQ(track->getConnectedObject(), c.connected);
        // A second activation and a second deactivation both answer false and change nothing, so
        // calls need not be paired exactly.
        EXPECT_FALSE(track->activate()) << "already connected";
        EXPECT_TRUE(track->deactivate());
        EXPECT_FALSE(track->deactivate());
        EXPECT_EQ(track->getConnectedObject(), nullptr);
    }
    EXPECT_EQ(MTrack::countConnected(), 0);
}

// A class-id connection keeps only a device node; anything else made from a stored id is let go.
TEST_F(MTrackTest, classIdConnectionsKeepOnlyDeviceNodes) {
    const FUID device = registerClass(&newClassDevice);
    const FUID plain = registerClass(&newPlainObject);
    FUID unknown;
    unknown.generate();

    MTrack* track = keep(new MTrack(nullptr, PDeviceConnection(device)));
    // Settings can be pending before the device exists; they are applied once activation has made
    // it.
    track->setPendingDeviceAttributes(settings(17));
    ASSERT_TRUE(track->activate());
    auto* node = static_cast<ClassDevice*>(track->getConnectedObject());
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->volume, 17);
    // Changed in the device alone, so finding 18 afterwards shows that the disconnect asked the
    // device for its settings.
    node->volume = 18;
    ASSERT_TRUE(track->deactivate());
    EXPECT_EQ(pendingVolume(*track), 18);
    // The device is activated before its settings are restored, and deactivated before it is let
    // go. The connection held the only reference, so node must not be used after the disconnect.
    EXPECT_EQ(calls(), (std::vector<std::string>{"device activate", "device restore", "device deactivate",
                                                 "device released"}));

    struct Case {
        const char* name;
        std::string id;
    };
    // Three ways for an id to lead nowhere: its object is not a device, it is not registered, or
    // its text cannot be read as an id.
    const std::vector<Case> cases = {
        {"a class that is no device", idText(plain)},
        {"an unknown class", idText(unknown)},
        {"no class id", "not a class id"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PDeviceConnection record;
        // The record is put together by hand, because the text need not be a valid id, while the
        // constructor used above takes one.
        record.setKind(PDeviceConnection::kDeviceClass);
        record.setName(c.id.c_str());
        MTrack* other = keep(new MTrack(nullptr, record));
        // A useless id is not an error. Activation answers true and the connection stays active
        // with no object.
        EXPECT_TRUE(other->activate());
        EXPECT_EQ(other->getConnectedObject(), nullptr);
        other->deactivate();
    }
}

// Taking an object while connected: a named connection that finds its node again settles on it,
// and a class-id connection releases only the node it made, never an object it was handed.
TEST_F(MTrackTest, takingAnObjectWhileConnectedSettlesAndReleasesOnlyWhatIsHeld) {
    FakeChannel* named = new FakeChannel("Lead");
    mixer->addChild(named);
    // Never added to the mixer, so a search by name cannot find it. The same holds for the plain
    // node below.
    FakeChannel* other = new FakeChannel("Other");
    auto* plain = new PDeviceNode("Plain", u"Plain", nullptr);

    MTrack* byName = keep(new MTrack(nullptr, PDeviceConnection("Lead")));
    ASSERT_TRUE(byName->activate());
    // Each object is handed to a connected connection. Both times it looks up its name again and
    // ends with the node that the mixer has under it, and it stays in the shared list once, not
    // twice.
    for (PDeviceNode* given : {static_cast<PDeviceNode*>(named), static_cast<PDeviceNode*>(other)}) {
        SCOPED_TRACE(given->getName());
        EXPECT_TRUE(byName->setConnectedObject(given));
        EXPECT_TRUE(byName->isActive());
        EXPECT_EQ(byName->getConnectedObject(), named) << "the name decides what a named connection finds";
        EXPECT_EQ(MTrack::countConnected(), 1);
    }
    ASSERT_TRUE(byName->deactivate());

    const FUID device = registerClass(&newClassDevice);
    MTrack* byClass = keep(new MTrack(nullptr, PDeviceConnection(device)));
    ASSERT_TRUE(byClass->activate());
    // Taken before the node is handed over. A release too many would show as a lower count at the
    // end.
    const int32 references = plain->getRefCount();
    // Drops the entries of the activation, so the log holds only what replacing the device causes.
    calls().clear();
    EXPECT_TRUE(byClass->setConnectedObject(plain));
    EXPECT_EQ(calls(), (std::vector<std::string>{"device deactivate", "device released"}))
        << "the node it made is let go";
    EXPECT_EQ(byClass->getConnectedObject(), plain);
    ASSERT_TRUE(byClass->deactivate());
    EXPECT_EQ(plain->getRefCount(), references) << "an object it was handed is not released";
    EXPECT_EQ(byClass->getConnectedObject(), nullptr);
    // Neither node was given to a parent, so the references from their creation are the test's to
    // release.
    plain->release();
    other->release();
}

// A clone never disconnects what its source connected.
TEST_F(MTrackTest, aCloneOfAConnectedConnectionHoldsNothingOfTheSource) {
    MTrack* track = channelTrack(3);
    ASSERT_TRUE(track->activate());
    // The clone copies the record but not the live state. If it took the object or the active
    // state along, releasing it would free channel 3 under the source.
    MTrack* copy = keep(static_cast<MTrack*>(track->clone()));
    EXPECT_FALSE(copy->isActive());
    EXPECT_EQ(copy->getConnectedObject(), nullptr);
    EXPECT_FALSE(copy->deactivate());
    EXPECT_TRUE(mixer->isAllocated(3));
    EXPECT_EQ(MTrack::countConnected(), 1);
}

// The mixer index lives in the channel while one is connected and in the record otherwise.
TEST_F(MTrackTest, mixerIndexFollowsTheConnectedChannel) {
    // While connected, the 5 goes to the channel and the record keeps its 12. After the disconnect
    // the record answers again, so the index is back at 12 and not at 5.
    MTrack* track = channelTrack(3);
    track->setMixerIndexDirect(12);
    EXPECT_EQ(track->getMixerIndex(), 12);
    ASSERT_TRUE(track->activate());
    track->setMixerIndexDirect(5);
    EXPECT_EQ(mixer->channel(3)->mixerIndex, 5);
    EXPECT_EQ(track->getMixerIndex(), 5);
    track->deactivate();
    EXPECT_EQ(track->getMixerIndex(), 12);
}

// The attribute form: what is written for each kind and what the partial-store word leaves out.
TEST_F(MTrackTest, attributeFormWritesTheRecordAndTheDeviceData) {
    auto* data = new FMemoryStream;
    data->setByteOrder(1);
    // Pending settings and allocation data are listed apart from the record, because each adds
    // keys of its own to the tree. The keys are compared in the order in which they are written.
    struct Case {
        const char* name;
        PDeviceConnection record;
        FAttributes* pending;
        FObject* allocData;
        int32 partialStore;
        std::vector<std::string> keys;
    };
    // The last case has both settings and allocation data, yet only type, name and number are
    // written: the partial-store word leaves out both kinds of device data, but never the
    // connection itself.
    const std::vector<Case> cases = {
        {"none", PDeviceConnection(), nullptr, nullptr, 0, {MTrack::kConnectionTypeKey}},
        {"port",
         PDeviceConnection("Dev", "Out"),
         nullptr,
         nullptr,
         0,
         {MTrack::kConnectionTypeKey, MTrack::kDeviceNameKey, MTrack::kPortNameKey}},
        {"channel with settings",
         PDeviceConnection("Mixer", 2),
         settings(1),
         nullptr,
         0,
         {MTrack::kConnectionTypeKey, MTrack::kDeviceNameKey, MTrack::kChannelIdKey,
          MTrack::kDeviceAttributesKey}},
        {"channel with allocation data",
         PDeviceConnection("Mixer", 2),
         nullptr,
         data,
         0,
         {MTrack::kConnectionTypeKey, MTrack::kDeviceNameKey, MTrack::kChannelIdKey, MTrack::kAllocDataKey,
          MTrack::kAllocDataByteOrderKey}},
        {"device settings left out",
         PDeviceConnection("Mixer", 2),
         settings(1),
         data,
         CopyModeFlags::kOmitDeviceSettings,
         {MTrack::kConnectionTypeKey, MTrack::kDeviceNameKey, MTrack::kChannelIdKey}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PDeviceConnection record = c.record;
        // The record refers to the shared stream or to null. The test keeps its own reference to
        // the stream until all cases are done.
        record.setObject(c.allocData);
        MTrack* track = keep(new MTrack(nullptr, record));
        track->setPendingDeviceAttributes(c.pending);
        auto* tree = new FAttributes;
        // Set for this one store only; the restore below runs with the word at 0.
        CopyModeFlags::partialStore = c.partialStore;
        ASSERT_TRUE(track->storeAttributes(*tree));
        CopyModeFlags::partialStore = 0;
        std::vector<std::string> keys;
        for (int32 i = 0; i < tree->countAttributes(); i++) keys.push_back(tree->getAttributeID(i));
        // An exact comparison, so a key written without need fails as surely as a missing one.
        EXPECT_EQ(keys, c.keys);

        MTrack* back = keep(new MTrack);
        ASSERT_TRUE(back->restoreAttributes(*tree));
        EXPECT_EQ(back->getConnection().getKind(), c.record.getKind());
        EXPECT_EQ(String(back->getConnection().getName()), String(c.record.getName()));
        EXPECT_EQ(back->getConnection().getNumber(), c.record.getNumber());
        // Only a case that really wrote the allocation data can get it back. Its byte order has a
        // key of its own, since the raw bytes do not tell how to read them.
        if (c.allocData && !c.partialStore && !c.pending) {
            auto* stream = back->getConnection().getObject();
            ASSERT_NE(stream, nullptr);
            EXPECT_EQ(static_cast<FMemoryStream*>(castToCmObject(stream))->getByteOrder(), 1);
        }
        tree->release();
    }
    data->release();

    // An older channel setup that no channel has taken yet stays with the project.
    MTrack* older = channelTrack(3);
    auto* setup = new FMemoryStream;
    setup->setByteOrder(1);
    setup->writeInt32(66);
    older->setPendingChannelSetup(setup);
    // The source was never activated, so channel 3 is free and the copy can load the setup of 66
    // into it.
    MTrack* carried = keep(trackThroughXml(*older));
    ASSERT_NE(carried->getPendingChannelSetup(), nullptr);
    ASSERT_TRUE(carried->activate());
    EXPECT_EQ(mixer->channel(3)->volume, 66);
    carried->deactivate();

    // Without a connection type the tree is refused before anything is changed, so the connection
    // still names channel 4.
    auto* missing = new FAttributes;
    missing->setString(MTrack::kDeviceNameKey, String("Mixer"));
    MTrack* kept = channelTrack(4);
    EXPECT_FALSE(kept->restoreAttributes(*missing)) << "no connection type";
    EXPECT_EQ(kept->getConnection().getNumber(), 4);
    missing->release();
}

// Settings no channel has taken yet (an older channel setup, or device attributes) are saved in
// both stored forms together with the allocation data they are applied with, and come back.
TEST_F(MTrackTest, pendingSettingsKeepTheirAllocationDataInBothStoredForms) {
    const FUID device = registerClass(&newClassDevice);
    struct Case {
        const char* name;
        PDeviceConnection record;
        bool olderSetup;
        bool allocData;
    };
    // Each case runs through both stored forms. The first one also proves the reverse: where there
    // was no allocation data, none may appear after loading.
    const std::vector<Case> cases = {
        {"older setup alone", PDeviceConnection("Mixer", 3), true, false},
        {"older setup with allocation data", PDeviceConnection("Mixer", 3), true, true},
        {"settings with allocation data", PDeviceConnection("Mixer", 3), false, true},
        {"class settings with allocation data", PDeviceConnection(device), false, true},
    };
    for (const Case& c : cases) {
        for (const bool binary : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (binary ? ", binary form" : ", attribute form"));
            PDeviceConnection record = c.record;
            auto* data = new FMemoryStream;
            data->setByteOrder(1);
            data->writeInt32(17);
            // The stream is released in either case. If the record did not take it, that release
            // already ends it, so data must not be used below.
            if (c.allocData) record.setObject(data);
            data->release();
            MTrack* track = keep(new MTrack(nullptr, record));
            if (c.olderSetup) {
                auto* setup = new FMemoryStream;
                setup->setByteOrder(1);
                setup->writeInt32(66);
                track->setPendingChannelSetup(setup);
            } else {
                track->setPendingDeviceAttributes(settings(21));
            }

            MTrack* back = keep(binary ? throughBinary(*track) : trackThroughXml(*track));
            ASSERT_NE(back, nullptr);
            if (c.olderSetup) {
                FMemoryStream* setup = back->getPendingChannelSetup();
                ASSERT_NE(setup, nullptr);
                EXPECT_EQ(setup->getByteOrder(), 1);
                // Where the loaded stream stands is not assumed, so it is rewound before the value
                // is read.
                setup->rewind();
                int32 volume = 0;
                // Reading 66 as a number, not only comparing bytes, also checks that the byte
                // order came back correctly.
                EXPECT_TRUE(setup->readInt32(volume));
                EXPECT_EQ(volume, 66);
            } else {
                EXPECT_EQ(pendingVolume(*back), 21);
            }
            auto* kept = static_cast<FMemoryStream*>(castToCmObject(back->getConnection().getObject()));
            if (c.allocData) {
                ASSERT_NE(kept, nullptr);
                EXPECT_EQ(kept->getByteOrder(), 1);
                // Four bytes are the one 32-bit integer written above, so nothing was lost and no
                // length or marker slipped into the data.
                EXPECT_EQ(kept->getSize(), 4);
            } else {
                EXPECT_EQ(kept, nullptr);
            }
        }
    }
}

// Older stored connections load: class versions 0 and 1, the device-id kinds, wide names with
// the yen sign for the backslash, and every device data block.
TEST_F(MTrackTest, olderBinaryFormsLoad) {
    // In version 0 the channel number has 16 bits and the setup length of 0 ends the data. Reading
    // the number with 32 bits, as version 1 does, would take part of that length with it.
    MTrack* v0 = keep(loadStored(0, [](FStream& s) {
        return s.writeInt16(1) && writeName(s, "Mixer") && s.writeInt16(7) && s.writeInt32(0);
    }));
    ASSERT_NE(v0, nullptr);
    EXPECT_EQ(v0->getConnection().getNumber(), 7);

    // The older setup block is kept in the reversed byte order.
    FMemoryStream setup;
    setup.setByteOrder(1);
    setup.writeInt32(55);
    // Version 1 has a 32-bit number, then the length of the setup and its bytes. The body succeeds
    // only if writeRaw() reports the full size.
    MTrack* v1 = keep(loadStored(1, [&](FStream& s) {
        return s.writeInt16(1) && writeName(s, "Mixer") && s.writeInt32(3) &&
               s.writeInt32(int32(setup.getSize())) &&
               s.writeRaw(setup.getData(), setup.getSize()) == setup.getSize();
    }));
    ASSERT_NE(v1, nullptr);
    ASSERT_NE(v1->getPendingChannelSetup(), nullptr);
    // Activating shows that the block is usable as well as kept: its 55 arrives in the channel
    // only if it is read in the right byte order.
    ASSERT_TRUE(v1->activate());
    EXPECT_EQ(mixer->channel(3)->volume, 55) << "the older setup loads into the channel";
    v1->deactivate();

    // The name is stored as a wide string. After loading, the yen sign has become a backslash and
    // the name is held as a narrow string, like one stored that way.
    MTrack* wide = keep(loadStored(2, [](FStream& s) {
        const char16 name[] = {u'S', u'u', u'b', 0x00A5, u'L', u'e', u'a', u'd', 0};
        return s.writeInt16(0) && s.writeStringRecord(name) && s.writeInt32(0);
    }));
    ASSERT_NE(wide, nullptr);
    EXPECT_STREQ(wide->getConnection().getName().text8(), "Sub\\Lead");
    EXPECT_FALSE(wide->getConnection().getName().isWide());

    // Both kinds store an empty name and a device id behind it. Loading joins the id's parts with
    // a backslash to form the name and turns kind 5 into 0 and kind 6 into 7.
    for (int16 kind : {int16(5), int16(6)}) {
        SCOPED_TRACE(kind);
        MTrack* older = keep(loadStored(2, [kind](FStream& s) {
            FNodeID id;
            id.addComponent("Studio");
            id.addComponent("Mixer");
            return s.writeInt16(kind) && writeName(s, "") && s.writeInt32(0) &&
                   s.writeInt32(int32(id.getSize())) &&
                   s.writeRaw(id.getData(), id.getSize()) == id.getSize();
        }));
        ASSERT_NE(older, nullptr);
        EXPECT_EQ(older->getConnection().getKind(), kind == 5 ? 0 : 7);
        EXPECT_STREQ(older->getConnection().getName().text8(), "Studio\\Mixer");
    }

    // A counted block holding an archived attribute tree; in copy mode it is marked as copied.
    FMemoryStream block;
    {
        // The block is a complete archive of its own. The inner scope ends its writer before the
        // size is taken below.
        CmBinaryArchive writer(&block, true);
        FAttributes* tree = settings(31);
        writer.writeObject(tree);
        tree->release();
    }
    // The mode matters while the block is read, because that is when the mark for copied settings
    // is added. It is cleared before the checks.
    CopyModeFlags::restoreMode = CopyModeFlags::kCopy;
    MTrack* counted = keep(loadStored(2, [&](FStream& s) {
        // A length above zero announces a block of that many bytes, here the archived tree.
        return s.writeInt16(1) && writeName(s, "Mixer") && s.writeInt32(2) &&
               s.writeInt32(int32(block.getSize())) &&
               s.writeRaw(block.getData(), block.getSize()) == block.getSize();
    }));
    CopyModeFlags::restoreMode = 0;
    ASSERT_NE(counted, nullptr);
    EXPECT_EQ(pendingVolume(*counted), 31);
    EXPECT_EQ(counted->getPendingDeviceAttributes()->getIntValue(MTrack::kDuplicateKey), 1);
}

// Forged counts and markers fail the load without reading past the stream.
TEST_F(MTrackTest, forgedDeviceDataFailsTheLoad) {
    // Each body is well formed up to one bad value near its end, so the load must get that far and
    // fail exactly there.
    struct Case {
        const char* name;
        int32 version;
        std::function<bool(FStream&)> body;
    };
    // The counts of 1 << 30 promise far more bytes than the stream holds, so they have to be
    // compared with what is left before anything is read or allocated. The other cases use a
    // negative count, a marker that is not known, one that appears twice, a block with the wrong
    // content, and data that end right after a marker.
    const std::vector<Case> cases = {
        {"device data count above the stream", 2,
         [](FStream& s) {
             return s.writeInt16(1) && writeName(s, "Mixer") && s.writeInt32(1) && s.writeInt32(1 << 30);
         }},
        {"unknown block marker", 2,
         [](FStream& s) {
             return s.writeInt16(8) && writeName(s, "x") && s.writeInt32(0) && s.writeInt32(-5);
         }},
        {"counted block that is no attribute tree", 2,
         [](FStream& s) {
             return s.writeInt16(1) && writeName(s, "Mixer") && s.writeInt32(1) && s.writeInt32(4) &&
                    s.writeInt32(-1);
         }},
        {"setup count above the stream", 1,
         [](FStream& s) {
             return s.writeInt16(1) && writeName(s, "Mixer") && s.writeInt32(1) && s.writeInt32(1 << 30);
         }},
        {"negative setup count", 1,
         [](FStream& s) {
             return s.writeInt16(1) && writeName(s, "Mixer") && s.writeInt32(1) && s.writeInt32(-1);
         }},
        {"device id count above the stream", 2,
         [](FStream& s) {
             return s.writeInt16(6) && writeName(s, "") && s.writeInt32(0) && s.writeInt32(1 << 30);
         }},
        {"allocation data beside twice", 2,
         [](FStream& s) {
             return s.writeInt16(1) && writeName(s, "Mixer") && s.writeInt32(1) && s.writeInt32(-55555) &&
                    s.writeInt32(0) && s.writeInt16(0) && s.writeInt32(-55555);
         }},
        {"setup block count above the stream", 2,
         [](FStream& s) {
             return s.writeInt16(1) && writeName(s, "Mixer") && s.writeInt32(1) && s.writeInt32(-66666) &&
                    s.writeInt32(1 << 30);
         }},
        {"truncated attribute tree", 2,
         [](FStream& s) {
             return s.writeInt16(1) && writeName(s, "Mixer") && s.writeInt32(1) && s.writeInt32(-88888);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MTrack* track = loadStored(c.version, c.body);
        EXPECT_EQ(track, nullptr);
        // Reached only when a load succeeds against expectation; the object is then released, so
        // the failure does not leak as well.
        if (track) track->release();
    }
}

// A kind of connection with a version of its own reads its connection part by the version stored
// for "MTrack", not by its own.
// An archive that records no class chain (any but the binary one): it answers the version of
// the class being read and 0 for every other class.
class ChainlessArchive : public CmArchive {
public:
    // The version is fixed from outside instead of being read from the stream. The using lines
    // below are needed because overriding one overload hides the others of the same name in the
    // base class.
    ChainlessArchive(FStream* stream, int32 version) : CmArchive(stream, 0) { classVersion = version; }
    using CmArchive::readObject;
    using CmArchive::writeObject;
    // Objects and classes can be neither written nor read here, so a connection can take only its
    // plain fields from this archive.
    bool writeObject(CmObject*, bool) override { return false; }
    CmObject* readObject(const char8*, bool) override { return nullptr; }
    bool writeClass(const MetaClass*) override { return false; }
    const MetaClass* readClass() override { return nullptr; }
};

// A derived connection read through an archive without the "MTrack" record is read by its own
// class's version, never silently by the oldest layout: a version no layout has fails, one
// that has a layout reads by it.
TEST_F(MTrackTest, derivedConnectionWithoutARecordedChainReadsByItsOwnVersion) {
    struct Case {
        const char* name;
        int32 version;
        bool loads;
    };
    // Both cases read the same bytes, so the version alone decides. Version 7 must fail and must
    // not fall back to the layout that would happen to fit.
    const std::vector<Case> cases = {
        {"a version no layout has", 7, false},
        {"the oldest layout's version", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Bytes of the oldest layout: kind, name, number, no setup.
        FMemoryStream data;
        // The 7 in these bytes is the channel number and has nothing to do with the class version
        // 7 of the first case.
        ASSERT_TRUE(data.writeInt16(1) && writeName(data, "Mixer") && data.writeInt16(7) &&
                    data.writeInt32(0));
        data.rewind();
        ChainlessArchive archive(&data, c.version);
        // Loaded directly and not through readObject(), since this archive cannot create objects.
        // The test owns the connection and releases it itself.
        auto* derived = new OwnVersionConnection;
        EXPECT_EQ(derived->load(archive), c.loads);
        // After a failed load the contents are not specified here, so the number is checked only
        // where loading succeeds.
        if (c.loads) {
            EXPECT_EQ(derived->getConnection().getNumber(), 7);
        }
        derived->release();
    }
}

// The binary archive records a version for each class of the chain. The connection part has to be
// read by the one stored for "MTrack"; with the derived class's 7 the load would fail, as the test
// above shows.
TEST_F(MTrackTest, derivedConnectionLoadsByTheConnectionsOwnVersion) {
    auto* derived = new OwnVersionConnection(PDeviceConnection("Mixer", 5));
    MTrack* back = keep(throughBinary(*derived));
    derived->release();
    ASSERT_NE(back, nullptr);
    // The object is made from the recorded class, so it comes back as the derived kind although it
    // was asked for as a plain connection.
    EXPECT_TRUE(back->isTypeOf("OwnVersionConnection"));
    EXPECT_EQ(back->getConnection().getNumber(), 5);
}

// Every kind round-trips through the binary form with its device data.
TEST_F(MTrackTest, binaryFormRoundTripsEveryKind) {
    // The class has to be registered for its id only as part of the record; no device is made
    // here, because no connection is activated.
    const FUID device = registerClass(&newClassDevice);
    auto* data = new FMemoryStream;
    data->setByteOrder(1);
    data->writeInt32(99);
    struct Case {
        const char* name;
        PDeviceConnection record;
        FAttributes* pending;
        bool allocData;
    };
    // The cases cover a connection without device data, one with settings and one with allocation
    // data, and both settings cases differ in volume, so a mix-up would be noticed.
    const std::vector<Case> cases = {
        {"none", PDeviceConnection(), nullptr, false},
        {"device", PDeviceConnection("Mixer"), nullptr, false},
        {"channel with settings", PDeviceConnection("Mixer", 2), settings(3), false},
        {"channel with allocation data", PDeviceConnection("Mixer", 2), nullptr, true},
        {"port", PDeviceConnection("Dev", "Out 2"), nullptr, false},
        {"class with settings", PDeviceConnection(device), settings(4), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PDeviceConnection record = c.record;
        if (c.allocData) record.setObject(data);
        MTrack* track = keep(new MTrack(nullptr, record));
        // The connection takes over the tree, and null is accepted for the cases that have none.
        track->setPendingDeviceAttributes(c.pending);
        MTrack* back = keep(throughBinary(*track));
        ASSERT_NE(back, nullptr);
        const PDeviceConnection& read = back->getConnection();
        EXPECT_EQ(read.getKind(), c.record.getKind());
        EXPECT_STREQ(read.getName().text8(), c.record.getName().text8());
        EXPECT_STREQ(read.getSecondName().text8(), c.record.getSecondName().text8());
        EXPECT_EQ(read.getNumber(), c.record.getNumber());
        // The pointer in the case serves only as a yes or no; the value is read from the source
        // connection. Without settings, -1 is expected, so none may appear from nowhere.
        EXPECT_EQ(pendingVolume(*back), c.pending ? pendingVolume(*track) : -1);
        if (c.allocData) {
            auto* stream = castToCmObject(read.getObject());
            ASSERT_NE(stream, nullptr);
            // The byte order is not part of the raw bytes, so it has to be stored beside them to
            // come back as 1.
            EXPECT_EQ(static_cast<FMemoryStream*>(stream)->getByteOrder(), 1);
        }
    }
    data->release();
}

} // namespace
