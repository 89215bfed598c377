// The send slot: its defaults, the destinations it refuses, the slot messages its edits send,
// bypass, the routing target and its stored form.
#include "sequencer/audio/graph/busses/pluxopbus.h"
#include "sequencer/audio/graph/busses/pluxophalyxinputbus.h"
#include "sequencer/audio/graph/disk/pluxoprecorder.h"
#include "sequencer/audio/graph/tree/pluxprocessunit.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/mixer/devices/pdeviceparameters.h"
#include "sequencer/mixer/engine/levels/pluxfadercurve.h"
#include "sequencer/mixer/engine/levels/pluxvolumevalue.h"
#include "sequencer/mixer/processors/pluxctrlpanner.h"
#include "sequencer/mixer/slots/asendslot.h"
#include "sequencer/ui/values/ufloatvalue.h"
#include "sequencer/ui/values/uintvalue.h"
#include "tests/mixer/slots/slottesting.h"

#include <cstring>
#include <functional>
#include <string>

namespace {

// Drives a send slot through its setters, its values, its messages and its stored forms, and
// checks that these views of one state agree. A destination reaches the slot as a bus pointer
// through setTargetBus or connect, or as an id through the output bus value, which needs the bus
// resolver to become a bus. On, pre/post, level and bypass are then followed into the channel
// slot, attributes, archive bytes and clones. The resolver and the fader range are static and
// outlive a test, so tests that change them put them back at the end.
constexpr int32 kBusId = 77;

// Gives each test a new send with index 2 and one plain bus. The send starts without a
// destination, so a test that needs routing has to set it first.
class SendSlotTest : public SlotTest {
protected:
    void SetUp() override {
        SlotTest::SetUp();
        slot = new ASendSlot(nullptr, 2);
        bus = new PluxOpBus(String("FX 1"));
        bus->setBusId(kBusId);
    }
    void TearDown() override {
        // The slot goes before the bus, so a slot that still targets the bus is released while the
        // bus exists.
        slot->release();
        bus->release();
        SlotTest::TearDown();
    }

    // The sends' bus resolver finds the fixture's bus under kBusId, and nothing else.
    void resolveTheBus() {
        // The lambda captures nothing and can't see the fixture's members, so the bus is passed
        // through a static. A test that calls this ends with setBusResolver(nullptr); otherwise a
        // later test would start with a resolver it does not expect.
        resolvedBus = bus;
        ASendSlot::setBusResolver([](int32 id) { return id == kBusId ? resolvedBus : nullptr; });
    }

    ASendSlot* slot = nullptr;
    PluxOpBus* bus = nullptr;
    static inline PluxOpBus* resolvedBus = nullptr;
};

TEST_F(SendSlotTest, startsOffPostFaderAtTheEditionLevelWithItsPanner) {
    EXPECT_FALSE(slot->isOn());
    EXPECT_FALSE(slot->isPreFaderSend());
    EXPECT_FLOAT_EQ(slot->getLevel(), 0.2511880099773407f);
    // An output bus value of 0 means no bus, which is why the tests use nonzero ids such as 77.
    EXPECT_EQ(slot->getOutputBusValue()->getValue(), 0);
    EXPECT_EQ(slot->getTargetBus(), nullptr);
    EXPECT_EQ(slot->getRoutingKind(), 10003);
    EXPECT_EQ(slot->getSendIndex(), 2);
    EXPECT_EQ(slot->getSlotKind(), ASlot::kKindSend);
    ASSERT_NE(slot->getPanner(), nullptr);
    EXPECT_EQ(slot->getHasDeviceValue()->getValue(), 1);
    EXPECT_NE(slot->getOperator(), nullptr);
}

TEST_F(SendSlotTest, resetBringsBackTheDefaults) {
    // Each setting is first moved away from its default, so the checks after reset can't pass on
    // values that never changed.
    ASSERT_TRUE(slot->setTargetBus(bus));
    slot->setActive(true);
    slot->setPreFader(true);
    slot->setLevel(1.f);
    slot->reset();
    EXPECT_FALSE(slot->isOn());
    EXPECT_FALSE(slot->isPreFaderSend());
    EXPECT_FLOAT_EQ(slot->getLevel(), slot->getDefaultLevel());
    EXPECT_EQ(slot->getTargetBus(), nullptr);
    EXPECT_EQ(slot->getIsConnectedValue()->getValue(), 0);
}

TEST_F(SendSlotTest, refusedDestinationsFallBackToNoBus) {
    auto* channelUnit = new PluxProcessUnit(String("channel"));
    auto* inside = new PluxProcessUnit(String("inside"));
    channelUnit->addChild(inside);
    // The slot has to know its channel's unit for the last two cases: ownBus becomes a direct
    // child of that unit and nestedBus sits one level deeper, so the refusal must look below the
    // first level.
    slot->setProcessChannel(channelUnit);

    auto* recorder = new PluxOpRecorder(String("rec"));
    auto* deviceBus = new PluxOpHalyxInputBus(String("in"));
    auto* ownBus = new PluxOpBus(String("own"));
    auto* nestedBus = new PluxOpBus(String("nested"));
    channelUnit->addChild(ownBus);
    inside->addChild(nestedBus);
    struct Case {
        const char* what;
        PluxOpBus* target;
        bool accepted;
    };
    // The accepted bus comes first on purpose. It leaves the slot connected with id 78, so the
    // recorder row then proves that a refusal clears an existing destination: target null, value
    // 0, not connected.
    const Case cases[] = {
        {"an unrelated bus", bus, true},
        {"a recorder bus", recorder, false},
        {"a device bus", deviceBus, false},
        {"a bus of the channel's own unit", ownBus, false},
        {"a bus inside the channel's unit", nestedBus, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every target gets the nonzero id 78, so a value of 0 afterwards comes from the refusal
        // and not from a bus without an id.
        c.target->setBusId(kBusId + 1);
        EXPECT_EQ(slot->setTargetBus(c.target), c.accepted);
        EXPECT_EQ(slot->getTargetBus(), c.accepted ? c.target : nullptr);
        EXPECT_EQ(slot->getOutputBusValue()->getValue(), c.accepted ? kBusId + 1 : 0);
        EXPECT_EQ(slot->getIsConnectedValue()->getValue(), c.accepted ? 1 : 0);
        EXPECT_EQ(slot->hasEffect(), c.accepted);
    }
    // The slot lives until TearDown but the channel's unit is released below, so the slot is
    // detached from it first.
    slot->setProcessChannel(nullptr);
    // The casts give the braced list a single element type; without them the recorder and device
    // bus pointers would differ in type and the loop would not compile.
    for (PluxOpBus* made :
         {static_cast<PluxOpBus*>(recorder), static_cast<PluxOpBus*>(deviceBus), ownBus, nestedBus})
        made->release();
    inside->release();
    channelUnit->release();
}

TEST_F(SendSlotTest, editsAndEngineChangesSendTheSlotMessages) {
    // One row of the table: an action on a new slot, the message id to look for and how often it
    // must appear. Rows with 0 times are the counterparts that must stay silent.
    struct Case {
        const char* what;
        std::function<void(ASendSlot&, PluxOpBus*)> act;
        int32 message;
        int32 times;
    };
    const Case cases[] = {
        {"the destination updated", [](ASendSlot& s, PluxOpBus* b) { s.setTargetBus(b); }, 1000, 1},
        {"an engine change", [](ASendSlot& s, PluxOpBus*) { s.notify(&s, ASendSlot::kEngineDestinationA); },
         1001, 1},
        {"the other engine change",
         [](ASendSlot& s, PluxOpBus*) { s.notify(&s, ASendSlot::kEngineDestinationB); }, 1001, 1},
        {"pre/post with a destination",
         [](ASendSlot& s, PluxOpBus* b) {
             // The destination has to come first: the same pre/post edit on a send without one
             // sends 1002 zero times, as the next row shows.
             s.setTargetBus(b);
             s.getPrePostValue()->setValueWith(1, true);
         },
         1002, 1},
        {"pre/post without a destination",
         [](ASendSlot& s, PluxOpBus*) { s.getPrePostValue()->setValueWith(1, true); }, 1002, 0},
        {"switched on by the user", [](ASendSlot& s, PluxOpBus*) { s.getOnValue()->setValueWith(1, true); },
         1003, 1},
        {"switched off by the user",
         [](ASendSlot& s, PluxOpBus*) {
             // Switching on through setActive makes the later 0 a real change. It adds no 1003
             // itself, since that message belongs to an edit of the value.
             s.setActive(true);
             s.getOnValue()->setValueWith(0, true);
         },
         1004, 1},
        {"switched on without an edit", [](ASendSlot& s, PluxOpBus*) { s.setActive(true); }, 1003, 0},
        {"the level edited", [](ASendSlot& s, PluxOpBus*) { s.getLevelValue()->setValueFloatEdited(0.5f); },
         1005, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new slot for each row keeps state from leaking. With a shared slot, the bus set in the
        // first row would still be there for "pre/post without a destination", and 1002 would be
        // sent.
        auto* fresh = new ASendSlot(nullptr, 0);
        {
            // The inner block ends the log's life before the slot it was made for is released.
            MessageLog log(fresh);
            c.act(*fresh, bus);
            // Counts one message id, so other messages that the same action may send do not fail
            // the row.
            EXPECT_EQ(log.count(c.message), c.times);
        }
        fresh->release();
    }
}

TEST_F(SendSlotTest, bypassRemembersOnlyASendThatWasOn) {
    // Bypassing a send that is off changes nothing, and un-bypassing it does not switch it on.
    slot->setBypass(true);
    EXPECT_FALSE(slot->isBypassed());
    // If the bypass above had been remembered for a send that was off, this call would switch it
    // on.
    slot->setBypass(false);
    EXPECT_FALSE(slot->isOn());

    slot->setActive(true);
    // Bypass moves the on state into a memory: on 1 and bypassed 0 become on 0 and bypassed 1, and
    // setBypass(false) turns them back. isActive stays true in between, so it can't be replaced by
    // isOn.
    slot->setBypass(true);
    EXPECT_TRUE(slot->isBypassed());
    EXPECT_FALSE(slot->isOn());
    EXPECT_TRUE(slot->isActive()) << "a bypassed send still counts as active";
    slot->setBypass(false);
    EXPECT_TRUE(slot->isOn());
    EXPECT_FALSE(slot->isBypassed());
}

TEST_F(SendSlotTest, choosingNoBusSwitchesTheSendOff) {
    ASSERT_TRUE(slot->setTargetBus(bus));
    slot->setActive(true);
    // Goes the other way from setTargetBus: here the edited value drives the target, and 0 must
    // both clear the bus and switch the send off.
    slot->getOutputBusValue()->setValueWith(0, true);
    EXPECT_EQ(slot->getTargetBus(), nullptr);
    EXPECT_FALSE(slot->isOn());
}

TEST_F(SendSlotTest, anUnknownBusIdSelectsNothing) {
    // Without a bus resolver (or for an id it does not know) the id is kept and routes nowhere.
    slot->setActive(true);
    slot->getOutputBusValue()->setValueWith(4242, true);
    EXPECT_EQ(slot->getTargetBus(), nullptr);
    EXPECT_EQ(slot->getOutputBusValue()->getValue(), 4242);
    EXPECT_FALSE(slot->isOn()) << "a send without a destination is switched off";
    // The process channel's slot gets the id as chosen, even though it resolves to no bus.
    EXPECT_EQ(slot->getChannelSlot()->getOutputBusValue(), 4242);

    resolveTheBus();
    slot->getOutputBusValue()->setValueWith(kBusId, true);
    EXPECT_EQ(slot->getTargetBus(), bus);
    // The send now has a real target, so this checks that an unknown id drops the old bus instead
    // of leaving the send routed to it.
    slot->getOutputBusValue()->setValueWith(4242, true);
    EXPECT_EQ(slot->getTargetBus(), nullptr);
    ASendSlot::setBusResolver(nullptr);
}

TEST_F(SendSlotTest, answersTheRoutingTarget) {
    IRoutingTarget* target = nullptr;
    ASSERT_EQ(slot->queryInterface(IRoutingTarget::iid, reinterpret_cast<void**>(&target)), kResultOk);
    ASSERT_NE(target, nullptr);
    // Three results are told apart: 0x80070057, the invalid argument code, for the slot's own
    // target, 1 for a null or refused destination and 0 for a connection. The cast is needed
    // because the literal does not fit a signed 32-bit integer.
    EXPECT_EQ(target->connect(slot->getRoutingTarget()), int32(0x80070057)) << "the slot itself";
    EXPECT_EQ(target->connect(nullptr), 1);
    auto* recorder = new PluxOpRecorder(String("rec"));
    EXPECT_EQ(target->connect(recorder), 1);
    EXPECT_FALSE(target->isConnected(bus));
    EXPECT_EQ(target->connect(bus), 0);
    EXPECT_TRUE(target->isConnected(bus));
    EXPECT_FALSE(target->isConnected(recorder));
    recorder->release();
    // Gives back the reference that queryInterface handed out, apart from the fixture's own
    // reference to the slot.
    target->release();
}

TEST_F(SendSlotTest, storesAndRestoresItsSettings) {
    // The resolver must still be set when the copy is restored, since a bus id without one routes
    // nowhere.
    resolveTheBus();
    ASSERT_TRUE(slot->setTargetBus(bus));
    slot->setActive(true);
    slot->setPreFader(true);
    slot->setLevel(0.75f);
    auto* stored = new FAttributes;
    ASSERT_TRUE(slot->storeAttributes(*stored));
    EXPECT_TRUE(ASendSlot::isStoredSendActive(*stored));

    auto* copy = new ASendSlot(nullptr, 2);
    ASSERT_TRUE(copy->restoreAttributes(*stored));
    EXPECT_TRUE(copy->isOn());
    EXPECT_TRUE(copy->isPreFaderSend());
    EXPECT_FLOAT_EQ(copy->getLevel(), 0.75f);
    EXPECT_EQ(copy->getTargetBus(), bus);

    // A send that is off, or on without a bus, is not active in stored form.
    slot->setActive(false);
    auto* off = new FAttributes;
    slot->storeAttributes(*off);
    EXPECT_FALSE(ASendSlot::isStoredSendActive(*off));
    slot->setActive(true);
    slot->setTargetBus(nullptr);
    auto* noBus = new FAttributes;
    slot->storeAttributes(*noBus);
    EXPECT_FALSE(ASendSlot::isStoredSendActive(*noBus));
    ASendSlot::setBusResolver(nullptr);
    // The trees are counted objects made with new, so they are released here, after the last read
    // from them.
    for (FAttributes* tree : {stored, off, noBus}) tree->release();
    copy->release();
}

// The level is a fader value: its position reads as a gain through the law in force, so the
// process channel gets the same gain as the fader shows.
TEST_F(SendSlotTest, theLevelReadsThroughTheFaderLaw) {
    struct Case {
        double faderRange;
        float topGain;
        float unityPosition;
    };
    // The top of the fader gives the range itself as gain. With range 2.0 unity sits at position
    // 25856; range 4.0 has to fit more gain above unity, which pushes unity down to 24517.
    const Case cases[] = {{2.0, 2.f, 25856.f}, {4.0, 4.f, 24517.f}};
    // The range is shared by all faders in the process, so the value found here is put back after
    // the loop.
    const double before = PLUXFaderCurve::getFaderRange();
    for (const Case& c : cases) {
        PLUXFaderCurve::setFaderRange(c.faderRange);
        ASSERT_TRUE(slot->getLevelValue()->isTypeOf("PLUXVolumeValue", true));
        // Writes a raw fader position, while getLevel below returns the gain the law makes of it.
        // setLevel takes the opposite path, from gain to position.
        slot->getLevelValue()->setValueFloat(PLUXVolumeValue::kTop);
        EXPECT_NEAR(slot->getLevel(), c.topGain, 1e-4) << c.faderRange;
        EXPECT_NEAR(slot->getChannelSlot()->getSendLevel(), c.topGain, 1e-4) << c.faderRange;
        slot->setLevel(1.f);
        EXPECT_NEAR(slot->getLevelValue()->getValueFloat(), c.unityPosition, 0.5f) << c.faderRange;
        // The default must come back as the same gain under both ranges, so it can't be kept as
        // one fixed fader position.
        slot->reset();
        EXPECT_NEAR(slot->getLevel(), 0.2511880099773407f, 1e-4) << c.faderRange;
    }
    PLUXFaderCurve::setFaderRange(before);
}

TEST_F(SendSlotTest, aCloneKeepsTheStoredBusIdButSelectsNoBus) {
    // With the resolver set the clone could look up id 77, so its null target shows that cloning
    // does not select the bus by itself.
    resolveTheBus();
    ASSERT_TRUE(slot->setTargetBus(bus));
    auto* clone = static_cast<ASendSlot*>(slot->clone());
    EXPECT_EQ(clone->getOutputBusId(), kBusId);
    EXPECT_EQ(clone->getTargetBus(), nullptr);
    EXPECT_EQ(clone->getIsConnectedValue()->getValue(), 0);
    clone->release();
    ASendSlot::setBusResolver(nullptr);
}

TEST_F(SendSlotTest, aCloneRoutesNowhereAndHoldsNoEngineObject) {
    ASSERT_TRUE(slot->setTargetBus(bus));
    slot->setActive(true);
    auto* clone = static_cast<ASendSlot*>(slot->clone());
    EXPECT_TRUE(clone->isOn());
    EXPECT_EQ(clone->getTargetBus(), nullptr);
    EXPECT_EQ(clone->getOperator(), nullptr);
    EXPECT_EQ(clone->getSlotDevice(), nullptr);
    clone->release();
    // Releasing the clone must not disturb the routing of the send it was made from.
    EXPECT_EQ(slot->getTargetBus(), bus);
}

TEST_F(SendSlotTest, forwardsThePanLawAndPannerNames) {
    slot->setStereoPannerMode(2);
    ASSERT_NE(slot->getPanner(), nullptr);
    EXPECT_EQ(slot->getPanner()->getPanLaw(), 2);
    ASSERT_NE(slot->getValue("panner:panX"), nullptr);
    // Compares pointers: the path has to lead to the panner's own parameter, not to another value
    // with the same content.
    EXPECT_EQ(slot->getValue("panner:panX"),
              slot->getPanner()->getDevice()->getParameterValue(IChannelPanner::kTagPanX));
    EXPECT_NE(slot->getObject("panner"), nullptr);
    EXPECT_TRUE(slot->getBool("hasUserOutputBus"));
    EXPECT_FALSE(slot->getBool("isConnected"));
    slot->setTargetBus(bus);
    EXPECT_TRUE(slot->getBool("isConnected"));
    EXPECT_EQ(slot->getValue("hasDevice"), slot->getHasDeviceValue());
}

} // namespace

namespace {

// Saves the send and returns the raw bytes. The writer is destroyed before the stream is read, and
// the string is built from a pointer range, so zero bytes in the record are kept.
std::string sendBytes(ASendSlot& send) {
    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        EXPECT_TRUE(send.save(writer));
    }
    const auto* data = static_cast<const char*>(stream.getData());
    return std::string(data, data + stream.getSize());
}

// Loads a send from raw bytes and returns the result of load. An empty string leaves the stream
// empty, which serves as the record cut to length 0.
bool loadSend(ASendSlot& send, const std::string& bytes) {
    FMemoryStream stream;
    if (!bytes.empty()) stream.writeRaw(bytes.data(), int64(bytes.size()));
    // Writing leaves the stream at its end, so without the rewind the reader would find no data.
    stream.seek(0, FStreamer::kSeekSet);
    CmBinaryArchive reader(&stream, false);
    return send.load(reader);
}

// The binary form carries on, level, pre/post, the bus and the bypass memory; a cut record, or a
// version above the ceiling, fails.
TEST_F(SendSlotTest, theBinaryFormRoundTripsAndRefusesCutRecords) {
    resolveTheBus();
    ASSERT_TRUE(slot->setTargetBus(bus));
    slot->setActive(true);
    slot->setPreFader(true);
    slot->setLevel(0.5f);
    // Bypassing comes last, so the record holds a send that is off but remembers being on. A load
    // that dropped the memory would still pass the isOn check, and the un-bypass at the end would
    // then fail.
    slot->setBypass(true);
    const std::string bytes = sendBytes(*slot);

    auto* copy = new ASendSlot(nullptr, 2);
    ASSERT_TRUE(loadSend(*copy, bytes));
    EXPECT_FALSE(copy->isOn());
    EXPECT_TRUE(copy->isBypassed()) << "the bypass memory is lost";
    EXPECT_TRUE(copy->isPreFaderSend());
    EXPECT_FLOAT_EQ(copy->getLevel(), 0.5f);
    EXPECT_EQ(copy->getTargetBus(), bus);
    copy->setBypass(false);
    EXPECT_TRUE(copy->isOn());

    // Tries every length from 0 to one byte short of the full record, so a missing last byte must
    // be noticed as well as a missing field.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        EXPECT_FALSE(loadSend(*copy, bytes.substr(0, cut)));
    }
    std::string future = bytes;
    const int32 version = ASendSlot::kMaxBinaryVersion + 1;
    // The version is the first four bytes of the record. The rest stays whole, so the refusal can
    // come only from the version number.
    std::memcpy(&future[0], &version, 4);
    EXPECT_FALSE(loadSend(*copy, future));
    ASendSlot::setBusResolver(nullptr);
    copy->release();
}

// The stored keys are the send's own; a stored panner restores with the mode it is given.
TEST_F(SendSlotTest, theAttributeFormUsesTheSendsKeys) {
    ASSERT_TRUE(slot->setTargetBus(bus));
    slot->setActive(true);
    slot->setPreFader(true);
    FAttributes stored;
    ASSERT_TRUE(slot->storeAttributes(stored));
    for (const char8* key : {ASendSlot::kOnKey, ASendSlot::kPreKey, ASendSlot::kVolumeKey,
                             ASendSlot::kOutputKey, ASendSlot::kPannerKey, ASendSlot::kOldOnKey})
        EXPECT_TRUE(stored.contains(key)) << key;
    auto* copy = new ASendSlot(nullptr, 2);
    EXPECT_TRUE(copy->restoreWithMode(stored, 1));
    // No bus resolver is set in this test, yet the restored send stays on, unlike an edit to an
    // unknown bus id, which switches the send off.
    EXPECT_TRUE(copy->isOn());
    EXPECT_TRUE(copy->isPreFaderSend());
    copy->release();
}

} // namespace

namespace {

// The send's panner takes the two options the send is made with.
TEST_F(SendSlotTest, thePannerOptionsAreHandedThrough) {
    // Each row sets exactly one option, so passing the two in the wrong order, or joining them,
    // fails a check.
    const struct {
        bool surround;
        bool fixedDownmix;
    } cases[] = {{true, false}, {false, true}};
    for (const auto& c : cases) {
        auto* send = new ASendSlot(nullptr, 0, ASendSlot::kSendMode, true, c.surround, c.fixedDownmix);
        ASSERT_NE(send->getPanner(), nullptr);
        PDevice* device = send->getPanner()->getDevice();
        // The class is checked before the static_cast below, which does no check of its own.
        ASSERT_TRUE(device && device->isTypeOf(IChannelPanner::kClassName, true));
        const uint32 flags = static_cast<PluxCtrlPanner*>(device)->getPannerFlags();
        EXPECT_EQ((flags & PluxCtrlPanner::kFlagSurroundAllowed) != 0, c.surround);
        EXPECT_EQ((flags & PluxCtrlPanner::kFlagFixedDownmix) != 0, c.fixedDownmix);
        send->release();
    }
}

} // namespace

namespace {

// The send's parameter table: names, titles and labels of its five values.
TEST_F(SendSlotTest, theTableNamesTitlesAndLabelsTheSendsValues) {
    // Values are looked up by tag, so the order of the rows does not matter. On and level can be
    // automated; pre/post, edit and the output bus can't.
    const struct {
        int32 tag;
        const char* name;
        const char16_t* title;
        const char16_t* label;
        bool automatable;
    } rows[] = {
        {4096, "on", u"Enable", u"On", true},
        {4097, "volume", u"Level", u"Level", true},
        {4098, "prePost", u"Pre/Post", u"Pre", false},
        {4101, "edit", u"Edit", u"Edit", false},
        {4099, "outputBus", u"Output Bus", u"Out", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A fatal failure inside the helper only leaves the helper, so this macro is needed to
        // stop the test as well.
        ASSERT_NO_FATAL_FAILURE(expectParameterTexts(slot, row.tag, row.name, row.title, row.label));
        EXPECT_EQ(slot->isParameterAutomatable(row.tag), row.automatable);
    }
}

} // namespace
