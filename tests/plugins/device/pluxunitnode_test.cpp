/*
 * Checks how a tree of PluxUnitNode objects numbers, finds, switches and gives up the parameter
 * values it holds. Some lookups stay within one node, some go one level down and others search the
 * whole tree, and the tests pin down which is which. Values are addressed by tag, made from the
 * parameter id by tagOfParameter, or by index. Nodes and values are reference counted: the tree
 * takes over what is added to it, and releasing the root ends it all.
 */
#include "sequencer/plugins/device/pluxunitnode.h"

#include "sequencer/plugins/device/pluxctrleffect.h"
#include "sequencer/plugins/device/pluxparamvalue.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The value has no controller, and its one reference passes to the node it is added to. The title
// is cut at 127 characters; info starts zeroed, so the text stays terminated.
PluxParamValue* valueOf(int32 id, const char16* title, int32 unitId = 0) {
    Plux::ParameterInfo info{};
    info.id = static_cast<Plux::ParamID>(id);
    for (int32 i = 0; title[i] && i < 127; ++i) info.title[i] = title[i];
    info.unitId = unitId;
    info.flags = 1;
    return new PluxParamValue(nullptr, info, PluxCtrlEffect::kParamTagBase, id);
}

Plux::ProgramListInfo listInfo(int32 id, int32 count) {
    Plux::ProgramListInfo info{};
    info.id = id;
    info.programCount = count;
    return info;
}

// Root "0" with values 0 and 1; unit "1" with values 2, 3, 4 and program list 10; unit "2" with
// value 5; unit "3" below unit "1" with value 6 and program list 30.
class UnitTree : public ::testing::Test {
protected:
    void SetUp() override {
        root = new PluxUnitNode("0", u"Root", nullptr, nullptr, 0, nullptr);
        root->addParamValue(valueOf(0, u"Zero"));
        root->addParamValue(valueOf(1, u"One"));
        const Plux::ProgramListInfo ten = listInfo(10, 2);
        unit1 = new PluxUnitNode("1", u"First", root, nullptr, 1, &ten);
        root->addChild(unit1);
        for (int32 id = 2; id <= 4; ++id) unit1->addParamValue(valueOf(id, u"Inner", 1));
        unit2 = new PluxUnitNode("2", u"Second", root, nullptr, 2, nullptr);
        root->addChild(unit2);
        unit2->addParamValue(valueOf(5, u"Five", 2));
        const Plux::ProgramListInfo thirty = listInfo(30, 1);
        unit3 = new PluxUnitNode("3", u"Deep", unit1, nullptr, 3, &thirty);
        unit1->addChild(unit3);
        unit3->addParamValue(valueOf(6, u"Sixfold", 3));
    }
    // Releases the units and values too, since the tree took them over. The other unit pointers
    // are only for looking and must not be released while their unit is still in the tree.
    void TearDown() override { root->release(); }

    static int32 tag(int32 id) { return PluxCtrlEffect::tagOfParameter(id); }

    PluxUnitNode* root = nullptr;
    PluxUnitNode* unit1 = nullptr;
    PluxUnitNode* unit2 = nullptr;
    PluxUnitNode* unit3 = nullptr;
};

TEST_F(UnitTree, numbersValuesDepthFirst) {
    EXPECT_EQ(root->countParams(), 7);
    EXPECT_EQ(unit1->countParams(), 4);
    // A node's own values come first, then each child with everything below it: 0 and 1 from the
    // root, 2 to 4 from unit 1, 6 from unit 3 below it, and 5 from unit 2 last.
    const int32 expectedIds[] = {0, 1, 2, 3, 4, 6, 5};
    for (int32 i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        PluxParamValue* value = root->getParamAt(i);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->getParameterId(), expectedIds[i]);
    }
    // Index 4 less the root's two values leaves index 2 within unit 1, which is parameter 4.
    EXPECT_EQ(root->getParamAt(4), unit1->getParamValueObjectAt(2)) << "the last value of the first child";
    EXPECT_EQ(root->getParamAt(7), nullptr);
    EXPECT_EQ(root->getParamAt(-1), nullptr);
}

TEST_F(UnitTree, findsUnitsValuesAndProgramLists) {
    EXPECT_EQ(root->findUnit(3), unit3);
    EXPECT_EQ(root->findUnit(0), nullptr) << "the root itself is not searched";
    EXPECT_EQ(root->findChildUnit("3", false), nullptr) << "not a direct child";
    EXPECT_EQ(root->findChildUnit("3", true), unit3);
    EXPECT_EQ(root->findChildUnit("2", false), unit2);
    EXPECT_EQ(root->findParamInTree(tag(6)), unit3->getParamValueObjectAt(0));
    EXPECT_EQ(root->findParamInTree(tag(9)), nullptr);
    EXPECT_EQ(root->findUnitOfParam(tag(5)), unit2);
    EXPECT_EQ(root->findUnitOfParam(tag(1)), root);
    // The search reaches the direct children and no further, so unit 3's list is found from unit 1
    // but not from the root.
    ASSERT_NE(root->findProgramList(10), nullptr);
    EXPECT_EQ(root->findProgramList(10)->getListId(), 10);
    EXPECT_EQ(root->findProgramList(30), nullptr) << "a program list two levels down";
    EXPECT_EQ(unit1->findProgramList(30), unit3->getProgramList(false));
    EXPECT_EQ(unit1->getProgramList(true), nullptr);
}

TEST_F(UnitTree, answersValuesAndTitlesByTagAndIndex) {
    root->getParamValueObjectAt(1)->setNormalizedValue(0.5);
    EXPECT_NEAR(root->getParamValue(tag(1)), 0.5, 1e-6);
    // Parameter 5 exists in unit 2, but this lookup does not go down the tree as findParamInTree
    // does. The 0 it answers looks the same as a value of 0.
    EXPECT_EQ(root->getParamValue(tag(5)), 0.) << "not in this node";
    int32 found = 0;
    EXPECT_NEAR(root->getParamValueAt(1, found), 0.5, 1e-6);
    EXPECT_EQ(found, tag(1));
    EXPECT_EQ(root->getParamValueAt(2, found), 0.);
    // A miss overwrites the tag left by the call before, so -1 is what tells a missing value from
    // one that is 0.
    EXPECT_EQ(found, -1);
    EXPECT_EQ(root->getParamTagAt(5), -1);

    String title;
    EXPECT_FALSE(unit3->getParamTitle(tag(0), title));
    ASSERT_TRUE(unit3->getParamShortTitle(tag(6), title, 3));
    EXPECT_TRUE(title == "Six");
    ASSERT_TRUE(unit3->getParamShortTitle(tag(6), title, 0));
    EXPECT_TRUE(title == "Sixfold") << "a maximum of 0 leaves the title whole";
    EXPECT_FALSE(root->getParamTitleAt(2, title));

    root->setEnabled(false);
    EXPECT_EQ(root->getParamValue(tag(1)), 0.) << "a disabled node answers 0";
    EXPECT_EQ(root->getParamValueAt(1, found), 0.);
    EXPECT_EQ(found, tag(1)) << "the tag is still given";
    EXPECT_FALSE(unit3->isEnabled()) << "every unit below follows";
}

TEST_F(UnitTree, activityReachesTheValuesAndMakesTheProgramSelector) {
    EXPECT_EQ(unit1->getPresetChoice(), nullptr);
    // The first call to setActive makes the selector, even when it switches the unit off; until
    // then getPresetChoice answers null.
    root->setActive(false);
    EXPECT_FALSE(unit3->isActiveUnit());
    EXPECT_FALSE(unit3->getParamValueObjectAt(0)->hasFlag(UValue::kValueEnabled));
    ASSERT_NE(unit1->getPresetChoice(), nullptr) << "a unit with a program list gets its selector";
    EXPECT_FALSE(unit1->getPresetChoice()->hasFlag(UValue::kValueEnabled));
    EXPECT_EQ(unit2->getPresetChoice(), nullptr);
    root->setActive(true);
    EXPECT_TRUE(unit3->getParamValueObjectAt(0)->hasFlag(UValue::kValueEnabled));
    EXPECT_TRUE(unit1->getPresetChoice()->hasFlag(UValue::kValueEnabled));
}

TEST_F(UnitTree, theUnitsGoingDetachesItsValues) {
    PluxParamValue* kept = unit2->getParamValueObjectAt(0);
    // Keeps the value alive after its unit has gone, so that its links can still be read.
    kept->addRef();
    root->removeChild(unit2);
    // removeChild hands the tree's reference back, so the unit has to be released here; TearDown
    // no longer reaches it.
    unit2->release();
    unit2 = nullptr;
    EXPECT_EQ(kept->getController(), nullptr);
    EXPECT_EQ(kept->getOwner(), nullptr);
    kept->release();
}

TEST_F(UnitTree, aCopyGoingLeavesTheValuesItSharesAttached) {
    auto* owner = new PluxCtrlEffect("fx", u"Fx");
    PluxParamValue* value = unit2->getParamValueObjectAt(0);
    // The fixture's values have no controller, so one is set by hand to see whether it survives
    // the copy.
    value->setController(owner, value->getTag(), false);
    auto* copy = static_cast<PluxUnitNode*>(unit2->clone());
    EXPECT_EQ(copy->getParamValueObjectAt(0), value) << "the copy shares the values";
    copy->release();
    EXPECT_EQ(value->getController(), owner) << "the original still drives its values";
    // The value lives until TearDown, so it is parted from the device before the device is
    // released.
    value->setController(nullptr, value->getTag(), false);
    owner->release();
}

TEST(PluxUnitNode, aLongListFindsTheFirstEqualTagFromEitherEnd) {
    auto* node = new PluxUnitNode("0", u"Root", nullptr, nullptr, 0, nullptr);
    for (int32 id = 0; id < 1500; ++id) node->addParamValue(valueOf(id, u"P"));
    // Both ends of the list and the three ids around its middle, 1500 / 2 = 750, where a search
    // running in from both ends would meet.
    for (int32 id : {0, 749, 750, 751, 1499}) {
        SCOPED_TRACE(id);
        PluxParamValue* value = node->findParam(PluxCtrlEffect::tagOfParameter(id));
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->getParameterId(), id);
    }
    EXPECT_EQ(node->findParam(PluxCtrlEffect::tagOfParameter(1500)), nullptr);
    node->release();
}

} // namespace
