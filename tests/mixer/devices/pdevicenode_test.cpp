// Device nodes and the device tree: titles, class ids and child lookup, the parameter table and
// its one query, values by tag, name and class-id path, the automation switches that pull each
// other and stop at automation roots, the freeze lock, messages, group edits sharing one time,
// value capture and the automation punch, and what a node releases when it goes away.
#include "sequencer/base/objects/cmuid.h"
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/base/strings/stringobject.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/mixer/devices/ideviceinterfaces.h"
#include "sequencer/mixer/devices/pdevicenode.h"
#include "sequencer/mixer/devices/pdeviceparameters.h"
#include "sequencer/mixer/devices/pdevicetree.h"
#include "sequencer/ui/values/ivalueplug.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/window/core/windowmessages.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int32 kTagGain = 1;
constexpr int32 kTagOn = 2;
constexpr int32 kTagLevel = 3;

FTranslatedString kGainTitle = {u"Gain", nullptr};
FTranslatedString kLevelLabel = {u"dB", nullptr};

// A node with three parameters: "gain" (0..3, automatable, titled), "on" (a switch, option 2)
// and "level" (0..100, automatable, labelled, no title).
class TestNode : public PDeviceNode {
public:
    FOBJECT_TYPE(TestNode, PDeviceNode)

    explicit TestNode(const char8* name, FNode* parent = nullptr, const char16* title = nullptr)
        : PDeviceNode(name, title, parent) {}
    ~TestNode() override {
        gain->release();
        on->release();
        level->release();
    }

    CmObject* clone() const override { return nullptr; }

    int64 getParameterInfo(int32 request, int32 tagOrIndex, const char8* name) override {
        static const PParameterEntry entries[] = {
            {kTagGain, &parameterMember<TestNode, &TestNode::gain>, "gain", &kGainTitle, nullptr, true,
             false},
            {kTagOn, &parameterMember<TestNode, &TestNode::on>, "on", nullptr, nullptr, false, true},
            {kTagLevel, &parameterMember<TestNode, &TestNode::level>, "level", nullptr, &kLevelLabel, true,
             false},
        };
        static const PParameterTable table{entries, 3};
        return queryParameterTable(table, *this, request, tagOrIndex, name);
    }

    bool onValueEdited(UValue* value, double time) override {
        edited.push_back({value->getTag(), time});
        return true;
    }

    UIntValue* gain = new UIntValue(0, 3);
    UValue* on = new UValue;
    UIntValue* level = new UIntValue(0, 100);
    std::vector<std::pair<int32, double>> edited;
};

// A node that is its own device, as devices are.
class TestDevice : public TestNode {
public:
    FOBJECT_TYPE(TestDevice, TestNode)
    using TestNode::TestNode;
    PDeviceNode* getDevice() override { return this; }
};

class PMixerChannel : public TestNode {
public:
    FOBJECT_TYPE(PMixerChannel, TestNode)
    using TestNode::TestNode;
};

// An automation object that records what it is told.
class FakeNodeAutomation : public FObject, public IDeviceAutomation {
public:
    tresult queryInterface(const TUID& iid, void** obj) override { return FObject::queryInterface(iid, obj); }
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    void nodeAdded(PDeviceNode* node) override { log.push_back(std::string("added ") + node->getName()); }
    void nodeRemoved(PDeviceNode* node) override { log.push_back(std::string("removed ") + node->getName()); }
    void writeEnabledChanged(bool value) override { log.push_back(value ? "write on" : "write off"); }
    void readEnabledChanged(bool value) override { log.push_back(value ? "read on" : "read off"); }
    bool isReading() override { return reading; }
    bool isWriting() override { return writing; }
    bool isDisabled() override { return disabled; }
    void setDisabled(bool value) override { disabled = value; }
    bool recordValue(double time, PDeviceNode* node, UValue* value) override {
        points.push_back({time, node, value, value->getValue()});
        return true;
    }

    struct Point {
        double time;
        PDeviceNode* node;
        UValue* value;
        int32 state;
    };
    std::vector<std::string> log;
    std::vector<Point> points;
    bool reading = false;
    bool writing = false;
    bool disabled = false;
};

std::vector<std::pair<PDeviceNode*, int32>> heard;

void recordListener(PDeviceNode* node, int32 message) {
    heard.push_back({node, message});
}

class DeviceNodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        UpdateHandler::instance(true);
        heard.clear();
        PDeviceNode::setDeviceListenerHook(&recordListener);
    }
    void TearDown() override {
        deliver();
        PDeviceNode::setDeviceListenerHook(nullptr);
        PDeviceNode::setUndoHooks(nullptr, nullptr);
        while (isGroupEditActive()) endGroupEdit();
        setGroupEditTimeSource(nullptr);
    }
    static void deliver() { UpdateHandler::instance(true)->deliverDeferedChanges(nullptr); }
    static int32 countHeard(PDeviceNode* node, int32 message) {
        int32 n = 0;
        for (auto& entry : heard) n += entry.first == node && entry.second == message ? 1 : 0;
        return n;
    }
};

// The class-id path segment of an id: "[" 32 digits "]" or with ",n".
std::string segment(const FUID& id, int32 index = -1) {
    char8 digits[33];
    id.toString(digits);
    std::string out = std::string("[") + digits;
    if (index >= 0) out += "," + std::to_string(index);
    return out + "]";
}

const CmUID kChannelId(0x11111111, 0x22222222, 0x33333333, 0x44444444);
const CmUID kSlotId(0x55555555, 0x66666666, 0x77777777, 0x88888888);

//------------------------------------------------------------------------------------------------

TEST_F(DeviceNodeTest, TitlesComeFromTheTitleOrTheNameAndClassIdsStartWithTheTwoDefaults) {
    struct Case {
        const char8* name;
        const char16* title;
        const char8* expected;
    } cases[] = {
        {"Mixer", nullptr, "Mixer"},
        {nullptr, nullptr, ""},
        {"Mixer", u"Main Mix", "Main Mix"},
    };
    for (const Case& c : cases) {
        TestNode node(c.name, nullptr, c.title);
        EXPECT_EQ(text8(node.getTitle()), c.expected) << (c.name ? c.name : "(none)");
        EXPECT_STREQ(node.getClassNameString().text8(), c.name ? c.name : "");
    }

    TestNode node("Node");
    ASSERT_EQ(node.countClassIds(), 2);
    EXPECT_TRUE(*node.getClassId(0) == CmUID(0xAB9705CD, 0x467B4D7A, 0x946C8860, 0xC504F492));
    EXPECT_TRUE(*node.getClassId(1) == CmUID(0xCA1729D0, 0x88FC4857, 0x937F78CC, 0x37D45B48));
    EXPECT_FALSE(node.isTypeOf("PDeviceNode", false));
    EXPECT_TRUE(node.isTypeOf("PDeviceNode") && node.isTypeOf("FNode") && node.isTypeOf("CmObject"));
}

TEST_F(DeviceNodeTest, FindChildPrefersTheNodeNameAndFallsBackToTheTitle) {
    TestNode parent("Parent");
    auto* second = new TestNode("Beta", &parent, u"Other");
    parent.addChild(second);
    auto* first = new TestNode("alpha", &parent, u"Beta");
    parent.insertChild(first, 0);
    EXPECT_EQ(parent.findChild("Beta"), second);
    EXPECT_EQ(parent.findChild("alpha"), first);
    EXPECT_EQ(parent.findChild("Other"), second);
    EXPECT_EQ(parent.findChild("other"), nullptr); // titles compare case-sensitively
}

TEST_F(DeviceNodeTest, TheParameterQueryAnswersFromTheTable) {
    TestNode node("Node");
    auto str8 = [](int64 v) {
        return v ? std::string(reinterpret_cast<const char8*>(v)) : std::string("<null>");
    };
    auto str16 = [](int64 v) { return text8(reinterpret_cast<const char16*>(v)); };
    EXPECT_EQ(node.getParameterInfo(kParamCount, 0, nullptr), 3);
    EXPECT_EQ(node.getParameterInfo(kParamTagAt, 2, nullptr), kTagLevel);
    EXPECT_EQ(node.getParameterInfo(kParamTagAt, 3, nullptr), -1);
    EXPECT_EQ(node.getParameterInfo(kParamTagAt, -1, nullptr), -1);
    EXPECT_EQ(str8(node.getParameterInfo(kParamName, kTagOn, nullptr)), "on");
    EXPECT_EQ(node.getParameterInfo(kParamName, 99, nullptr), 0);
    EXPECT_EQ(str16(node.getParameterInfo(kParamTitle, kTagGain, nullptr)), "Gain");
    EXPECT_EQ(str16(node.getParameterInfo(kParamTitle, kTagOn, nullptr)), "on");
    EXPECT_EQ(str16(node.getParameterInfo(kParamLabel, kTagLevel, nullptr)), "dB");
    EXPECT_EQ(str16(node.getParameterInfo(kParamLabel, kTagGain, nullptr)), "Gain");
    EXPECT_EQ(node.getParameterInfo(kParamAutomatable, kTagGain, nullptr), 1);
    EXPECT_EQ(node.getParameterInfo(kParamAutomatable, kTagOn, nullptr), 0);
    EXPECT_EQ(node.getParameterInfo(kParamOptionB, kTagOn, nullptr), 1);
    EXPECT_EQ(node.getParameterInfo(42, kTagGain, nullptr), 0);

    // Values are wired on first lookup: the node as controller with the tag, and the options.
    EXPECT_EQ(node.gain->getController(), nullptr);
    EXPECT_EQ(node.getParameterValue(kTagGain), node.gain);
    EXPECT_EQ(node.gain->getController(), &node);
    EXPECT_EQ(node.gain->getTag(), kTagGain);
    EXPECT_TRUE(node.gain->plugGetOption(IValuePlug::kOptionBracketedEdits));
    EXPECT_FALSE(node.gain->plugGetOption(IValuePlug::kOptionFlag4000));
    EXPECT_EQ(reinterpret_cast<UValue*>(node.getParameterInfo(kParamValueByName, 0, "on")), node.on);
    EXPECT_TRUE(node.on->plugGetOption(IValuePlug::kOptionFlag4000));
    EXPECT_EQ(node.getParameterInfo(kParamValueByName, 0, "On"), 0);

    // The node operations over the query; the switches stand behind their tags.
    String out;
    EXPECT_TRUE(node.getParameterTitleAt(0, out));
    EXPECT_EQ(text8(out), "Gain");
    EXPECT_FALSE(node.getParameterTitle(99, out));
    EXPECT_FALSE(node.getParameterName(99, out));
    int32 tag = 0;
    EXPECT_TRUE(node.getAutomatableParameterTag(2, tag));
    EXPECT_EQ(tag, kTagLevel);
    EXPECT_FALSE(node.getAutomatableParameterTag(1, tag));
    EXPECT_FALSE(node.getAutomatableParameterTag(3, tag));
    EXPECT_EQ(node.getParameterValue(kTagWriteEnable), node.getWriteEnableValue());
    EXPECT_EQ(node.getParameterValue(kTagReadEnable)->getController(), &node);
    EXPECT_EQ(node.getParameterValue(77), nullptr);
    node.setParameterValue(kTagGain, 2);
    EXPECT_EQ(node.getParameterInt(kTagGain), 2);
    EXPECT_EQ(node.getParameterInt(77), 0);
}

// A value that counts the writes a lookup makes to it.
class CountingValue : public UIntValue {
public:
    CountingValue() : UIntValue(0, 10) {}
    void plugSetOption(int32 option, bool on) override {
        ++writes;
        UIntValue::plugSetOption(option, on);
    }
    void setController(CmObject* controller, int32 tag, bool takeOwnership) override {
        ++writes;
        UIntValue::setController(controller, tag, takeOwnership);
    }
    int32 writes = 0;
};

// "volume" is automatable and carries option 2, so that the first lookup wires all three.
class CountingNode : public PDeviceNode {
public:
    FOBJECT_TYPE(CountingNode, PDeviceNode)
    CountingNode() : PDeviceNode("Counting", nullptr, nullptr) {}
    ~CountingNode() override { volume->release(); }
    CmObject* clone() const override { return nullptr; }
    int64 getParameterInfo(int32 request, int32 tagOrIndex, const char8* name) override {
        static const PParameterEntry entries[] = {
            {kTagGain, &parameterMember<CountingNode, &CountingNode::volume>, "volume", nullptr, nullptr,
             true, true},
        };
        static const PParameterTable table{entries, 1};
        return queryParameterTable(table, *this, request, tagOrIndex, name);
    }
    CountingValue* volume = new CountingValue;
};

TEST_F(DeviceNodeTest, AValueIsWiredOnItsFirstLookupAndOnlyReadAfterwards) {
    // Lookups also run on the thread that applies a snapshot: once wired, they must not write.
    CountingNode node;
    ASSERT_EQ(node.getParameterValue(kTagGain), node.volume);
    const int32 wired = node.volume->writes;
    EXPECT_GT(wired, 0);
    EXPECT_TRUE(node.volume->plugGetOption(IValuePlug::kOptionBracketedEdits) &&
                node.volume->plugGetOption(IValuePlug::kOptionFlag4000));
    EXPECT_EQ(node.volume->getController(), &node);
    EXPECT_EQ(node.getParameterValue(kTagGain), node.volume);
    EXPECT_EQ(node.findValue("volume"), node.volume);
    EXPECT_EQ(node.findValue("[Tag:1]"), node.volume);
    EXPECT_EQ(node.volume->writes, wired);

    // An option switched off since is switched on again by the next lookup.
    node.volume->plugSetOption(IValuePlug::kOptionFlag4000, false);
    node.getParameterValue(kTagGain);
    EXPECT_TRUE(node.volume->plugGetOption(IValuePlug::kOptionFlag4000));
}

TEST_F(DeviceNodeTest, StandardIdNamesNameVolumeOnlyOnAutomationRoots) {
    TestNode node("Node");
    TestNode channel("Channel");
    channel.setNodeFlag(PDeviceNode::kNodeAutomationRoot, true);
    EXPECT_EQ(node.getParameterIdName(kTagVolume), nullptr);
    EXPECT_STREQ(channel.getParameterIdName(kTagVolume), "volume");
    EXPECT_STREQ(node.getParameterIdName(kTagPanAlt), "pan");
    EXPECT_STREQ(node.getParameterIdName(kTagMute), "mute");
    EXPECT_STREQ(node.getParameterIdName(kTagReadEnable), "automation");
    EXPECT_EQ(node.getParameterIdName(kTagGain), nullptr);
    EXPECT_TRUE(node.hasParameterIdName("pan", kTagPan));
    EXPECT_FALSE(node.hasParameterIdName("Pan", kTagPan));
}

// A tree: root carries kChannelId; children c0 (kSlotId), x (no extra id), c1 (kSlotId), and c1
// has a child g (kSlotId).
class ValuePathTest : public DeviceNodeTest {
protected:
    void SetUp() override {
        DeviceNodeTest::SetUp();
        root = new TestNode("Root");
        auto* id = new CmUID(kChannelId);
        root->addClassId(id);
        id->release();
        slot0 = add(root, "Slot", true);
        plain = add(root, "Plain", false);
        slot1 = add(root, "Slot", true);
        grand = add(slot1, "Inner", true);
    }
    void TearDown() override {
        root->release();
        DeviceNodeTest::TearDown();
    }
    static TestNode* add(TestNode* parent, const char8* name, bool slot) {
        auto* node = new TestNode(name, parent);
        if (slot) {
            auto* id = new CmUID(kSlotId);
            node->addClassId(id);
            id->release();
        }
        parent->addChild(node);
        return node;
    }

    TestNode* root = nullptr;
    TestNode* slot0 = nullptr;
    TestNode* plain = nullptr;
    TestNode* slot1 = nullptr;
    TestNode* grand = nullptr;
};

TEST_F(ValuePathTest, ValuesAreFoundByTagByClassIdPathAndByFixedNames) {
    const std::string slot = segment(kSlotId, 1);
    struct Case {
        std::string name;
        UValue* expected;
    } cases[] = {
        {"[Tag:1]", root->gain},
        {"[Tag:5]", nullptr}, // no parameter 5: the table lookup of the whole text fails
        {"[Tag:]", nullptr},
        {"[Tag:-1]", nullptr},
        {"gain", root->gain},
        {"Gain", nullptr},
        {"readEnable", root->getReadEnableValue()},
        {"writeEnable", root->getWriteEnableValue()},
        {"deviceName", root->getTitleValue()},
        {"preset", nullptr},
        {segment(kSlotId, 0) + "gain", slot0->gain},
        {slot + "gain", slot1->gain}, // the second child carrying the id, skipping "Plain"
        {slot + "[Tag:3]", slot1->level},
        {slot + segment(kSlotId, 0) + "on", grand->on},
        {segment(kChannelId) + segment(kSlotId, 0) + "level", slot0->level},
        {segment(kChannelId) + "gain", root->gain},
        {segment(kSlotId) + "gain", nullptr},    // the root does not carry the slot id
        {segment(kSlotId, 2) + "gain", nullptr}, // only two children carry it
        {"[0123]gain", nullptr},                 // malformed
        {segment(kSlotId, 12345) + "gain", nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(root->findValue(c.name.c_str()), c.expected) << c.name;

    const char8* rest = nullptr;
    FUID last;
    const std::string path = slot + "[Tag:1]";
    EXPECT_EQ(root->resolveClassIdPath(path.c_str(), &rest, &last), slot1);
    EXPECT_STREQ(rest, "[Tag:1]");
    EXPECT_TRUE(last == kSlotId);

    // The controller interface finds the same values; the browsing interface adds a reference.
    EXPECT_EQ(root->getController()->findValue(("[Tag:2]")), root->on);
    IValuePlug* plug = root->getDeviceNodeInterface()->findValue((slot + "gain").c_str());
    ASSERT_NE(plug, nullptr);
    const int32 before = slot1->gain->getRefCount();
    plug->release();
    EXPECT_EQ(slot1->gain->getRefCount(), before - 1);
}

TEST_F(ValuePathTest, TheBrowsingInterfaceWalksChildrenAndAnswersInSharedBuffers) {
    IDeviceNode* node = root->getDeviceNodeInterface();
    EXPECT_STREQ(node->getClassName(), "Root");
    EXPECT_EQ(node->countParameters(), 3);
    EXPECT_EQ(node->getParameterTag(0), kTagGain);
    EXPECT_EQ(node->getParameterTag(3), -1);
    EXPECT_EQ(text8(node->getParameterTitle(kTagGain)), "Gain");
    EXPECT_EQ(text8(node->getParameterTitle(99)), "");
    EXPECT_EQ(text8(node->getParameterLabel(kTagLevel)), "dB");
    ASSERT_EQ(node->countChildren(), 3);
    IDeviceNode* child = node->getChild(2);
    EXPECT_EQ(PDeviceNode::fromInterface(child), slot1);
    EXPECT_STREQ(child->getChild(0)->getPath(), "Slot 2\\Inner"); // below the root
    EXPECT_EQ(node->getChild(7), nullptr);

    void* answered = nullptr;
    ASSERT_EQ(root->queryInterface(IDeviceNode::iid2, &answered), kResultOk);
    EXPECT_EQ(answered, node);
    root->release();
    ASSERT_EQ(root->queryInterface(IController::iid, &answered), kResultOk);
    EXPECT_EQ(answered, root->getController());
    root->release();
}

TEST_F(ValuePathTest, SwitchesPullEachOtherAndStopAtAutomationRoots) {
    slot1->setNodeFlag(PDeviceNode::kNodeAutomationRoot, true);

    root->setWriteEnabled(true, true);
    EXPECT_TRUE(root->isWriteEnabled() && root->isReadEnabled());
    EXPECT_TRUE(slot0->isWriteEnabled() && slot0->isReadEnabled());
    EXPECT_FALSE(slot1->isWriteEnabled() || slot1->isReadEnabled()); // a root keeps its switches
    EXPECT_FALSE(grand->isWriteEnabled());

    root->setReadEnabled(false, true);
    EXPECT_FALSE(root->isReadEnabled() || root->isWriteEnabled());
    EXPECT_FALSE(slot0->isWriteEnabled());

    root->setWriteEnabled(true, false); // without stopping, the root below follows
    EXPECT_TRUE(slot1->isWriteEnabled() && grand->isReadEnabled());
    EXPECT_TRUE(root->isWriteEnabledDeep());
    root->setReadEnabled(false, false);
    EXPECT_FALSE(root->isWriteEnabledDeep() || root->isReadEnabledDeep());
    grand->setReadEnabled(true, true);
    EXPECT_TRUE(root->isReadEnabledDeep());
}

TEST_F(ValuePathTest, AnEditedSwitchSwitchesTheNearestAutomationRoot) {
    slot1->setNodeFlag(PDeviceNode::kNodeAutomationRoot, true);
    auto* automation = new FakeNodeAutomation;
    slot1->setAutomation(automation);

    UValue* write = grand->getWriteEnableValue();
    write->setValueWith(1, true); // an edit as the UI makes it
    EXPECT_TRUE(slot1->isWriteEnabled() && slot1->isReadEnabled());
    EXPECT_TRUE(grand->isWriteEnabled());
    EXPECT_FALSE(root->isWriteEnabled() || slot0->isWriteEnabled());
    EXPECT_EQ(automation->log, (std::vector<std::string>{"write on", "read on"}));

    grand->getReadEnableValue()->setValueWith(0, true);
    EXPECT_FALSE(slot1->isReadEnabled() || slot1->isWriteEnabled() || grand->isWriteEnabled());

    // Without an automation root nothing happens.
    slot0->getWriteEnableValue()->setValueWith(1, true);
    EXPECT_FALSE(root->isWriteEnabled());
    EXPECT_TRUE(slot0->isWriteEnabled()); // the edit itself; nobody switched

    // Disabled automation sets the switch back.
    automation->disabled = true;
    slot1->getReadEnableValue()->setValueWith(1, true);
    EXPECT_EQ(slot1->getReadEnableValue()->getValue(), 0);
    EXPECT_FALSE(grand->isReadEnabled());
    automation->release();
}

TEST_F(DeviceNodeTest, EverySwitchChangeReachesEveryEnclosingDeviceOnce) {
    auto* outer = new TestDevice("Outer");
    auto* middle = new TestNode("Middle", outer);
    outer->addChild(middle);
    auto* inner = new TestDevice("Inner", middle);
    middle->addChild(inner);
    auto* leaf = new TestNode("Leaf", inner);
    inner->addChild(leaf);
    deliver();
    heard.clear();

    leaf->setReadEnabled(true, true);
    deliver();
    EXPECT_EQ(countHeard(inner, PDeviceNode::kSwitchesChanged), 1);
    EXPECT_EQ(countHeard(outer, PDeviceNode::kSwitchesChanged), 1);
    EXPECT_EQ(countHeard(middle, PDeviceNode::kSwitchesChanged), 0);
    outer->release();
}

TEST_F(DeviceNodeTest, DroppingTheAutomationSwitchesOffAndDisabledStateFollowsTheObject) {
    TestNode node("Node");
    auto* automation = new FakeNodeAutomation;
    automation->disabled = true;
    node.setAutomation(automation);
    UValue* disable = node.findValue("disableAutomation");
    ASSERT_NE(disable, nullptr);
    EXPECT_EQ(disable->getValue(), 1);
    EXPECT_EQ(disable->getController(), &node);

    disable->setValueWith(0, true);
    EXPECT_FALSE(automation->disabled);
    EXPECT_EQ(disable->getValue(), 0);

    node.setWriteEnabled(true, true);
    node.setAutomation(nullptr);
    EXPECT_FALSE(node.isReadEnabled() || node.isWriteEnabled());
    disable->setValueWith(1, true); // without an object the value stays off
    EXPECT_EQ(disable->getValue(), 0);
    EXPECT_EQ(automation->getRefCount(), 1);
    automation->release();
}

TEST_F(DeviceNodeTest, FreezeLockSetsTheFlagOnlyOnChangeButAlwaysReachesChildren) {
    struct Observer : CmObject {
        void notify(CmObject* sender, int32 message) override { told.push_back({sender, message}); }
        std::vector<std::pair<CmObject*, int32>> told;
    } observer;
    TestNode parent("Parent");
    auto* child = new TestNode("Child", &parent);
    parent.addChild(child);
    parent.setObserver(&observer);
    deliver();
    heard.clear();

    parent.setFreezeLock(true, 1);
    deliver();
    EXPECT_TRUE(parent.hasNodeFlag(PDeviceNode::kNodeFrozen) && child->hasNodeFlag(PDeviceNode::kNodeFrozen));
    ASSERT_EQ(observer.told.size(), 1u);
    EXPECT_EQ(observer.told[0].second, PDeviceNode::kFreezeChanged);
    EXPECT_EQ(countHeard(&parent, PDeviceNode::kFreezeChanged), 1);

    child->setNodeFlag(PDeviceNode::kNodeFrozen, false);
    parent.setFreezeLock(true, 1); // no change here, still passed on
    deliver();
    EXPECT_EQ(observer.told.size(), 1u);
    EXPECT_EQ(countHeard(&parent, PDeviceNode::kFreezeChanged), 1);
    EXPECT_TRUE(child->hasNodeFlag(PDeviceNode::kNodeFrozen));

    parent.setWriteEnabled(true, true);
    parent.setFreezeLock(true, 0);
    EXPECT_FALSE(parent.isWriteEnabled() || child->isWriteEnabled());
    EXPECT_TRUE(parent.isReadEnabled()); // set off without the switching
    EXPECT_FALSE(child->getWriteEnableValue()->plugIsEnabled());
    parent.setFreezeLock(false, 0);
    EXPECT_TRUE(child->getWriteEnableValue()->plugIsEnabled());
    parent.setFreezeLock(true, 7);
    EXPECT_TRUE(parent.getWriteEnableValue()->plugIsEnabled());
}

TEST_F(DeviceNodeTest, MessagesFillTheStringOrAnswerMinusOne) {
    TestNode node("Node");
    PMixerChannel channel("Audio 1");
    struct Case {
        PDeviceNode* node;
        const char8* id;
        UValue* value;
        bool withString;
        int32 result;
        const char8* text;
    } cases[] = {
        {&node, UValue::kGetValueNameMessage, node.getParameterValue(kTagGain), true, 1, "Gain"},
        {&node, UValue::kGetValueNameMessage, node.getParameterValue(kTagGain), false, -1, ""},
        {&node, UValue::kGetValueNameMessage, nullptr, true, -1, ""},
        {&node, PDeviceNode::kGetValueIdMessage, node.getParameterValue(kTagLevel), true, 1, "level"},
        {&node, PDeviceNode::kGetValueIdMessage, channel.getParameterValue(kTagLevel), true, -1,
         ""}, // not its value
        {&node, PDeviceNode::kGetClassIdMessage, nullptr, true, 1, "Node"},
        {&node, PDeviceNode::kGetClassIdMessage, nullptr, false, -1, ""},
        {&channel, PDeviceNode::kGetClassIdMessage, nullptr, true, 1, "Channel"},
        {&node, "Something Else", nullptr, true, 0, ""},
    };
    for (const Case& c : cases) {
        auto* message = new FMessage(c.id);
        auto* string = new StringObject;
        if (c.value) message->setObject(UValue::kValueAttribute, c.value, 2);
        if (c.withString) message->setUnknown("String", static_cast<IString*>(string));
        EXPECT_EQ(c.node->handleMessage(message), c.result) << c.id;
        EXPECT_EQ(text8(*string), c.text) << c.id;
        message->release();
        string->release();
    }
}

std::vector<std::string> undoLog;

TEST_F(DeviceNodeTest, EditorWindowMessagesOpenAndCloseUndoRecordingUnlessTheTypeChanges) {
    undoLog.clear();
    PDeviceNode::setUndoHooks([](PDeviceNode*) { undoLog.push_back("purge"); },
                              [](PDeviceNode*, int32 mask, bool on) {
                                  undoLog.push_back((on ? "set " : "clear ") + std::to_string(mask));
                              });
    TestNode node("Node");
    auto send = [&](const char8* id) {
        auto* message = new FMessage(id);
        const int32 result = node.handleMessage(message);
        message->release();
        return result;
    };
    EXPECT_EQ(send(WindowMessage::kWindowized), 1);
    EXPECT_EQ(send(WindowMessage::kTypeChange), 1);
    EXPECT_TRUE(node.hasNodeFlag(PDeviceNode::kNodeWindowTypeChange));
    EXPECT_EQ(send(WindowMessage::kBeforeClose), 1); // the type change keeps recording open
    EXPECT_EQ(send(WindowMessage::kWindowized), 1);
    EXPECT_FALSE(node.hasNodeFlag(PDeviceNode::kNodeWindowTypeChange));
    EXPECT_EQ(send(WindowMessage::kBeforeClose), 1);
    EXPECT_EQ(undoLog, (std::vector<std::string>{"set 2", "purge", "clear 2"}));
}

TEST_F(DeviceNodeTest, TheNearestAutomationHearsOfChildrenAndTheNodeReleasesWhatItHolds) {
    auto* automation = new FakeNodeAutomation;
    auto* parent = new TestNode("Parent");
    parent->setAutomation(automation);
    auto* middle = new TestNode("Middle", parent);
    parent->addChild(middle);
    auto* leaf = new TestNode("Leaf", middle);
    middle->addChild(leaf);
    middle->addChild(leaf);    // already there: nothing new
    middle->removeChild(leaf); // its reference comes back to us
    EXPECT_EQ(automation->log, (std::vector<std::string>{"added Middle", "added Leaf", "removed Leaf"}));
    leaf->release();

    auto* copy = static_cast<PDeviceNode*>(parent->PDeviceNode::clone());
    EXPECT_EQ(copy->getAutomation(), automation);
    EXPECT_EQ(automation->getRefCount(), 3);
    copy->release();
    deliver();
    heard.clear();
    parent->release();
    EXPECT_EQ(automation->getRefCount(), 1); // the node gave its reference back
    EXPECT_EQ(countHeard(parent, PDeviceNode::kDestroyed), 1);
    EXPECT_EQ(countHeard(middle, PDeviceNode::kDestroyed), 1);
    automation->release();
}

// A device node may sit below a plain tree node (a stored "Children" entry can be any node): the
// automation and the automation root above it are still the nearest device nodes' ones.
TEST_F(DeviceNodeTest, APlainTreeNodeBetweenDeviceNodesHidesNeitherTheAutomationNorItsRoot) {
    auto* automation = new FakeNodeAutomation;
    auto* channel = new TestNode("Channel");
    channel->setNodeFlag(PDeviceNode::kNodeAutomationRoot, true);
    channel->setAutomation(automation);
    auto* folder = new FNode("Folder", channel);
    channel->addChild(folder);
    auto* unit = new TestNode("Unit", folder);
    folder->addChild(unit);
    auto* part = new TestNode("Part", unit);
    unit->addChild(part);
    EXPECT_EQ(automation->log, (std::vector<std::string>{"added Part"}));

    automation->log.clear();
    part->getWriteEnableValue()->setValueWith(1, true); // an edit as the UI makes it
    EXPECT_TRUE(channel->isWriteEnabled() && channel->isReadEnabled());
    EXPECT_EQ(automation->log, (std::vector<std::string>{"write on", "read on"}));

    automation->log.clear();
    unit->removeChild(part);
    EXPECT_EQ(automation->log, (std::vector<std::string>{"removed Part"}));
    part->release();
    channel->release();
    automation->release();
}

TEST_F(DeviceNodeTest, ModifiedIsAnsweredForTheWholeSubtreeAndClearedThroughIt) {
    TestNode parent("Parent");
    auto* child = new TestNode("Child", &parent);
    parent.addChild(child);
    EXPECT_FALSE(parent.isModified());
    child->setModified();
    EXPECT_TRUE(parent.isModified());
    parent.clearModified();
    EXPECT_FALSE(parent.isModified() || child->isModified());
}

TEST_F(DeviceNodeTest, QuietNormalizedSetsTruncateAndReportOnlyATextChange) {
    TestNode node("Node");
    node.gain->setValue(1);
    EXPECT_FALSE(node.setParameterNormalizedQuiet(kTagGain, 0.5)); // 0.5 of 0..3 is still 1
    EXPECT_EQ(node.gain->getValue(), 1);
    EXPECT_TRUE(node.setParameterNormalizedQuiet(kTagGain, 1.0));
    EXPECT_EQ(node.gain->getValue(), 3);
    EXPECT_FALSE(node.gain->hasFlag(UValue::kNotifyOff));
    node.gain->setEditing(true);
    EXPECT_FALSE(node.setParameterNormalizedQuiet(kTagGain, 0.0));
    node.gain->setEditing(false);
    node.gain->plugSetEnabled(false);
    EXPECT_FALSE(node.setParameterNormalizedQuiet(kTagGain, 0.0));
    EXPECT_FALSE(node.setParameterNormalizedQuiet(99, 0.0));
}

// Every value of a range comes back from its own position, given in double or in float.
TEST_F(DeviceNodeTest, QuietNormalizedSetsGiveEveryValueBackFromItsOwnPosition) {
    TestNode node("Node");
    struct Range {
        int32 minimum, maximum;
    };
    for (const Range range : {Range{0, 37}, Range{0, 22}, Range{0, 23}, Range{-5, 194}, Range{0, 199}}) {
        node.level->setMin(range.minimum);
        node.level->setMax(range.maximum);
        const double span = double(range.maximum) - range.minimum;
        for (int32 v = range.minimum; v <= range.maximum; v++) {
            const double position = (v - range.minimum) / span;
            node.level->setValue(v == range.minimum ? range.maximum : range.minimum);
            node.setParameterNormalizedQuiet(kTagLevel, position);
            EXPECT_EQ(node.level->getValue(), v) << range.minimum << ".." << range.maximum << " double";
            node.level->setValue(v == range.minimum ? range.maximum : range.minimum);
            node.setParameterNormalizedQuiet(kTagLevel, static_cast<float>(position));
            EXPECT_EQ(node.level->getValue(), v) << range.minimum << ".." << range.maximum << " float";
        }
    }
    node.level->setMin(0);
    node.level->setMax(3);
    node.setParameterNormalizedQuiet(kTagLevel, 0.5); // a fraction between two values is cut
    EXPECT_EQ(node.level->getValue(), 1);
    node.setParameterNormalizedQuiet(kTagLevel, 0.99);
    EXPECT_EQ(node.level->getValue(), 2);
}

TEST_F(DeviceNodeTest, AutomatableEditsAreRecordedAndOthersReachTheNode) {
    TestNode node("Node");
    auto* automation = new FakeNodeAutomation;
    node.getParameterValue(kTagGain);
    node.getParameterValue(kTagOn);
    node.handleValueEdit(node.gain, 1.5); // no automation yet
    node.setAutomation(automation);
    node.handleValueEdit(node.gain, 2.0);
    node.handleValueEdit(node.on, 3.0); // not automatable
    node.gain->setFlag(UValue::kEditEndMark, true);
    node.handleValueEdit(node.gain, 4.0); // kept out of recording
    ASSERT_EQ(automation->points.size(), 1u);
    EXPECT_EQ(automation->points[0].time, 2.0);
    EXPECT_EQ(node.edited,
              (std::vector<std::pair<int32, double>>{{kTagGain, 1.5}, {kTagOn, 3.0}, {kTagGain, 4.0}}));
    node.setAutomation(nullptr);
    automation->release();
}

struct FixedSource : IGroupEditTimeSource {
    double getGroupEditTime() override { return 12.5; }
};

TEST_F(DeviceNodeTest, GroupEditsShareOneTime) {
    EXPECT_FALSE(isGroupEditActive());
    EXPECT_EQ(getGroupEditTime(), 0.0);
    beginGroupEdit(5.0);
    beginGroupEdit(9.0);
    EXPECT_EQ(getGroupEditTime(), 5.0);
    endGroupEdit();
    EXPECT_TRUE(isGroupEditActive());
    EXPECT_EQ(getGroupEditTime(), 5.0);
    endGroupEdit();
    endGroupEdit(); // at depth 0 nothing happens
    EXPECT_FALSE(isGroupEditActive());

    FixedSource source;
    setGroupEditTimeSource(&source);
    EXPECT_EQ(getGroupEditTime(), 12.5);
    beginGroupEdit(-1.0);
    EXPECT_EQ(getGroupEditTime(), 12.5);
    endGroupEdit();
    beginGroupEdit(0.0);
    EXPECT_EQ(getGroupEditTime(), 0.0);
    endGroupEdit();
}

TEST_F(ValuePathTest, CaptureStopsAtAutomationRootsAndAtTheLimit) {
    auto* automation = new FakeNodeAutomation;
    root->setAutomation(automation);
    slot1->setNodeFlag(PDeviceNode::kNodeAutomationRoot, true);

    PCapturedValueList list;
    // Root, Slot, Plain: two automatable parameters each; Slot 2 (a root) and its child are left
    // out. The root answers for the tags of its whole tree.
    ASSERT_TRUE(captureAutomatableValues(list, root, 0));
    ASSERT_EQ(list.count(), 6);
    for (int32 i = 0; i < list.count(); ++i) {
        EXPECT_EQ(list.at(i).owner, root);
        EXPECT_TRUE(list.at(i).value == root->gain || list.at(i).value == root->level);
    }
    EXPECT_TRUE(captureAutomatableValues(list, root, 6));
    EXPECT_FALSE(captureAutomatableValues(list, root, 5));
    EXPECT_EQ(list.count(), 0);

    // Below a root without automation nothing is captured.
    EXPECT_FALSE(captureAutomatableValues(list, grand, 0));
    EXPECT_EQ(list.count(), 0);
    root->setAutomation(nullptr);
    automation->release();
}

TEST_F(DeviceNodeTest, APunchWritesTheOldAndTheNewStateAtOneTime) {
    TestNode node("Node");
    auto* automation = new FakeNodeAutomation;
    node.setAutomation(automation);
    node.gain->setValue(1);
    node.level->setValue(40);
    {
        AutomationPunch punch(&node, 7.0, 0);
        EXPECT_EQ(punch.getCaptured().count(), 2);
        node.gain->setValue(3);
    }
    ASSERT_EQ(automation->points.size(), 4u);
    EXPECT_EQ(automation->points[0].state, 1);
    EXPECT_EQ(automation->points[1].state, 3);
    EXPECT_EQ(automation->points[2].state, 40);
    EXPECT_EQ(automation->points[3].state, 40);
    for (auto& point : automation->points) {
        EXPECT_EQ(point.time, 7.0);
        EXPECT_EQ(point.node, &node);
    }
    EXPECT_EQ(node.gain->getValue(), 3);
    EXPECT_FALSE(node.gain->hasFlag(UValue::kNotifyOff) || node.gain->isEditing());
    node.setAutomation(nullptr);
    automation->release();
}

TEST_F(DeviceNodeTest, ATreeCopySharesTheRoot) {
    auto* tree = new PDeviceTree;
    EXPECT_EQ(text8(tree->getName()), "Devices");
    PDeviceNode* root = tree->getRootNode();
    EXPECT_STREQ(root->getName(), "Device Root");
    EXPECT_EQ(text8(root->getTitle()), "Device Root");
    auto* device = new TestDevice("Device");
    EXPECT_TRUE(tree->addDevice(device));
    EXPECT_EQ(device->getParent(), root);

    auto* copy = static_cast<PDeviceTree*>(tree->clone());
    EXPECT_EQ(copy->getRoot(), root);
    copy->release();
    EXPECT_EQ(root->countChildren(), 1);
    EXPECT_TRUE(tree->removeDevice(device)); // its reference comes back to us
    EXPECT_EQ(device->getParent(), nullptr);
    device->release();
    tree->release();
}

} // namespace

namespace {

// A node whose editor view (id 0) is a plain object handed out with a reference.
class ViewNode : public TestNode {
public:
    FOBJECT_TYPE(ViewNode, TestNode)
    using TestNode::TestNode;
    FObject* createView(int32 viewId) override {
        if (viewId != 0 || !makesView) return nullptr;
        return new FObject;
    }
    bool makesView = true;
};

// The window side as the mixer sees it: records what it is asked and answers its window.
class RecordingOpener : public PDeviceNode::EditorOpener {
public:
    FObject* openEditorWindow(PDeviceNode* node, FObject* view, bool show) override {
        calls.push_back({node, show});
        view->release();
        return &window;
    }
    struct Call {
        PDeviceNode* node;
        bool show;
    };
    std::vector<Call> calls;
    FObject window;
};

TEST_F(DeviceNodeTest, OpeningAnEditorHandsTheNodesViewToTheInstalledOpener) {
    auto* device = new ViewNode("Device");
    auto* child = new TestNode("Part", device); // no view of its own: the device's is used
    auto* silent = new ViewNode("Silent");
    silent->makesView = false;
    RecordingOpener opener;

    struct Case {
        const char* what;
        bool installed;
        PDeviceNode* node;
        bool show;
        bool opens;
    };
    const Case cases[] = {
        {"no opener installed", false, device, true, false},
        {"no node", true, nullptr, true, false},
        {"no view", true, silent, true, false},
        {"the device's own view, shown", true, device, true, true},
        {"the device's own view, hidden", true, device, false, true},
        {"a part asks its device", true, child, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        opener.calls.clear();
        PDeviceNode::setEditorOpener(c.installed ? &opener : nullptr);
        FObject* window = PDeviceNode::openEditor(c.node, c.show);
        EXPECT_EQ(window, c.opens ? &opener.window : nullptr);
        ASSERT_EQ(opener.calls.size(), c.opens ? 1u : 0u);
        if (c.opens) {
            EXPECT_EQ(opener.calls[0].node, c.node);
            EXPECT_EQ(opener.calls[0].show, c.show);
        }
    }
    PDeviceNode::setEditorOpener(nullptr);
    silent->release();
    device->removeChild(child);
    child->release();
    device->release();
}

} // namespace
