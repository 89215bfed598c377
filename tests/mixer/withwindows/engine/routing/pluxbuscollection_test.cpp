// The bus collection: registration and references, the kind lists and masks, lookups by id
// (children, not grandchildren), the usage flags a bus's process unit gives, and the questions
// asked before a bus is removed, answered by a test alert.
#include "sequencer/mixer/engine/routing/pluxbuscollection.h"

#include "sequencer/audio/graph/busses/pluxopbus.h"
#include "sequencer/audio/graph/busses/pluxophalyxbus.h"
#include "sequencer/audio/graph/channels/iprocesschannelowner.h"
#include "sequencer/audio/graph/channels/pluxprocessbus.h"
#include "sequencer/audio/graph/channels/pluxprocesschannel.h"
#include "sequencer/base/objects/alerthook.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/ualertcontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "tests/support/speakertypes.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The child arrangement shares type -1 with the stereo one, so a bus made with kLeft takes one of
// the two speakers of a stereo parent.
const ASpeakerArrangement kCollectionStereo = arrangementOfTypes({-1, -2});
const ASpeakerArrangement kLeft = arrangementOfTypes({-1});

// A bus kind doubles as a bit number: the masks below select kind 14 with 1u << 14 and kind 18
// with 1u << 18, so a kind must stay in the range 0 to 31.
constexpr int32 kGroupBus = 14;
constexpr int32 kOutputBus = 18;

// ---- the test alert ----

struct AlertRecord {
    // Button 1 counts as "Yes", so a test that sets no answer lets the bus go when asked.
    int32 answer = 1;
    std::vector<std::string> texts;
    // Holds the labels of the latest alert only, while texts grows by one entry per alert until a
    // test clears it.
    std::vector<std::string> buttons;
};
// The hook is a plain function and can carry no state, so it reaches the running test's record
// through this pointer. It is set only between SetUp and TearDown, and testAlert dereferences it
// unchecked, so the hook may be installed only during that time.
AlertRecord* alerts = nullptr;

int32 testAlert(const char16* text, int32, const char16* button1, const char16* button2,
                const char16* button3) {
    alerts->texts.push_back(utf8(ConstString(text)));
    // A button that is not given arrives as null and is stored as an empty string, so a comparison
    // with three labels works for alerts with fewer buttons.
    alerts->buttons = {utf8(ConstString(button1 ? button1 : u"")), utf8(ConstString(button2 ? button2 : u"")),
                       utf8(ConstString(button3 ? button3 : u""))};
    return alerts->answer;
}

// ---- units as the collection sees them ----

// A unit with given sources (its connections) and linked units.
class StubUnit : public PluxProcessUnit {
public:
    // The counts come straight from the vectors, so a test shapes the graph by pushing pointers.
    // The getters do no range check and rely on callers staying below the count.
    int32 countInputUnits() override { return int32(inputs.size()); }
    PluxProcessUnit* getInputUnit(int32 i) override { return inputs[size_t(i)]; }
    int32 countOutputUnits() override { return int32(outputs.size()); }
    PluxProcessUnit* getOutputUnit(int32 i) override { return outputs[size_t(i)]; }

    // Both vectors borrow their pointers; the fixture's held list owns the units.
    std::vector<PluxProcessUnit*> inputs;
    std::vector<PluxProcessUnit*> outputs;
};

// A recorder with a given number of units recording from it.
class StubRecorder : public PluxProcessRecorder {
public:
    explicit StubRecorder(int32 recording) : recording(recording) {}
    // The count is a bare number with no units behind it, and getOutputUnit gives null for every
    // index. Code that decides whether a recorder is in use therefore has to go by the count: 1
    // means used, 0 means unused.
    int32 countOutputUnits() override { return recording; }
    PluxProcessUnit* getOutputUnit(int32) override { return nullptr; }
    int32 recording;
};

// A device output unit fed by given units.
class StubOutputs : public PluxProcessHalyxOutputs {
public:
    StubOutputs() : PluxProcessHalyxOutputs(String("Out"), false) {}
    int32 countInputUnits() override { return int32(inputs.size()); }
    PluxProcessUnit* getInputUnit(int32 i) override { return inputs[size_t(i)]; }
    // The channels feeding the device output, borrowed like the sources of StubUnit.
    std::vector<PluxProcessUnit*> inputs;
};

class StubOwner : public IProcessChannelOwner {
public:
    explicit StubOwner(bool processing) : processing(processing) {}
    String getChannelName() const override { return String("Group 1"); }
    int32 getChannelKind() const override { return 2; }
    IChannelAutomation& getAutomation() override { return automation; }
    std::string getDevicePath() const override { return "/Mixer/Group 1"; }
    // The owner is asked the negative question, so the flag is inverted: StubOwner(true) answers
    // false here, and its channel is expected to report settings.
    bool hasNoProcessing() const override { return !processing; }
    bool processing;
    // getAutomation hands out a reference to this member, so the owner must outlive whatever keeps
    // that reference.
    IChannelAutomation automation;
};

// Keeps the graph objects of one test and releases them after the collection.
class BusCollectionTest : public testing::Test {
protected:
    void SetUp() override {
        // The record has to be in place before the hook is installed, because testAlert writes
        // through alerts.
        alerts = &record;
        savedAlert = setAlertHook(&testAlert);
    }
    void TearDown() override {
        // Reverses SetUp: the hook goes back first, so that no alert can reach testAlert once
        // alerts is null.
        setAlertHook(savedAlert);
        alerts = nullptr;
        // The collection goes before the held objects, while the busses it has registered still
        // have the fixture's reference as well.
        collection->release();
        collection = nullptr;
        for (auto it = held.rbegin(); it != held.rend(); ++it) (*it)->release();
        // Owners are not reference counted. They are deleted last because the channels released
        // just above were set up with a pointer to them.
        for (StubOwner* owner : owners) delete owner;
    }

    // Takes over the reference the object was created with and gives it back in TearDown. A kept
    // bus therefore has a reference count of 1 until something else refers to it, which the count
    // checks rely on.
    template <typename T> T* keep(T* object) {
        held.push_back(object);
        return object;
    }
    PluxOpBus* bus(const char* name, int32 type, int32 id) {
        // The type given here is the kind that the masks test, and the id is what findBusById and
        // busIdAt work with.
        auto* made = keep(new PluxOpBus(String(name), type));
        made->setBusId(id);
        return made;
    }
    PluxOpBus* deviceBus(const char* name, int32 type, int32 id) {
        auto* made = keep(new PluxOpHalyxBus(String(name), type));
        made->setBusId(id);
        return made;
    }
    // A bus below unit (both kept).
    PluxOpBus* busIn(PluxProcessNode* unit, PluxOpBus* made) {
        // Hanging the bus below the unit is what lets getBusUsage get from the bus to its unit; a
        // bus without this step counts as unused.
        unit->addChild(made);
        return made;
    }
    PluxProcessChannel* channelOwnedBy(bool processing) {
        owners.push_back(new StubOwner(processing));
        PluxProcessChannelSetup setup;
        setup.owner = owners.back();
        return keep(new PluxProcessChannel(setup));
    }
    // "Parent" (with a stereo arrangement) below unit, and its child "Child".
    PluxOpBus* childBusIn(PluxProcessNode* unit) {
        PluxOpBus* parent = busIn(unit, bus("Parent", kGroupBus, 500));
        parent->setArrangements(kCollectionStereo, kCollectionStereo);
        // The child is not passed to keep, so TearDown releases only the parent. The child has no
        // unit as its direct parent either: its usage has to be found through the bus above it.
        return parent->createChildBus(String("Child"), kLeft);
    }
    // A unit fed by `sources` units (its connections).
    StubUnit* unitFedBy(int32 sources) {
        auto* unit = keep(new StubUnit);
        // The sources are bare units without inputs of their own. With sources = 1 the unit counts
        // as routed, with 0 it does not.
        for (int32 i = 0; i < sources; ++i) unit->inputs.push_back(keep(new StubUnit));
        return unit;
    }
    // A unit that links to `linked`.
    StubUnit* unitLinkedTo(PluxProcessUnit* linked) {
        auto* unit = keep(new StubUnit);
        unit->outputs.push_back(linked);
        return unit;
    }
    // A unit that links to a recorder with one unit recording from it.
    StubUnit* unitFeedingRecorder() { return unitLinkedTo(keep(new StubRecorder(1))); }
    // The bus of a device output unit fed by channel.
    PluxOpBus* deviceOutputFedBy(PluxProcessUnit* channel) {
        auto* outputs = keep(new StubOutputs);
        // The path to be followed runs from the bus to its output unit, then to the channel
        // feeding it, then to that channel's own inputs. One idle channel thus leaves the output
        // unused although the output itself has an input.
        outputs->inputs.push_back(channel);
        return outputs->getBusOperator();
    }

    // Made afresh for each test. A test may release and replace it, but must leave a live
    // collection here because TearDown releases it.
    PLUXBusCollection* collection = new PLUXBusCollection;
    AlertRecord record;
    // The alert hook found at set-up, put back at tear-down.
    AlertHook savedAlert = nullptr;
    std::vector<FObject*> held;
    std::vector<StubOwner*> owners;
};

// ---- registration ----

TEST_F(BusCollectionTest, holdsOneReferenceOnEachRegisteredBus) {
    PluxOpBus* group = bus("Group", kGroupBus, 1);
    PluxOpBus* in = deviceBus("In", PluxOpHalyxBus::kDeviceInputBus, 2);
    collection->addBus(group);
    collection->addBus(in);
    collection->addBus(nullptr);
    // One reference from keep and one from the collection.
    EXPECT_EQ(group->getRefCount(), 2);
    // This bus is in the list of all busses and in the device input list, yet the count is 2 and
    // not 3.
    EXPECT_EQ(in->getRefCount(), 2) << "the kind lists hold no reference";
    EXPECT_EQ(collection->getAllBusses().count(), 2);
    EXPECT_EQ(collection->getDeviceInputBusses().count(), 1);

    // The clone takes its own reference on each bus, raising the count from 2 to 3, and carries
    // the kind lists along. Releasing it must bring the count back to 2 without touching the
    // original.
    auto* copy = static_cast<PLUXBusCollection*>(collection->clone());
    EXPECT_EQ(group->getRefCount(), 3);
    EXPECT_EQ(copy->getDeviceInputBusses().at(0), in);
    EXPECT_EQ(copy->findBusById(1), group);
    copy->release();
    EXPECT_EQ(group->getRefCount(), 2);
    EXPECT_EQ(in->getRefCount(), 2);

    collection->removeBus(in);
    EXPECT_EQ(in->getRefCount(), 1);
    EXPECT_EQ(collection->countBusses(PLUXBusCollection::kDeviceInputMask), 0);
    // Removing what is not registered (again, or null) changes nothing.
    collection->removeBus(in);
    collection->removeBus(nullptr);
    EXPECT_EQ(in->getRefCount(), 1);
    EXPECT_EQ(collection->getAllBusses().count(), 1);

    collection->release();
    // The group is still registered when the old collection is released, so its count falls from 2
    // to 1. The new, empty collection is there for TearDown.
    collection = new PLUXBusCollection;
    EXPECT_EQ(group->getRefCount(), 1) << "the destructor releases the registered busses";
}

TEST_F(BusCollectionTest, answersItsClassAndIsMadeByName) {
    EXPECT_STREQ(collection->getClassName(), "PLUXBusCollection");
    for (const char* name : {"PLUXBusCollection", "CmObject", "FObject"})
        EXPECT_TRUE(collection->isTypeOf(name));
    EXPECT_EQ(collection->getMetaClass(), &PLUXBusCollection::metaClass);
    FUnknown* made = ClassFactory::instance()->createInstance("PLUXBusCollection");
    ASSERT_NE(made, nullptr);
    // The factory returns an FUnknown, which has to be cast before the class can be asked for.
    CmObject* object = castToCmObject(made);
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(object->isTypeOf("PLUXBusCollection"));
    object->release();
}

// A desktop window of the given class that counts the redraws asked of it.
class CountingWindow : public UWindow {
public:
    explicit CountingWindow(const char* windowClass)
        : UWindow(URect(FRect(0, 0, 200, 100)), 0, u"window"), windowClass(windowClass) {}
    int32 getWindowType() const override { return kDocument; }
    bool isTypeOf(const char8* name, bool checkBases = true) const override {
        // Answers to the given class name first and to the real base classes after that, so a
        // plain test window can pass for the mixer window.
        return FObject::classNameIs(name, windowClass) || UWindow::isTypeOf(name, checkBases);
    }
    bool invalidateRect(const URect& rect) override {
        // Counts the request before passing it on, so it is counted whatever the base class does
        // with it.
        ++redraws;
        return UWindow::invalidateRect(rect);
    }
    const char* windowClass;
    int32 redraws = 0;
};

// Every registration and unregistration (also of a bus that is not registered) redraws the
// mixer window, and no other window; a null bus changes nothing.
TEST_F(BusCollectionTest, redrawsTheMixerWindowAfterEachChange) {
    auto* desktop = new UDesktop;
    auto* other = new CountingWindow("Transport");
    auto* mixer = new CountingWindow("Mixer");
    // The other window is registered first, so a search that simply took the first window would
    // redraw the wrong one and fail the last check.
    desktop->registerWindow(other);
    desktop->registerWindow(mixer);

    PluxOpBus* group = bus("Group", kGroupBus, 1);
    collection->addBus(group);
    EXPECT_EQ(mixer->redraws, 1);
    collection->addBus(nullptr);
    EXPECT_EQ(mixer->redraws, 1);
    collection->removeBus(group);
    EXPECT_EQ(mixer->redraws, 2);
    collection->removeBus(group);
    EXPECT_EQ(mixer->redraws, 3) << "an unregistered bus redraws all the same";
    collection->removeBus(nullptr);
    EXPECT_EQ(mixer->redraws, 3);
    EXPECT_EQ(other->redraws, 0);

    // The windows leave the desktop before they are released, so that it holds no window that is
    // already gone.
    desktop->unregisterWindow(mixer);
    desktop->unregisterWindow(other);
    mixer->release();
    other->release();
    desktop->release();
}

// ---- kinds, masks and ids ----

// Registered in this order: ids 101 .. 106.
class BusKindsTest : public BusCollectionTest {
protected:
    void SetUp() override {
        // The base set-up must run, because its TearDown puts back the alert hook saved there.
        BusCollectionTest::SetUp();
        // The kinds are interleaved on purpose for the index checks: "In 2" is the fourth bus
        // registered but the second device input.
        collection->addBus(deviceBus("In 1", PluxOpHalyxBus::kDeviceInputBus, 101));
        collection->addBus(deviceBus("Out 1", PluxOpBus::kDeviceOutputBus, 102));
        collection->addBus(bus("Group", kGroupBus, 103));
        collection->addBus(deviceBus("In 2", PluxOpHalyxBus::kDeviceInputBus, 104));
        collection->addBus(bus("Output", kOutputBus, 105));
        collection->addBus(deviceBus("Out 2", PluxOpBus::kDeviceOutputBus, 106));
    }
};

TEST_F(BusKindsTest, countsTheBussesOfAMask) {
    struct Case {
        uint32 mask;
        int32 count;
    };
    // 1024 is bit 10 and 2048 is bit 11, the device inputs and outputs with two busses each; 3072
    // sets both bits and counts 2 + 2 = 4. An empty mask matches nothing, a full one all six, and
    // bit 31 belongs to no registered kind.
    for (const Case& c : {Case{1024, 2}, Case{2048, 2}, Case{3072, 4}, Case{1u << kGroupBus, 1},
                          Case{(1u << kGroupBus) | (1u << kOutputBus), 2}, Case{0, 0}, Case{0xFFFFFFFFu, 6},
                          Case{1u << 31, 0}}) {
        EXPECT_EQ(collection->countBusses(c.mask), c.count) << "mask " << c.mask;
    }
    EXPECT_EQ(collection->getDeviceOutputBusses().at(1), collection->findBusById(106))
        << "registration order";
}

TEST_F(BusKindsTest, findsTheIdOfTheNthBusOfAMask) {
    struct Case {
        uint32 mask;
        int32 n;
        int32 id;
    };
    // The index n starts at 0 and counts only matching busses, in registration order. Mask 3072
    // matches 101, 102, 104 and 106, so n = 3 gives 106 and n = 4 runs past the end. Past the end,
    // below zero or with an empty mask the answer is 0, which therefore means "no bus".
    for (const Case& c : {Case{1024, 0, 101}, Case{1024, 1, 104}, Case{1024, 2, 0}, Case{2048, 1, 106},
                          Case{3072, 3, 106}, Case{3072, 4, 0}, Case{1u << kGroupBus, 0, 103},
                          Case{0xFFFFFFFFu, 4, 105}, Case{0, 0, 0}, Case{1024, -1, 0}}) {
        EXPECT_EQ(collection->busIdAt(c.mask, c.n), c.id) << "mask " << c.mask << ", n " << c.n;
    }
}

TEST_F(BusCollectionTest, findsBussesAndTheirChildrenButNoGrandchildren) {
    PluxOpBus* first = bus("First", kGroupBus, 300);
    first->setArrangements(kCollectionStereo, kCollectionStereo);
    PluxOpBus* child = first->createChildBus(String("Child"), kLeft);
    child->setBusId(301);
    PluxOpBus* grandchild = child->createChildBus(String("Grandchild"), kLeft);
    // Makes sure that the null found for id 302 below comes from the depth of the search and not
    // from a grandchild that was never made.
    ASSERT_NE(grandchild, nullptr);
    grandchild->setBusId(302);
    // A later bus with the child's id: the first bus's children come first.
    PluxOpBus* later = bus("Later", kGroupBus, 301);
    PluxOpBus* other = bus("Other", kGroupBus, 400);
    collection->addBus(first);
    collection->addBus(later);
    collection->addBus(other);

    struct Case {
        int32 id;
        PluxOpBus* found;
    };
    for (const Case& c : {Case{300, first}, Case{301, child}, Case{302, nullptr}, Case{400, other},
                          Case{999, nullptr}, Case{0, nullptr}}) {
        EXPECT_EQ(collection->findBusById(c.id), c.found) << "id " << c.id;
    }
    // Removing the first bus takes its children out of the search too, so id 301 now leads to the
    // later bus that had been hidden behind the child.
    collection->removeBus(first);
    EXPECT_EQ(collection->findBusById(301), later);
}

// ---- usage ----

TEST_F(BusCollectionTest, takesTheUsageFromTheBussUnit) {
    struct Case {
        const char* name;
        std::function<PluxOpBus*()> make;
        int32 usage;
    };
    // Each case is a function, so its graph is built only when the loop reaches it. The busses are
    // never registered: usage depends on the unit around a bus, not on the collection's lists.
    const std::vector<Case> cases = {
        {"no bus", [] { return nullptr; }, 0},
        {"outside every unit", [&] { return bus("Loose", kGroupBus, 1); }, 0},
        {"unit without connections", [&] { return busIn(unitFedBy(0), bus("B", kGroupBus, 2)); }, 0},
        {"unit fed by a unit", [&] { return busIn(unitFedBy(1), bus("B", kGroupBus, 3)); },
         PLUXBusCollection::kBusUsageRouted},
        {"recorder somebody records from",
         [&] { return busIn(unitFeedingRecorder(), bus("B", kGroupBus, 4)); },
         PLUXBusCollection::kBusUsageRecorder},
        {"recorder nobody records from",
         [&] { return busIn(unitLinkedTo(keep(new StubRecorder(0))), bus("B", kGroupBus, 5)); }, 0},
        {"linked unit that is no recorder, linking on",
         [&] { return busIn(unitLinkedTo(unitLinkedTo(unitFedBy(0))), bus("B", kGroupBus, 6)); }, 0},
        {"device output fed by an idle channel", [&] { return deviceOutputFedBy(unitFedBy(0)); }, 0},
        {"device output fed by a routed channel", [&] { return deviceOutputFedBy(unitFedBy(1)); },
         PLUXBusCollection::kBusUsageRouted},
        {"channel with processing", [&] { return busIn(channelOwnedBy(true), bus("B", kGroupBus, 7)); },
         PLUXBusCollection::kBusUsageSettings},
        {"channel without processing", [&] { return busIn(channelOwnedBy(false), bus("B", kGroupBus, 8)); },
         0},
        {"channel without owner", [&] { return busIn(keep(new PluxProcessChannel), bus("B", kGroupBus, 9)); },
         0},
        {"child of a bus in a unit feeding a recorder", [&] { return childBusIn(unitFeedingRecorder()); },
         PLUXBusCollection::kBusUsageRecorder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Null in the first case, which getBusUsage must answer with 0 and confirmRemoveBus with
        // true.
        PluxOpBus* made = c.make();
        EXPECT_EQ(collection->getBusUsage(made), c.usage);
        record.texts.clear();
        EXPECT_TRUE(collection->confirmRemoveBus(made, true)) << "force never asks";
        EXPECT_TRUE(record.texts.empty());
        // A used bus is left out here, because whether it raises a question also depends on its
        // kind and its place; the next test covers that.
        if (c.usage == 0) {
            EXPECT_TRUE(collection->confirmRemoveBus(made, false)) << "an unused bus goes without a question";
            EXPECT_TRUE(record.texts.empty());
        }
    }
}

// ---- the questions before a bus goes ----

TEST_F(BusCollectionTest, asksAboutTheBussesTheUserCaresAbout) {
    struct Case {
        const char* name;
        std::function<PluxOpBus*()> make;
        // Empty: no question, the bus may go.
        std::string question;
    };
    // Settings alone raise a question for a device bus but not for a nested one, while feeding a
    // recorder raises one for both. A nested bus is named together with its parent, as in 'Child -
    // Parent'.
    const std::vector<Case> cases = {
        {"nested bus with settings only", [&] { return childBusIn(channelOwnedBy(true)); }, ""},
        {"device bus with settings only",
         [&] { return busIn(channelOwnedBy(true), deviceBus("In", PluxOpHalyxBus::kDeviceInputBus, 20)); },
         "Bus 'In' has settings you might want to keep! Delete anyway?"},
        {"nested bus feeding a recorder", [&] { return childBusIn(unitFeedingRecorder()); },
         "Bus 'Child - Parent' is used in your project! Delete anyway?"},
        {"device bus feeding a recorder",
         [&] {
             return busIn(unitFeedingRecorder(), deviceBus("Stereo In", PluxOpHalyxBus::kDeviceInputBus, 21));
         },
         "Bus 'Stereo In' is used in your project! Delete anyway?"},
        {"routed device output",
         [&] {
             PluxOpBus* out = deviceOutputFedBy(unitFedBy(1));
             // The output unit made this bus itself, so the name is set afterwards to have a known
             // one in the question.
             out->setName(String("Stereo Out"));
             return out;
         },
         "Bus 'Stereo Out' is used in your project! Delete anyway?"},
        {"name holding a placeholder",
         [&] {
             PluxOpBus* child = childBusIn(unitFeedingRecorder());
             // The name must appear in the question as it stands. If it were taken as part of a
             // format, the %s would be replaced or would swallow the next argument.
             child->setName(String("%s"));
             return child;
         },
         "Bus '%s - Parent' is used in your project! Delete anyway?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made once and asked about several times: confirmRemoveBus only gives an answer, and the
        // bus remains whatever that answer is.
        PluxOpBus* made = c.make();
        // "Yes" (1) and any other button but "No" let the bus go; "No" (2) and closing (0) keep it.
        struct Answer {
            int32 button;
            bool removed;
        };
        for (const Answer& a : {Answer{1, true}, Answer{2, false}, Answer{0, false}, Answer{3, true}}) {
            record.texts.clear();
            record.answer = a.button;
            const bool removed = collection->confirmRemoveBus(made, false);
            if (c.question.empty()) {
                EXPECT_TRUE(removed);
                EXPECT_TRUE(record.texts.empty());
                // Without a question the prepared button has no effect, so even "No" (2) must give
                // true.
                continue;
            }
            EXPECT_EQ(removed, a.removed) << "button " << a.button;
            // Stops the test here if there was no alert, since the next line reads the first text.
            // It also shows that the labels, which are not cleared between rounds, come from this
            // round's alert.
            ASSERT_EQ(record.texts.size(), 1u);
            EXPECT_EQ(record.texts[0], c.question);
            EXPECT_EQ(record.buttons, (std::vector<std::string>{"Yes", "No", ""}));
        }
        record.texts.clear();
        // The answer left over from the loop is 3, which would let the bus go as well. Only the
        // empty text list proves that force skipped the question.
        EXPECT_TRUE(collection->confirmRemoveBus(made, true));
        EXPECT_TRUE(record.texts.empty()) << "force never asks";
    }
}

} // namespace
