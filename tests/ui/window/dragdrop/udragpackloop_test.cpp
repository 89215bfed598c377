// The drag loop of a drag pack over the views of a window, as the platform drop target drives
// it: the axis held by the constrain modifier or always, the copy decided by the copy modifier,
// outside data always a copy, the drop result, the feedback's show, move and hide, the search
// for a target from the innermost view outwards, and the observers' started and finished pairs.
#include "sequencer/ui/window/dragdrop/udragpack.h"

#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/foundation/containers/cmstring.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/ui/window/dragdrop/memorydatasource.h"
#include "sequencer/ui/window/dragdrop/uglobaldragobserverview.h"
#include "sequencer/ui/window/scroll/uscrollview.h"
#include "sequencer/win/urect.h"
#include "tests/support/ui/fakeeventhandler.h"
#include "tests/support/ui/ucontrollertestclock.h"
#include "tests/support/ui/uwindowfixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// One journal takes the calls of views, feedbacks, observers and listeners, so a single comparison
// also checks their order relative to each other. Tests that loop over cases and compare it must
// clear it for each case.
std::vector<std::string> dragJournal;

// The platform drop target's enter for a drag of ours: it hands the pack its own data again,
// with a reference.
UDragPack* enterWith(UDragPack& pack, UWindow* window) {
    // dragEnter takes over the reference added here. Without it the pack would give up a reference
    // it does not own, and the count of one checked further down for a repeated enter would not
    // hold.
    IDataSource* data = pack.getData();
    if (data) data->addRef();
    return UDragPack::dragEnter(data, window);
}

std::string dragPointText(const UPoint& p) {
    return std::to_string(p.x) + "," + std::to_string(p.y);
}

// A view that records the drag calls it gets with their points and answers as the test says.
class DragTargetView : public UView {
public:
    DragTargetView(const char* label, const FRect& frame) : UView(URect(frame), nullptr), label(label) {}

    // The feedback is handed over during the enter call, before the answer is returned, and just
    // when the view takes the drag. The journal therefore reads "enter" first and "show" after it.
    // A null makeFeedback means a target without any feedback.
    bool onDragEnter(const UPoint& where, UDragPack* drag) override {
        dragJournal.push_back(label + " enter " + dragPointText(where));
        if (makeFeedback && takes) drag->setFeedback(makeFeedback());
        return takes;
    }
    bool onDragLeave(const UPoint& where, UDragPack*) override {
        dragJournal.push_back(label + " leave " + dragPointText(where));
        return true;
    }
    // These points go to a list of their own and not to the journal, as they come with nearly
    // every move and would swamp the enter, leave and drop sequence. The hook runs after the point
    // is recorded and before the answer, so a test can change the mouse in the middle of a running
    // scroll loop.
    bool onDragInside(const UPoint& where, UDragPack*) override {
        inside.push_back(dragPointText(where));
        if (onInside) onInside();
        return accepts;
    }
    int32 onDrop(const UPoint& where, UDragPack*) override {
        dragJournal.push_back(label + " drop " + dragPointText(where));
        return dropAnswer;
    }
    // The question whether the axis may be held arrives as a message. It is counted as well as
    // answered, so that a test can prove it was not asked. Other messages go on to UView.
    int32 handleMessage(FMessage* message) override {
        if (message->isMessage(UDragPack::kAllowDragConstrain)) {
            constrainAsks++;
            return allowsConstrain ? 1 : 0;
        }
        return UView::handleMessage(message);
    }

    std::string label;
    bool takes = true;
    bool accepts = true;
    bool allowsConstrain = true;
    int32 dropAnswer = 1;
    int32 constrainAsks = 0;
    // A plain function pointer, so it takes lambdas without captures whose return type is exactly
    // UDragFeedback*. That is why the tests cast the new JournalFeedback inside the lambda.
    UDragFeedback* (*makeFeedback)() = nullptr;
    std::vector<std::string> inside; // the points of onDragInside
    std::function<void()> onInside;

    void refuseDragScroll() { flags |= kNoDragScroll; }
};

// Writes its calls to the journal as "<name> show|hide|move x,y" (screen points).
class JournalFeedback : public UDragFeedback {
public:
    explicit JournalFeedback(const char* name, bool hidesWhileScrolling = false)
        : name(name), hidesWhileScrolling(hidesWhileScrolling) {}
    // The deletion is journalled too, which shows that the pack disposes of a feedback and at what
    // point: after its hide, and before a replacement is shown.
    ~JournalFeedback() override { dragJournal.push_back(name + " deleted"); }
    void show(UDragPack*, UView*) override { dragJournal.push_back(name + " show"); }
    void hide(UDragPack*, UView*) override { dragJournal.push_back(name + " hide"); }
    // The suffix is read from the pack at the moment of the call, so it proves that the copy state
    // was already updated when the feedback was moved.
    void move(UDragPack* pack, UView*, const UPoint& where) override {
        dragJournal.push_back(name + " move " + dragPointText(where) + (pack->isCopy() ? " copy" : " move"));
    }
    bool hideWhileScrolling() override { return hidesWhileScrolling; }
    std::string name;
    bool hidesWhileScrolling;
};

// Counts the observer calls.
class CountingObserver : public FObject, public IDragObserver {
public:
    tresult queryInterface(const TUID& id, void** obj) override {
        if (id == IDragObserver::iid) {
            // The interface pointer is handed out with its own reference, which the caller has to
            // release.
            addRef();
            *obj = static_cast<IDragObserver*>(this);
            return kResultOk;
        }
        return FObject::queryInterface(id, obj);
    }
    // Both calls forward to FObject, so there is one count whichever base the observer is reached
    // through.
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }
    int32 dragStarted(UDragPack*) override {
        dragJournal.push_back("observer started");
        return 0;
    }
    int32 dragFinished(UDragPack*) override {
        dragJournal.push_back("observer finished");
        return 0;
    }
    int32 dragPackChanged(UDragPack*) override {
        dragJournal.push_back("observer changed");
        return 0;
    }
};

// A window at (100, 100) with a source view on the left and a target right beside it; the drag
// starts in the source at client point (95, 50), window point (105, 60).
class DragLoop : public WindowTest {
protected:
    // The mouse event at the start point is set before any pack is built. The held axis in the
    // expectations is the coordinate of this point: y stays 50 or x stays -5 in the target.
    void SetUp() override {
        WindowTest::SetUp();
        dragJournal.clear();
        window = openWindow("main");
        source = new DragTargetView("source", FRect(10, 10, 110, 110));
        target = new DragTargetView("target", FRect(110, 10, 410, 310));
        window->addSubView(source);
        window->addSubView(target);
        start = toScreen(UPoint(105, 60));
        controller.setMouseEvent(start, 1);
        // The fixture owns this one reference and releases it in TearDown. A pack built on the
        // item holds another through its data.
        item = new CmString(u"dragged");
    }
    void TearDown() override {
        item->release();
        dragJournal.clear();
        WindowTest::TearDown();
    }
    // The point is taken by value because clientToScreen converts it in place, so the caller's
    // point stays as it was.
    UPoint toScreen(UPoint inWindow) const {
        window->clientToScreen(inWindow);
        return inWindow;
    }
    // Offsets translate directly into the expected texts: the target sees (dx - 5, dy + 50) and
    // the source (dx + 95, dy + 50). So moved(30, 5) is "25,55" in the target, and moved(-10, 5)
    // is "85,55" in the source.
    UPoint moved(int32 dx, int32 dy) const { return UPoint(start.x + dx, start.y + dy); }

    FakeEventHandler platform;
    JournalWindow* window = nullptr;
    DragTargetView* source = nullptr;
    DragTargetView* target = nullptr;
    CmString* item = nullptr;
    UPoint start;
};

// The longer distance from the start decides the axis. In the first case (10, 40) with control is
// further down than across, so x stays at -5 and y becomes 90. In the second case (40, 12) is
// further across, so y stays at 50 and x becomes 35, although the step before it was held
// vertically.
TEST_F(DragLoop, theAxisIsHeldByTheConstrainModifierOrAlways) {
    struct Step {
        int32 dx, dy, modifiers;
        const char* inside; // the point the target is given, target coordinates
    };
    struct Case {
        const char* name;
        int32 flags;
        bool allows;
        std::vector<Step> steps;
    };
    // The window point (105, 60) is (-5, 50) in the target.
    const Case cases[] = {
        {"11: control holds the axis the mouse went furthest, releasing frees it, pressing chooses anew",
         11,
         true,
         {{30, 5, 4, "25,50"}, {40, 12, 0, "35,62"}, {10, 40, 4, "-5,90"}, {30, 45, 4, "-5,95"}}},
        {"15: held without control, chosen anew at each step",
         15,
         true,
         {{30, 5, 0, "25,50"}, {10, 40, 0, "-5,90"}, {30, 45, 0, "-5,95"}, {40, 12, 0, "35,50"}}},
        {"11 over a target that does not allow it: free", 11, false, {{30, 5, 4, "25,55"}}},
        {"without the axis flags control does nothing", 8, true, {{30, 5, 4, "25,55"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same target serves all the cases, so the points and the permission left by the case
        // before must be replaced first.
        target->inside.clear();
        target->allowsConstrain = c.allows;
        UDragPack pack(static_cast<FObject*>(item), source, c.flags);
        // For our own data the enter finds the running pack and returns that same object, where
        // outside data gets a new one.
        ASSERT_EQ(enterWith(pack, window), &pack);
        std::vector<std::string> expected;
        for (const Step& step : c.steps) {
            pack.dragOver(moved(step.dx, step.dy), step.modifiers, false);
            expected.push_back(step.inside);
        }
        // The first call is the search's, at the point as it is.
        ASSERT_FALSE(target->inside.empty());
        target->inside.erase(target->inside.begin());
        EXPECT_EQ(target->inside, std::vector<std::string>(expected.begin() + 1, expected.end()));
        // The answer 1 says that the pack lives on. It is an object on the stack here, so the
        // leave must not delete it, whereas a pack of outside data answers 0.
        EXPECT_EQ(pack.dragLeave(moved(0, 0)), 1) << "the source's own pack stays";
    }
}

// Both moves stay inside the source: (-40, 6) is (55, 56) there and arrives as "55,50". Two moves
// are needed because the first one reaches the view through the search, which passes the point
// unconstrained.
TEST_F(DragLoop, aTargetThatIsTheSourceIsNotAskedToAllowTheAxis) {
    UDragPack pack(static_cast<FObject*>(item), source, 11);
    enterWith(pack, window);
    pack.dragOver(moved(-30, 5), 4, false);
    pack.dragOver(moved(-40, 6), 4, false);
    EXPECT_EQ(pack.getTarget(), source);
    EXPECT_EQ(source->constrainAsks, 0);
    EXPECT_EQ(source->inside.back(), "55,50") << "held horizontally all the same";
    pack.dragLeave(moved(0, 0));
}

// The three moves use the same point, so the feedback's two moves come from the modifier changes
// alone. The first dragOver enters the target and shows the outline without moving it.
TEST_F(DragLoop, theCopyModifierSwitchesToCopyAndMovesTheFeedbackAtOnce) {
    target->makeFeedback = [] { return static_cast<UDragFeedback*>(new JournalFeedback("outline")); };
    const std::string movedTo = "outline move " + dragPointText(moved(30, 5));
    struct Case {
        const char* name;
        int32 flags;
        std::vector<std::string> journal;
    } cases[] = {
        {"with the copy flag Alt copies and releasing it moves again",
         UDragPack::kAllowCopy,
         {"target enter 25,55", "outline show", movedTo + " copy", movedTo + " move", "target leave 26,55",
          "outline hide", "outline deleted"}},
        // Each change of the modifiers still lets the feedback show the (unchanged) state.
        {"without it Alt never copies",
         0,
         {"target enter 25,55", "outline show", movedTo + " move", movedTo + " move", "target leave 26,55",
          "outline hide", "outline deleted"}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        dragJournal.clear();
        UDragPack pack(static_cast<FObject*>(item), source, c.flags);
        enterWith(pack, window);
        pack.dragOver(moved(30, 5), 0, false);
        EXPECT_FALSE(pack.isCopy());
        pack.dragOver(moved(30, 5), 2, false);
        EXPECT_EQ(pack.isCopy(), c.flags != 0);
        pack.dragOver(moved(30, 5), 0, false);
        EXPECT_FALSE(pack.isCopy());
        pack.dragLeave(moved(31, 5));
        // Compared while the pack still exists, so the hide and the deletion are the work of
        // dragLeave and not of the pack's destructor.
        EXPECT_EQ(dragJournal, c.journal);
    }
}

// Shift copies and Alt constrains, as a view's own key bindings might say.
class ShiftCopiesAltHolds : public UDragModifierFilter {
public:
    // With this filter bit 1 copies and bit 2 constrains, where the pack by itself takes 2 for
    // copy and 4 for constrain.
    bool isCopy(int32 modifiers) override { return (modifiers & 1) != 0; }
    bool isConstrain(int32 modifiers) override { return (modifiers & 2) != 0; }
};

TEST_F(DragLoop, aModifierFilterTakesTheKeysOverFromAltAndControl) {
    UDragPack pack(static_cast<FObject*>(item), source, UDragPack::kAllowCopy | 11);
    pack.setModifierFilter(new ShiftCopiesAltHolds);
    EXPECT_FALSE(pack.isCopyModifier(2));
    EXPECT_TRUE(pack.isCopyModifier(1));
    EXPECT_FALSE(pack.isConstrainModifier(4));
    EXPECT_TRUE(pack.isConstrainModifier(2));
    enterWith(pack, window);
    pack.dragOver(moved(30, 5), 0, false);
    // Both keys are down at once, so one move must switch to copy and hold the axis: y would be 55
    // if free and is 50. The move before it has no keys and serves to find the target, as the
    // search's point is not held.
    pack.dragOver(moved(30, 5), 1 | 2, false);
    EXPECT_TRUE(pack.isCopy());
    EXPECT_EQ(target->inside.back(), "25,50") << "Alt held the axis";
    pack.dragLeave(moved(30, 5));
}

TEST_F(DragLoop, outsideDataIsAlwaysACopyAndItsPackEndsWithTheDrag) {
    auto* observer = new CountingObserver;
    UDragPack::addObserver(observer);
    target->dropAnswer = 2;
    // The reference from create goes straight into dragEnter, so no addRef is needed here and the
    // test does not release the data.
    IMutableDataSource* data = MemoryDataSource::create();
    data->setText(String(u"from elsewhere"));
    // No pack is built by the test: the enter makes one for data it does not know and announces it
    // to the observers. The drag owns this pack, so the pointer is valid just until the drop.
    UDragPack* pack = UDragPack::dragEnter(data, window);
    ASSERT_NE(pack, nullptr);
    EXPECT_TRUE(pack->isExternal());
    EXPECT_EQ(UDragPack::getCurrent(), pack);
    pack->dragOver(moved(30, 5), 2, false);
    EXPECT_TRUE(pack->isAccepted());
    EXPECT_TRUE(pack->isCopy()) << "whatever the modifiers";
    pack->dragOver(moved(31, 5), 0, false);
    EXPECT_TRUE(pack->isCopy());
    // The target's own answer, 2, comes back as the result. The pointer must not be used after
    // this call. The journal shows that the target still gets a leave after its drop, and that the
    // observers hear of the end in between.
    EXPECT_EQ(pack->drop(moved(31, 5), 0), 2);
    EXPECT_EQ(UDragPack::getCurrent(), nullptr) << "the outside data's pack is gone with its drop";
    EXPECT_EQ(dragJournal,
              (std::vector<std::string>{"observer started", "target enter 25,55", "target drop 26,55",
                                        "observer finished", "target leave 26,55"}));
    UDragPack::removeObserver(observer);
    observer->release();
}

// The point (25, 55) in the target is (15, 45) in the inner view, which spans 10 to 60 both ways,
// so the search begins there. The first and third cases give the same journal and differ in the
// drop result and in whether the window is activated.
TEST_F(DragLoop, aDropBringsItsWindowForwardAndRefusingOrDisabledViewsPassTheDragOutwards) {
    struct Case {
        const char* name;
        bool innerTakes;
        bool innerEnabled;
        int32 dropAnswer;
        std::vector<std::string> journal;
    } cases[] = {
        {"an inner view that refuses is asked, its parent takes the move",
         false,
         true,
         UDragPack::kMoved,
         {"inner enter 15,45", "target enter 25,55", "target drop 25,55", "target leave 25,55"}},
        {"a disabled inner view is not asked",
         true,
         false,
         UDragPack::kMoved,
         {"target enter 25,55", "target drop 25,55", "target leave 25,55"}},
        {"a drop that did nothing",
         false,
         true,
         UDragPack::kNothingDropped,
         {"inner enter 15,45", "target enter 25,55", "target drop 25,55", "target leave 25,55"}},
    };
    FakePlatformWindow* fake = factory.fakeOf(window);
    ASSERT_NE(fake, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dragJournal.clear();
        auto* inner = new DragTargetView("inner", FRect(10, 10, 60, 60));
        // The disabled case leaves takes at true, so that being passed over can come from the
        // enabled state alone and not from a refusal.
        inner->takes = c.innerTakes;
        inner->setEnabled(c.innerEnabled);
        target->addSubView(inner);
        target->dropAnswer = c.dropAnswer;
        // The fake window keeps its calls over all the cases, so the count before the drag is
        // subtracted to leave those of this drop.
        const size_t activations = fake->callsStartingWith("activate").size();
        UDragPack pack(static_cast<FObject*>(item), source, 0);
        enterWith(pack, window);
        pack.dragOver(moved(30, 5), 0, false);
        EXPECT_EQ(pack.getTarget(), target);
        EXPECT_EQ(pack.drop(moved(30, 5), 0), c.dropAnswer);
        EXPECT_EQ(pack.getDropResult(), c.dropAnswer);
        EXPECT_EQ(pack.getTarget(), nullptr);
        EXPECT_EQ(dragJournal, c.journal);
        EXPECT_EQ(fake->callsStartingWith("activate").size() - activations, c.dropAnswer != 0 ? 1u : 0u)
            << "a view that took the drop has its window brought forward";
        // Removing the view gives its reference back to the test, and the release then destroys
        // it. Left in place, it would lie under the next case's inner view and could be asked as
        // well.
        target->removeSubView(inner);
        inner->release();
    }
}

// The pack must drop its pointer when the target dies, because the next move would otherwise call
// a view that is gone. That move then finds the parent at the same place.
TEST_F(DragLoop, aDestroyedTargetIsForgottenAndTheNextMoveFindsAnother) {
    auto* inner = new DragTargetView("inner", FRect(10, 10, 60, 60));
    target->addSubView(inner);
    UDragPack pack(static_cast<FObject*>(item), source, 0);
    enterWith(pack, window);
    pack.dragOver(moved(30, 5), 0, false);
    ASSERT_EQ(pack.getTarget(), inner);
    target->removeSubView(inner);
    inner->release();
    EXPECT_EQ(pack.getTarget(), nullptr);
    pack.dragOver(moved(31, 5), 0, false);
    EXPECT_EQ(pack.getTarget(), target);
    pack.dragLeave(moved(31, 5));
}

// Replacing a feedback that is shown hides and deletes the old one, then shows the new one at
// once, without waiting for a mouse move. The shown flag is still set afterwards, so the leave
// knows to hide the second one.
TEST_F(DragLoop, aNewFeedbackTakesTheShownOnesPlace) {
    target->makeFeedback = [] { return static_cast<UDragFeedback*>(new JournalFeedback("first")); };
    UDragPack pack(static_cast<FObject*>(item), source, 0);
    enterWith(pack, window);
    pack.dragOver(moved(30, 5), 0, false);
    pack.setFeedback(new JournalFeedback("second"));
    EXPECT_TRUE(pack.getFlags() & UDragPack::kFeedbackShown);
    pack.dragLeave(moved(30, 5));
    EXPECT_EQ(dragJournal, (std::vector<std::string>{"target enter 25,55", "first show", "first hide",
                                                     "first deleted", "second show", "target leave 25,55",
                                                     "second hide", "second deleted"}));
}

// The old target is left before the new one is entered, and it gets the point in its own
// coordinates even though that lies outside it: -15 across. The source sets no feedback, so
// nothing is shown over it.
TEST_F(DragLoop, leavingTheTargetHidesItsFeedbackAndTheObserversSeePairs) {
    auto* observer = new CountingObserver;
    UDragPack::addObserver(observer);
    target->makeFeedback = [] { return static_cast<UDragFeedback*>(new JournalFeedback("outline")); };
    {
        UDragPack pack(static_cast<FObject*>(item), source, 0);
        enterWith(pack, window);
        pack.dragOver(moved(30, 5), 0, false);
        pack.dragOver(moved(-10, 5), 0, false); // back over the source, which takes it too
        EXPECT_EQ(pack.getTarget(), source);
        pack.dragLeave(moved(-10, 5));
        // The same pack can be entered again after a leave, which starts a new pair for the
        // observers. No dragOver follows, so no view is entered or left this time.
        enterWith(pack, window);
        EXPECT_EQ(pack.dragLeave(moved(-10, 5)), 1);
    }
    EXPECT_EQ(UDragPack::getCurrent(), nullptr);
    EXPECT_EQ(dragJournal,
              (std::vector<std::string>{"observer started", "target enter 25,55", "outline show",
                                        "target leave -15,55", "outline hide", "outline deleted",
                                        "source enter 85,55", "observer finished", "source leave 85,55",
                                        "observer started", "observer finished"}));
    // The observers are registered with the class and not with one pack, so one left behind would
    // also hear the drags of later tests.
    UDragPack::removeObserver(observer);
    EXPECT_EQ(UDragPack::countObservers(), 0);
    observer->release();
}

TEST_F(DragLoop, newDataDuringTheDragIsToldToTheObserversAndTheSameDataKeepsOneReference) {
    auto* observer = new CountingObserver;
    UDragPack::addObserver(observer);
    UDragPack pack(static_cast<FObject*>(item), source, 0);
    EXPECT_EQ(item->getRefCount(), 2) << "held by the pack's data";
    // Fresh data without the item takes the place of the old. The item's count falls from 2 to 1,
    // the fixture's own reference.
    pack.setData(UDragPack::makeDataSource());
    EXPECT_EQ(item->getRefCount(), 1) << "the old data was released";
    EXPECT_TRUE(dragJournal.empty()) << "not started yet: nobody is told";
    IDataSource* data = pack.getData();
    enterWith(pack, window);
    EXPECT_EQ(pack.getData(), data);
    // The pair serves to read the count: release returns what remains after taking back the
    // reference just added.
    data->addRef();
    EXPECT_EQ(data->release(), 1u) << "the enter handed the same data again: still one reference";
    // This replaces the data while the drag runs, so the observers are told of a change, unlike
    // the same call before the enter. The local data pointer is not to be used from here on.
    pack.setData(UDragPack::makeDataSource());
    EXPECT_EQ(dragJournal, (std::vector<std::string>{"observer started", "observer changed"}));
    pack.dragLeave(moved(0, 0));
    UDragPack::removeObserver(observer);
    observer->release();
}

// Answers 1 to everything and writes what it hears to the journal.
class ObserverListener : public FController {
public:
    int32 handleMessage(FMessage* message) override {
        dragJournal.push_back(std::string("listener ") + message->getID());
        return 1;
    }
};

// Adding the view to a window registers it as an observer and removing it takes it out, with no
// call from the test. The second drag therefore adds nothing to the journal, which holds the
// messages of the first one alone.
TEST_F(DragLoop, anObserverViewHearsOfEveryDragWhileItIsInAWindow) {
    auto* listener = new ObserverListener;
    auto* observerView =
        new UGlobalDragObserverView(URect(FRect(0, 200, 10, 210)), listener->getController());
    window->addSubView(observerView);
    EXPECT_EQ(UDragPack::countObservers(), 1);
    {
        UDragPack pack(static_cast<FObject*>(item), source, 0);
        enterWith(pack, window);
        pack.dragLeave(moved(0, 0));
    }
    window->removeSubView(observerView);
    EXPECT_EQ(UDragPack::countObservers(), 0) << "taken out when removed from the window";
    {
        UDragPack pack(static_cast<FObject*>(item), source, 0);
        enterWith(pack, window);
        pack.dragLeave(moved(0, 0));
    }
    EXPECT_EQ(dragJournal,
              (std::vector<std::string>{"listener GDOVDragStarted", "listener GDOVDragFinished"}));
    observerView->release();
    listener->release();
}

// Either lack alone makes startDrag return 0: the first pack has a source but no data, the second
// has data but no source.
TEST_F(DragLoop, withoutDataOrSourceNothingIsDragged) {
    UDragPack noData(static_cast<FObject*>(nullptr), source, 0);
    EXPECT_EQ(noData.startDrag(nullptr, nullptr), 0);
    UDragPack noSource(static_cast<FObject*>(item), nullptr, 0);
    EXPECT_EQ(noSource.startDrag(nullptr, nullptr), 0);
    EXPECT_TRUE(dragJournal.empty());
}

// A 3000-pixel table in a scroll view 300 pixels high at the window's origin, and a source
// beside it; the clock is the test's, so the steps' pauses are recorded, not slept.
class AutoScrollDrag : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        dragJournal.clear();
        scheme = new UScheme;
        // The bar width is fixed so that the layout does not depend on the default look: the
        // scroll view's 216 is the table's 200 plus 16 for the bar. The scheme must be in place
        // before the views are built.
        scheme->setMetric(UScheme::kScrollBarWidth, 16);
        UScheme::setDefaultScheme(scheme);
        window = openWindow("main");
        table = new DragTargetView("table", FRect(0, 0, 200, 3000));
        scroll = new UScrollView(URect(FRect(0, 0, 216, 300)), 0, table);
        window->addSubView(scroll);
        source = new DragTargetView("source", FRect(250, 0, 350, 50));
        window->addSubView(source);
        UPoint start(20, 20);
        source->clientToScreen(start);
        controller.setMouseEvent(start, 1);
        item = new CmString(u"row");
    }
    void TearDown() override {
        item->release();
        // The order matters: the window closes first, then posted and deferred work is delivered,
        // and the default scheme is taken away and released last, when nothing of the window
        // should still need it.
        if (window->isWindowOpen()) window->close();
        deliverPosted();
        UpdateHandler::instance(true)->deliverDeferedChanges(nullptr);
        UScheme::setDefaultScheme(nullptr);
        scheme->release();
        dragJournal.clear();
        WindowTest::TearDown();
    }
    // The screen point 10 pixels above the bottom edge of the table's visible area.
    UPoint nearTheBottom() const {
        // The visible rectangle is in the table's coordinates and moves with scrolling.
        // Unscrolled, it ends at 300, which gives the point (100, 290). The tests convert it to
        // the screen once and keep it, as a mouse held still would.
        URect visible;
        table->getVisibleClientRect(visible);
        UPoint where(100, visible.rect.bottom - 10);
        table->clientToScreen(where);
        return where;
    }

    ScopedTestClock clock;
    FakeEventHandler platform;
    UScheme* scheme = nullptr;
    JournalWindow* window = nullptr;
    DragTargetView* table = nullptr;
    UScrollView* scroll = nullptr;
    DragTargetView* source = nullptr;
    CmString* item = nullptr;
};

// Each step is 15 because the point is 10 pixels from the edge and the margin is 25. Four steps
// give 60 with three pauses, since the loop ends after the fourth step without pausing again.
TEST_F(AutoScrollDrag, aDragHeldNearTheBottomEdgeScrollsEvery25MsUntilTheMouseMoves) {
    UDragPack pack(static_cast<FObject*>(item), source, 0);
    enterWith(pack, window);
    const UPoint held = nearTheBottom();
    // The loop goes on while the platform reports the mouse at the same place with the button
    // down, so both are set to match the held point before it runs.
    platform.mouse = held;
    platform.buttons = 1;
    pack.dragOver(held, 0, true);
    ASSERT_EQ(pack.getTarget(), table);
    EXPECT_EQ(scroll->getVScrollPos(), 0) << "finding the target scrolls nothing";
    int32 asked = 0;
    // The first question comes before the first step, one more after each step; the mouse moves
    // on with the fourth, so the fourth step is the last.
    table->onInside = [&] {
        if (++asked == 4) platform.mouse = UPoint(held.x + 1, held.y);
    };
    pack.dragOver(held, 0, true);
    EXPECT_EQ(scroll->getVScrollPos(), 4 * 15) << "four steps of the margin less the distance to the edge";
    EXPECT_EQ(TestClock::sleeps, (std::vector<int32>{25, 25, 25})) << "the steps 25 ms apart";

    // Without the loop one step per call; a view that says so is never scrolled.
    table->onInside = nullptr;
    // The position goes from 60 to 75, a single step. After the view refuses, the last call asks
    // for the loop again and the position stays at 75.
    pack.dragOver(held, 0, false);
    EXPECT_EQ(scroll->getVScrollPos(), 5 * 15);
    table->refuseDragScroll();
    pack.dragOver(held, 0, true);
    EXPECT_EQ(scroll->getVScrollPos(), 5 * 15);
    pack.dragLeave(held);
}

// The margin for outside data is smaller: at the same 10 pixels from the edge a step is 10, so the
// margin is 20. The third question moves the mouse, which makes three steps, 30 in all, and two
// pauses between them.
TEST_F(AutoScrollDrag, outsideDataScrollsEvery20Ms) {
    IMutableDataSource* data = MemoryDataSource::create();
    data->setText(String(u"from elsewhere"));
    UDragPack* pack = UDragPack::dragEnter(data, window);
    const UPoint held = nearTheBottom();
    platform.mouse = held;
    platform.buttons = 1;
    pack->dragOver(held, 0, true);
    ASSERT_EQ(pack->getTarget(), table);
    int32 asked = 0;
    table->onInside = [&] {
        if (++asked == 3) platform.mouse = UPoint(held.x + 1, held.y);
    };
    pack->dragOver(held, 0, true);
    EXPECT_EQ(scroll->getVScrollPos(), 3 * 10) << "three steps of the margin less the distance to the edge";
    EXPECT_EQ(TestClock::sleeps, (std::vector<int32>{20, 20}));
    // The answer 0 means that the pack ended with the leave, so the pointer is not used again.
    EXPECT_EQ(pack->dragLeave(held), 0);
}

} // namespace
