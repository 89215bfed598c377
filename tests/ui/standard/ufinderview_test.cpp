// The finder panel, dialog and window over a test finder: the panel's layout and states on the
// main thread and on the search thread, the criterion menu, the start at once, the window that
// waits for its search before it closes and keeps its geometry within bounds, and the dialog's
// Accept and Close.
#include "sequencer/ui/standard/ufinderview.h"

#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/containers/cmstring.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/controls/lists/umatrixview.h"
#include "sequencer/ui/dialogs/uframe.h"
#include "sequencer/ui/standard/cmregularexpression.h"
#include "sequencer/ui/standard/ufinderdialog.h"
#include "sequencer/ui/standard/ufinderwindow.h"
#include "sequencer/ui/standard/uobjectfilter.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/views/ulabel.h"
#include "sequencer/ui/window/popups/uoptionmenu.h"
#include "sequencer/win/urect.h"
#include "tests/support/text.h"
#include "tests/support/threadsrefused.h"
#include "tests/support/ui/fakewindowsystem.h"
#include "tests/support/ui/scopeddefaultscheme.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string panelNameOf(CmObject* object) {
    return utf8(static_cast<CmString*>(object)->getString());
}

// Names matching a wildcard pattern; with a view of its own when asked; notes the search states.
class PanelNameFilter : public UObjectFilter {
public:
    PanelNameFilter(const char16* pattern, const char16* title, bool withView)
        : expression(pattern), title(title), withView(withView) {}
    bool matches(CmObject* candidate) override {
        return expression.matches(static_cast<CmString*>(candidate)->getString().text16());
    }
    const char16* getTitle() override { return title; }
    UView* createView() override {
        return withView ? new UView(URect(FRect(0, 0, 120, 40)), u"criterion") : nullptr;
    }
    void searchStateChanged(UView*, bool finished) override {
        states.push_back(finished ? "finished" : "started");
    }

    CmRegularExpression expression;
    const char16* title;
    bool withView;
    std::vector<std::string> states;
};

// Walks its names; endless while asked to be (until a stop), with a slow end of search.
class PanelFinder : public UFinder {
public:
    PanelFinder() {
        results->setOwnership(CmContainer::kSharing);
        for (const char16* text : {u"Kick_01.wav", u"Snare_01.wav", u"Kick_02.wav", u"notes.txt"})
            names.push_back(SharedPtr<CmString>::adopt(new CmString(text)));
    }
    void addCriterion(PanelNameFilter* filter) { filters->append(filter); }
    void beginSearch(UObjectFilter*) override {
        next = 0;
        ended = false;
    }
    CmObject* nextCandidate() override {
        if (onCandidate) onCandidate();
        if (endless) {
            looping = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return names[next++ % names.size()].get();
        }
        return next < names.size() ? names[next++].get() : nullptr;
    }
    void endSearch() override {
        // Long enough that a window that did not wait would be gone before it ends.
        if (endless) std::this_thread::sleep_for(std::chrono::milliseconds(30));
        ended = true;
    }
    const char16* getDisplayText(CmObject* result) override {
        return static_cast<CmString*>(result)->getString().text16();
    }

    std::vector<SharedPtr<CmString>> names;
    size_t next = 0;
    bool endless = false;
    // Run before each candidate: what the user does while the search runs on the main thread.
    std::function<void()> onCandidate;
    std::atomic<bool> looping{false};
    std::atomic<bool> ended{false};
};

std::vector<std::string> panelResults(UFinder& finder) {
    std::vector<std::string> out;
    UFinder::ResultsLock lock(finder);
    for (int32 i = 0; i < finder.getResults().count(); ++i)
        out.push_back(panelNameOf(finder.getResults().at(i)));
    return out;
}

void deliverMessages() {
    if (FMessenger* messenger = FMessenger::instance()) messenger->dispatchMessages();
}

// Delivers messages until the panel's search has ended (at most a few seconds).
bool deliverUntilIdle(UFinderView& panel) {
    for (int32 i = 0; i < 5000 && panel.isRunning(); ++i) {
        deliverMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    deliverMessages();
    return !panel.isRunning();
}

class FinderPanel : public ::testing::Test {
protected:
    void SetUp() override { finder = new PanelFinder; }
    void TearDown() override { finder->release(); }
    PanelNameFilter* criterion(const char16* pattern, const char16* title, bool withView = true) {
        auto* filter = new PanelNameFilter(pattern, title, withView);
        finder->addCriterion(filter);
        return filter;
    }
    UFinderView* panel(int32 flags) { return new UFinderView(URect(FRect(0, 0, 400, 300)), finder, flags); }

    FakeWindowSystem windows;
    ScopedDefaultScheme scheme;
    PanelFinder* finder = nullptr;
};

TEST_F(FinderPanel, layoutFollowsTheCriteria) {
    const struct {
        std::vector<bool> views;
        bool menu;
        bool viewInFrame;
    } cases[] = {
        {{true}, false, true},
        {{true, false}, true, true},
        {{false}, false, false},
    };
    for (const auto& c : cases) {
        finder->getFilters().removeAll();
        for (bool withView : c.views) criterion(u"*", u"Name", withView);
        UFinderView* view = panel(0);
        EXPECT_EQ(view->getCriterionMenu() != nullptr, c.menu);
        ASSERT_NE(view->getCriterionFrame(), nullptr);
        UView* shown = view->getCriterionFrame()->getFirstSubView();
        EXPECT_EQ(shown != nullptr, c.viewInFrame);
        if (c.viewInFrame) {
            EXPECT_EQ(shown, view->getCriterionView(0));
        }
        EXPECT_TRUE(view->isStartEnabled());
        EXPECT_FALSE(view->isStopEnabled()) << "Stop is disabled while no search runs";
        EXPECT_NE(view->getResultTable(), nullptr);
        EXPECT_NE(view->getStartButton(), nullptr);
        EXPECT_EQ(finder->getPanel(), view);
        view->release();
        EXPECT_EQ(finder->getPanel(), nullptr) << "the panel leaves the finder when it goes";
    }
}

TEST_F(FinderPanel, searchesOnTheMainThreadInsideTheStartHandler) {
    PanelNameFilter* kicks = criterion(u"Kick_*", u"Kicks");
    UFinderView* view = panel(UFinderView::kShowLocation);
    ASSERT_NE(view->getLocationLabel(), nullptr);
    view->pressStart();
    EXPECT_EQ(panelResults(*finder), (std::vector<std::string>{"Kick_01.wav", "Kick_02.wav"}));
    EXPECT_EQ(kicks->states, (std::vector<std::string>{"started", "finished"}));
    EXPECT_EQ(view->getResultTable()->getRowCount(), 2);
    EXPECT_EQ(utf8(view->getLocationLabel()->getName()), "2 file(s) found");
    EXPECT_TRUE(view->isStartEnabled());
    EXPECT_FALSE(view->isStopEnabled());
    view->release();
}

TEST_F(FinderPanel, theSecondCriterionWithoutViewEmptiesTheFrameAndIsSearched) {
    criterion(u"Kick_*", u"Kicks", true);
    criterion(u"*.txt", u"Texts", false);
    UFinderView* view = panel(0);
    view->getCriterionMenu()->getValue()->setValueWith(1, true);
    EXPECT_EQ(view->getCurrentCriterionIndex(), 1);
    EXPECT_EQ(view->getCriterionFrame()->getFirstSubView(), nullptr);
    view->pressStart();
    EXPECT_EQ(panelResults(*finder), std::vector<std::string>{"notes.txt"});
    view->getCriterionMenu()->getValue()->setValueWith(0, true);
    EXPECT_EQ(view->getCriterionFrame()->getFirstSubView(), view->getCriterionView(0))
        << "the first view is back";
    view->release();
}

TEST_F(FinderPanel, aThreadedSearchReportsOnlyThroughMessages) {
    criterion(u"Kick_*", u"Kicks");
    finder->setThreaded();
    UFinderView* view = panel(0);
    view->pressStart();
    EXPECT_FALSE(view->isStartEnabled()) << "searching";
    EXPECT_TRUE(view->isStopEnabled());
    EXPECT_TRUE(view->isRunning());
    view->pressStart();
    ASSERT_TRUE(deliverUntilIdle(*view));
    EXPECT_EQ(panelResults(*finder), (std::vector<std::string>{"Kick_01.wav", "Kick_02.wav"}))
        << "one search at a time";
    EXPECT_EQ(view->getResultTable()->getRowCount(), 2) << "from the posted updates";
    EXPECT_TRUE(view->isStartEnabled());
    EXPECT_FALSE(view->isStopEnabled());
    view->release();
}

TEST_F(FinderPanel, theSearchThreadHoldsThePanelAndTheFinderWhileItRuns) {
    criterion(u"*", u"All");
    finder->endless = true;
    finder->setThreaded();
    UFinderView* view = panel(0);
    const int32 finderRefs = finder->getRefCount();
    view->pressStart();
    while (!finder->looping) std::this_thread::yield();
    EXPECT_EQ(finder->getRefCount(), finderRefs + 1);
    // The stop button asks the loop to end; "MsgFindFinished" then ends the search.
    view->getStopValue()->setValueWith(1, true);
    ASSERT_TRUE(deliverUntilIdle(*view));
    EXPECT_TRUE(finder->ended);
    EXPECT_EQ(finder->getRefCount(), finderRefs) << "the thread let go";
    view->release();
}

// A search thread that the system cannot make ends the search as one that found nothing, through
// its finish message: the panel does not stay running, a wait for its end returns, and the next
// search runs.
TEST_F(FinderPanel, aSearchThreadThatCannotBeMadeEndsTheSearch) {
    criterion(u"Kick_*", u"Kicks");
    finder->setThreaded();
    UFinderView* view = panel(0);
    const int32 finderRefs = finder->getRefCount();
    const int32 panelRefs = view->getRefCount();
    {
        ThreadsRefused refused;
        ASSERT_TRUE(refused.isHeld());
        view->pressStart();
    }
    ASSERT_TRUE(deliverUntilIdle(*view));
    EXPECT_TRUE(view->isStartEnabled());
    EXPECT_FALSE(view->isStopEnabled());
    EXPECT_TRUE(panelResults(*finder).empty());
    EXPECT_EQ(finder->getRefCount(), finderRefs);
    EXPECT_EQ(view->getRefCount(), panelRefs);
    // The wait of a closing window, with the message not delivered, returns too.
    {
        ThreadsRefused refused;
        view->pressStart();
    }
    view->waitForSearchEnd();
    EXPECT_FALSE(view->isRunning());
    deliverMessages();
    view->pressStart();
    ASSERT_TRUE(deliverUntilIdle(*view));
    EXPECT_EQ(panelResults(*finder), (std::vector<std::string>{"Kick_01.wav", "Kick_02.wav"}));
    view->release();
}

TEST_F(FinderPanel, flagOneStartsTheSearchOneCycleAfterConstruction) {
    criterion(u"Kick_*", u"Kicks");
    UFinderView* view = panel(UFinderView::kStartAtOnce);
    EXPECT_TRUE(panelResults(*finder).empty());
    deliverMessages();
    EXPECT_TRUE(panelResults(*finder).empty()) << "delayed by one cycle";
    deliverMessages();
    EXPECT_EQ(panelResults(*finder).size(), 2u);
    view->release();
}

// Closing the window during a threaded search used to free the panel that the search thread
// still called; now the close waits for the search to end.
TEST_F(FinderPanel, closingTheWindowDuringAThreadedSearchWaitsForIt) {
    criterion(u"*", u"All");
    finder->endless = true;
    // Also when the message that the search ended cannot be delivered yet.
    for (bool suspended : {false, true}) {
        finder->looping = false;
        UFinderWindow* window = finder->openWindow(u"Find", UFinderView::kThreadedSearch);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(finder->isThreaded());
        window->getPanel()->pressStart();
        while (!finder->looping) std::this_thread::yield();
        FMessenger* messenger = FMessenger::instance();
        ASSERT_NE(messenger, nullptr);
        const bool before = messenger->setSuspended(suspended);
        window->close();
        EXPECT_TRUE(finder->ended) << "the search ended before the window went; suspended " << suspended;
        messenger->setSuspended(before);
        deliverMessages();
        EXPECT_EQ(finder->getPanel(), nullptr);
    }
}

// The end of a search that a wait has already settled arrives later (its message could not be
// delivered then): it neither tells the criterion a second time nor ends the next search.
TEST_F(FinderPanel, aLateEndOfAnEarlierSearchLeavesTheNextOneRunning) {
    PanelNameFilter* all = criterion(u"*", u"All");
    finder->endless = true;
    UFinderWindow* window = finder->openWindow(u"Find", UFinderView::kThreadedSearch);
    ASSERT_NE(window, nullptr);
    UFinderView* view = window->getPanel();
    view->addRef(); // looked at after the window has gone
    FMessenger* messenger = FMessenger::instance();
    ASSERT_NE(messenger, nullptr);
    const bool before = messenger->setSuspended(true);
    view->pressStart();
    while (!finder->looping) std::this_thread::yield();
    view->waitForSearchEnd();
    ASSERT_FALSE(view->isRunning());
    EXPECT_EQ(all->states, (std::vector<std::string>{"started", "finished"}));
    finder->looping = false;
    view->pressStart();
    while (!finder->looping) std::this_thread::yield();
    messenger->setSuspended(before);
    deliverMessages();
    EXPECT_TRUE(view->isRunning()) << "the earlier search's end stopped this one";
    EXPECT_FALSE(view->isStartEnabled());
    EXPECT_EQ(all->states, (std::vector<std::string>{"started", "finished", "started"}));
    window->close();
    EXPECT_FALSE(view->isRunning());
    EXPECT_EQ(all->states, (std::vector<std::string>{"started", "finished", "started", "finished"}));
    deliverMessages();
    view->release();
}

// Closes a window when its message arrives and notes whether the finder still had its panel then.
class PanelWindowCloser : public CmObject {
public:
    explicit PanelWindowCloser(UFinderWindow* window, UFinder* finder) : window(window), finder(finder) {}
    int32 handleMessage(FMessage*) override {
        window->close();
        panelAfterClose = finder->getPanel() != nullptr;
        return 1;
    }
    UFinderWindow* window;
    UFinder* finder;
    bool panelAfterClose = false;
};

// A second close while the first one still waits for the search (the user clicks the close
// box again) used to close and free the window under the waiting close; now it waits with it.
TEST_F(FinderPanel, aSecondCloseDuringTheWaitLeavesTheWindowToTheFirst) {
    criterion(u"*", u"All");
    finder->endless = true;
    UFinderWindow* window = finder->openWindow(u"Find", UFinderView::kThreadedSearch);
    ASSERT_NE(window, nullptr);
    window->getPanel()->pressStart();
    while (!finder->looping) std::this_thread::yield();
    auto* closer = new PanelWindowCloser(window, finder);
    FMessenger* messenger = FMessenger::instance();
    ASSERT_NE(messenger, nullptr);
    messenger->postMessage(static_cast<FObject*>(closer), new FMessage("CloseAgain"));
    window->close();
    EXPECT_TRUE(closer->panelAfterClose) << "the second close took the window away during the wait";
    EXPECT_TRUE(finder->ended);
    deliverMessages();
    EXPECT_EQ(finder->getPanel(), nullptr) << "the window is gone once the first close is done";
    closer->release();
}

TEST_F(FinderPanel, returnInTheWindowStartsOnlyWhileStartIsEnabled) {
    criterion(u"Kick_*", u"Kicks");
    UFinderWindow* window = finder->openWindow(u"Find", 0);
    ASSERT_NE(window, nullptr);
    UFinderView* view = window->getPanel();
    view->prepareSearch();
    EXPECT_FALSE(window->onKeyDown(UKeyCode(0, UKeyCode::kReturn, 0))) << "Start is disabled";
    EXPECT_TRUE(panelResults(*finder).empty());
    view->finishSearch();
    EXPECT_TRUE(window->onKeyDown(UKeyCode(0, UKeyCode::kEnter, 0)));
    EXPECT_EQ(panelResults(*finder).size(), 2u);
    window->close();
}

TEST_F(FinderPanel, aFinderWithoutCriteriaHasNoWindow) {
    EXPECT_EQ(finder->openWindow(u"Find", 0), nullptr);
}

TEST_F(FinderPanel, theWindowKeepsItsGeometryPerFinderClassWithinBounds) {
    criterion(u"*", u"All");
    FDefaultPool* pool = FDefaultPool::instance();
    ASSERT_NE(pool, nullptr);
    pool->removeDefaults(finder->getClassName());
    UFinderWindow* first = finder->openWindow(u"Find", 0);
    UPoint minimum;
    first->getSize(minimum);
    first->setSize(UPoint(minimum.x + 40, minimum.y + 30));
    first->setPosition(UPoint(210, 120));
    first->close();
    UFinderWindow* again = finder->openWindow(u"Find", 0);
    UPoint size, position;
    again->getSize(size);
    again->getPosition(position);
    EXPECT_EQ(size.x, minimum.x + 40);
    EXPECT_EQ(size.y, minimum.y + 30);
    EXPECT_EQ(position.x, 210);
    EXPECT_EQ(position.y, 120);
    again->close();

    // What the settings file holds is outside data.
    const struct {
        UPoint stored;
        UPoint expected;
    } sizes[] = {
        {UPoint(5000, 90000), UPoint(1000, 1000)},
        {UPoint(-5, -7), UPoint(300, 200)},
        {UPoint(500, 400), UPoint(500, 400)},
    };
    for (const auto& c : sizes) {
        UPoint bounded(c.stored);
        UFinderWindow::boundSize(bounded, 300, 200);
        EXPECT_EQ(bounded.x, c.expected.x);
        EXPECT_EQ(bounded.y, c.expected.y);
    }
    const struct {
        UPoint stored;
        UPoint expected;
    } locations[] = {
        {UPoint(-40000, 2000000000), UPoint(0, 1023)},
        {UPoint(100, 100), UPoint(100, 100)},
        {UPoint(99999, -3), UPoint(1279, 0)},
    };
    for (const auto& c : locations) {
        UPoint bounded(c.stored);
        UFinderWindow::boundLocation(bounded, URect(FRect(0, 0, 1280, 1024)));
        EXPECT_EQ(bounded.x, c.expected.x);
        EXPECT_EQ(bounded.y, c.expected.y);
    }

    // Stored values out of bounds, and an object of another class, are not taken as they are.
    pool->setObject(finder->getClassName(), UFinderWindow::kSizeKey, new UPoint(7000, 7000), 0);
    pool->setObject(finder->getClassName(), UFinderWindow::kLocationKey, new CmString(u"not a point"), 0);
    UFinderWindow* forged = finder->openWindow(u"Find", 0);
    forged->getSize(size);
    forged->getPosition(position);
    EXPECT_LE(size.x, UFinderWindow::kMaxWidth);
    EXPECT_LE(size.y, UFinderWindow::kMaxHeight);
    EXPECT_GE(position.x, 0);
    forged->close();
    pool->removeDefaults(finder->getClassName());
}

TEST_F(FinderPanel, theDialogAcceptsOnlyWithResultsAndCloseDiscardsThem) {
    criterion(u"Kick_*", u"Kicks");
    auto* dialog = new UFinderDialog(finder, 0, u"Find");
    EXPECT_FALSE(dialog->isAcceptEnabled());
    dialog->notify(dialog->getAcceptValue(), 1);
    EXPECT_FALSE(dialog->hasEnded()) << "Accept with no results does nothing";

    dialog->getPanel()->pressStart();
    dialog->notify(finder, UFinder::kResultsChanged);
    EXPECT_TRUE(dialog->isAcceptEnabled());
    dialog->notify(dialog->getCloseValue(), 1);
    EXPECT_TRUE(dialog->hasEnded());
    EXPECT_EQ(finder->countResults(), 0) << "Close discards the results";
    dialog->release();

    auto* accepting = new UFinderDialog(finder, 0, u"Find");
    accepting->getPanel()->pressStart();
    accepting->getAcceptValue()->setValueWith(1, true);
    EXPECT_TRUE(accepting->hasEnded());
    EXPECT_EQ(accepting->getDialogResult(), 1);
    EXPECT_EQ(finder->countResults(), 2) << "Accept keeps them for the caller";
    accepting->release();
}

TEST_F(FinderPanel, theDialogCannotCloseWhileASearchRuns) {
    criterion(u"*", u"All");
    finder->endless = true;
    finder->setThreaded();
    auto* dialog = new UFinderDialog(finder, 0, u"Find");
    dialog->getPanel()->pressStart();
    while (!finder->looping) std::this_thread::yield();
    EXPECT_FALSE(dialog->canClose());
    // Close waits for the search to end, then closes.
    dialog->notify(dialog->getCloseValue(), 1);
    EXPECT_TRUE(finder->ended);
    EXPECT_TRUE(dialog->hasEnded());
    EXPECT_TRUE(dialog->canClose());
    dialog->release();
}

TEST_F(FinderPanel, runDialogMakesTheFinderThreadedOnAskingAndAnswersNothingWithoutASelection) {
    criterion(u"Kick_*", u"Kicks");
    EXPECT_EQ(finder->runDialog(u"Find", 0), nullptr);
    EXPECT_FALSE(finder->isThreaded());
    EXPECT_EQ(finder->getPanel(), nullptr) << "the dialog and its panel are gone";
    EXPECT_EQ(finder->runDialog(u"Find", UFinderView::kThreadedSearch), nullptr);
    EXPECT_TRUE(finder->isThreaded());
    EXPECT_EQ(finder->getPanel(), nullptr);
}

// During a search on the main thread a press of Accept or Close arrives from inside the Start
// handler: it asks the search to stop, posts itself again and acts once the handler returned.
TEST_F(FinderPanel, acceptOrCloseDuringASearchOnTheMainThreadActAfterIt) {
    const struct {
        bool accept;
        int32 result;
        int32 resultsAfter;
    } cases[] = {{true, 1, 1}, {false, -1, 0}};
    for (const auto& c : cases) {
        finder->getFilters().removeAll();
        criterion(u"Kick_*", u"Kicks");
        auto* dialog = new UFinderDialog(finder, 0, u"Find");
        // The press comes while the first result is being tested, as the table's events are
        // processed between candidates.
        bool pressed = false;
        auto press = [&] {
            if (pressed || finder->countResults() == 0) return;
            pressed = true;
            dialog->notify(c.accept ? dialog->getAcceptValue() : dialog->getCloseValue(), 1);
            EXPECT_FALSE(dialog->hasEnded()) << "not inside the Start handler";
            EXPECT_TRUE(finder->isStopRequested());
        };
        finder->onCandidate = press;
        dialog->getPanel()->pressStart();
        finder->onCandidate = nullptr;
        EXPECT_EQ(panelResults(*finder).size(), 1u) << "the search stopped after the current candidate";
        EXPECT_FALSE(dialog->hasEnded());
        deliverMessages();
        deliverMessages();
        EXPECT_TRUE(dialog->hasEnded());
        EXPECT_EQ(dialog->getDialogResult(), c.result);
        EXPECT_EQ(finder->countResults(), c.resultsAfter);
        dialog->release();
    }
}

} // namespace
