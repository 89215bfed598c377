// The rack of expandable panels: which panels it lists, how their open states are stored with
// the window's view states and come back, how the panels find it and how their toggles reach
// its value.
#include "sequencer/ui/views/urackview.h"

#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/layout/uexpandview.h"
#include "sequencer/ui/values/uintvalue.h"
#include "tests/ui/views/viewfixture.h"

#include <gtest/gtest.h>

namespace {

// A value that counts the edits reported to it.
class EditCountingValue : public UIntValue {
public:
    EditCountingValue() : UIntValue(0, 10) {}
    void valueEdited() override {
        ++edits;
        UIntValue::valueEdited();
    }
    int32 edits = 0;
};

class RackViewTest : public ViewTreeTest {
protected:
    // A column rack in the window with three 60-high panels "A", "B" and "C", all open.
    URackView* makeRack(UValue* value = nullptr) {
        auto* rack = new URackView(URect(FRect(0, 0, 200, 200)), 0, value);
        EXPECT_TRUE(window->addSubView(rack));
        for (const char16* name : {u"A", u"B", u"C"}) {
            auto* panel = new UExpandView(URect(FRect(0, 0, 200, 60)), name, name, true);
            EXPECT_TRUE(rack->addSubView(panel));
            panels.push_back(panel);
        }
        return rack;
    }
    std::vector<UExpandView*> panels;
};

} // namespace

TEST_F(RackViewTest, listsEachExpandViewOnceAndOtherViewsNot) {
    URackView* rack = makeRack();
    EXPECT_EQ(rack->countExpandViews(), 3);
    rack->addSubView(new TestView("plain", FRect(0, 0, 200, 20)));
    EXPECT_EQ(rack->countExpandViews(), 3) << "a view that is no expand view is not listed";
    EXPECT_EQ(rack->countSubViews(), 4);
    EXPECT_EQ(rack->getSubViewAt(3)->getFrameRect().rect.top, 180) << "but it is laid out below the panels";
    // The same panel added again (taken out first, as the view base refuses a child twice).
    UExpandView* b = panels[1];
    b->addRef();
    ASSERT_TRUE(rack->removeSubView(b));
    b->release();
    ASSERT_TRUE(rack->addSubView(b));
    EXPECT_EQ(rack->countExpandViews(), 3) << "listed once";
    EXPECT_EQ(rack->getExpandView(1), b);
    EXPECT_EQ(rack->getExpandView(3), nullptr);
    EXPECT_TRUE(rack->isTypeOf("URowColumn"));
    EXPECT_TRUE(rack->getFlags() & UView::kPersistent) << "kept with the window's view states";
}

TEST_F(RackViewTest, aDestroyedPanelLeavesTheList) {
    URackView* rack = makeRack();
    UExpandView* b = panels[1];
    ASSERT_TRUE(rack->removeSubView(b));
    b->release();
    EXPECT_EQ(rack->countExpandViews(), 2);
    EXPECT_EQ(rack->getExpandView(1), panels[2]);
    FAttributes state;
    EXPECT_TRUE(rack->storeAttributes(state));
    EXPECT_FALSE(state.contains("B"));
}

TEST_F(RackViewTest, theOpenPanelsAreStoredAndExactlyThoseComeBack) {
    struct Case {
        const char* what;
        bool open[3];      // when stored
        const char* extra; // a state name that is not stored, or null
    };
    const Case cases[] = {
        {"two of three open", {true, false, true}, nullptr},
        {"none open", {false, false, false}, nullptr},
        {"all open", {true, true, true}, nullptr},
    };
    for (const Case& c : cases) {
        window->removeAllSubViews();
        panels.clear();
        URackView* rack = makeRack();
        for (int32 i = 0; i < 3; ++i)
            if (!c.open[i]) panels[size_t(i)]->collapse();
        FAttributes state;
        ASSERT_TRUE(rack->storeAttributes(state));
        for (int32 i = 0; i < 3; ++i) {
            int64 stored = -1;
            ASSERT_TRUE(state.getInt(panels[size_t(i)]->getStateName().text8(), stored)) << c.what;
            EXPECT_EQ(stored, c.open[i] ? 1 : 0) << c.what << " " << i;
        }

        // A second rack, its panels in the opposite states, and one whose name was never stored.
        window->removeAllSubViews();
        panels.clear();
        URackView* again = makeRack();
        auto* newcomer = new UExpandView(URect(FRect(0, 0, 200, 60)), u"D", u"D", true);
        again->addSubView(newcomer);
        for (int32 i = 0; i < 3; ++i)
            if (c.open[i]) panels[size_t(i)]->collapse();
        ASSERT_TRUE(again->restoreAttributes(state)) << c.what;
        int32 top = 0;
        for (int32 i = 0; i < 3; ++i) {
            EXPECT_EQ(panels[size_t(i)]->isExpanded(), c.open[i]) << c.what << " " << i;
            const int32 height = c.open[i] ? 60 : UExpandView::getTitleBarHeight();
            EXPECT_EQ(panels[size_t(i)]->getFrameRect().rect.getHeight(), height) << c.what << " " << i;
            EXPECT_EQ(panels[size_t(i)]->getFrameRect().rect.top, top)
                << c.what << ": the rack laid out again";
            top += height;
        }
        EXPECT_FALSE(newcomer->isExpanded())
            << c.what << ": a panel whose name was not stored comes back closed";
    }
}

TEST_F(RackViewTest, panelsFindTheirRackAndTheirTogglesReachItsValue) {
    auto* value = new EditCountingValue;
    URackView* rack = makeRack(value);
    EXPECT_EQ(rack->getValue(), value);
    EXPECT_EQ(panels[0]->findRack(), rack);
    // Nested deeper, the nearest rack answers.
    auto* holder = new TestView("holder", FRect(0, 0, 200, 40));
    auto* inner = new UExpandView(URect(FRect(0, 0, 200, 30)), u"inner", u"inner", true);
    holder->addSubView(inner);
    rack->addSubView(holder);
    EXPECT_EQ(inner->findRack(), rack);

    // The user closes "B" with a click on its title bar: the value is set to 0 as an edit, also
    // when it already is 0.
    EXPECT_TRUE(panels[1]->onMouseDown(UPoint(5, 5)));
    EXPECT_FALSE(panels[1]->isExpanded());
    EXPECT_EQ(value->edits, 1);
    EXPECT_EQ(value->getValue(), 0);
    EXPECT_EQ(panels[2]->getFrameRect().rect.top, 60 + UExpandView::getTitleBarHeight());
    EXPECT_TRUE(panels[1]->onMouseDown(UPoint(5, 5)));
    EXPECT_TRUE(panels[1]->isExpanded());
    EXPECT_EQ(value->edits, 2);
    EXPECT_FALSE(panels[1]->onMouseDown(UPoint(5, 40))) << "below the title bar the content gets the press";
    EXPECT_EQ(value->edits, 2);
    value->release();

    // A rack without a value answers the toggle and does nothing else.
    window->removeAllSubViews();
    panels.clear();
    URackView* bare = makeRack();
    FMessage changed(UExpandView::kStateChangedMessage);
    EXPECT_EQ(bare->handleMessage(&changed), 1);
    FMessage other("somethingElse");
    EXPECT_EQ(bare->handleMessage(&other), 0);
    FMessage aware(UExpandView::kRackAwareMessage);
    EXPECT_EQ(bare->handleMessage(&aware), 1);
}

TEST_F(RackViewTest, aCopyHasTheListAndItsOwnReferenceOnTheValue) {
    auto* value = new UIntValue(0, 1);
    URackView* rack = makeRack(value);
    const int32 before = value->getRefCount();
    {
        URackView copy(*rack);
        EXPECT_EQ(copy.countExpandViews(), 3);
        EXPECT_EQ(copy.getValue(), value);
        EXPECT_EQ(value->getRefCount(), before + 1);
    }
    EXPECT_EQ(value->getRefCount(), before);
    value->release();
}
