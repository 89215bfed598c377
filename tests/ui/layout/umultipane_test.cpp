// The tab container: one pane shown at a time, chosen by tab clicks, Ctrl+Tab, code or its value;
// the value following as the user's edit; each pane told when it becomes active; hidden panes
// following size changes; and the removal of panes, the active one included.
#include "sequencer/ui/layout/umultipane.h"

#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/values/uintvalue.h"
#include "tests/support/text.h"
#include "tests/ui/views/viewfixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A pane that notes the "SetActivePane" messages it hears, as "index" or "index attach".
class NotedPane : public UView {
public:
    NotedPane(const char16* name, const FRect& frame) : UView(URect(frame), name) {}
    int32 handleMessage(FMessage* message) override {
        if (message && message->isMessage(UMultiPane::kSetActivePaneMessage)) {
            std::string line = std::to_string(message->getInt(UMultiPane::kIndexAttribute));
            if (message->hasAttribute(UMultiPane::kOnAttachAttribute)) line += " attach";
            heard.push_back(line);
            return 1;
        }
        return UView::handleMessage(message);
    }
    std::vector<std::string> heard;
};

// A value that counts the edits reported to it.
class PaneEditCountingValue : public UIntValue {
public:
    PaneEditCountingValue() : UIntValue(0, 0) {}
    void valueEdited() override {
        ++edits;
        UIntValue::valueEdited();
    }
    int32 edits = 0;
};

class MultiPaneTest : public ViewTreeTest {
protected:
    // A view with tabs at the bottom (tab width 40) in the window and panes named A, B, C, ...
    UMultiPane* make(int32 panes, int32 style = UMultiPane::kTabsBottom, bool inWindow = true) {
        view = new UMultiPane(URect(FRect(0, 0, 200, 150)), style);
        view->setFixedTabWidth(40);
        if (inWindow) {
            EXPECT_TRUE(window->addSubView(view));
        }
        const char16* names[] = {u"A", u"B", u"C", u"D", u"E"};
        for (int32 i = 0; i < panes; ++i) {
            auto* pane = new NotedPane(names[i], FRect(0, 0, 200, 128));
            pane->setAttach(UView::kAttachAll);
            this->panes.push_back(pane);
            view->addSubView(pane);
        }
        return view;
    }
    UView* shown() const { return view->countSubViews() == 1 ? view->getFirstSubView() : nullptr; }
    static void deliver() { UpdateHandler::instance(true)->deliverDeferedChanges(nullptr); }

    UMultiPane* view = nullptr;
    std::vector<NotedPane*> panes;
};

} // namespace

TEST_F(MultiPaneTest, removingAPaneKeepsWhatIsShownConsistent) {
    struct Case {
        const char* what;
        int32 count;
        int32 active;    // before
        int32 removed;   // index of the pane removed
        int32 after;     // active index after
        int32 shownPane; // index (before the removal) of the pane shown after; -1 none
    };
    const Case cases[] = {
        {"the active middle pane: the first remaining one shows", 3, 1, 1, 0, 0},
        {"the active first pane: the next one shows as the first", 3, 0, 0, 0, 1},
        {"the active last pane", 3, 2, 2, 0, 0},
        {"the only pane: nothing shows", 1, 0, 0, -1, -1},
        {"a pane before the active one: the active pane stays", 3, 2, 0, 1, 2},
        {"a pane after the active one", 3, 0, 2, 0, 0},
    };
    for (const Case& c : cases) {
        panes.clear();
        UMultiPane* tabs = make(c.count);
        auto* value = new PaneEditCountingValue;
        tabs->setPaneValue(value);
        tabs->setActivePane(c.active);
        ASSERT_EQ(shown(), panes[size_t(c.active)]) << c.what;
        NotedPane* removed = panes[size_t(c.removed)];
        const int32 edits = value->edits;
        ASSERT_TRUE(tabs->removeSubView(removed)) << c.what;
        EXPECT_EQ(tabs->countPanes(), c.count - 1) << c.what;
        EXPECT_EQ(removed->getParent(), nullptr) << c.what << ": the removed pane is shown no more";
        EXPECT_EQ(tabs->getActivePane(), c.after) << c.what;
        EXPECT_EQ(shown(), c.shownPane < 0 ? nullptr : panes[size_t(c.shownPane)]) << c.what;
        if (c.after >= 0) {
            EXPECT_EQ(value->getValue(), c.after) << c.what << ": the value follows";
        }
        if (c.after >= 0 && c.after != c.active) {
            EXPECT_GT(value->edits, edits) << c.what << ": as the user's edit";
        }
        EXPECT_FALSE(tabs->removeSubView(removed)) << c.what << ": no pane any more";
        removed->release();
        window->removeAllSubViews();
        deliver();
        value->release();
    }
}

TEST_F(MultiPaneTest, ctrlTabStepsThroughThePanesBothWays) {
    make(4);
    view->setActivePane(3);
    const UKeyCode ctrlTab(0, UKeyCode::kTab, UKeyCode::kControl);
    const UKeyCode ctrlShiftTab(0, UKeyCode::kTab, UKeyCode::kControl | UKeyCode::kShift);
    EXPECT_TRUE(view->onKeyDown(ctrlTab));
    EXPECT_EQ(view->getActivePane(), 0) << "past the last comes the first";
    EXPECT_TRUE(view->onKeyDown(ctrlShiftTab));
    EXPECT_EQ(view->getActivePane(), 3) << "before the first comes the last";
    EXPECT_TRUE(view->onKeyDown(ctrlShiftTab));
    EXPECT_EQ(view->getActivePane(), 2);
    EXPECT_EQ(shown(), panes[2]);
    EXPECT_FALSE(view->onKeyDown(UKeyCode(0, UKeyCode::kTab, 0))) << "a plain Tab is not the view's";
}

TEST_F(MultiPaneTest, ctrlTabCountsFromTheActiveIndexAsItIs) {
    const uint8 ctrl = UKeyCode::kControl;
    const uint8 ctrlShift = UKeyCode::kControl | UKeyCode::kShift;
    struct Case {
        const char* what;
        int32 count;
        int32 active; // -1: none active yet
        uint8 modifiers;
        bool taken;
        int32 after;
    };
    const Case cases[] = {
        {"none active: Ctrl+Tab gives the first", 4, -1, ctrl, true, 0},
        {"none active: Ctrl+Shift+Tab steps back from -1", 4, -1, ctrlShift, true, 2},
        {"none active, one pane, back", 1, -1, ctrlShift, true, 0},
        {"past the last", 4, 3, ctrl, true, 0},
        {"before the first", 4, 0, ctrlShift, true, 3},
        {"an index beyond the panes wraps into them", 4, 9, ctrl, true, 2},
        {"Alt as well is not the view's", 4, 1, uint8(ctrl | UKeyCode::kAlternate), false, 1},
        {"Meta as well is not the view's", 4, 1, uint8(ctrl | UKeyCode::kMeta), false, 1},
        {"no panes", 0, -1, ctrl, false, -1},
    };
    for (const Case& c : cases) {
        panes.clear();
        make(c.count, UMultiPane::kTabsBottom | UMultiPane::kRespectValue);
        if (c.active >= 0) view->setActivePane(c.active);
        ASSERT_EQ(view->getActivePane(), c.active) << c.what;
        EXPECT_EQ(view->onKeyDown(UKeyCode(0, UKeyCode::kTab, c.modifiers)), c.taken) << c.what;
        EXPECT_EQ(view->getActivePane(), c.after) << c.what;
        if (c.after >= 0 && c.after < c.count) {
            EXPECT_EQ(shown(), panes[size_t(c.after)]) << c.what;
        }
        window->removeAllSubViews();
        deliver();
    }
}

TEST_F(MultiPaneTest, eachPaneHearsWhenItBecomesActiveAndAnIndexBeyondClearsTheView) {
    make(3);
    EXPECT_EQ(view->getActivePane(), 0) << "the first pane added becomes active";
    EXPECT_EQ(panes[0]->heard, std::vector<std::string>{"0"});
    view->setActivePane(2);
    EXPECT_EQ(panes[2]->heard, std::vector<std::string>{"2"});
    view->setActivePane(2);
    EXPECT_EQ(panes[2]->heard.size(), 1u) << "the same index changes nothing";
    view->setActivePane(7);
    EXPECT_EQ(view->countSubViews(), 0) << "no pane there: nothing shows";
    EXPECT_EQ(view->getActivePane(), 7) << "the index is kept";
    EXPECT_EQ(view->countPanes(), 3) << "the panes stay";
}

TEST_F(MultiPaneTest, theValueDrivesThePaneAndTabClicksSetItAsTheUsersEdit) {
    make(3);
    auto* value = new PaneEditCountingValue;
    view->setPaneValue(value);
    EXPECT_EQ(value->getMax(), 2) << "the range holds every pane";
    value->setValue(2);
    deliver();
    EXPECT_EQ(view->getActivePane(), 2);
    EXPECT_EQ(shown(), panes[2]);

    // Tabs at the bottom: the row is the last 20 pixels, from 6, 40 wide each.
    const FRect second = view->getTabRect(1);
    EXPECT_EQ(second, FRect(46, 130, 86, 150));
    const int32 edits = value->edits;
    EXPECT_TRUE(view->onFrameMouseDown(UPoint(50, 140)));
    EXPECT_EQ(view->getActivePane(), 1);
    EXPECT_EQ(value->getValue(), 1);
    EXPECT_EQ(value->edits, edits + 1) << "the controller hears of the click";
    EXPECT_FALSE(view->onFrameMouseDown(UPoint(190, 140))) << "right of the last tab";

    value->plugSetEnabled(false);
    EXPECT_TRUE(view->onFrameMouseDown(UPoint(10, 140))) << "a disabled value swallows the click";
    EXPECT_EQ(view->getActivePane(), 1);
    window->removeAllSubViews();
    deliver();
    value->release();
}

TEST_F(MultiPaneTest, theClientAreaLeavesRoomForTheTabs) {
    struct Case {
        int32 style;
        FRect client;
    };
    const Case cases[] = {
        {UMultiPane::kTabsTop, FRect(0, 22, 200, 150)},
        {UMultiPane::kTabsBottom, FRect(0, 0, 200, 128)},
        {0, FRect(0, 0, 200, 150)},
    };
    for (const Case& c : cases) {
        UMultiPane tabs(URect(FRect(0, 0, 200, 150)), c.style);
        EXPECT_EQ(tabs.getClientRect().rect, c.client) << c.style;
    }
}

TEST_F(MultiPaneTest, hiddenPanesFollowSizeChangesToo) {
    make(3);
    view->setActivePane(1);
    view->setSize(URect(FRect(0, 0, 240, 190)), false);
    for (NotedPane* pane : panes)
        EXPECT_EQ(pane->getFrameRect().rect, FRect(0, 0, 240, 168)) << text8(pane->getName());
}

TEST_F(MultiPaneTest, withRespectValueTheValueChoosesThePaneOnAttaching) {
    make(3, UMultiPane::kTabsBottom | UMultiPane::kRespectValue, false);
    EXPECT_EQ(view->getActivePane(), -1) << "nothing active before attaching";
    auto* value = new UIntValue(0, 5);
    value->setValue(2);
    view->setPaneValue(value);
    ASSERT_TRUE(window->addSubView(view));
    EXPECT_EQ(view->getActivePane(), 2);
    EXPECT_EQ(panes[2]->heard, (std::vector<std::string>{"2", "2 attach"}));
    UMultiPane copy(*view);
    EXPECT_EQ(copy.countPanes(), 3);
    EXPECT_EQ(copy.getPaneValue(), value);
    EXPECT_EQ(panes[0]->getRefCount(), 2) << "the copy holds its own reference on each pane";
    window->removeAllSubViews();
    deliver();
    value->release();
}

TEST_F(MultiPaneTest, theTabRowLiesAlongItsEdgeAndTheViewFitsItsPanes) {
    struct Case {
        const char* what;
        int32 style;
        FRect row;
    };
    const Case cases[] = {
        {"bottom, framed", UMultiPane::kTabsBottom, FRect(6, 130, 188, 150)},
        {"top, framed", UMultiPane::kTabsTop, FRect(6, 0, 188, 20)},
        {"bottom, no frame", UMultiPane::kTabsBottom | UMultiPane::kHideFrame, FRect(0, 130, 200, 150)},
    };
    for (const Case& c : cases) {
        panes.clear();
        make(3, c.style);
        EXPECT_EQ(view->getTabRow(), c.row) << c.what;
        EXPECT_EQ(view->getTabRect(2), FRect(c.row.left + 80, c.row.top, c.row.left + 120, c.row.bottom))
            << c.what;
        window->removeAllSubViews();
    }
    // Fitting the panes: the widest pane and the tabs below it.
    panes.clear();
    make(2);
    panes[1]->setSize(URect(FRect(0, 0, 260, 100)), false);
    view->sizeToContent(0, 0);
    EXPECT_EQ(view->getFrameRect().rect, FRect(0, 0, 260, 150)) << "the widest pane's width, its own height";
}
