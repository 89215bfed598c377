/*
 * Exercises a controller that ties on/off values together so that turning one on turns the others
 * off. Each test joins the tagged values of Switches to a group, then edits a member through its
 * plug, sets one from code or moves the index, and reads the states back. The values are declared
 * before the groups, so a group on the stack is destroyed while its members still exist.
 */
#include "sequencer/ui/values/controllers/uradiovaluegroup.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/ui/values/ustringlistvalue.h"
#include "sequencer/ui/values/uvalue.h"
#include "tests/support/ui/valuetest.h"

#include <gtest/gtest.h>

namespace {

// Three switches tagged 1..3, the second on.
struct Switches {
    Switches() {
        for (int32 i = 0; i < 3; i++) {
            values[i] = new UValue;
            values[i]->setTag(i + 1);
        }
        values[1]->setValue(1);
    }
    ~Switches() {
        for (UValue* value : values) value->release();
    }
    // Reads the values in array order, so position i in an expected list is the switch tagged i +
    // 1.
    std::vector<int32> states() const {
        std::vector<int32> out;
        for (UValue* value : values) out.push_back(value->getValue());
        return out;
    }
    UValue* values[3];
};

} // namespace

using URadioValueGroupTest = ValueTest;

TEST_F(URadioValueGroupTest, keepsExactlyOneSwitchOnThroughEdits) {
    Switches switches;
    auto* group = new URadioValueGroup;
    EditRecorder page;
    // The recorder lives on the stack, so the group that reports to it has to be released before
    // this test ends.
    group->setOwner(&page);
    EXPECT_EQ(group->getChosen(), nullptr);
    EXPECT_EQ(group->getChosenIndex(), -1);
    for (UValue* value : switches.values) EXPECT_TRUE(group->addMember(value));
    // A member that is already in and a null are both refused, which keeps the count at three.
    EXPECT_FALSE(group->addMember(switches.values[0]));
    EXPECT_FALSE(group->addMember(nullptr));
    EXPECT_EQ(switches.values[2]->getController(), group);
    EXPECT_EQ(group->getChosenIndex(), 1) << "the member that was on is chosen";
    EXPECT_EQ(switches.states(), (std::vector<int32>{0, 1, 0}));

    struct Case {
        const char* what;
        int32 member;
        int32 set;
        std::vector<int32> expected;
    };
    // The rows share one group and build on each other: the first leaves member 2 on, so the
    // second edits the chosen switch off and finds it on again.
    const Case cases[] = {
        {"another switch edited on", 2, 1, {0, 0, 1}},
        {"the chosen switch edited off", 2, 0, {0, 0, 1}},
        {"an unchosen switch edited off", 0, 0, {0, 0, 1}},
        {"the first switch edited on", 0, 1, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        page.journal.clear();
        switches.values[c.member]->getPlug()->setValueEdited(c.set);
        EXPECT_EQ(switches.states(), c.expected);
        // Member 2 carries tag 3, so its rows expect just "edit 3". The whole list is compared, so
        // a switch that goes off as a result must add no entry of its own.
        EXPECT_EQ(page.journal, (std::vector<std::string>{"edit " + std::to_string(c.member + 1)}))
            << "the owner hears the edit";
    }

    EXPECT_TRUE(group->setChosenIndex(1));
    EXPECT_EQ(switches.states(), (std::vector<int32>{0, 1, 0}));
    // Valid indexes are 0..2 here; 3 is one past the last member.
    EXPECT_FALSE(group->setChosenIndex(3));

    // A copy knows the members and the choice; the members keep their controller.
    auto* copy = static_cast<URadioValueGroup*>(group->clone());
    EXPECT_EQ(copy->countMembers(), 3);
    EXPECT_EQ(copy->getChosen(), switches.values[1]);
    EXPECT_EQ(switches.values[0]->getController(), group);
    copy->release();
    EXPECT_EQ(switches.values[0]->getController(), group);

    // Removing the chosen member chooses the first that is left.
    EXPECT_TRUE(group->removeMember(switches.values[1]));
    EXPECT_EQ(switches.values[1]->getController(), nullptr);
    EXPECT_EQ(group->getChosen(), switches.values[0]);
    // The removed switch was the one that was on, so the group has to turn another on or the two
    // left would both be 0.
    EXPECT_EQ(switches.values[0]->getValue(), 1);
    EXPECT_FALSE(group->removeMember(switches.values[1]));

    // The group lets go of its members' controller link when it goes.
    group->release();
    EXPECT_EQ(switches.values[0]->getController(), nullptr);
    EXPECT_EQ(switches.values[2]->getController(), nullptr);
    switches.values[2]->getPlug()->setValueEdited(1);
}

TEST_F(URadioValueGroupTest, theFirstMemberIsOnAndIsMadeByName) {
    Switches switches;
    // With all three at 0, only the group can have put the first one on.
    switches.values[1]->setValue(0);
    URadioValueGroup group;
    group.addMember(switches.values[0]);
    group.addMember(switches.values[2]);
    EXPECT_EQ(switches.values[0]->getValue(), 1) << "a group is never without a switch on";
    EXPECT_EQ(switches.values[2]->getValue(), 0);

    FUnknown* made = ClassFactory::instance()->createInstance("URadioValueGroup");
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(castToCmObject(made)->isTypeOf("FController"));
    made->release();
}

TEST_F(URadioValueGroupTest, valuesJoinedByNameAreTiedToTheIndexValue) {
    Switches switches;
    switches.values[1]->setValue(0);
    URadioValueGroup group;
    for (UValue* value : switches.values) group.addValue(value, nullptr);
    UStringListValue* index = group.getIndexValue();
    ASSERT_EQ(index->countStrings(), 3);
    EXPECT_EQ(String(index->getString(0)), String(u"0")) << "unnamed members are named by position";
    EXPECT_EQ(String(index->getString(2)), String(u"2"));
    EXPECT_EQ(index->getController(), &group);
    EXPECT_EQ(index->getTag(), URadioValueGroup::kIndexTag);
    EXPECT_EQ(group.getValueByName("index"), index);
    EXPECT_EQ(group.getValueByName("1"), switches.values[1]);
    // A position has to be a whole number within 0..2: one past the end, a negative number and a
    // digit followed by a letter each find nothing.
    EXPECT_EQ(group.getValueByName("3"), nullptr);
    EXPECT_EQ(group.getValueByName("-1"), nullptr);
    EXPECT_EQ(group.getValueByName("1x"), nullptr);
    EXPECT_EQ(group.getValueByName("other"), nullptr);

    // The index picks its member; the member's change turns the others off.
    index->getPlug()->setValueEdited(2);
    deliver();
    EXPECT_EQ(switches.states(), (std::vector<int32>{0, 0, 1}));
    switches.values[0]->setValue(1);
    deliver();
    EXPECT_EQ(switches.states(), (std::vector<int32>{1, 0, 0}));
    EXPECT_EQ(index->getValue(), 0);
    // A member turned off by code changes nothing else.
    switches.values[0]->setValue(0);
    deliver();
    EXPECT_EQ(switches.states(), (std::vector<int32>{0, 0, 0}));
    EXPECT_EQ(index->getValue(), 0);

    URadioValueGroup named;
    named.addValue(switches.values[0], u"Left");
    EXPECT_EQ(String(named.getIndexValue()->getString(0)), String(u"Left"));
}
