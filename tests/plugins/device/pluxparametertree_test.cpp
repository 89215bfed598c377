/*
 * Checks the tree of units and values that a plug-in device builds from the plug-in's unit and
 * parameter lists, and the answers the device then gives from it. Most tests describe the plug-in
 * as rows, let TreeDevice make the device, call buildParameterTree and only then ask for nodes,
 * titles, flat indexes or program changes. In these rows parameter 0 has tag 4201, parameter 1 has
 * 4202 and so on: edits from the plug-in name the id, while lookups and automation use the tag.
 * The remaining tests set up a device by hand where they need a special controller, a table of own
 * values or a parent node.
 */
#include "sequencer/plugins/device/pluxctrleffect.h"

#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/mixer/devices/pdeviceparameters.h"
#include "sequencer/plugins/catalog/pluxpluginfomanager.h"
#include "sequencer/plugins/device/pluxparamvalue.h"
#include "sequencer/plugins/device/pluxunitnode.h"
#include "sequencer/plugins/host/pluxeditcontroller.h"
#include "sequencer/plugins/sdk/editcontrollerex1.h"
#include "sequencer/plugins/sdk/parameter.h"
#include "sequencer/plugins/sdk/programlist.h"
#include "sequencer/ui/localization/ftranslator.h"
#include "tests/support/plugins/recordingautomation.h"
#include "tests/support/plugins/treedevice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using treedevice::ParamRow;
using treedevice::TreeDevice;
using treedevice::UnitRow;

// The third field of a parameter row holds flags, after id and unit id and before the step count;
// this is the usual one.
constexpr int32 kAuto = Plux::ParameterInfo::kCanAutomate;

// The shape is written as a unit id with its content in brackets, values as # and parameter id
// before the child units. So "0(#0 1(#3))" is a root with value 0 and a unit 1 that holds value 3.
struct ShapeCase {
    const char* what;
    std::vector<UnitRow> units;
    std::vector<ParamRow> params;
    const char* shape;
};

// Units may arrive in any order, twice, or with parents that do not exist, and still each valid
// one gets a single node. In the cycle, 1 names 2 as its parent and 2 names 1: unit 1 ends up
// below the root, unit 2 below unit 1, and nothing loops.
TEST(PluxParameterTree, buildsUnitsBelowTheirParentsInIdOrder) {
    const ShapeCase cases[] = {
        {"no units: every value on the root, in plug-in order",
         {},
         {{2, 0, kAuto, 0}, {0, 0, kAuto, 0}, {1, 0, kAuto, 0}},
         "0(#2 #0 #1)"},
        {"siblings ordered 3, 7, 12",
         {{12, 0, u"Twelve", -1}, {3, 0, u"Three", -1}, {7, 0, u"Seven", -1}},
         {{0, 12, kAuto, 0}, {1, 3, kAuto, 0}, {2, 7, kAuto, 0}},
         "0(3(#1) 7(#2) 12(#0))"},
        {"child before parent, the root listed, one node each",
         {{5, 4, u"Five", -1},
          {0, -1, u"Root", -1},
          {4, 2, u"Four", -1},
          {2, 0, u"Two", -1},
          {4, 2, u"Again", -1}},
         {{0, 5, kAuto, 0}},
         "0(2(4(5(#0))))"},
        {"a parent that names no unit, a negative unit id",
         {{9, 99, u"Lost", -1}, {-3, 0, u"Negative", -1}},
         {{0, 9, kAuto, 0}},
         "0(9(#0))"},
        {"unit ids 0, -1 and unknown go to the root",
         {{1, 0, u"One", -1}},
         {{0, 0, kAuto, 0}, {1, -1, kAuto, 0}, {2, 42, kAuto, 0}, {3, 1, kAuto, 0}},
         "0(#0 #1 #2 1(#3))"},
        {"a cycle of parents is cut where it closes, each unit one node",
         {{1, 2, u"One", -1}, {2, 1, u"Two", -1}},
         {{0, 1, kAuto, 0}},
         "0(1(#0 2))"},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.what);
        TreeDevice tree(c.units, c.params);
        // The result counts all parameters, including those whose unit is unknown and which land
        // on the root.
        ASSERT_EQ(tree.device->buildParameterTree(), static_cast<int32>(c.params.size()));
        PluxUnitNode* root = tree.device->getRootUnit();
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(tree.device->childAt(0), root) << "the root unit is the first child";
        EXPECT_TRUE(root->hasNodeFlag(PDeviceNode::kNodeHidden));
        EXPECT_EQ(TreeDevice::shapeOf(root), c.shape);
    }
}

// A listed unit alone does not make a tree. The root stays null, and looking up a tag must cope
// with that.
TEST(PluxParameterTree, noParametersBuildNoTree) {
    TreeDevice tree({{1, 0, u"One", -1}}, {});
    EXPECT_EQ(tree.device->buildParameterTree(), 0);
    EXPECT_EQ(tree.device->getRootUnit(), nullptr);
    EXPECT_EQ(tree.device->findParameterNode(4201), nullptr);
}

// The lists get their size when the tree is built, so that it follows the number of parameters.
TEST(PluxParameterTree, sizesTheRealtimeListsFromTheParameters) {
    // 20 parameters: 3 read-only, 2 automatable.
    std::vector<ParamRow> params;
    // Ids 0 to 2 are read-only, 3 and 4 automatable, and the others have no flag.
    for (int32 id = 0; id < 20; ++id) params.push_back({id, 0, id < 3 ? 0x2 : (id < 5 ? kAuto : 0), 0});
    TreeDevice tree({}, params);
    ASSERT_EQ(tree.device->buildParameterTree(), 20);
    // 20 parameters and one more. The read-only ones are not taken off, neither here nor below,
    // where 20 - 2 gives 18.
    EXPECT_EQ(tree.device->getInputParameterChanges().getCapacity(), 21);
    EXPECT_EQ(tree.device->getOutputChanges().getCapacity(), 18) << "n minus the automatable ones";
    EXPECT_EQ(tree.device->getTouchedRing().getCapacity(), 21);
    EXPECT_EQ(tree.device->getParamChangeRing().getCapacity(), 5 * 21 + 1)
        << "one slot tells full from empty";
}

// One tree with a plain value, a program change, a bypass and a read-only value serves all the
// lookups. The program change lies in unit 1, which also names program list 50, so unit, list and
// value have to find each other.
TEST(PluxParameterTree, findsValuesTitlesAndProgramChanges) {
    const int32 programChange = kAuto | Plux::ParameterInfo::kIsProgramChange;
    TreeDevice tree({{1, 0, u"Main", 50}},
                    {{0, 0, kAuto, 0},
                     {1, 1, programChange, 3},
                     {2, 0, Plux::ParameterInfo::kIsBypass, 1},
                     {3, 1, 0x2, 0}},
                    4);
    ASSERT_EQ(tree.device->buildParameterTree(), 4);
    PluxUnitNode* main = tree.device->getRootUnit()->findUnit(1);
    ASSERT_NE(main, nullptr);
    ASSERT_NE(main->getProgramList(false), nullptr) << "the unit's program list";
    EXPECT_EQ(main->getProgramList(false)->countPresets(), 4);
    EXPECT_EQ(main->getProgramValue(), tree.device->findParameterNode(4202));

    int32 unitId = 0, id = 0, steps = 0;
    ASSERT_TRUE(tree.device->getProgramChangeParameter(0, unitId, id, steps));
    EXPECT_EQ(unitId, 1);
    EXPECT_EQ(id, 1);
    EXPECT_EQ(steps, 3);
    // There is one program-change parameter, so index 1 is past the end.
    EXPECT_FALSE(tree.device->getProgramChangeParameter(1, unitId, id, steps));
    EXPECT_EQ(tree.device->getBypassValue(), tree.device->findParameterNode(4203));

    EXPECT_EQ(tree.device->getParamValueByTag(4201), tree.device->findParameterNode(4201));
    EXPECT_EQ(tree.device->getParamValueByTag(4299), nullptr);
    // Value 3 was filed under unit 1, and the search from the device has to come back to that same
    // node.
    EXPECT_EQ(PluxCtrlEffect::findUnitNodeOfValue(tree.device, tree.device->findParameterNode(4204)), main);

    String title;
    // An unknown tag is no failure here: the call succeeds and gives "-" as the title.
    EXPECT_TRUE(tree.device->getTitleText(4299, title));
    EXPECT_TRUE(title == "-");
    // With 1 as the last argument the title comes back as a single letter.
    EXPECT_TRUE(tree.device->getTitleText(4201, title, 1));
    EXPECT_TRUE(title == "P");
    EXPECT_TRUE(tree.device->getPluginParameterTitle(4100).isEmpty());

    // The two answers do not follow from each other. The program change is automatable but not
    // assignable, the read-only value the other way round, and the bypass neither. An unknown tag
    // and -1 still count as assignable.
    struct Row {
        int32 tag;
        bool automatable;
        bool assignable;
    } rows[] = {{4201, true, true},  {4202, true, false}, {4203, false, false}, {4204, false, true},
                {4299, false, true}, {-1, false, true},   {4100, false, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.tag);
        EXPECT_EQ(tree.device->isParameterAutomatable(row.tag), row.automatable);
        EXPECT_EQ(tree.device->isParameterAssignable(row.tag), row.assignable);
    }
    // The device's switch outranks the flag of the single parameter, which was automatable in the
    // rows above.
    tree.device->setAutomationEnabled(false);
    EXPECT_FALSE(tree.device->isParameterAutomatable(4201)) << "automation switched off for the device";
}

TEST(PluxParameterTree, answersTheLastFlatIndexFromItsCache) {
    TreeDevice tree({{1, 0, u"One", -1}}, {{0, 0, kAuto, 0}, {1, 1, kAuto, 0}});
    ASSERT_EQ(tree.device->buildParameterTree(), 2);
    // This query fills the cache with index 1, which the steps below depend on.
    PluxParamValue* second = tree.device->getParameterAtFlatIndex(1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getParameterId(), 1);
    // Without the tree walk, the unit that held the value no longer counts.
    PluxUnitNode* root = tree.device->getRootUnit();
    FNode* unit = root->childAt(0);
    // Keeps the unit and its value alive after it leaves the tree, so the cached pointer can still
    // be compared.
    unit->addRef();
    root->removeChild(unit);
    EXPECT_EQ(tree.device->getParameterAtFlatIndex(1), second) << "the cached answer";
    // Asking for another index replaces the cached answer, so the next query for index 1 has to
    // walk the tree and finds nothing.
    EXPECT_EQ(tree.device->getParameterAtFlatIndex(0)->getParameterId(), 0);
    EXPECT_EQ(tree.device->getParameterAtFlatIndex(1), nullptr) << "a miss walks the tree";
    // Two references end here: the one taken above and the one the tree held, which removeChild
    // leaves to the caller.
    unit->release();
    unit->release();
}

// The flat order is that of the tree, not of the plug-in. Parameter 0 lies in unit 1 and parameter
// 1 on the root, so flat index 0 gives tag 4202. The list is fetched before the tree exists and
// has to see it once it is built.
TEST(PluxParameterTree, offersItsValuesAsAFlatList) {
    TreeDevice tree({{1, 0, u"One", -1}}, {{0, 1, kAuto, 0}, {1, 0, kAuto, 0}});
    void* object = nullptr;
    ASSERT_EQ(tree.device->queryInterface(IPluxFlatParameterList::iid, &object), kResultOk);
    auto* list = static_cast<IPluxFlatParameterList*>(object);
    EXPECT_EQ(list->countFlatParameters(), 0) << "no tree yet";
    ASSERT_EQ(tree.device->buildParameterTree(), 2);
    EXPECT_EQ(list->countFlatParameters(), 2);
    IValuePlug* first = list->getFlatParameter(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getTag(), 4202) << "the root's own value first";
    // The list hands out a counted reference, so the caller has to release each value it gets.
    first->release();
    EXPECT_EQ(list->getFlatParameter(2), nullptr);
    list->release();
}

// An edit made in the plug-in's own window changes the value and queues its tag for the processor.
// Nothing empties the queue during this test, so its count shows which edits were added and which
// were merged.
TEST(PluxParameterTree, editsOfThePluginReachTheValuesAndTheProcessor) {
    TreeDevice tree({}, {{0, 0, kAuto, 0}, {1, 0, 0, 0}});
    ASSERT_EQ(tree.device->buildParameterTree(), 2);
    // Comes before the edits, whose way to the processor is checked through the touched ring.
    tree.device->setProcessorAttached(true);
    PluxParamValue* gain = tree.device->findParameterNode(4201);
    PluxParamValue* other = tree.device->findParameterNode(4202);

    EXPECT_EQ(tree.device->endEdit(0), kResultOk) << "end without begin";
    EXPECT_EQ(tree.device->getTouchedRing().pendingCount(), 0) << "end without begin does nothing";
    EXPECT_EQ(tree.device->performEdit(77, 0.5), kResultOk) << "an unknown id is still answered 0";

    // Cleared here so that the modified state found below can only come from the edits that
    // follow.
    tree.device->clearModified();
    tree.device->beginEdit(0);
    EXPECT_TRUE(gain->isInEditingState());
    for (double x : {0.5, 0.6, 0.7}) tree.device->performEdit(0, x);
    EXPECT_NEAR(gain->getNormalizedValue(), 0.7, 1e-6);
    EXPECT_NEAR(gain->getStoredNormalized(), 0.7, 1e-6);
    EXPECT_EQ(tree.device->getTouchedRing().pendingCount(), 1) << "three touches queue once";
    EXPECT_TRUE(tree.device->isModified());
    tree.device->endEdit(0);
    EXPECT_FALSE(gain->isInEditingState());
    EXPECT_EQ(tree.device->getTouchedRing().pendingCount(), 1);
    // An edit without beginEdit is taken too. It touches a different value, so the count goes from
    // 1 to 2.
    tree.device->performEdit(1, 0.25);
    EXPECT_EQ(tree.device->getTouchedRing().pendingCount(), 2);
    (void)other;

    RecordingAutomation automation;
    // With an automation owner set, value 0 is reported there, once each for begin, perform and
    // end. Value 1 is not automatable and stays with the ring, where it is already waiting, so the
    // count remains 2.
    tree.device->setAutomation(&automation);
    tree.device->beginEdit(0);
    tree.device->performEdit(0, 0.1);
    tree.device->performEdit(1, 0.9);
    tree.device->endEdit(0);
    // The recorder is a local object that ends before the device does, so the device must let go
    // of it first.
    tree.device->setAutomation(nullptr);
    EXPECT_EQ(automation.recorded, (std::vector<int32>{4201, 4201, 4201}))
        << "an automatable value goes to the automation owner at begin, perform and end";
    EXPECT_EQ(tree.device->getTouchedRing().pendingCount(), 2)
        << "the value that is not automatable was pending";
}

} // namespace

namespace {

// A controller whose event busses belong to the units a test names (bus i: busUnits[i]); a bus
// beyond the list is refused.
class BusUnitController : public Plux::EditControllerEx1 {
public:
    explicit BusUnitController(std::vector<int32> units) : busUnits(std::move(units)) {}
    // Answers for event inputs only. A refusal leaves the unit id unwritten, so the caller has to
    // go by the result.
    tresult getUnitByBus(int32 mediaType, int32 direction, int32 busIndex, int32,
                         Plux::UnitID* unitId) override {
        if (mediaType != Plux::kEvent || direction != Plux::kInput || busIndex < 0 ||
            busIndex >= static_cast<int32>(busUnits.size()))
            return kResultFalse;
        *unitId = busUnits[static_cast<size_t>(busIndex)];
        return kResultOk;
    }
    std::vector<int32> busUnits;
};

// The controller is built by hand because the test needs its own answer to getUnitByBus.
TEST(PluxParameterTree, findsTheUnitOfAnEventBusWithOrWithoutProgramList) {
    auto* sdk = new BusUnitController({1, 2, 0, 99});
    sdk->addUnit(new Plux::Unit(u"With list", 1, 0, 50));
    sdk->addUnit(new Plux::Unit(u"Without list", 2, 0, Plux::kNoProgramListId));
    auto* list = new Plux::ProgramList(u"Programs", 50, 1);
    list->addProgram(u"Program");
    sdk->addProgramList(list);
    sdk->getParameters().addParameter(new Plux::Parameter(u"P0", 0, nullptr, 0.25, 0, kAuto, 1));
    FUID cid(0x11223344, 5, 6, 8);
    auto* description =
        new FComponentDescription(PluxPlugInfoManager::kControllerCategory, u"Bus", 0, nullptr, &cid);
    // The holder receives the FUnknown reached through IPluxEditController.
    auto* holder =
        new PluxEditController(static_cast<FUnknown*>(static_cast<IPluxEditController*>(sdk)), description);
    description->release();
    ASSERT_TRUE(holder->initialize());
    auto* device = new PluxCtrlEffect("fx", u"Fx");
    device->setEditController(holder);
    // The answers below are nodes of the tree, so it must be built before a bus is asked for.
    ASSERT_EQ(device->buildParameterTree(), 1);
    PluxUnitNode* root = device->getRootUnit();

    // Bus 2 belongs to unit 0, the root. Bus 3 names unit 99, which is not in the tree, and bus 4
    // is refused by the controller; both end in null.
    struct Row {
        int32 bus;
        const char* unit; // node name, null for none
    } rows[] = {{0, "1"}, {1, "2"}, {2, "0"}, {3, nullptr}, {4, nullptr}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.bus);
        PluxUnitNode* unit = device->findUnitOfBus(false, row.bus, 0);
        if (!row.unit) {
            EXPECT_EQ(unit, nullptr);
            continue;
        }
        ASSERT_NE(unit, nullptr) << "a unit is found whether or not it has a program list";
        EXPECT_STREQ(unit->getName(), row.unit);
        // Wrapped in a string because comparing two char pointers would compare addresses and not
        // text.
        if (std::string(row.unit) == "0") {
            EXPECT_EQ(unit, root);
        }
    }

    // Taken down from the user to the used: the tree, the device, its edit controller and last the
    // SDK object.
    device->releaseParameterTree();
    device->release();
    holder->release();
    sdk->release();
}

} // namespace

namespace {

// The static table below keeps a pointer to this title, so it has to live as long as the program.
FTranslatedString kActiveTitle = {u"Active", nullptr};

// A plug-in device with one value of its own in its parameter table, as the controller device has.
class TabledEffect : public PluxCtrlEffect {
public:
    TabledEffect() : PluxCtrlEffect("fx", u"Fx") {}
    int64 getParameterInfo(int32 request, int32 tagOrIndex, const char8* name) override {
        // One table serves all instances, so it holds a member accessor and the object itself is
        // passed along with the query.
        static const PParameterEntry entries[] = {
            {4098, &parameterMember<TabledEffect, &TabledEffect::active>, "on", &kActiveTitle, nullptr, false,
             false},
        };
        static const PParameterTable table{entries, 1};
        return queryParameterTable(table, *this, request, tagOrIndex, name);
    }
    UValue active;
};

// No controller is set and no tree is built, so the title of 4098 can only come from the table.
// The unknown tag gets "-", again with success.
TEST(PluxParameterTree, theDevicesOwnValuesKeepTheirTableTitles) {
    auto* device = new TabledEffect;
    struct Row {
        int32 tag;
        const char* title;
    } rows[] = {{4098, "Active"}, {4299, "-"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.tag);
        String title;
        EXPECT_TRUE(device->getParameterTitle(row.tag, title));
        EXPECT_STREQ(title.text8(), row.title);
    }
    device->release();
}

} // namespace

namespace {

// The root unit names the device's plug-in class (the processor's), which differs from the class
// of a separate edit controller; a device without a class names none.
TEST(PluxParameterTree, theRootUnitCarriesTheDevicesPluginClass) {
    const FUID processorClass(0x0A0B0C0D, 1, 2, 3);
    for (bool withClass : {true, false}) {
        SCOPED_TRACE(withClass);
        TreeDevice tree({}, {{0, 0, kAuto, 0}});
        // Set before the build, because the root unit that is asked below is made there.
        if (withClass) tree.device->setClassID(processorClass);
        ASSERT_EQ(tree.device->buildParameterTree(), 1);
        PluxUnitNode* root = tree.device->getRootUnit();
        EXPECT_EQ(root->hasClassId(processorClass), withClass);
        EXPECT_FALSE(root->hasClassId(tree.holder->getClassID())) << "not the controller's class";
    }
}

} // namespace

namespace {

// A plug-in device names no value itself: the link name of a tag is its parent's answer, none
// without a parent.
TEST(PluxParameterTree, theLinkNameOfATagIsTheParentsAnswer) {
    auto* slot = new PDeviceNode("Slot", u"Slot", nullptr);
    slot->setNodeFlag(PDeviceNode::kNodeAutomationRoot, true);
    auto* device = new PluxCtrlEffect("fx", u"Fx");
    // The rows without a parent must come first: the loop attaches the device at the first row
    // that wants one and does not detach it again.
    struct Row {
        bool withParent;
        int32 tag;
        const char* name; // null for none
    } rows[] = {{false, 4013, nullptr}, {false, 1027, nullptr},     {false, 4201, nullptr},
                {true, 1025, "volume"}, {true, 4013, "automation"}, {true, 4201, nullptr}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.withParent << " " << row.tag);
        if (row.withParent && !device->getParent()) slot->addChild(device);
        // Tag 4201 has no name even with a parent, so null is a valid answer in both states and
        // callers have to expect it.
        const char8* name = device->getParameterIdName(row.tag);
        if (!row.name) {
            EXPECT_EQ(name, nullptr);
        } else {
            EXPECT_STREQ(name, row.name);
        }
    }
    slot->removeChild(device); // the slot's reference comes back
    device->release();
    slot->release();
}

} // namespace

namespace {

// The MIDI inputs map program changes with the step count the plug-in gave, also for a
// continuous program-change parameter (held as 0..32767) and one of step count -1 (held as 0..0).
TEST(PluxParameterTree, aProgramChangeParameterAnswersThePluginsStepCount) {
    const int32 programChange = kAuto | Plux::ParameterInfo::kIsProgramChange;
    for (int32 steps : {3, 1, 0, -1}) {
        SCOPED_TRACE(steps);
        TreeDevice tree({}, {{0, 0, programChange, steps}});
        ASSERT_EQ(tree.device->buildParameterTree(), 1);
        // Starts at 9, which no row uses, so a value that was not written would show.
        int32 unitId = 9, id = 9, answered = 9;
        ASSERT_TRUE(tree.device->getProgramChangeParameter(0, unitId, id, answered));
        EXPECT_EQ(answered, steps);
    }
}

} // namespace

namespace {

// The root unit's title is the translated "Root".
TEST(PluxParameterTree, theRootUnitsTitleIsTranslated) {
    FTranslator german;
    german.loadLanguageFile("de", nullptr); // no table file: active on "de", fed below
    german.addString(u"Root", "de", u"Wurzel");
    ASSERT_TRUE(german.isActive());
    // The translator is shared by the whole program, so the one in place is kept and put back. The
    // local one must not stay installed after this test ends.
    FTranslator* installed = FTranslator::instance();
    FTranslator::setInstance(&german);
    TreeDevice tree({}, {{0, 0, kAuto, 0}});
    ASSERT_EQ(tree.device->buildParameterTree(), 1);
    FTranslator::setInstance(installed);
    EXPECT_EQ(std::u16string(tree.device->getRootUnit()->getTitle()), u"Wurzel");
}

} // namespace
