// The mixer channel's own interfaces, the filler rows a strip shows beside the used slots, the
// kernel-command sub-controller and the controller extensions asked before the channel's names.
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/mixer/slots/imixerchannelinterfaces.h"
#include "sequencer/mixer/slots/pmixerdevice.h"
#include "sequencer/mixer/studio/psolomanager.h"
#include "sequencer/model/project/imixerchannel.h"
#include "sequencer/ui/values/controllers/uvaluecontainer.h"
#include "tests/mixer/slots/slottesting.h"

#include <map>
#include <string>

namespace {

// The strip rows a channel shows per rack key, as its object "main" answers them.
class ShownRows : public FObject, public IChannelSlotRows {
public:
    // The reference is counted before the pointer is handed out, so the caller has to release it.
    // With two base classes the cast matters: the void pointer must hold the address of the
    // interface part, not of the whole object.
    tresult queryInterface(const TUID& iid, void** obj) override {
        if (iid == IChannelSlotRows::iid) {
            addRef();
            *obj = static_cast<IChannelSlotRows*>(this);
            return kResultOk;
        }
        return FObject::queryInterface(iid, obj);
    }
    // Forwarding to FObject keeps a single count for the object, whichever of its two bases a
    // caller holds.
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }
    // Every question is logged, also one for an unknown key, which answers 0 rows. The last entry
    // of the log tells a test which key the channel built.
    int32 countShownRows(const char8* key) override {
        asked.push_back(key);
        auto found = rows.find(key);
        return found == rows.end() ? 0 : found->second;
    }
    std::map<std::string, int32> rows;
    std::vector<std::string> asked;
};

// This channel can answer "main" with a test object. While main is null the name goes on to the
// base class, which gives the test its case without a strip object.
class StripChannel : public TestChannel {
public:
    StripChannel() : TestChannel(1, "Strip") {}
    ~StripChannel() override {
        // The channel owns main, so a test assigns a new object and does not release it.
        if (main) main->release();
    }
    FObject* getObject(const char8* name) override {
        if (main && std::string(name) == "main") return main;
        return TestChannel::getObject(name);
    }
    ShownRows* main = nullptr;
};

// Makes a value container as the sub-controller; its model is the context it was made for.
class FakeMaker : public IChannelSubControllerMaker {
public:
    // The call is counted before the refusal is decided, so made includes the attempts that gave
    // no controller.
    CmObject* makeSubController(PMixerChannel*, FUnknown* context) override {
        ++made;
        lastContext = context;
        return refuse ? nullptr : new UValueContainer;
    }
    // The controller passed in is ignored and the context of the latest call is answered, which
    // fits a test with one sub-controller open at a time. The context is not counted here, so the
    // test has to keep it alive.
    FUnknown* getModel(CmObject*) override { return lastContext; }
    int32 made = 0;
    bool refuse = false;
    FUnknown* lastContext = nullptr;
};

// An extension that makes the views of one name (a stand-in address: no window code here).
class ViewMaker : public UValueContainer {
public:
    // The address of made is used as a recognizable token. It may be compared but must not be used
    // as a view.
    UView* createView(const char8* name, UIViewElement*) override {
        return std::string(name) == "Strip" ? reinterpret_cast<UView*>(&made) : nullptr;
    }
    int made = 0;
};

using ChannelModelTest = SlotTest;

// A filler is reported when the rows shown exceed the used slots by at least the number that ends
// the name. With one used slot, 4 shown rows leave a surplus of 3, enough for slot 2, while 2
// shown rows leave 1, which is not.
TEST_F(ChannelModelTest, fillerRowsCompareTheShownRowsWithTheUsedSlots) {
    auto* channel = new StripChannel;
    ASlotFolder* inserts = makeInserts(4);
    channel->addRack(inserts);
    // Of the four slots, 0 to 2 are pre-fader and 3 is post-fader. The devices in slots 0 and 3
    // therefore make one used slot on either side.
    inserts->setPreFaderCount(3);
    insertAt(inserts, 0)->setDevice(new PDevice("A", nullptr), true);
    insertAt(inserts, 3)->setDevice(new PDevice("B", nullptr), true);
    EXPECT_FALSE(PMixerChannel::hasUsedSlots(inserts, "hasFillerPreSlot1")) << "no strip object: no filler";

    channel->main = new ShownRows;
    struct Case {
        const char8* name;
        int32 shownPre;
        int32 shownPost;
        bool filler;
    } cases[] = {
        {"hasFillerPreSlot1", 1, 0, false},  // shown equals the one used pre-fader slot
        {"hasFillerPreSlot1", 2, 0, true},   // one row more than used
        {"hasFillerPreSlot2", 2, 0, false},  // not two more
        {"hasFillerPreSlot2", 4, 0, true},   //
        {"hasFillerPostSlot1", 0, 2, true},  // one post-fader slot used, two rows shown
        {"hasFillerPostSlot1", 0, 1, false}, //
        {"hasFillerPreSlot", 2, 0, true},    // no number: any surplus
        {"hasFillerPreSlot1", 0, 0, false},  // fewer rows than used: the surplus is negative
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.shownPre) + "/" +
                     std::to_string(c.shownPost));
        // Both keys are replaced for each case, so no row count carries over from the case before.
        channel->main->rows = {{"inserts-pre", c.shownPre}, {"inserts-post", c.shownPost}};
        EXPECT_EQ(PMixerChannel::hasUsedSlots(inserts, c.name), c.filler);
    }
    // The last case asks about the pre-fader side, so this is the key that was asked last.
    EXPECT_EQ(channel->main->asked.back(), "inserts-pre") << "the rack's kind in lower case and the side";
    channel->release();
}

// The channel hands out four interfaces by query, and what is done through one shows up in others
// and in process-wide state: the selection mode set by the edit mode call is read back through the
// selection interface.
TEST_F(ChannelModelTest, theChannelAnswersItsInterfaces) {
    auto* channel = new TestChannel(2);
    auto* rack = new ASlotFolder("Sends");
    channel->addRack(rack);

    IChannelEditMode* editMode = nullptr;
    ASSERT_EQ(channel->queryInterface(IChannelEditMode::iid, reinterpret_cast<void**>(&editMode)), kResultOk);
    // The answer is not the sole effect. The call also leaves kRange as the pending selection
    // mode, which the selection interface reports further down.
    EXPECT_EQ(editMode->getEditMode(IMixerChannel::kSelectionTag, PMixerChannel::kShift),
              PMixerChannel::kRange);
    EXPECT_EQ(editMode->getEditMode(1025, PMixerChannel::kShift), 1025) << "other tags answer themselves";
    PSoloManager* solo = PSoloManager::instance();
    // The solo manager is one instance for the whole process, so its mode is saved here and put
    // back below to keep later tests unaffected.
    const int32 soloBefore = solo->getSoloMode();
    EXPECT_EQ(editMode->getEditMode(PMixerChannel::kTagSolo, PMixerChannel::kControl),
              PSoloManager::kExclusive);
    EXPECT_EQ(solo->getSoloMode(), PSoloManager::kExclusive) << "handed to the solo manager";
    EXPECT_EQ(editMode->getEditMode(PMixerChannel::kTagSolo, PMixerChannel::kShift), PSoloManager::kNormal);
    solo->setSoloMode(soloBefore);

    IChannelSelectionMode* selection = nullptr;
    ASSERT_EQ(channel->queryInterface(IChannelSelectionMode::iid, reinterpret_cast<void**>(&selection)),
              kResultOk);
    EXPECT_EQ(selection->getSelectionMode(), PMixerChannel::kRange) << "set by the click above";
    selection->resetSelectionMode();
    EXPECT_EQ(PMixerChannel::getSelectionMode(), PMixerChannel::kExclusive);

    IChannelSlotAccess* access = nullptr;
    ASSERT_EQ(channel->queryInterface(IChannelSlotAccess::iid, reinterpret_cast<void**>(&access)), kResultOk);
    // The rack made as "Sends" is the one found under the send slot kind, and as it holds no
    // device it has a free slot.
    EXPECT_EQ(access->getSlotRack(ASlotFolder::kSendSlots), rack);
    EXPECT_TRUE(access->getSlotRackBool(rack, "hasFreeSlot"));

    ISubControllerHost* host = nullptr;
    ASSERT_EQ(channel->queryInterface(ISubControllerHost::iid, reinterpret_cast<void**>(&host)), kResultOk);
    // These calls answer 0 for done and 1 for not done. No sub-controller is open, so there is
    // nothing to close.
    EXPECT_EQ(host->closeSubController(), 1);

    // Each part counts on the channel.
    const int32 before = channel->getRefCount();
    // Each successful query added a reference to the channel, so releasing the four parts lowers
    // its count by four. The casts give the parts one common type for the list.
    for (FUnknown* part : {static_cast<FUnknown*>(editMode), static_cast<FUnknown*>(selection),
                           static_cast<FUnknown*>(access), static_cast<FUnknown*>(host)})
        part->release();
    EXPECT_EQ(channel->getRefCount(), before - 4);
    IChannelSlotRows* none = nullptr;
    // The row interface belongs to the object behind "main", not to the channel, so this query
    // fails and leaves nothing to release.
    EXPECT_NE(channel->queryInterface(IChannelSlotRows::iid, reinterpret_cast<void**>(&none)), kResultOk);
    channel->release();
}

// The sub-controller goes through refusal, opening, a second opening that is refused, closing, and
// destruction with the channel while open. The mixer hears of the changes by posted messages.
TEST_F(ChannelModelTest, theSubControllerOpensOnceAndIsAnnouncedToTheDevice) {
    auto* mixer = new PMixerDevice("Mixer");
    auto* channel = new TestChannel(1);
    // The mixer takes over the channel here, so releasing the mixer at the end also ends the
    // channel.
    ASSERT_TRUE(mixer->addChannel(channel, 0));
    FMessenger* messenger = FMessenger::instance();
    auto* context = new FObject;

    EXPECT_EQ(channel->openSubController(context), 1) << "no maker installed";
    FakeMaker maker;
    PMixerChannel::setSubControllerMaker(&maker);
    maker.refuse = true;
    EXPECT_EQ(channel->openSubController(context), 1) << "the maker made none";
    maker.refuse = false;

    EXPECT_FALSE(channel->getBool("hasZIDController"));
    EXPECT_EQ(channel->openSubController(context), 0);
    EXPECT_TRUE(channel->getBool("hasZIDController"));
    EXPECT_EQ(channel->getObject("zidcontroller"), channel->getSubController());
    EXPECT_EQ(channel->getSubControllerModel(), context);
    EXPECT_TRUE(messenger->isMessagePending(static_cast<FObject*>(mixer),
                                            PMixerChannel::kSubControllerChangedMessage));
    EXPECT_EQ(channel->openSubController(context), 1) << "one is open already";
    // The maker was reached twice: once when it refused and once when it succeeded. The call
    // without a maker and the one with a controller already open stopped before it.
    EXPECT_EQ(maker.made, 2);

    EXPECT_EQ(channel->closeSubController(), 0);
    EXPECT_FALSE(channel->getBool("hasZIDController"));
    EXPECT_EQ(channel->getSubControllerModel(), nullptr);
    EXPECT_EQ(channel->closeSubController(), 1);
    messenger->dispatchMessages();
    EXPECT_FALSE(messenger->isMessagePending(static_cast<FObject*>(mixer),
                                             PMixerChannel::kSubControllerChangedMessage))
        << "one message kept per receiver";

    // A channel that goes with its sub-controller open releases it.
    EXPECT_EQ(channel->openSubController(context), 0);
    // The maker is a local object installed for the whole class, so it must be taken out before it
    // goes out of scope. The controller it made stays open for the release that follows.
    PMixerChannel::setSubControllerMaker(nullptr);
    mixer->release();
    // Messages still waiting are delivered now, so none is left in the shared messenger for the
    // next test.
    messenger->dispatchMessages();
    context->release();
}

TEST_F(ChannelModelTest, extensionsAreAskedBeforeTheChannelsOwnNames) {
    auto* channel = new TestChannel(1);
    auto* first = new UValueContainer;
    auto* second = new UValueContainer;
    // The name is one the channel itself knows, which makes visible who is asked first.
    UValue* shadow = first->addBoolValue(first, 0, "mixerIndex");
    UValue* own = second->addBoolValue(second, 0, "extra");
    channel->setFirstExtension(first);
    channel->setSecondExtension(second);
    // The channel keeps its own reference to each extension, so the test can give up its own at
    // once.
    first->release();
    second->release();
    EXPECT_EQ(channel->getValue("mixerIndex"), shadow) << "the first extension answers first";
    EXPECT_EQ(channel->getValue("extra"), own);
    EXPECT_EQ(channel->getValue("usedInGroup"), channel->getValue("usedInGroup"));
    // Taking out the first extension uncovers the channel's own value of the same name again.
    channel->setFirstExtension(nullptr);
    EXPECT_EQ(channel->getValue("mixerIndex"), channel->getMixerIndexValue());

    auto* maker = new ViewMaker;
    channel->setSecondExtension(maker);
    maker->release();
    // The view is the token address from the maker. A name the maker refuses falls through to the
    // channel's own lookup.
    EXPECT_EQ(channel->createView("Strip", nullptr), reinterpret_cast<UView*>(&maker->made));
    EXPECT_EQ(channel->createView("Other", nullptr), nullptr) << "the device node makes none here";

    auto* track = new UValueContainer;
    channel->setTrackLink(track);
    track->release();
    EXPECT_EQ(channel->getObject("track"), track) << "held by the channel";
    channel->release();
}

// A name with ":" (or "/") asks the object named before it for the rest, whatever kind of
// controller that object is: the track's values reach a strip through "track:<name>".
TEST_F(ChannelModelTest, aSplitNameAsksTheNamedObjectForTheRest) {
    // The part before the separator picks the object and the rest is asked of that object.
    // "track:volume" thus finds "volume" in the track container, and "/" works like ":".
    auto* channel = new TestChannel(1);
    auto* track = new UValueContainer;
    UValue* trackVolume = track->addBoolValue(track, 0, "volume");
    channel->setTrackLink(track);
    track->release();
    // When the first part names no object the lookup ends with null: "nothing:mixerIndex" does not
    // fall back to the channel, although the channel knows "mixerIndex".
    const struct {
        const char* name;
        UValue* expected;
    } cases[] = {
        {"track:volume", trackVolume},
        {"track/volume", trackVolume},
        {"track:nothing", nullptr},
        {"nothing:mixerIndex", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(channel->getValue(c.name), c.expected);
    }
    channel->release();
}

} // namespace
