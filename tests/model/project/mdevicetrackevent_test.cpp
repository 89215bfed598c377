// Device tracks: the kind learnt from the device and its sizing, the kind names, removal, the
// name following the device's title both ways, a device that goes away taking its track (and a
// folder left empty) out of the project, the stored kind bounded on reading, and the walks that
// mute and unmute the channels of frozen instrument tracks.
#include "sequencer/model/project/mdevicetrackevent.h"

#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/mixer/devices/pdeviceconnection.h"
#include "sequencer/mixer/studio/psoloclient.h"
#include "sequencer/mixer/studio/psolomanager.h"
#include "sequencer/model/edit/events/ieventobject.h"
#include "sequencer/model/edit/nodes/mlistnode.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtrack.h"
#include "sequencer/model/project/mtracklist.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "tests/model/project/fakemixerchannel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using DeviceTrackClass = MDeviceTrackEvent;

// A studio device of a named class that tells its kind code and frozen state, takes part in solo
// and whose title announces its changes at once.
class DeviceTrackTestChannel : public fakemixer::FakeChannel, public IDeviceTrackDevice, public PSoloClient {
public:
    // The class list and the code are what the device looks like to a track: the list feeds
    // isTypeOf and the code decides which interface queryInterface gives out. The node name is
    // "Channel" throughout, so two channels of a test differ by their title, not by their name.
    DeviceTrackTestChannel(std::vector<std::string> classes, int32 code, const char16* title = u"Channel")
        : FakeChannel("Channel"), classes(std::move(classes)), code(code) {
        setTitle(title);
        // The name tests read the track's name straight after setTitle and dispatch no messages in
        // between, so the title has to tell its listeners within the call.
        getTitleValue()->setImmediateNotification(true);
        getTitleValue()->setFlag(UValue::kValueEnabled, true);
    }
    // A listed class name is matched before the real class chain is asked, so this one C++ class
    // can pass for a mixer channel, a control effect or a MIDI node. A null name matches no entry
    // and is left to the base class.
    bool isTypeOf(const char8* name, bool checkBases = true) const override {
        for (const std::string& kind : classes)
            if (name && kind == name) return true;
        return FakeChannel::isTypeOf(name, checkBases);
    }
    tresult queryInterface(const TUID& iid, void** obj) override {
        // A negative code hides this interface, so a device made with -1 has no kind code to offer
        // and must be recognised by its class name or by the generic query below.
        if (iid == IDeviceTrackDevice::iid && code >= 0) {
            addRef();
            *obj = static_cast<IDeviceTrackDevice*>(this);
            return kResultOk;
        }
        // The generic id hands out the same interface pointer under another name. The case "a
        // generic device" has code -1 and no classes, so the query above refuses it and this
        // answer is the one thing that sets it apart from "anything else".
        if (iid == MDeviceTrackEvent::kGenericDeviceIid && generic) {
            addRef();
            *obj = static_cast<IDeviceTrackDevice*>(this);
            return kResultOk;
        }
        return FakeChannel::queryInterface(iid, obj);
    }
    // Callers that got an IDeviceTrackDevice pointer count through that pointer. Both overrides
    // lead to the one count FakeChannel keeps, so the references taken in queryInterface and the
    // releases made by callers balance.
    uint32 addRef() override { return FakeChannel::addRef(); }
    uint32 release() override { return FakeChannel::release(); }
    int32 getDeviceKindCode() override { return code; }
    bool isInstrumentFrozen() override { return frozen; }
    bool applyMute(bool muted) override {
        ++mutes;
        return muted;
    }

    std::vector<std::string> classes;
    // Read together with the class list: 8 on a mixer channel is an output, while 8 on a control
    // effect is an instrument's automation. Below 0 the device tells no code.
    int32 code;
    bool generic = false;
    bool frozen = false;
    int mutes = 0;
};

// A project whose track list holds device tracks on channels of their own.
struct DeviceTrackModel {
    DeviceTrackModel() {
        root->setUpdatesSuspended(false);
        // After the release just below, the root holds the list. The member pointer stays usable
        // because the root lives until the destructor.
        root->setDataNode(list);
        list->release();
    }
    // The order matters. Activated tracks are deactivated while their devices still exist, the
    // action processor is emptied before the root goes, and the channels are released last because
    // connected tracks refer to them. An event passed to activate twice is listed twice and gets
    // two deactivate calls.
    ~DeviceTrackModel() {
        for (MEvent* event : active) event->deactivate();
        root->getActionProcessor()->clear();
        root->release();
        for (DeviceTrackTestChannel* channel : channels) channel->release();
    }
    // The model keeps the creation reference and gives it up in its destructor, so a test uses the
    // returned pointer without releasing it.
    DeviceTrackTestChannel* channel(std::vector<std::string> classes, int32 code,
                                    const char16* title = u"Channel") {
        auto* made = new DeviceTrackTestChannel(std::move(classes), code, title);
        channels.push_back(made);
        return made;
    }
    // A device track in the list (or in node), connected to device.
    DeviceTrackClass* add(DeviceTrackTestChannel* device, int32 kind = DeviceTrackClass::kUndetermined,
                          MDataNode* node = nullptr) {
        // The channel number is the count of channels made so far, for example 1 for the first
        // device, since the device argument is built before this line runs. The number is not
        // looked up in a mixer: the device is connected directly on the next line. A track that
        // has to outlive its removal from the list needs a reference of its own.
        auto* track = new DeviceTrackClass(root, PDeviceConnection("Mixer", int32(channels.size())), kind);
        track->getTrack()->setConnectedObject(device);
        EXPECT_TRUE((node ? node : list)->addEvent(track));
        return track;
    }
    void activate(MEvent* event) {
        event->activate();
        active.push_back(event);
    }
    // Compares pointers on the top level of the track list alone. A track inside a folder is not
    // found, and the event passed in is not dereferenced.
    bool inList(MEvent* event) const {
        for (int32 i = 0; i < list->getEventCount(); ++i)
            if (list->getEventAt(i) == event) return true;
        return false;
    }

    MRoot* root = new MRoot;
    MTrackList* list = new MTrackList(u"Tracks");
    std::vector<DeviceTrackTestChannel*> channels;
    std::vector<MEvent*> active;
};

const std::vector<std::string> kDeviceTrackMixerChannel = {DeviceTrackClass::kMixerChannelClass};
const std::vector<std::string> kDeviceTrackControlEffect = {DeviceTrackClass::kControlEffectClass};

TEST(DeviceTrackTest, activationLearnsTheKindAndTheSizing) {
    struct Case {
        const char* behaviour;
        std::vector<std::string> classes;
        int32 code;
        bool generic;
        int32 kind;
        const char8* name;
    };
    // The kind comes from the class and the code together. Code 2 gives a group on a mixer channel
    // but a plug-in on a control effect, and the codes 7 and 8 of a mixer channel both end as
    // ioChannel. A null name stands for a kind without one, which is what an undetermined track
    // has.
    const Case cases[] = {
        {"a group channel", kDeviceTrackMixerChannel, 2, false, DeviceTrackClass::kGroup, "group"},
        {"an instrument channel", kDeviceTrackMixerChannel, 3, false, DeviceTrackClass::kInstrumentChannel,
         "instrumentChannel"},
        {"a ReWire channel", kDeviceTrackMixerChannel, 5, false, DeviceTrackClass::kRewire, "rewire"},
        {"an effect channel", kDeviceTrackMixerChannel, 6, false, DeviceTrackClass::kEffect, "effect"},
        {"an input channel", kDeviceTrackMixerChannel, 7, false, DeviceTrackClass::kIOChannel, "ioChannel"},
        {"an output channel", kDeviceTrackMixerChannel, 8, false, DeviceTrackClass::kIOChannel, "ioChannel"},
        {"another channel kind", kDeviceTrackMixerChannel, 1, false, DeviceTrackClass::kUndetermined,
         nullptr},
        {"a plug-in effect", kDeviceTrackControlEffect, 2, false, DeviceTrackClass::kPlugin, "plugin"},
        {"an instrument's automation", kDeviceTrackControlEffect, 8, false,
         DeviceTrackClass::kInstrumentAutomation, "instrumentAutomation"},
        {"another effect", kDeviceTrackControlEffect, 3, false, DeviceTrackClass::kUndetermined, nullptr},
        {"a MIDI node",
         {DeviceTrackClass::kMidiNodeClass},
         -1,
         false,
         DeviceTrackClass::kMidiDevice,
         "midiDevice"},
        {"a MIDI device",
         {DeviceTrackClass::kMidiDeviceClass},
         -1,
         false,
         DeviceTrackClass::kMidiDevice,
         "midiDevice"},
        {"a plug-in device",
         {DeviceTrackClass::kPluginDeviceClass},
         -1,
         false,
         DeviceTrackClass::kGenericDevice,
         "genericDevice"},
        {"a generic device", {}, -1, true, DeviceTrackClass::kGenericDevice, "genericDevice"},
        {"anything else", {}, -1, false, DeviceTrackClass::kUndetermined, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        DeviceTrackModel model;
        DeviceTrackTestChannel* channel = model.channel(c.classes, c.code);
        channel->generic = c.generic;
        DeviceTrackClass* track = model.add(channel);
        // The locks are set first so that finding them cleared after activation shows that
        // activation did it; on a track without locks the check would prove nothing.
        track->setFlags(track->getFlags() | MEvent::kFullEditLock | MEvent::kPositionLock);
        EXPECT_EQ(track->getDeviceType(), DeviceTrackClass::kUndetermined);
        model.activate(track);
        EXPECT_EQ(track->getDeviceType(), c.kind);
        EXPECT_EQ(track->canSize(),
                  c.kind == DeviceTrackClass::kGroup || c.kind == DeviceTrackClass::kEffect);
        // The size lock is expected to be clear for the kinds that cannot be sized as well, so the
        // answer of canSize must not be read from this flag.
        EXPECT_EQ(track->getFlags() & (MEvent::kFullEditLock | MEvent::kPositionLock | MEvent::kSizeLock),
                  0u);
        // A null name is turned into "-" on both sides, because building a std::string from a null
        // pointer is undefined.
        EXPECT_EQ(std::string(track->getKindName() ? track->getKindName() : "-"),
                  std::string(c.name ? c.name : "-"));
        // A known kind stays: the device is not asked again.
        channel->code = 2;
        channel->classes = kDeviceTrackMixerChannel;
        model.activate(track);
        // The device now looks like a group to anyone who asks. A track that learnt "effect" stays
        // an effect, while "another channel kind", undetermined at code 1, asks again and becomes
        // a group at code 2. Undetermined therefore means "not known yet" and is not a final
        // answer.
        EXPECT_EQ(track->getDeviceType(),
                  c.kind == DeviceTrackClass::kUndetermined ? DeviceTrackClass::kGroup : c.kind);
    }
}

TEST(DeviceTrackTest, kindNamesAndRemoval) {
    struct Case {
        const char* behaviour;
        int32 kind;
        const char8* asked;
        bool answers;
    };
    // A device track answers to "device" and "track" besides the name of its own kind, and letter
    // case does not count. An undetermined track still answers to "device", but it does not pass
    // for a generic device, which is a kind of its own.
    const Case cases[] = {
        {"device in capitals", DeviceTrackClass::kIOChannel, "DEVICE", true},
        {"device without a kind", DeviceTrackClass::kUndetermined, "device", true},
        {"its own kind", DeviceTrackClass::kRewire, "rewire", true},
        {"its own kind in another case", DeviceTrackClass::kRewire, "ReWire", true},
        {"another kind", DeviceTrackClass::kGroup, "rewire", false},
        {"a track", DeviceTrackClass::kGroup, "track", true},
        {"not a part", DeviceTrackClass::kGroup, "part", false},
        {"out of the table", DeviceTrackClass::kUndetermined, "genericdevice", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        DeviceTrackModel model;
        // The device has no classes and no code, and the track is not activated, so the kind under
        // test is the one handed to the constructor.
        DeviceTrackClass* track = model.add(model.channel({}, -1), c.kind);
        EXPECT_EQ(track->getEventObject()->isKind(c.asked), c.answers);
    }
    struct Removal {
        int32 kind;
        int32 mode;
        bool allowed;
    };
    // Kind and mode decide together: a group may go in mode 0 but not in mode 1, whereas an
    // instrument channel or its automation is already refused in mode 0.
    const Removal removals[] = {
        {DeviceTrackClass::kGroup, 1, false},
        {DeviceTrackClass::kIOChannel, 1, false},
        {DeviceTrackClass::kInstrumentChannel, 0, false},
        {DeviceTrackClass::kInstrumentAutomation, 0, false},
        {DeviceTrackClass::kGroup, 0, true},
        {DeviceTrackClass::kEffect, 2, true},
    };
    for (const Removal& r : removals) {
        SCOPED_TRACE(std::to_string(r.kind) + " in mode " + std::to_string(r.mode));
        DeviceTrackModel model;
        DeviceTrackClass* track = model.add(model.channel({}, -1), r.kind);
        EXPECT_EQ(track->canRemove(r.mode), r.allowed);
    }
}

TEST(DeviceTrackTest, theNameFollowsTheDevicesTitleBothWays) {
    struct Case {
        const char* behaviour;
        int32 code;  // the channel kind
        bool listId; // the track has a positive "TLID"
        const char16* trackName;
        const char16* titleAfterActivation;
    };
    // The channel starts as "FX 1" each time, so the last column tells which side won. A named
    // group wins over its channel, an effect wins only with a list id, an empty track name loses,
    // and an input loses even with both a name and a list id.
    const Case cases[] = {
        {"a group gives the channel its name", 2, false, u"Drums", u"Drums"},
        {"an effect takes the channel's title", 6, false, u"Reverb Bus", u"FX 1"},
        {"an effect listed in the track list gives its name", 6, true, u"Reverb Bus", u"Reverb Bus"},
        {"an unnamed group takes the title", 2, false, u"", u"FX 1"},
        {"an input takes the title", 7, true, u"Mic", u"FX 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        DeviceTrackModel model;
        DeviceTrackTestChannel* channel = model.channel(kDeviceTrackMixerChannel, c.code, u"FX 1");
        DeviceTrackClass* track = model.add(channel);
        // Has to happen before activation, because that is the moment when the two names are
        // compared and one of them is taken over.
        track->getDataNode()->setName(c.trackName);
        if (c.listId) track->setAttributeInt(EventAttributes::kTrackListId, 4);
        model.activate(track);
        // The name lives in three places that must agree afterwards: the channel's title, the name
        // of the track's data node and the name the track itself reports.
        EXPECT_EQ(String(channel->getTitle()), String(c.titleAfterActivation));
        EXPECT_EQ(String(track->getDataNode()->getName()), String(c.titleAfterActivation));
        EXPECT_EQ(String(track->getName()), String(c.titleAfterActivation));

        // Renaming the channel renames the track.
        channel->setTitle(u"Renamed Channel");
        EXPECT_EQ(String(track->getDataNode()->getName()), String(u"Renamed Channel"));
        // Renaming the track renames the channel.
        track->setName(u"Renamed Track");
        EXPECT_EQ(String(channel->getTitle()), String(u"Renamed Track"));
        EXPECT_EQ(String(track->getDataNode()->getName()), String(u"Renamed Track"));

        // Deactivated, the track no longer listens; the mixer index goes back to 0.
        track->deactivate();
        channel->setTitle(u"Later");
        EXPECT_EQ(String(track->getDataNode()->getName()), String(u"Renamed Track"));
    }
}

TEST(DeviceTrackTest, aDeviceThatGoesTakesItsTrackAndAnEmptiedFolderOut) {
    struct Case {
        const char* behaviour;
        int32 message;
        bool inFolder;
        bool siblingInFolder;
        bool trackGone;
        bool folderGone;
    };
    // Two messages mean that the device is gone; message 1 stands for the others and must leave
    // the track alone. A folder goes along only when the removed track was its last: with a
    // sibling inside, the track goes and the folder stays.
    const Case cases[] = {
        {"removed", DeviceTrackClass::kDeviceRemoved, false, false, true, false},
        {"closed", DeviceTrackClass::kDeviceClosed, false, false, true, false},
        {"another message", 1, false, false, false, false},
        {"the last track of a folder", DeviceTrackClass::kDeviceRemoved, true, false, true, true},
        {"a folder with another track", DeviceTrackClass::kDeviceRemoved, true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        DeviceTrackModel model;
        MTrackEvent* folder = nullptr;
        MListNode* folderContent = nullptr;
        if (c.inFolder) {
            folder = new MTrackEvent;
            folderContent = new MListNode(u"Folder");
            folder->setDataNode(folderContent);
            folderContent->release();
            ASSERT_TRUE(model.list->addEvent(folder));
            folderContent->setRoot(model.root);
            // Held for the checks after the folder may have gone.
            folder->addRef();
            folderContent->addRef();
        }
        DeviceTrackTestChannel* channel = model.channel(kDeviceTrackMixerChannel, 2, u"Bus");
        DeviceTrackClass* track = model.add(channel, DeviceTrackClass::kUndetermined, folderContent);
        // The sibling is neither activated nor told that its device went. It is there to keep the
        // folder's event count above zero.
        if (c.siblingInFolder)
            model.add(model.channel(kDeviceTrackMixerChannel, 2, u"Other"), DeviceTrackClass::kGroup,
                      folderContent);
        // Activated directly and not through the model, which would otherwise call deactivate in
        // its destructor on a track that this test may already have released for good.
        track->activate();
        // Removal may drop the list's reference. This one keeps the track alive for the parent
        // check and the deactivation that follow.
        track->addRef();
        channel->notifyChanged(c.message);
        // In a folder the count alone does not settle it: with a sibling left the count is 1
        // although the track is gone, so the track's parent node is asked too.
        const bool trackThere =
            c.inFolder ? folderContent->getEventCount() > 0 && track->getParentNode() == folderContent
                       : model.inList(track);
        EXPECT_EQ(trackThere, !c.trackGone);
        if (c.inFolder) {
            EXPECT_EQ(model.inList(folder), !c.folderGone);
        }
        // A device that goes is not an edit by the user, so taking its track out must leave no
        // step to undo.
        EXPECT_EQ(model.root->getActionProcessor()->getUndoAction(), nullptr);
        // A track that stayed is still listening to its channel and is not on the model's list of
        // active events, so it is deactivated here before both go.
        if (!c.trackGone) track->deactivate();
        track->release();
        if (folder) {
            folderContent->release();
            folder->release();
        }
    }
}

TEST(DeviceTrackTest, theStoredKindIsBoundedOnReading) {
    struct Case {
        const char* behaviour;
        bool asText;
        int64 stored;
        int32 kind;
    };
    // The value beyond 32 bits would become 7 if it were cut to int32 first, which is below the 10
    // that is refused as past the table. The bounds must therefore be checked on the 64-bit value,
    // before it is narrowed.
    const Case cases[] = {
        {"a kind of the table", false, DeviceTrackClass::kEffect, DeviceTrackClass::kEffect},
        {"past the table", false, 10, DeviceTrackClass::kUndetermined},
        {"negative", false, -3, DeviceTrackClass::kUndetermined},
        {"beyond 32 bits", false, (int64(1) << 32) + 7, DeviceTrackClass::kUndetermined},
        {"a text", true, 0, DeviceTrackClass::kUndetermined},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        DeviceTrackModel model;
        DeviceTrackClass* track = model.add(model.channel({}, -1), DeviceTrackClass::kEffect);
        auto* tree = new FAttributes;
        // The tree first holds a complete effect track, and then just the kind is overwritten. If
        // the bad value were ignored in favour of the old one, the track would read as an effect
        // and the case would fail.
        ASSERT_TRUE(track->storeAttributes(*tree));
        // The text is the proper name of an effect, yet it reads as undetermined: the stored kind
        // is a number and names are not looked up.
        if (c.asText)
            tree->setString8(DeviceTrackClass::kDeviceTypeKey, "effect");
        else
            tree->setInt(DeviceTrackClass::kDeviceTypeKey, c.stored);
        auto* read = new DeviceTrackClass;
        read->restoreAttributes(*tree);
        EXPECT_EQ(read->getDeviceType(), c.kind);
        // The sizing has to follow from the kind that was read, as this track has no device and is
        // not activated.
        EXPECT_EQ(read->canSize(), c.kind == DeviceTrackClass::kEffect);
        read->release();
        tree->release();
    }
    // The binary form keeps the kind and the sizing.
    DeviceTrackModel model;
    // A group is used because it can be sized. For most other kinds canSize is false, which a
    // track that lost its kind on the way would answer too.
    DeviceTrackClass* track = model.add(model.channel({}, -1), DeviceTrackClass::kGroup);
    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        ASSERT_TRUE(writer.writeObject(track));
    }
    stream.rewind();
    CmBinaryArchive reader(&stream, false);
    CmObject* object = reader.readObject("MDeviceTrackEvent");
    ASSERT_NE(object, nullptr);
    ASSERT_TRUE(object->isTypeOf("MDeviceTrackEvent"));
    EXPECT_EQ(static_cast<DeviceTrackClass*>(object)->getDeviceType(), DeviceTrackClass::kGroup);
    EXPECT_TRUE(static_cast<DeviceTrackClass*>(object)->canSize());
    // The object read from the archive belongs to the caller, who releases it.
    object->release();
}

TEST(DeviceTrackTest, frozenInstrumentTracksAreMutedAndUnmutedByTheWalks) {
    struct Case {
        const char* behaviour;
        std::vector<std::string> classes;
        bool frozen;
        bool alreadyMuted;
        bool marked;
    };
    // An instrument here is a device that answers to both class names. The last case has the mixer
    // channel class alone, so it is left unmuted although it is frozen and its track has the
    // instrument kind.
    const std::vector<std::string> synth = {DeviceTrackClass::kMixerChannelClass,
                                            DeviceTrackClass::kSynthChannelClass};
    const Case cases[] = {
        {"a frozen instrument", synth, true, false, true},
        {"a frozen instrument already muted", synth, true, true, false},
        {"an instrument not frozen", synth, false, false, false},
        {"a frozen channel that is no instrument", kDeviceTrackMixerChannel, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        DeviceTrackModel model;
        DeviceTrackTestChannel* channel = model.channel(c.classes, 3);
        channel->frozen = c.frozen;
        // The mute goes through the process-wide solo manager, so it is taken back at the end of
        // the case, before the channel is released.
        if (c.alreadyMuted) PSoloManager::instance()->setMute(channel, true);
        DeviceTrackClass* track = model.add(channel, DeviceTrackClass::kInstrumentChannel);
        EXPECT_EQ(DeviceTrackWalks::openFrozenInstrumentMutes(track), 0);
        // The walk's answer is 0 whether or not it muted anything, so the mark is what tells the
        // cases apart. It is left only on a track whose channel the walk muted itself, and the
        // closing walk relies on it: marked channels are unmuted and lose the mark, while a
        // channel muted beforehand has no mark and keeps its mute.
        EXPECT_EQ(track->findAttribute(DeviceTrackClass::kFrozenMuteId) != nullptr, c.marked);
        EXPECT_EQ(channel->isMuted(), c.marked || c.alreadyMuted);
        EXPECT_EQ(DeviceTrackWalks::closeFrozenInstrumentMutes(track), 0);
        EXPECT_EQ(track->findAttribute(DeviceTrackClass::kFrozenMuteId), nullptr);
        // What the opening walk muted is unmuted; a mute it found stays.
        EXPECT_EQ(channel->isMuted(), c.alreadyMuted);
        if (c.alreadyMuted) PSoloManager::instance()->setMute(channel, false);
    }
    // Events that are no tracks (a project root) answer 2; tracks of other kinds 0 and stay unmarked.
    auto* plain = new MRoot;
    EXPECT_EQ(DeviceTrackWalks::openFrozenInstrumentMutes(plain), 2);
    EXPECT_EQ(DeviceTrackWalks::closeFrozenInstrumentMutes(plain), 2);
    plain->release();
    MTrackEvent other;
    EXPECT_EQ(DeviceTrackWalks::openFrozenInstrumentMutes(&other), 0);
    EXPECT_EQ(other.findAttribute(DeviceTrackClass::kFrozenMuteId), nullptr);
}

// The arrangements the audio side would make: a counted object that tells its channel count.
class DeviceTrackTestArrangement : public CmObject {
public:
    // The count is kept so that the test can tell that the object found in the connection was made
    // for the number of channels it asked for.
    explicit DeviceTrackTestArrangement(int32 count) : count(count) {}
    int32 count;
};

FObject* deviceTrackTestArrangement(int32 count) {
    return new DeviceTrackTestArrangement(count);
}

// Only a group or effect track without a connected device remembers a channel count.
TEST(DeviceTrackTest, channelCountsAreKeptOnlyForUnconnectedGroupsAndEffects) {
    struct Case {
        const char* behaviour;
        int32 kind;
        bool connected;
        bool withMaker;
        int32 count;
        bool kept;
    };
    const Case cases[] = {
        {"an unconnected group", DeviceTrackClass::kGroup, false, true, 6, true},
        {"an unconnected effect", DeviceTrackClass::kEffect, false, true, 2, true},
        {"a connected group", DeviceTrackClass::kGroup, true, true, 6, false},
        {"an input", DeviceTrackClass::kIOChannel, false, true, 2, false},
        {"no channels", DeviceTrackClass::kGroup, false, true, 0, false},
        {"no maker", DeviceTrackClass::kGroup, false, false, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        DeviceTrackModel model;
        // The maker is shared by the whole class, so each case sets it, null included; otherwise
        // "no maker" would run with the maker of the case before it.
        DeviceTrackClass::setArrangementMaker(c.withMaker ? &deviceTrackTestArrangement : nullptr);
        // This track is not put into the model's list, so the test keeps the creation reference
        // and releases it at the end of the case.
        auto* track = new DeviceTrackClass(model.root, PDeviceConnection("Mixer", 5), c.kind);
        if (c.connected) track->getTrack()->setConnectedObject(model.channel(kDeviceTrackMixerChannel, 2));
        ITrackChannelSetup* setup = nullptr;
        ASSERT_EQ(track->queryInterface(ITrackChannelSetup::iid, reinterpret_cast<void**>(&setup)),
                  kResultOk);
        EXPECT_EQ(setup->setChannelCount(c.count), c.kept);
        // A kept count does not show up as a channel setup. It is found as an object in the
        // track's connection, which the next check reads.
        EXPECT_EQ(setup->getChannelSetup(), nullptr);
        auto* kept =
            dynamic_cast<DeviceTrackTestArrangement*>(track->getTrack()->getConnection().getObject());
        EXPECT_EQ(kept != nullptr, c.kept);
        if (kept) {
            EXPECT_EQ(kept->count, c.count);
        }
        setup->release();
        // The model releases the channel when the case ends, so the track lets go of it first.
        if (c.connected) track->getTrack()->clearConnectedObject();
        track->release();
    }
    DeviceTrackClass::setArrangementMaker(nullptr);
}

} // namespace
