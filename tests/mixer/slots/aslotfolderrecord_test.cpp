// The rack's stored forms and rack-wide switches: the binary record of older projects (bounded,
// versions, slot failures, the stream behind the block, preset loading), stored slots beyond the
// rack in the load report, the reset question, summing mode 0 and the skin's name lookups.
#include "sequencer/base/objects/fuid.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/mixer/devices/pdevice.h"
#include "sequencer/mixer/engine/channels/pluxchannel.h"
#include "sequencer/mixer/slots/asendslot.h"
#include "sequencer/mixer/slots/editionlimit.h"
#include "sequencer/ui/values/controllers/icontroller.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/win/edition/limitationreports.h"
#include "tests/mixer/slots/slottesting.h"
#include "tests/support/mixer/rackrecord.h"
#include "tests/support/plugins/binaryslot.h"
#include "tests/support/scriptedalerts.h"
#include "tests/support/text.h"
#include "tests/support/ui/headlessmainloop.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using rackrecord::rackRecord;
using rackrecord::Record;

// Builds a stored rack record from the few fields the cases vary. Where a case leaves storedCount
// at -1, the slots it lists are expected to be read; any other value overrides the count, as 4 or
// 0x7FFFFFFF do below. sizeDelta shifts the stored block size away from the real one, so a case
// can make the block end early, late or below zero. Bytes behind the block are added by the caller
// through trailing.
Record record(int32 version, int32 firstPostFader = 6, int32 storedCount = -1,
              std::vector<std::string> slots = {}, int32 sizeDelta = 0) {
    Record made;
    made.version = version;
    made.firstPostFader = firstPostFader;
    made.storedCount = storedCount;
    made.slots = std::move(slots);
    made.sizeDelta = sizeDelta;
    return made;
}

// A slot whose record is one int32: a negative number is a record the slot refuses. It keeps what
// it read and whether it read as a preset.
class RecordSlot : public ASlot {
public:
    // The number is kept before it is judged, so a refused record still shows in loaded. A slot
    // that refuses -1 therefore looks the same as a slot that was never reached.
    bool load(CmArchive& archive) override {
        int32 number = 0;
        if (!archive.getStream()->readInt32(number)) return false;
        loaded = number;
        // Sampled while the load runs, because that is when the flag has to be on; a rack may
        // clear it again once its slots are read.
        asPreset = hasSlotFlag(kFlagPresetLoad);
        return number >= 0;
    }
    int32 loaded = -1;
    bool asPreset = false;
};

// Gives the four bytes RecordSlot::load reads back. The tests also use it for the marker behind a
// record, which loadBytes reads as a plain int32.
std::string slotBytes(int32 number) {
    FMemoryStream stream;
    stream.writeInt32(number);
    return rackrecord::recordBytes(stream);
}

// The caller releases the rack only; the slots are handed over through addChild and are not
// released by the tests.
ASlotFolder* recordRack(int32 slots) {
    auto* rack = new ASlotFolder("Inserts");
    for (int32 i = 0; i < slots; ++i) rack->addChild(new RecordSlot);
    return rack;
}

// The cast is unchecked, so this is valid only for racks made by recordRack and for an index below
// their slot count.
RecordSlot* recordSlotAt(ASlotFolder* rack, int32 index) {
    return static_cast<RecordSlot*>(rack->getSlot(index));
}

struct LoadResult {
    bool loaded;
    int32 marker; // the int32 read behind the record, -1 when none could be read
};

// Plays a whole record into the rack, then reads one more int32 from wherever the load left the
// stream. That extra read is how a test sees whether the rack moved past its block.
LoadResult loadBytes(ASlotFolder* rack, const std::string& bytes, bool asPreset) {
    FMemoryStream stream;
    stream.write(bytes.data(), int32(bytes.size()), nullptr);
    // Writing leaves the position at the end, so without this the reader would find nothing to
    // read.
    stream.rewind();
    // The marker starts at -1 and stays there when fewer than four bytes remain after the load.
    LoadResult result{false, -1};
    {
        // The reader lives in its own scope so that it is gone before the stream is used directly
        // for the marker.
        CmBinaryArchive reader(&stream, false);
        result.loaded = asPreset ? rack->loadAsPreset(reader) : rack->load(reader);
    }
    int32 marker = 0;
    if (stream.readInt32(marker)) result.marker = marker;
    return result;
}

using RackRecordTest = SlotTest;

// Each case loads one record into a fresh rack of three slots. The expected fader position tells
// how far the load got: the record stores 2, so 2 after a failure means the position was taken
// before the slots failed, while 6 means the record was turned down before the rack changed.
TEST_F(RackRecordTest, theBinaryRecordIsBoundedAndFailsOnTheFirstSlotThatDoesNot) {
    struct Case {
        const char* what;
        Record record;
        bool loaded;
        // A -1 also stands for a slot that was read and refused, as in the case whose second
        // record is -1.
        std::vector<int32> slotsRead; // per slot of the 3-slot rack, -1: not read
        int32 firstPostFader;
    };
    // Real bytes follow every block, so a slot that overruns a shortened block does not simply run
    // out of stream; only the block's own limit can fail it.
    const std::string marker = slotBytes(77);
    // The size cases differ by where the block ends. With -2 it ends in the middle of the slot's
    // four bytes: the slot still reads 10, then the load fails. With -4 it ends right before the
    // slot, which is never read. A count of 4 fills all three slots before the load fails, whereas
    // a count of 0 loads and leaves the slots alone.
    const Case cases[] = {
        {"three slots",
         record(1, 2, -1, {slotBytes(10), slotBytes(11), slotBytes(12)}),
         true,
         {10, 11, 12},
         2},
        {"the highest version read", record(1000, 2, -1, {slotBytes(10)}), true, {10, -1, -1}, 2},
        {"a version above the ceiling", record(1001, 2, -1, {slotBytes(10)}), false, {-1, -1, -1}, 6},
        {"fewer stored than the rack has", record(1, 1, 0, {}), true, {-1, -1, -1}, 1},
        {"more stored than the rack has",
         record(1, 2, 4, {slotBytes(1), slotBytes(2), slotBytes(3), slotBytes(4)}),
         false,
         {1, 2, 3},
         2},
        {"a forged count is counted, never allocated",
         record(1, 2, 0x7FFFFFFF, {slotBytes(1)}),
         false,
         {1, -1, -1},
         2},
        {"a slot that refuses ends the load",
         record(1, 2, -1, {slotBytes(5), slotBytes(-1), slotBytes(7)}),
         false,
         {5, -1, -1},
         2},
        {"a block larger than the stream", record(1, 2, -1, {slotBytes(10)}, 1000), false, {-1, -1, -1}, 6},
        {"a negative block size", record(1, 2, -1, {slotBytes(10)}, -1000), false, {-1, -1, -1}, 6},
        {"a slot record past its block", record(1, 2, -1, {slotBytes(10)}, -2), false, {10, -1, -1}, 2},
        {"a slot record after its block", record(1, 2, -1, {slotBytes(10)}, -4), false, {-1, -1, -1}, 2},
        {"a position below 0 reads as none", record(1, -5, -1, {slotBytes(10)}), true, {10, -1, -1}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASlotFolder* rack = recordRack(3);
        // The case is const, so the marker goes onto a copy.
        Record stored = c.record;
        stored.trailing = marker;
        const LoadResult result = loadBytes(rack, rackRecord(stored), false);
        EXPECT_EQ(result.loaded, c.loaded);
        for (int32 i = 0; i < 3; ++i) EXPECT_EQ(recordSlotAt(rack, i)->loaded, c.slotsRead[size_t(i)]) << i;
        EXPECT_EQ(rack->getPreFaderCount(), c.firstPostFader);
        rack->release();
    }
}

// The record counts one slot but its block carries two. The load has to leave by the block size,
// not by the last byte it used.
TEST_F(RackRecordTest, theStreamGoesOnBehindTheBlockWhateverWasReadInside) {
    ASlotFolder* rack = recordRack(3);
    Record stored = record(1, 2, 1, {slotBytes(10)});
    // Unread bytes inside the block (a later writer's fields) are skipped.
    stored.slots.push_back(slotBytes(99));
    stored.trailing = slotBytes(77);
    const LoadResult result = loadBytes(rack, rackRecord(stored), false);
    EXPECT_TRUE(result.loaded);
    // A load that stopped right after the counted slot would find 99 here instead of 77.
    EXPECT_EQ(result.marker, 77);
    EXPECT_EQ(recordSlotAt(rack, 1)->loaded, -1);
    rack->release();
}

// The pass with asPreset false matters as much as the other: it shows that a plain load does not
// mark the slots.
TEST_F(RackRecordTest, aRackPresetLoadsEverySlotAsAPreset) {
    for (const bool asPreset : {false, true}) {
        ASlotFolder* rack = recordRack(2);
        const LoadResult result =
            loadBytes(rack, rackRecord(record(1, 6, -1, {slotBytes(1), slotBytes(2)})), asPreset);
        EXPECT_TRUE(result.loaded);
        for (int32 i = 0; i < 2; ++i) EXPECT_EQ(recordSlotAt(rack, i)->asPreset, asPreset) << i;
        rack->release();
    }
}

// The rack's own bypass and active values are derived from its slots, so they must agree with the
// slots after a load that was turned down too.
TEST_F(RackRecordTest, bypassAndActiveFollowTheLoadedSlotsEvenWhenTheLoadFails) {
    ASlotFolder* rack = makeInserts(2);
    for (int32 i = 0; i < 2; ++i) {
        insertAt(rack, i)->getOnValue()->setValue(1);
        insertAt(rack, i)->setBypass(true);
    }
    UValue* bypass = rack->findValue("bypass");
    UValue* active = rack->findValue("active");
    // Confirms that the rack already follows its slots before the load; otherwise the 1 expected
    // afterwards would prove nothing.
    ASSERT_EQ(bypass->getValue(), 1);
    // The stored bypass says 0, but both slots stay bypassed: the rack is bypassed after the load.
    const LoadResult result = loadBytes(rack, rackRecord(record(1001)), false);
    EXPECT_FALSE(result.loaded);
    EXPECT_EQ(bypass->getValue(), 1);
    EXPECT_EQ(active->getValue(), 1);
    rack->release();
}

// Uses the real slot types instead of RecordSlot, so the bytes each type reads must match its
// record exactly for the load to succeed and the marker to follow.
TEST_F(RackRecordTest, aRecordOfTheSlotsOwnRecordsLoads) {
    for (const char8* name : {"Inserts", "Sends"}) {
        SCOPED_TRACE(name);
        const bool sends = std::string(name) == "Sends";
        // Called twice per name, for the rack that supplies slot records and for the one that
        // loads them. The casts give both branches of the conditional one common type.
        auto makeRack = [&] {
            auto* rack = new ASlotFolder(name);
            for (int32 i = 0; i < 3; ++i)
                rack->addChild(sends ? static_cast<FNode*>(new ASendSlot(nullptr, i))
                                     : static_cast<FNode*>(new APluginSlot(i)));
            return rack;
        };
        // Only the send pass takes bytes from this rack; the insert pass composes its records from
        // the empty slot below.
        ASlotFolder* written = makeRack();
        Record stored = record(1, 2);
        // Insert slots only read their binary form: it is composed as an older project holds it.
        binaryslot::Slot empty;
        empty.storesPlugin = false;
        for (int32 i = 0; i < 3; ++i)
            stored.slots.push_back(sends ? rackrecord::slotRecord(*written->getSlot(i))
                                         : binaryslot::bytesOf(empty));
        stored.trailing = slotBytes(77);
        ASlotFolder* rack = makeRack();
        const LoadResult result = loadBytes(rack, rackRecord(stored), false);
        EXPECT_TRUE(result.loaded);
        EXPECT_EQ(result.marker, 77);
        EXPECT_EQ(rack->getPreFaderCount(), 2);
        rack->release();
        written->release();
    }
}

TEST_F(RackRecordTest, saveWritesNothing) {
    ASlotFolder* rack = makeInserts(2);
    FMemoryStream stream;
    {
        // The writer is destroyed before the size is checked, so bytes written as late as its
        // destructor would be noticed.
        CmBinaryArchive writer(&stream, true);
        EXPECT_TRUE(rack->save(writer));
    }
    EXPECT_EQ(stream.getSize(), 0);
    rack->release();
}

//------------------------------------------------------------------------------------------------
// Stored slots beyond the rack

class SurplusTest : public SlotTest {
protected:
    // Clearing comes before collecting starts, so texts left by an earlier test cannot appear in
    // this one's results.
    void SetUp() override {
        SlotTest::SetUp();
        LimitationReports::clear();
        LimitationReports::setCollecting(true);
    }
    void TearDown() override {
        LimitationReports::clear();
        SlotTest::TearDown();
    }
    // A stored rack of count slot trees; the trees in used hold a plug-in (or an active send).
    static FAttributes* storedRack(int32 count, std::vector<int32> used, bool sends) {
        auto* stored = new FAttributes;
        for (int32 i = 0; i < count; ++i) {
            auto* tree = new FAttributes;
            const bool holds = std::find(used.begin(), used.end(), i) != used.end();
            if (sends) {
                tree->setInt("On", holds ? 1 : 0);
                // A send counts as used here with On at 1 and a bus value of 5; an unused one has
                // 0 for both.
                auto* bus = new UIntValue(0, 100000);
                bus->setValue(holds ? 5 : 0);
                tree->storeObject("Output", bus);
                // Gives back the local reference once the tree has stored the value.
                bus->release();
            } else {
                tree->setInt(APluginSlot::kStateKey, holds ? 1 : 0);
            }
            stored->addToSubList("Slot", tree);
        }
        return stored;
    }
};

// A channel with a title of its own, which the report text then quotes. The node name passed to
// the base stays "Channel".
class NamedChannel : public PLUXChannel {
public:
    explicit NamedChannel(const char16* title) : PLUXChannel("Channel", nullptr, nullptr, 1) {
        setTitle(title);
    }
    NamedChannel(const NamedChannel&) = delete;
};

// The rack has eight slots, so only trees 8 and 9 can be surplus. A report needs three things: a
// surplus tree, something held in it, and mode 0.
TEST_F(SurplusTest, storedSlotsBeyondTheRackThatHoldSomethingAreReportedOnce) {
    struct Case {
        const char* what;
        const char8* rackName;
        int32 stored;
        std::vector<int32> used;
        int32 mode;
        std::vector<std::string> limitation; // the texts the load reports once per key
    };
    const std::string inserts = text8(ASlotFolder::kSurplusInsertsText);
    const std::string sends = text8(ASlotFolder::kSurplusSendsText);
    const Case cases[] = {
        {"trees beyond the rack hold no plug-in", "Inserts", 10, {0, 3}, 0, {}},
        {"the ninth tree holds one", "Inserts", 10, {8}, 0, {inserts}},
        {"both extra trees hold one: still one line", "Inserts", 10, {8, 9}, 0, {inserts}},
        {"pasting discards without a report", "Inserts", 10, {8, 9}, 1, {}},
        {"no more trees than slots", "Inserts", 8, {7}, 0, {}},
        {"an active send beyond a send rack", "Sends", 10, {9}, 0, {sends}},
        {"sends without a bus", "Sends", 10, {}, 0, {}},
        {"a rack named for sends in other case", "Aux sends", 10, {9}, 0, {sends}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Switching off and on starts a new collection for each case. Texts are reported once per
        // key, so without a fresh start a text from one case could suppress the same text expected
        // by the next.
        LimitationReports::setCollecting(false);
        LimitationReports::setCollecting(true);
        // Matches "Sends" and "Aux sends" but not "Inserts", whichever case the first letter has.
        const bool isSends = std::string(c.rackName).find("ends") != std::string::npos;
        auto* rack = new ASlotFolder(c.rackName);
        for (int32 i = 0; i < 8; ++i) {
            if (isSends)
                rack->addChild(new ASendSlot(nullptr, i));
            else
                rack->addChild(new APluginSlot(i));
        }
        FAttributes* stored = storedRack(c.stored, c.used, isSends);
        EXPECT_TRUE(rack->restore(*stored, c.mode));
        // A second rack of the same kind in the same load adds nothing.
        auto* again = static_cast<ASlotFolder*>(rack->clone());
        for (int32 i = 0; i < 8; ++i)
            again->addChild(isSends ? static_cast<FNode*>(new ASendSlot(nullptr, i))
                                    : static_cast<FNode*>(new APluginSlot(i)));
        EXPECT_TRUE(again->restore(*stored, c.mode));
        std::vector<std::string> texts;
        for (const String& text : LimitationReports::takeTexts()) texts.push_back(text8(text));
        EXPECT_EQ(texts, c.limitation);
        stored->release();
        again->release();
        rack->release();
    }
}

// In contrast to racks without a named channel, each restore adds its line, so two restores give
// the same text twice.
TEST_F(SurplusTest, aNamedChannelsRackNamesTheChannelEveryTime) {
    auto* channel = new NamedChannel(u"Drums");
    ASlotFolder* rack = makeInserts(8);
    // From here the rack belongs to the channel's tree, which is why the test ends by releasing
    // the channel and not the rack.
    channel->addChild(rack);
    FAttributes* stored = storedRack(10, {9}, false);
    EXPECT_TRUE(rack->restore(*stored, 0));
    EXPECT_TRUE(rack->restore(*stored, 0));
    const std::string line =
        "Channel 'Drums' contains more insert slots than supported by this program version. The slots are "
        "being discarded.";
    std::vector<std::string> texts;
    for (const String& text : LimitationReports::takeTexts()) texts.push_back(text8(text));
    EXPECT_EQ(texts, (std::vector<std::string>{line, line}));
    // Restored slots took the first trees; the rack still stores its own eight.
    auto* again = new FAttributes;
    // Surplus trees are dropped, not carried along: ten were restored, eight are stored.
    rack->storeAttributes(*again);
    EXPECT_EQ(again->getListCount("Slot"), 8);
    again->release();
    stored->release();
    channel->release();
}

//------------------------------------------------------------------------------------------------
// Rack-wide switches and lookups

using RackSwitchTest = SlotTest;

TEST_F(RackSwitchTest, resetWithWarningResetsOnlyOnReset) {
    // Answer 1 is the first button, "Reset", and 2 is "No"; 0 matches neither button and must
    // leave the rack alone as well.
    for (const int32 answer : {1, 2, 0}) {
        SCOPED_TRACE(answer);
        ASlotFolder* rack = makeInserts(2);
        // Fills a slot so that an empty rack afterwards can only come from the reset.
        insertAt(rack, 1)->setDevice(new PDevice("Plug", nullptr), true);
        // Must exist before the value is set, because the question is asked and answered within
        // setValueWith.
        ScriptedAlerts alerts({answer});
        UValue* resetWarn = rack->findValue("resetWarn");
        resetWarn->setValueWith(1, true);
        ASSERT_EQ(alerts.getQuestions().size(), 1u);
        EXPECT_EQ(alerts.getQuestions()[0].text, "Are you sure you want to reset this rack?");
        EXPECT_EQ(alerts.getQuestions()[0].buttons, (std::vector<std::string>{"Reset", "No"}));
        EXPECT_EQ(rack->allSlotsEmpty(), answer == 1);
        // The value falls back to 0 whatever the answer, so the same control can trigger the
        // question again.
        EXPECT_EQ(resetWarn->getValue(), 0);
        rack->release();
    }
}

// All three sends start active and the middle one is passed as the one to keep. In mode 0 without
// modifiers, sends 0 and 2 go off; Shift prevents that, unless Alt is held with it.
TEST_F(RackSwitchTest, summingModeZeroSwitchesTheOtherActiveSendsOff) {
    struct Case {
        const char* what;
        int32 summingMode;
        int32 modifiers;
        bool othersStayOn;
    };
    const Case cases[] = {
        {"summing mode 0", 0, 0, false},
        {"summing mode on", 1, 0, true},
        {"Shift alone keeps the others", 0, IMainLoop::kShift, true},
        {"Shift with Alt does not", 0, IMainLoop::kShift | IMainLoop::kAlt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* sends = new ASlotFolder("Sends");
        for (int32 i = 0; i < 3; ++i) {
            auto* send = new ASendSlot(nullptr, i);
            sends->addChild(send);
            send->setActive(true);
        }
        sends->findValue("summingMode")->setValue(c.summingMode);
        // Provides the modifier keys the rack looks at, and has to be in place before the switch
        // is called.
        HeadlessMainLoop loop;
        loop.setModifiers(c.modifiers);
        sends->switchOtherSendsOff(sends->getSlot(1));
        for (int32 i = 0; i < 3; ++i) {
            auto* send = static_cast<ASendSlot*>(sends->getSlot(i));
            EXPECT_EQ(send->isOn(), i == 1 || c.othersStayOn) << i;
        }
        sends->release();
    }
}

// Skin names count slots from 1 while getSlot counts from 0, so "slot3" is index 2. The name must
// match exactly: other case, a missing number, trailing letters, or a number outside 1 to 3 or too
// large for an int32 gives null.
TEST_F(RackSwitchTest, slotTemplatesReachTheSlotsByPath) {
    ASlotFolder* rack = makeInserts(3);
    struct Case {
        const char8* name;
        int32 slot; // -1: none
    };
    const Case objects[] = {{"slot1", 0}, {"slot3", 2},   {"slot0", -1}, {"slot4", -1},
                            {"slot", -1}, {"slot2x", -1}, {"Slot1", -1}, {"slot99999999999", -1}};
    for (const Case& c : objects)
        EXPECT_EQ(rack->getObject(c.name), c.slot < 0 ? nullptr : rack->getSlot(c.slot)) << c.name;
    // The part before the colon picks the slot and the rest is looked up in it; a name without a
    // colon is looked up in the rack itself.
    EXPECT_EQ(rack->getValue("slot3:bypass"), insertAt(rack, 2)->findValue("bypass"));
    EXPECT_EQ(rack->getValue("bypass"), rack->findValue("bypass"));
    EXPECT_EQ(rack->getValue("slot0:bypass"), nullptr);
    EXPECT_EQ(rack->getValue("nothing:bypass"), nullptr);
    EXPECT_FALSE(rack->checkCondition("HasPresetValue"));
    rack->release();
}

// Records what the rack asks of the window side's view maker.
class RecordingViewMaker : public ASlotFolder::SlotViewMaker {
public:
    // Returns no view because the test only compares which rack and slot index were asked for.
    UView* makeSlotDragView(ASlotFolder* rack, int32 slotIndex, UIViewElement*) override {
        asked.emplace_back(rack, slotIndex);
        return nullptr;
    }
    std::vector<std::pair<ASlotFolder*, int32>> asked;
};

TEST_F(RackSwitchTest, theSkinReachesTheRackThroughItsControllerInterface) {
    ASlotFolder* rack = makeInserts(3);
    IController* controller = nullptr;
    // A successful query hands out a reference of its own, balanced by the controller's release at
    // the end.
    ASSERT_EQ(rack->queryInterface(IController::iid, reinterpret_cast<void**>(&controller)), kResultOk);
    EXPECT_EQ(controller->findValue("slot2:bypass"), insertAt(rack, 1)->findValue("bypass"));
    EXPECT_EQ(controller->findValue("summingMode"), rack->findValue("summingMode"));
    EXPECT_EQ(controller->getObject("slot3"), static_cast<FUnknown*>(insertAt(rack, 2)->getController()));
    EXPECT_EQ(controller->getObject("slot4"), nullptr);

    RecordingViewMaker maker;
    // The maker is set for the class as a whole, not for one rack, and points at a local object,
    // so it has to be taken out again before the test returns.
    ASlotFolder::setSlotViewMaker(&maker);
    // Of these seven names only the first two reach the maker, with indexes 1 and 2. A prefix such
    // as "Insert" is accepted, but "Slot" and a number from 1 to 3 are required.
    for (const char8* name : {"SlotDragView2", "InsertSlotDragView3", "SlotDragView0", "SlotDragView4",
                              "SlotDragView", "DragView1", "SlotDragView99999999999"})
        controller->createView(name, nullptr);
    // With no slots even number 1 is out of range, so this rack must not show up in the recorded
    // requests.
    auto* empty = new ASlotFolder("Inserts");
    empty->createView("SlotDragView1", nullptr);
    ASlotFolder::setSlotViewMaker(nullptr);
    EXPECT_EQ(maker.asked, (std::vector<std::pair<ASlotFolder*, int32>>{{rack, 1}, {rack, 2}}));
    EXPECT_EQ(rack->createView("SlotDragView1", nullptr), nullptr) << "no maker installed";
    controller->release();
    empty->release();
    rack->release();
}

// Occurrences count from 0 in slot order among devices of the same name: the Gain in slot 0 is 0,
// the one in slot 3 is 1, and the Delay between them does not count.
TEST_F(RackSwitchTest, devicesAreCountedByName) {
    ASlotFolder* rack = makeInserts(4);
    auto* first = new PDevice("Gain", nullptr);
    auto* other = new PDevice("Delay", nullptr);
    auto* second = new PDevice("Gain", nullptr);
    insertAt(rack, 0)->setDevice(first, true);
    insertAt(rack, 1)->setDevice(other, true);
    insertAt(rack, 3)->setDevice(second, true);
    auto* outside = new PDevice("Gain", nullptr);
    EXPECT_EQ(rack->countDevicesNamed("Gain"), 2);
    EXPECT_EQ(rack->occurrenceOf(first), 0);
    EXPECT_EQ(rack->occurrenceOf(second), 1);
    EXPECT_EQ(rack->occurrenceOf(other), 0);
    // Two devices in the rack share the name, so a Gain from outside gets 2 - 1 = 1. The empty
    // rack below gives 0 - 1 = -1 by the same rule.
    EXPECT_EQ(rack->occurrenceOf(outside), 1) << "not in the rack: the same-named count minus 1";
    FUID classId;
    EXPECT_FALSE(rack->getSlotClassID(0, classId)) << "no plug-in host installed";
    EXPECT_FALSE(rack->getSlotClassID(2, classId)) << "an empty slot";
    EXPECT_FALSE(rack->getSlotClassID(9, classId));
    auto* empty = new ASlotFolder("Inserts");
    EXPECT_EQ(empty->occurrenceOf(first), -1);
    empty->release();
    // This device was never handed to a slot, so the test has to release it itself.
    outside->release();
    rack->release();
}

} // namespace
