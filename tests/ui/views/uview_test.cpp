/*
 * Checks how views are built, placed, laid out, attached, drawn and taken apart, with a recording
 * window standing at the root of the tree. The fixture hands out that window already open, and
 * add() puts labelled views into it or under a given parent. Two records carry the evidence: the
 * window's invalidated list, in window coordinates, and viewJournal, which logs attach, remove and
 * draw calls in order. Building a tree fills both, so most tests clear them just before the step
 * they measure. Reference counts are checked as closely as geometry, since a view added to a
 * parent gives it the caller's reference and a removed one hands it back.
 */
#include "sequencer/ui/views/uview.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/controls/utooltiphandler.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/scroll/iscrollview.h"
#include "tests/ui/views/viewfixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Rects = std::vector<FRect>;

// Adds nothing to the fixture; the separate suite name groups the tests about frames and layout.
class ViewGeometry : public ViewTreeTest {};

} // namespace

// A view made by name through the class factory starts out visible, with an empty frame and an
// empty name. The second half builds one directly on the stack and shows that, without a window,
// being visible is not the same as showing.
TEST(UView, isRegisteredWithItsTypeChain) {
    FUnknown* made = ClassFactory::instance()->createInstance("UView");
    auto* view = static_cast<UView*>(castToCmObject(made));
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isA("UView"));
    EXPECT_TRUE(view->isTypeOf("CmObject"));
    EXPECT_TRUE(view->isTypeOf("FObject"));
    EXPECT_EQ(view->getFlags(), uint32(UView::kVisible));
    EXPECT_EQ(view->getFrameRect().rect, FRect());
    EXPECT_TRUE(view->getName().isEmpty());
    // The factory's instance came with a reference that belongs to the test, so it is given back
    // here.
    view->release();

    // Frame (5, 6, 25, 16) is 20 wide and 10 high. The client rectangle has that size but starts
    // at the view's own origin, so with no border it is (0, 0, 20, 10).
    UView named(URect(FRect(5, 6, 25, 16)), u"named");
    EXPECT_EQ(named.getClientRect().rect, FRect(0, 0, 20, 10));
    EXPECT_EQ(named.getName(), String(u"named"));
    EXPECT_EQ(named.getParent(), nullptr);
    EXPECT_FALSE(named.isShowing());
    EXPECT_FALSE(named.isWindowOpen());
    EXPECT_EQ(named.getWindow(), nullptr);
}

// Space and comma separate words, a hyphen does not, so "top-left" is one unknown word and gives
// 0. The known words are or-ed together: "left" is 0x100 and "left top" 0x300, which makes top
// 0x200, and "top,bottom" gives 0xA00, which makes bottom 0x800.
TEST(UView, attachWordsAreWholeWords) {
    struct Case {
        const char8* text;
        uint32 attach;
    };
    const Case cases[] = {
        {"left", 0x100},
        {"left top", 0x300},
        {"right bottom", 0xC00},
        {"all", 0xF00},
        {"top,bottom", 0xA00},
        {"lefty", 0},
        {"top-left", 0},
        {"x-right", 0},
        {"", 0},
        {"bottomleft", 0},
        {"left right top bottom", 0xF00},
    };
    for (const Case& c : cases) EXPECT_EQ(UView::parseAttach(c.text), c.attach) << c.text;
    // A null text is accepted and means no attachment, the same as an empty one.
    EXPECT_EQ(UView::parseAttach(nullptr), 0u);
}

// When the top left corner stays, just a right and a bottom strip are invalidated. The right strip
// has the height of the wider of the two frames, the bottom strip the width of the narrower one.
// For "both shrink" the right strip starts at 90 - 3 = 87 and runs down to the old bottom 60,
// while the bottom strip starts at 50 - 3 = 47 and stops at the new right edge 90. A moved view
// invalidates its whole old and whole new frame instead.
TEST_F(ViewGeometry, setSizeInvalidatesOnlyTheStripsThatChanged) {
    struct Case {
        const char* what;
        FRect next;
        Rects invalidated;
    };
    // The view starts at (10, 10, 110, 60) with a border of 2: each strip reaches 2 + 1 pixels
    // into the old frame so that the border is drawn again.
    const Case cases[] = {
        {"both shrink", {10, 10, 90, 50}, {{87, 10, 110, 60}, {10, 47, 90, 60}}},
        {"both grow", {10, 10, 130, 80}, {{107, 10, 130, 80}, {10, 57, 110, 80}}},
        {"narrower and taller", {10, 10, 90, 80}, {{87, 10, 110, 60}, {10, 57, 90, 80}}},
        {"wider and lower", {10, 10, 130, 50}, {{107, 10, 130, 50}, {10, 47, 110, 60}}},
        {"only wider", {10, 10, 130, 60}, {{107, 10, 130, 60}}},
        {"moved", {20, 10, 120, 60}, {{10, 10, 110, 60}, {20, 10, 120, 60}}},
    };
    for (const Case& c : cases) {
        TestView* view = add("v", FRect(10, 10, 110, 60), nullptr, 2);
        // Adding a view to the open window has already invalidated its frame; that entry must go
        // before the strips are compared.
        window->invalidated.clear();
        ViewChangeRecorder recorder;
        view->addDependent(&recorder);
        EXPECT_TRUE(view->setSize(URect(c.next), true)) << c.what;
        EXPECT_EQ(window->invalidated, c.invalidated) << c.what;
        EXPECT_EQ(view->getFrameRect().rect, c.next);
        // The border takes 2 pixels on both sides, so an 80 x 40 frame leaves the client (2, 2,
        // 78, 38).
        EXPECT_EQ(view->getClientRect().rect, FRect(2, 2, c.next.getWidth() - 2, c.next.getHeight() - 2));
        const bool moved = c.next.left != 10;
        // Message 11 is sent for a changed frame even when the size stays the same, as in the
        // "moved" case, and 12 follows it when the position changed. The order of the two is part
        // of the check.
        EXPECT_EQ(recorder.messages, (moved ? std::vector<int32>{11, 12} : std::vector<int32>{11})) << c.what;
        // The recorder lives for one pass of the loop while the view belongs to the window, so it
        // has to be unregistered before it goes out of scope.
        view->removeDependent(&recorder);
        // Empties the window so that the next case starts with a single view at the original
        // frame.
        window->removeAllSubViews();
    }
}

// Setting the frame a view already has succeeds but sends no message and does not count as a
// resize. Passing false as the second argument suppresses the invalidation alone: dependents still
// get message 11.
TEST_F(ViewGeometry, setSizeWithoutChangeOrInvalidationOrWhileLocked) {
    TestView* view = add("v", FRect(10, 10, 110, 60));
    window->invalidated.clear();
    ViewChangeRecorder recorder;
    view->addDependent(&recorder);

    EXPECT_TRUE(view->setSize(URect(FRect(10, 10, 110, 60)), true));
    EXPECT_TRUE(recorder.messages.empty()) << "the same frame changes nothing";
    EXPECT_EQ(view->resizedCount, 0);

    EXPECT_TRUE(view->setSize(URect(FRect(10, 10, 50, 50)), false));
    EXPECT_TRUE(window->invalidated.empty());
    EXPECT_EQ(recorder.messages, std::vector<int32>{11});

    view->removeDependent(&recorder);
}

namespace {

// The circumstances under which the same attach table is run. Two of them hide the subview:
// visibleOnlyHidden also tells the parent to lay out visible subviews alone, hiddenLaidOut leaves
// that off and so expects a hidden view to follow its parent like a shown one.
enum class LayoutMode { plain, suspended, relayoutAlways, visibleOnlyHidden, hiddenLaidOut };

// An attach combination and the frame that a subview starting at (10, 10, 30, 30) should have
// after the parent has grown.
struct LayoutCase {
    uint32 attach;
    FRect expected;
};

// The parent's client area grows from 100 x 100 to 150 x 120.
const LayoutCase kLayoutCases[] = {
    {0, {10, 10, 30, 30}},
    {UView::kAttachLeft | UView::kAttachTop, {10, 10, 30, 30}},
    {UView::kAttachRight, {60, 10, 80, 30}},
    {UView::kAttachLeft | UView::kAttachRight, {10, 10, 80, 30}},
    {UView::kAttachAll, {10, 10, 80, 50}},
    {UView::kAttachBottom, {10, 30, 30, 50}},
};

} // namespace

// Runs the attach combinations in each layout mode. The parent grows by 50 in width and 20 in
// height. Attached right alone, both vertical edges shift by 50, from 10 and 30 to 60 and 80;
// attached left and right, the left edge stays at 10 and the view stretches to 80. Bottom works
// the same way with 20, which turns 10 and 30 into 30 and 50.
TEST_F(ViewGeometry, attachFlagsLayOutTheSubviews) {
    struct Mode {
        LayoutMode mode;
        const char* name;
    };
    const Mode modes[] = {
        {LayoutMode::plain, "plain"},
        {LayoutMode::suspended, "suspended"},
        {LayoutMode::relayoutAlways, "relayout always"},
        {LayoutMode::visibleOnlyHidden, "visible only, hidden"},
        {LayoutMode::hiddenLaidOut, "hidden, all laid out"},
    };
    for (const Mode& m : modes)
        for (const LayoutCase& c : kLayoutCases) {
            TestView* parent = add("parent", FRect(0, 0, 100, 100));
            TestView* sub = add("sub", FRect(10, 10, 30, 30), parent);
            sub->setAttach(c.attach);
            if (m.mode == LayoutMode::suspended) parent->suspendLayout(true, false);
            if (m.mode == LayoutMode::relayoutAlways) sub->setRelayoutAlways(true);
            if (m.mode == LayoutMode::visibleOnlyHidden) parent->setLayoutVisibleOnly(true);
            if (m.mode == LayoutMode::visibleOnlyHidden || m.mode == LayoutMode::hiddenLaidOut) sub->hide();
            // Zeroed after the setup so that the count covers just the parent's resize below.
            sub->resizedCount = 0;

            ASSERT_TRUE(parent->setSize(URect(FRect(0, 0, 150, 120)), true));

            // In these two modes the parent's resize must pass the subview by, whatever its attach
            // flags say.
            const bool untouched = m.mode == LayoutMode::suspended || m.mode == LayoutMode::visibleOnlyHidden;
            const FRect expected = untouched ? FRect(10, 10, 30, 30) : c.expected;
            EXPECT_EQ(sub->getFrameRect().rect, expected) << m.name << " attach " << c.attach;
            const bool changed = expected != FRect(10, 10, 30, 30);
            const bool relaidOut = m.mode == LayoutMode::relayoutAlways;
            // A subview set to relayout always is told of one resize even where its frame stays
            // the same, as with attach 0. In the other modes the count is 1 exactly when the frame
            // changed.
            EXPECT_EQ(sub->resizedCount, changed || relaidOut ? 1 : 0) << m.name << " attach " << c.attach;
            window->removeAllSubViews();
        }
}

namespace {

// Records the order in which views announce their resize.
class ResizeOrder : public ViewChangeRecorder {
public:
    // Keeps a reference to the caller's list, so several observers can write into one sequence;
    // the list has to outlive them.
    ResizeOrder(std::vector<std::string>& order, const char* name) : order(order), name(name) {}
    void update(FUnknown*, int32 message) override {
        if (message == UView::kResized) order.push_back(name);
    }
    std::vector<std::string>& order;
    std::string name;
};

} // namespace

// Layout follows the order of the subview list, not the order of adding, and the parent announces
// its own resize after its subviews. The view called first is added last and then sent to the
// back, which puts it at the start of the list.
TEST_F(ViewGeometry, subviewsAreLaidOutInListOrder) {
    TestView* parent = add("parent", FRect(0, 0, 100, 100));
    TestView* second = add("second", FRect(50, 0, 100, 50), parent);
    TestView* first = add("first", FRect(0, 0, 50, 50), parent);
    parent->sendToBack(first);
    first->setAttach(UView::kAttachLeft | UView::kAttachRight);
    second->setAttach(UView::kAttachRight);
    std::vector<std::string> order;
    ResizeOrder firstOrder(order, "first");
    ResizeOrder secondOrder(order, "second");
    ResizeOrder parentOrder(order, "parent");
    first->addDependent(&firstOrder);
    second->addDependent(&secondOrder);
    parent->addDependent(&parentOrder);

    parent->setSize(URect(FRect(0, 0, 120, 100)), false);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "parent"}));
    // The parent grew by 20: the view attached on both sides stretches from 50 to 70, and the one
    // attached right shifts from 50..100 to 70..120, so the two still meet without a gap.
    EXPECT_EQ(first->getFrameRect().rect, FRect(0, 0, 70, 50));
    EXPECT_EQ(second->getFrameRect().rect, FRect(70, 0, 120, 50));
    // The observers are local objects registered with views that outlive this function, so they
    // are taken off before it returns.
    first->removeDependent(&firstOrder);
    second->removeDependent(&secondOrder);
    parent->removeDependent(&parentOrder);
}

namespace {

// Groups the tests about the view tree: attaching, ownership, notification, drawing and
// coordinates.
class ViewTree : public ViewTreeTest {};

} // namespace

namespace {
// A view that, when it attaches, takes one sibling out of its parent and puts another in, as a
// scroll view's client that sizes itself makes the scroll view drop or add a bar.
class SiblingChangingView : public TestView {
public:
    using TestView::TestView;
    // The base call comes first so that this view's journal entry stands before the entries its
    // changes to the siblings produce.
    void attached(UView* parent) override {
        TestView::attached(parent);
        // The parent check keeps the removal to a view that is still a sibling here.
        if (dropped && dropped->getParent() == parent) parent->removeSubView(dropped);
        if (added) parent->addSubView(added);
        // Both pointers are cleared so that attaching a second time does not repeat the swap.
        dropped = nullptr;
        added = nullptr;
    }
    UView* dropped = nullptr;
    UView* added = nullptr;
};
} // namespace

// The parent's list changes while the parent is walking it to attach its subviews. The list starts
// as changer, dropped, kept. Changer takes out dropped and appends added, which attaches at once
// because the parent is attached already. The walk must then still reach kept, and must not attach
// added a second time when it comes to the end of the list.
TEST_F(ViewTree, aViewThatChangesItsSiblingsWhileAttachingLeavesTheOthersAttachedOnce) {
    // The tree is built with the window closed, so that opening it starts a single attach walk
    // over finished lists.
    window->close();
    TestView* parent = add("parent", FRect(0, 0, 100, 100));
    auto* changer = new SiblingChangingView("changer", FRect(0, 0, 10, 10));
    ASSERT_TRUE(parent->addSubView(changer));
    add("dropped", FRect(10, 0, 20, 10), parent);
    add("kept", FRect(20, 0, 30, 10), parent);
    changer->dropped = parent->getSubViewAt(1);
    changer->added = new TestView("added", FRect(30, 0, 40, 10));
    viewJournal.clear();
    ASSERT_TRUE(window->open());
    EXPECT_EQ(viewJournal, (std::vector<std::string>{"parent attached", "changer attached", "added attached",
                                                     "kept attached"}))
        << "the dropped sibling is not told, the added one once";
}

// Attaching goes depth first with the parent before its subviews and siblings in list order.
// Closing uses that same order rather than the reverse. A hidden view is skipped in both
// directions: it was not attached, so it gets no removed call either.
TEST_F(ViewTree, openingTheWindowAttachesShowingViewsParentFirst) {
    window->close();
    TestView* a = add("a", FRect(0, 0, 50, 50));
    add("a1", FRect(0, 0, 10, 10), a);
    TestView* a2 = add("a2", FRect(10, 0, 20, 10), a);
    add("a2x", FRect(0, 0, 5, 5), a2);
    TestView* hidden = add("hidden", FRect(0, 0, 5, 5), a);
    hidden->hide();
    add("b", FRect(50, 0, 100, 50));
    EXPECT_TRUE(viewJournal.empty()) << "nothing attaches while the window is closed";
    EXPECT_FALSE(a->isAttached());

    ASSERT_TRUE(window->open());
    EXPECT_EQ(viewJournal, (std::vector<std::string>{"a attached", "a1 attached", "a2 attached",
                                                     "a2x attached", "b attached"}));
    EXPECT_TRUE(a->isAttached());
    EXPECT_FALSE(hidden->isAttached());

    viewJournal.clear();
    window->close();
    EXPECT_EQ(viewJournal, (std::vector<std::string>{"a removed", "a1 removed", "a2 removed", "a2x removed",
                                                     "b removed"}));
    EXPECT_FALSE(window->isShowing());
    EXPECT_FALSE(a->isShowing());
}

// Visible is a flag on the view; attached also needs an attached parent. show() reports success in
// both situations, so a caller can't tell from its result whether the view is on screen.
TEST_F(ViewTree, showAttachesOnlyUnderAnAttachedParent) {
    window->close();
    TestView* parent = add("parent", FRect(0, 0, 50, 50));
    TestView* child = add("child", FRect(5, 5, 25, 25), parent);
    child->hide();
    viewJournal.clear();
    EXPECT_TRUE(child->show());
    EXPECT_TRUE(child->isVisible());
    EXPECT_TRUE(viewJournal.empty()) << "the parent is not attached: show only sets the flag";

    ASSERT_TRUE(window->open());
    EXPECT_TRUE(child->isAttached()) << "attaching the parent later attaches it";

    window->invalidated.clear();
    viewJournal.clear();
    EXPECT_TRUE(child->hide());
    EXPECT_EQ(viewJournal, (std::vector<std::string>{"child removed"}));
    // Hiding invalidates the area the view leaves. The parent sits at the window's origin, so the
    // child's frame equals its place in the window.
    EXPECT_EQ(window->invalidated, (Rects{{5, 5, 25, 25}}));
    EXPECT_TRUE(child->hide()) << "hiding twice changes nothing";

    window->invalidated.clear();
    viewJournal.clear();
    EXPECT_TRUE(child->show());
    EXPECT_EQ(viewJournal, (std::vector<std::string>{"child attached"}));
    EXPECT_EQ(window->invalidated, (Rects{{5, 5, 25, 25}}));
}

// With an attached parent, addSubView does the work that opening the window would otherwise do.
// The invalidated area is the child's frame moved by the parent's origin: (10, 10, 30, 40) plus
// (20, 20) is (30, 30, 50, 60).
TEST_F(ViewTree, addingToAnAttachedParentAttachesAndInvalidatesAtOnce) {
    TestView* parent = add("parent", FRect(20, 20, 120, 120));
    window->invalidated.clear();
    viewJournal.clear();
    TestView* child = add("child", FRect(10, 10, 30, 40), parent);
    EXPECT_EQ(viewJournal, (std::vector<std::string>{"child attached"}));
    EXPECT_EQ(window->invalidated, (Rects{{30, 30, 50, 60}}));
    EXPECT_TRUE(child->isShowing());
}

// Hiding a view before it is added postpones the attaching of its whole branch. The inner view is
// visible itself, but it has to wait for its parent, and show() then attaches both, parent first.
TEST_F(ViewTree, hiddenViewAddedToAnAttachedParentAttachesWithItsSubviewsWhenShown) {
    TestView* parent = add("parent", FRect(0, 0, 100, 100));
    auto* hidden = new TestView("hidden", FRect(0, 0, 50, 50));
    hidden->hide();
    add("inner", FRect(0, 0, 10, 10), hidden);
    viewJournal.clear();
    ASSERT_TRUE(parent->addSubView(hidden));
    EXPECT_FALSE(hidden->isAttached());
    EXPECT_TRUE(viewJournal.empty());

    hidden->show();
    EXPECT_EQ(viewJournal, (std::vector<std::string>{"hidden attached", "inner attached"}));
}

// A valid index runs from 0 up to and including the number of subviews, where the count itself
// means append. The parent starts with one subview, so 2 is refused and 1 accepted. The refused
// cases stand first in the table so that the count is still 1 when they run; the two insertions
// after them bring it to 3.
TEST_F(ViewTree, insertSubViewOutOfRangeRefusesAndLeavesTheView) {
    TestView* parent = add("parent", FRect(0, 0, 100, 100));
    add("existing", FRect(0, 0, 10, 10), parent);
    struct Case {
        int32 index;
        bool inserted;
    };
    const Case cases[] = {{-1, false}, {2, false}, {100, false}, {1, true}, {0, true}};
    for (const Case& c : cases) {
        auto* view = new TestView("new", FRect(0, 0, 10, 10));
        window->invalidated.clear();
        viewJournal.clear();
        EXPECT_EQ(parent->insertSubView(c.index, view), c.inserted) << c.index;
        if (c.inserted) {
            EXPECT_EQ(parent->getSubViewAt(c.index), view);
            EXPECT_EQ(view->getParent(), parent);
            EXPECT_TRUE(view->isAttached());
            continue;
        }
        EXPECT_EQ(view->getParent(), nullptr) << c.index;
        EXPECT_FALSE(view->isAttached());
        EXPECT_TRUE(viewJournal.empty());
        EXPECT_TRUE(window->invalidated.empty());
        EXPECT_EQ(parent->indexOfSubView(view), -1);
        // Ownership passes to the parent on success alone. After a refusal the caller still has to
        // release the view, which the next line does; the accepted views are left to the parent.
        EXPECT_EQ(view->getRefCount(), 1) << "the caller keeps its reference";
        view->release();
    }
    EXPECT_EQ(parent->countSubViews(), 3);
}

// A view can't become a subview of itself or of one of its own descendants, since the tree would
// then contain a cycle; the window, as the root, falls under the same rule. The view called other
// already has a parent and stays with it when the insertion is refused.
TEST_F(ViewTree, insertRefusesNullItselfAnAncestorAndAViewOfAnotherTree) {
    TestView* parent = add("parent", FRect(0, 0, 100, 100));
    TestView* child = add("child", FRect(0, 0, 50, 50), parent);
    TestView* other = add("other", FRect(0, 0, 50, 50));
    EXPECT_FALSE(child->addSubView(nullptr));
    EXPECT_FALSE(child->addSubView(child));
    EXPECT_FALSE(child->addSubView(parent));
    EXPECT_FALSE(child->addSubView(window));
    EXPECT_FALSE(child->addSubView(other));
    EXPECT_EQ(other->getParent(), window);
    EXPECT_EQ(child->countSubViews(), 0);
    EXPECT_EQ(parent->getParent(), window);
}

// Removal works for direct subviews alone. A subview of another parent, a view with no parent and
// null each return false, and the refusal comes before any side effect: no removed call, no
// invalidation, and the real parent's list stays as it was.
TEST_F(ViewTree, removeSubViewOfAForeignViewTouchesNothing) {
    TestView* mine = add("mine", FRect(0, 0, 100, 100));
    TestView* theirs = add("theirs", FRect(0, 0, 100, 100));
    TestView* foreign = add("foreign", FRect(0, 0, 10, 10), theirs);
    auto* loose = new TestView("loose", FRect(0, 0, 10, 10));
    window->invalidated.clear();
    viewJournal.clear();

    EXPECT_FALSE(mine->removeSubView(foreign));
    EXPECT_FALSE(mine->removeSubView(loose));
    EXPECT_FALSE(mine->removeSubView(nullptr));
    EXPECT_EQ(foreign->getParent(), theirs);
    EXPECT_TRUE(foreign->isAttached());
    EXPECT_TRUE(viewJournal.empty()) << "no removed call";
    EXPECT_TRUE(window->invalidated.empty());
    EXPECT_EQ(theirs->getFirstSubView(), foreign);
    loose->release();
}

// Compares the two ways out of a parent. removeSubView passes the parent's reference to the
// caller, so the count stays at 2 and two releases are due. removeAllSubViews releases the
// parent's reference itself, so the count drops from 2 to 1 and one release is left.
TEST_F(ViewTree, removeSubViewHandsBackTheReferenceAndRemoveAllReleases) {
    TestView* parent = add("parent", FRect(10, 10, 110, 110));
    TestView* kept = add("kept", FRect(5, 5, 15, 15), parent);
    // The extra reference makes the count readable after the view has left the parent.
    kept->addRef();
    TestView* released = add("released", FRect(0, 0, 10, 10), parent);
    released->addRef();
    window->invalidated.clear();
    viewJournal.clear();

    EXPECT_TRUE(parent->removeSubView(kept));
    EXPECT_EQ(viewJournal, (std::vector<std::string>{"kept removed"}));
    // The child's (5, 5, 15, 15) lies at (15, 15, 25, 25) in the window, because the parent starts
    // at (10, 10).
    EXPECT_EQ(window->invalidated, (Rects{{15, 15, 25, 25}}));
    EXPECT_EQ(kept->getParent(), nullptr);
    EXPECT_EQ(kept->getRefCount(), 2) << "the parent's reference passes to the caller";
    kept->release();
    EXPECT_EQ(kept->getRefCount(), 1);
    kept->release();

    ViewChangeRecorder recorder;
    released->addDependent(&recorder);
    parent->removeAllSubViews();
    EXPECT_EQ(released->getRefCount(), 1);
    EXPECT_EQ(parent->countSubViews(), 0);
    released->removeDependent(&recorder);
    released->release();
}

// The last release of a parent sends message 2 to its dependents, releases its subviews and clears
// their parent pointer. The child survives here just because the test took a second reference, so
// its pointer can be seen to be null instead of dangling.
TEST_F(ViewTree, destructionReleasesSubviewsAndSendsMessageTwo) {
    auto* parent = new TestView("parent", FRect(0, 0, 10, 10));
    auto* child = new TestView("child", FRect(0, 0, 5, 5));
    ASSERT_TRUE(parent->addSubView(child));
    child->addRef();
    ViewChangeRecorder recorder;
    parent->addDependent(&recorder);
    parent->release();
    EXPECT_EQ(recorder.messages, std::vector<int32>{2});
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_EQ(child->getRefCount(), 1);
    child->release();
}

// The back is the start of the list and the front its end. From a, b, c, bringing a to the front
// gives b, c, a, and sending c to the back gives c, b, a, which leaves b at index 1. Lookups past
// either end or for a view not in the list return null or -1.
TEST_F(ViewTree, neighboursIndexesAndReordering) {
    TestView* a = add("a", FRect());
    TestView* b = add("b", FRect());
    TestView* c = add("c", FRect());
    auto* loose = new TestView("loose", FRect());
    EXPECT_EQ(window->getNextSubView(a), b);
    EXPECT_EQ(window->getPreviousSubView(b), a);
    EXPECT_EQ(window->getNextSubView(c), nullptr);
    EXPECT_EQ(window->getPreviousSubView(a), nullptr);
    EXPECT_EQ(window->getNextSubView(loose), nullptr);
    EXPECT_EQ(window->getSubViewAt(3), nullptr);
    EXPECT_EQ(window->indexOfSubView(nullptr), -1);
    EXPECT_EQ(window->indexOfSubView(loose), -1);
    EXPECT_TRUE(window->bringToFront(a));
    EXPECT_EQ(window->getLastSubView(), a);
    EXPECT_TRUE(window->sendToBack(c));
    EXPECT_EQ(window->getFirstSubView(), c);
    EXPECT_TRUE(window->bringToFront(loose)) << "a view not in the list changes nothing";
    EXPECT_EQ(window->countSubViews(), 3);
    EXPECT_EQ(window->indexOfSubView(b), 1);
    EXPECT_TRUE(window->containsView(b));
    EXPECT_FALSE(window->containsView(loose));
    loose->release();
}

// The child's client origin lies at 50 + 5 + 80 = 135 in the window and the container's client
// area ends at 145. The child's full (0, 0, 60, 60) is therefore cut to (135, 135, 145, 145),
// while (20, 20, 30, 30) would start at 155 and leaves nothing to invalidate.
TEST_F(ViewTree, invalidationIsClippedByAncestorsAndPlacedInWindowCoordinates) {
    // The container's client area is inset by 5 and is 90 x 90; the child sticks out of it.
    TestView* container = add("container", FRect(50, 50, 150, 150), nullptr, 5);
    TestView* child = add("child", FRect(80, 80, 140, 140), container);
    struct Case {
        FRect rect;
        Rects invalidated;
    };
    const Case cases[] = {
        {{0, 0, 60, 60}, {{135, 135, 145, 145}}},
        {{2, 3, 4, 5}, {{137, 138, 139, 140}}},
        {{20, 20, 30, 30}, {}},
    };
    for (const Case& c : cases) {
        window->invalidated.clear();
        child->invalidateRect(URect(c.rect));
        EXPECT_EQ(window->invalidated, c.invalidated) << c.rect;
    }
    URect visible;
    EXPECT_TRUE(child->getVisibleClientRect(visible));
    // Of the child's 60 pixels, 90 - 80 = 10 lie inside the container's client area; the result is
    // in the child's own coordinates.
    EXPECT_EQ(visible.rect, FRect(0, 0, 10, 10));
    EXPECT_TRUE(child->getVisibleFrameRect(visible));
    EXPECT_EQ(visible.rect, FRect(0, 0, 10, 10));
    EXPECT_TRUE(container->getVisibleFrameRect(visible));
    EXPECT_EQ(visible.rect, FRect(0, 0, 100, 100));

    TestView* outside = add("outside", FRect(200, 0, 210, 10), container);
    EXPECT_FALSE(outside->getVisibleClientRect(visible));
    // A view with no visible part returns false and also empties the output, which still held the
    // container's rectangle from the call before.
    EXPECT_TRUE(visible.rect.isEmpty());

    window->invalidated.clear();
    child->hide();
    // Hiding invalidates the child's area itself, so the list is cleared again before the check on
    // the hidden view.
    window->invalidated.clear();
    EXPECT_FALSE(child->invalidateRect(URect(FRect(0, 0, 5, 5)))) << "hidden views invalidate nothing";
    window->close();
    // The container is still visible, but with the window closed there is nothing to invalidate.
    EXPECT_FALSE(container->invalidateRect(URect(FRect(0, 0, 5, 5))));
    EXPECT_TRUE(window->invalidated.empty());
}

// A draw pass visits the views that overlap the update region, parents before subviews and earlier
// siblings before later ones. The rectangle they get is the overlap in frame coordinates: back
// gets (5, 5, 60, 60) despite its border of 10, and front, which starts at (50, 50), gets (0, 0,
// 10, 10). The hidden view and the one at (180, 180) are left out.
TEST_F(ViewTree, drawNowDrawsTheUpdateRegionBackToFront) {
    TestView* back = add("back", FRect(0, 0, 100, 100), nullptr, 10);
    add("inner", FRect(0, 0, 20, 20), back);
    add("front", FRect(50, 50, 150, 150));
    TestView* hidden = add("hidden", FRect(0, 0, 200, 200));
    hidden->hide();
    add("far", FRect(180, 180, 190, 190));
    // Works off the area that adding the views has invalidated, so that the next pass sees just
    // the region set below.
    window->drawNow();
    viewJournal.clear();

    window->invalidateRect(URect(FRect(5, 5, 60, 60)));
    EXPECT_EQ(window->getUpdateRegion(), FRect(5, 5, 60, 60));
    window->drawNow();
    EXPECT_EQ(viewJournal,
              (std::vector<std::string>{"window draw (5, 5, 60, 60)", "back draw (5, 5, 60, 60)",
                                        "inner draw (0, 0, 20, 20)", "front draw (0, 0, 10, 10)"}));
    EXPECT_TRUE(window->getUpdateRegion().isEmpty());

    viewJournal.clear();
    window->drawNow();
    EXPECT_TRUE(viewJournal.empty()) << "nothing left to draw";
}

// While the window collects, redraw() merely adds to the update region. Switching collecting off
// draws nothing by itself; the next redraw request does, and takes along what was pending. That is
// why a request for a 5 x 5 corner ends in the whole view being drawn: the region still held (10,
// 10, 30, 30).
TEST_F(ViewTree, redrawDrawsAtOnceUnlessTheWindowCollects) {
    TestView* view = add("view", FRect(10, 10, 30, 30));
    window->drawNow();
    viewJournal.clear();
    window->collectUpdates(true);
    EXPECT_TRUE(view->isCollectingUpdates());
    view->redraw();
    EXPECT_TRUE(viewJournal.empty());
    EXPECT_EQ(window->getUpdateRegion(), FRect(10, 10, 30, 30));

    window->collectUpdates(false);
    view->redrawRect(URect(FRect(0, 0, 5, 5)));
    EXPECT_EQ(viewJournal,
              (std::vector<std::string>{"window draw (10, 10, 30, 30)", "view draw (0, 0, 20, 20)"}));
}

// Converts the point (1, 1) from the inner view outwards and back. Client coordinates add the
// frame origin and the border, so to the parent it becomes 1 + 10 + 2 = 13 and 1 + 5 + 2 = 8. To
// the window, outer's origin and border add (24, 34), which gives (37, 42), and the screen adds
// the window's (300, 200). Frame coordinates leave out inner's own border and come out 2 lower.
TEST_F(ViewTree, coordinateConversions) {
    // Window at (300, 200) on the screen; outer at (20, 30) with a border of 4; inner at (10, 5)
    // inside outer's client area, with a border of 2.
    TestView* outer = add("outer", FRect(20, 30, 120, 130), nullptr, 4);
    TestView* inner = add("inner", FRect(10, 5, 60, 55), outer, 2);
    using Convert = UPoint& (UView::*)(UPoint&) const;
    struct Case {
        const char* name;
        Convert convert;
        Convert back;
        FPoint expected;
    };
    const Case cases[] = {
        {"clientToParent", &UView::clientToParent, &UView::parentToClient, {13, 8}},
        {"frameToParent", &UView::frameToParent, &UView::parentToFrame, {11, 6}},
        {"clientToWindow", &UView::clientToWindow, &UView::windowToClient, {37, 42}},
        {"frameToWindow", &UView::frameToWindow, &UView::windowToFrame, {35, 40}},
        {"clientToScreen", &UView::clientToScreen, &UView::screenToClient, {337, 242}},
        {"frameToScreen", &UView::frameToScreen, &UView::screenToFrame, {335, 240}},
    };
    for (const Case& c : cases) {
        UPoint p(1, 1);
        EXPECT_EQ((inner->*c.convert)(p).toPoint(), c.expected) << c.name;
        // The conversions change the point in place, so p holds the converted value here and has
        // to return to where it started.
        EXPECT_EQ((inner->*c.back)(p).toPoint(), FPoint(1, 1)) << c.name;
    }
    UPoint offset;
    inner->getWindowOffset(offset);
    // The offset is that of the client origin: 20 + 4 + 10 + 2 = 36 across and 30 + 4 + 5 + 2 = 41
    // down.
    EXPECT_EQ(offset.toPoint(), FPoint(36, 41));
    UPoint mouse;
    EXPECT_FALSE(inner->getMousePosition(mouse)) << "the window knows no mouse position";
    EXPECT_EQ(inner->getMouseButtons(), 0);
    EXPECT_EQ(inner->getWindow(), window);
    EXPECT_TRUE(inner->isWindowOpen());
    // Depth counts the ancestors, so the window itself would be 0.
    EXPECT_EQ(inner->getDepth(), 2);
    EXPECT_TRUE(inner->hasAncestor(window));
    EXPECT_EQ(inner->findAncestorOfClass("UView"), outer);
    EXPECT_EQ(inner->findAncestorOfClass("UWindow"), window);
    EXPECT_EQ(inner->findAncestorOfClass("CmObject"), nullptr) << "exact class only";
    // The point is in client coordinates. Inner is 50 wide with a border of 2 on both sides, which
    // leaves 46, and the right edge is exclusive: 45 hits and 46 misses.
    EXPECT_TRUE(inner->hitTest(UPoint(45, 45)));
    EXPECT_FALSE(inner->hitTest(UPoint(46, 10)));
}

// A view that wants to hear about its ancestors makes the views between it and the root carry
// relay flags. The chain is built on insertion and taken down on removal, with size and move
// tracked separately, so a relay flag remains just as long as some view below still needs it.
TEST_F(ViewTree, ancestorNotificationChainIsBuiltAndRemovedCompletely) {
    TestView* a = add("a", FRect(0, 0, 100, 100));
    TestView* b = add("b", FRect(0, 0, 100, 100), a);
    a->setAttach(UView::kAttachAll);
    b->setAttach(UView::kAttachAll);
    auto* c = new TestView("c", FRect(0, 0, 10, 10));
    c->setWantsAncestorSize(true);
    c->setWantsAncestorMove(true);
    ASSERT_TRUE(b->addSubView(c));
    const uint32 relays = UView::kRelaysAncestorSize | UView::kRelaysAncestorMove;
    EXPECT_EQ(b->getFlags() & relays, relays);
    EXPECT_EQ(a->getFlags() & relays, relays);
    EXPECT_EQ(window->getFlags() & relays, 0u) << "the root has no parent to relay to";

    // resizeBy takes its deltas by reference, so they have to be variables.
    int32 dx = 10;
    int32 dy = 10;
    window->resizeBy(dx, dy);
    // The window grows by 10, and a and b, attached on all sides, follow; each of these three
    // changes reaches c separately.
    EXPECT_EQ(c->ancestorSizedCount, 3) << "a, b and the window each changed size";
    c->movedCount = 0;
    // The window's growth left a at 110 x 110, so this frame changes its position alone.
    a->setSize(URect(FRect(5, 5, 115, 115)), false);
    EXPECT_EQ(c->movedCount, 1) << "a moved";

    // A second interested view keeps the chain alive while the first leaves.
    auto* d = new TestView("d", FRect(0, 0, 10, 10));
    d->setWantsAncestorSize(true);
    ASSERT_TRUE(a->addSubView(d));
    // d wants sizes but not moves, so when c leaves, a drops its move relay and keeps the size
    // relay. b has nobody left to serve and drops both.
    ASSERT_TRUE(b->removeSubView(c));
    EXPECT_EQ(b->getFlags() & relays, 0u);
    EXPECT_EQ(a->getFlags() & relays, uint32(UView::kRelaysAncestorSize)) << "d still needs a's size relay";
    ASSERT_TRUE(a->removeSubView(d));
    EXPECT_EQ(a->getFlags() & relays, 0u);

    c->ancestorSizedCount = 0;
    c->movedCount = 0;
    // With the chain gone, resizing the window and a must reach neither view. Both are still
    // alive, held by the references that their removal handed back.
    window->setSize(URect(FRect(300, 200, 600, 500)), false);
    a->setSize(URect(FRect(0, 0, 50, 50)), false);
    EXPECT_EQ(c->ancestorSizedCount, 0);
    EXPECT_EQ(d->ancestorSizedCount, 0);
    c->release();
    d->release();
}

// The wish can also change after the view is in place. b has no attach flags and so keeps its size
// when a is resized, which means c hears of a's change alone and its count rises by one per step.
TEST_F(ViewTree, changingTheWishWhileAttachedJoinsOrLeavesTheChainAtOnce) {
    TestView* a = add("a", FRect(0, 0, 100, 100));
    TestView* b = add("b", FRect(0, 0, 100, 100), a);
    TestView* c = add("c", FRect(0, 0, 10, 10), b);
    const uint32 relays = UView::kRelaysAncestorSize | UView::kRelaysAncestorMove;

    // Wanting after attaching builds the chain as attaching would have.
    c->setWantsAncestorSize(true);
    EXPECT_EQ(b->getFlags() & relays, uint32(UView::kRelaysAncestorSize));
    EXPECT_EQ(a->getFlags() & relays, uint32(UView::kRelaysAncestorSize));
    a->setSize(URect(FRect(0, 0, 90, 90)), false);
    EXPECT_EQ(c->ancestorSizedCount, 1);

    // A relay that starts wanting too, and stops again, keeps the chain for c.
    b->setWantsAncestorSize(true);
    b->setWantsAncestorSize(false);
    // b's own wish and its duty as a relay are separate: dropping the first must not clear the
    // flag that c depends on.
    EXPECT_EQ(b->getFlags() & relays, uint32(UView::kRelaysAncestorSize));
    a->setSize(URect(FRect(0, 0, 80, 80)), false);
    EXPECT_EQ(c->ancestorSizedCount, 2);

    // Stopping takes c out of the chain at once, so that removing it later leaves no entry
    // behind that would call it (freed by then) at the next resize.
    c->setWantsAncestorSize(false);
    EXPECT_EQ(b->getFlags() & relays, 0u);
    EXPECT_EQ(a->getFlags() & relays, 0u);
    a->setSize(URect(FRect(0, 0, 75, 75)), false);
    EXPECT_EQ(c->ancestorSizedCount, 2);
    ASSERT_TRUE(b->removeSubView(c));
    // This was the last reference, so c is gone. The two resizes that follow would call into freed
    // memory if a or b still had an entry for it.
    c->release();
    a->setSize(URect(FRect(0, 0, 70, 70)), false);
    window->setSize(URect(FRect(300, 200, 600, 500)), false);
}

namespace {

// Removes and releases another view when an ancestor changes size or moves.
class RemovingView : public TestView {
public:
    RemovingView() : TestView("remover", FRect(0, 0, 10, 10)) {}
    // The view to remove is dropped in the middle of the notification, while the sender is still
    // going through its listeners.
    void ancestorSized() override {
        TestView::ancestorSized();
        drop();
    }
    bool moved() override {
        drop();
        return TestView::moved();
    }
    // removeSubView hands the parent's reference over, and the release gives it up. Clearing the
    // pointer makes further calls do nothing, which matters because one change of frame may bring
    // more than one notification here.
    void drop() {
        if (!victim) return;
        if (UView* parent = victim->getParent()) parent->removeSubView(victim);
        victim->release();
        victim = nullptr;
    }
    UView* victim = nullptr;
};

} // namespace

// The remover is added first and so is told first; other, next in line, is removed before its
// turn. It must then be skipped, although it was listed when the notification began.
TEST_F(ViewTree, aViewRemovedWhileTheChainIsToldIsNotToldAfterwards) {
    struct Case {
        const char* what;
        bool move;
    };
    const Case cases[] = {{"size", false}, {"move", true}};
    for (const Case& c : cases) {
        TestView* a = add("a", FRect(0, 0, 100, 100));
        auto* remover = new RemovingView;
        auto* other = new TestView("other", FRect(20, 20, 30, 30));
        remover->setWantsAncestorSize(true);
        remover->setWantsAncestorMove(true);
        other->setWantsAncestorSize(true);
        other->setWantsAncestorMove(true);
        ASSERT_TRUE(a->addSubView(remover));
        ASSERT_TRUE(a->addSubView(other));
        // The tree's reference goes with the removal; this one keeps other readable afterwards.
        other->addRef();
        remover->victim = other;
        other->movedCount = 0;

        // The first frame changes the size alone, the second shifts the 100 x 100 view by 5, so
        // the size and the move notification are tested apart.
        a->setSize(URect(c.move ? FRect(5, 5, 105, 105) : FRect(0, 0, 90, 90)), false);
        EXPECT_EQ(other->getParent(), nullptr) << c.what;
        EXPECT_EQ(other->ancestorSizedCount, 0) << c.what;
        EXPECT_EQ(other->movedCount, 0) << c.what;
        // Two references existed, one of the tree and the test's own. The remover released the
        // first, so any count above 1 would mean that the notification had kept one.
        EXPECT_EQ(other->getRefCount(), 1) << c.what << ": the walk let go of it";
        other->release();
        window->removeAllSubViews();
    }
}

// The new frame is the reach of the visible subviews plus one margin plus the border on both
// sides: 40 + 0 + 6 = 46 wide puts the right edge at 56, and with a margin of 4 it is 60. A margin
// of -1 leaves that direction as it is, so the right edge stays at 110.
TEST_F(ViewTree, sizeToContentFitsTheVisibleSubviews) {
    struct Case {
        int32 marginX;
        int32 marginY;
        FRect expected;
    };
    // The container sits at (10, 10) with a border of 3 (client (3, 3, 97, 97)); its visible
    // subviews reach x 40 and y 70 in client coordinates.
    const Case cases[] = {
        {0, 0, {10, 10, 56, 86}},
        {4, 2, {10, 10, 60, 88}},
        {-1, 5, {10, 10, 110, 91}},
        {5, -1, {10, 10, 61, 110}},
    };
    for (const Case& c : cases) {
        TestView* container = add("container", FRect(10, 10, 110, 110), nullptr, 3);
        TestView* left = add("left", FRect(0, 0, 40, 20), container);
        add("low", FRect(10, 50, 30, 70), container);
        TestView* hidden = add("hidden", FRect(0, 0, 90, 90), container);
        // Hidden, so its 90 x 90 must not count towards the content.
        hidden->hide();
        // Attached on all sides, this view would change with its container if layout ran during
        // the fitting. The suspension has to be lifted again afterwards, which the flag check
        // below confirms.
        left->setAttach(UView::kAttachAll);
        container->sizeToContent(c.marginX, c.marginY);
        EXPECT_EQ(container->getFrameRect().rect, c.expected) << c.marginX << " " << c.marginY;
        EXPECT_EQ(left->getFrameRect().rect, FRect(0, 0, 40, 20)) << "subviews are not laid out again";
        EXPECT_EQ(container->getFlags() & UView::kLayoutSuspended, 0u);
        window->removeAllSubViews();
    }
    // Without subviews there is nothing to fit, and the frame stays instead of collapsing.
    TestView* empty = add("empty", FRect(0, 0, 10, 10));
    empty->sizeToContent(0, 0);
    EXPECT_EQ(empty->getFrameRect().rect, FRect(0, 0, 10, 10));
}

// The request climbs from the child through the panel to the window, and all three grow by (20,
// 10). As the child is attached on all sides, the panel's growth would stretch it a second time,
// to (10, 10, 100, 80); a size lock holds that off during the call and must be gone afterwards.
TEST_F(ViewTree, resizeByGrowsTheAncestorsOnceAndStopsAtAFixedSize) {
    TestView* panel = add("panel", FRect(0, 0, 200, 200));
    panel->setAttach(UView::kAttachAll);
    TestView* child = add("child", FRect(10, 10, 60, 60), panel);
    child->setAttach(UView::kAttachAll);

    int32 dx = 20;
    int32 dy = 10;
    child->resizeBy(dx, dy);
    EXPECT_EQ(dx, 20);
    EXPECT_EQ(dy, 10);
    EXPECT_EQ(window->getFrameRect().rect, FRect(300, 200, 520, 410));
    EXPECT_EQ(panel->getFrameRect().rect, FRect(0, 0, 220, 210));
    EXPECT_EQ(child->getFrameRect().rect, FRect(10, 10, 80, 70)) << "grown once, not laid out as well";
    EXPECT_EQ(child->getFlags() & UView::kSizeLocked, 0u);

    // A fixed size panel ends the climb: the child still grows by 5 inside it, while the panel and
    // the window stay.
    panel->setFixedSize(true);
    dx = 5;
    dy = 5;
    child->resizeBy(dx, dy);
    EXPECT_EQ(window->getFrameRect().rect, FRect(300, 200, 520, 410)) << "the request stops at the panel";
    EXPECT_EQ(panel->getFrameRect().rect, FRect(0, 0, 220, 210));
    EXPECT_EQ(child->getFrameRect().rect, FRect(10, 10, 85, 75));

    // setFrameSize takes just the width and height from its argument: 43 x 33 at the child's own
    // (10, 10) gives (10, 10, 53, 43). The argument is left unchanged.
    URect size(FRect(7, 7, 50, 40));
    child->setFrameSize(size, true);
    EXPECT_EQ(child->getFrameRect().rect, FRect(10, 10, 53, 43));
    EXPECT_EQ(size.rect, FRect(7, 7, 50, 40));
}

namespace {

// A view that scrolls its content: answers the scroll interface and records what it was asked.
class ScrollingView : public TestView, public IScrollView {
public:
    ScrollingView() : TestView("scroller", FRect(0, 0, 100, 100)) {}
    // The cast to IScrollView comes before the pointer goes into the untyped output, since that
    // base lies at another address in the object than the view. The reference added here belongs
    // to the caller.
    tresult queryInterface(const TUID& iid, void** obj) override {
        if (iid == IScrollView::iid) {
            addRef();
            *obj = static_cast<IScrollView*>(this);
            return kResultOk;
        }
        return TestView::queryInterface(iid, obj);
    }
    // Both bases declare the counting methods; forwarding them to TestView gives the object one
    // count, whichever base it is used through.
    uint32 addRef() override { return TestView::addRef(); }
    uint32 release() override { return TestView::release(); }
    bool makeVisible(const URect& rect, int32 flags) override {
        asked.push_back(rect.rect);
        lastFlags = flags;
        return true;
    }
    Rects asked;
    int32 lastFlags = 0;
};

} // namespace

// The rectangle is translated upwards until the view just below the clip, the content, and then
// handed to the scroller. Detail's (0, 0, 4, 4) moves by its origin (2, 3), item's border 1 and
// item's origin (10, 20) to (13, 24, 17, 28); the content's own negative origin is left out. A
// point is sent as a rectangle without width or height. Requests from the clip or the content pass
// unchanged.
TEST_F(ViewTree, makeRectVisibleAsksTheNearestScrollingAncestor) {
    auto* scroller = new ScrollingView;
    ASSERT_TRUE(window->addSubView(scroller));
    TestView* clip = add("clip", FRect(0, 0, 100, 100), scroller);
    TestView* content = add("content", FRect(-30, -40, 300, 300), clip);
    TestView* item = add("item", FRect(10, 20, 30, 40), content, 1);
    TestView* detail = add("detail", FRect(2, 3, 8, 9), item);

    EXPECT_TRUE(clip->makeRectVisible(URect(FRect(1, 2, 3, 4)), 2));
    EXPECT_TRUE(content->makeRectVisible(URect(FRect(5, 6, 7, 8)), 1));
    EXPECT_TRUE(detail->makeRectVisible(URect(FRect(0, 0, 4, 4)), 0));
    EXPECT_TRUE(item->makePointVisible(UPoint(3, 3), 0));
    EXPECT_EQ(scroller->asked, (Rects{{1, 2, 3, 4}, {5, 6, 7, 8}, {13, 24, 17, 28}, {14, 24, 14, 24}}));
    // Asking for the scroll interface adds a reference, so a count of 1 shows that the search gave
    // it back each time.
    EXPECT_EQ(scroller->getRefCount(), 1);

    // With no scrolling view above it, the request has nobody to answer it and fails.
    TestView* plain = add("plain", FRect(0, 0, 10, 10));
    EXPECT_FALSE(plain->makeRectVisible(URect(FRect(0, 0, 1, 1)), 0));
}

namespace {

class TestDesktop : public UDesktop {};

// Keeps the pointers for comparison alone; a recorded view may already be destroyed, so they must
// not be followed.
class RecordingToolTips : public UToolTipHandler {
public:
    void viewGone(UView* view) override { forgotten.push_back(view); }
    std::vector<UView*> forgotten;
};

} // namespace

// Two stages are checked. Removal clears the focus and the view under the mouse and tells the
// tooltips, but idle time stays switched on, because a removed view may be put back. Destruction
// then ends the idle time and tells the tooltips once more, hence two entries.
TEST_F(ViewTree, removedAndDestroyedViewsAreForgottenByDesktopWindowAndTooltips) {
    TestDesktop desktop;
    RecordingToolTips tips;
    // Constructing the two local objects is what installs them as the current instances, which the
    // views look up for themselves.
    ASSERT_EQ(UDesktop::instance(), &desktop);
    ASSERT_EQ(UToolTipHandler::instance(), &tips);
    TestView* view = add("view", FRect(0, 0, 10, 10));
    view->addRef();
    desktop.enableIdle(view, true);
    desktop.setFocusView(view);
    window->setMouseOverView(view);
    EXPECT_TRUE(desktop.isIdleEnabled(view));

    ASSERT_TRUE(window->removeSubView(view));
    EXPECT_EQ(desktop.getFocusView(), nullptr);
    EXPECT_EQ(window->getMouseOverView(), nullptr);
    EXPECT_EQ(tips.forgotten, std::vector<UView*>{view});
    EXPECT_TRUE(desktop.isIdleEnabled(view)) << "idle time ends with the view, not with its removal";

    // The first release gives back the reference that came with the removal, the second the test's
    // own, which destroys the view.
    view->release();
    view->release();
    EXPECT_FALSE(desktop.isIdleEnabled(view));
    EXPECT_EQ(tips.forgotten.size(), 2u);
}

// Moving the view under the mouse or one of its ancestors makes the window check once what the
// mouse is over now. Moving a view outside that chain leaves the window alone, even if it covers
// the same area.
TEST_F(ViewTree, aMoveUnderTheMouseMakesTheMouseWindowCheckAgain) {
    TestDesktop desktop;
    TestView* outer = add("outer", FRect(0, 0, 100, 100));
    TestView* inner = add("inner", FRect(0, 0, 10, 10), outer);
    TestView* other = add("other", FRect(0, 0, 10, 10));
    desktop.setMouseWindow(window);
    window->setMouseOverView(inner);
    struct Case {
        TestView* moving;
        int32 checks;
    };
    const Case cases[] = {{inner, 1}, {outer, 1}, {other, 0}};
    for (const Case& c : cases) {
        window->mouseChecks = 0;
        FRect r = c.moving->getFrameRect().rect;
        // Shifts the view by one pixel to the right and keeps its size. The frame is read afresh
        // in each pass.
        c.moving->setSize(URect(FRect(r.left + 1, r.top, r.right + 1, r.bottom)), false);
        EXPECT_EQ(window->mouseChecks, c.checks) << c.moving->label;
    }
}

// State changes invalidate the view's frame, but setting a state that already holds does nothing.
// Being enabled is inherited: the child reports disabled as long as its parent is, and enabled
// again once the parent is switched back.
TEST_F(ViewTree, enablingPressingAndHoverInvalidateWhatTheyChange) {
    TestView* parent = add("parent", FRect(10, 10, 110, 110));
    TestView* child = add("child", FRect(5, 5, 25, 25), parent);
    window->invalidated.clear();

    parent->setEnabled(false);
    EXPECT_FALSE(child->isEnabled()) << "a disabled ancestor disables";
    EXPECT_EQ(window->invalidated, (Rects{{10, 10, 110, 110}}));
    parent->setEnabled(false);
    EXPECT_EQ(window->invalidated.size(), 1u) << "no change, no invalidation";
    EXPECT_FALSE(parent->activate(true));
    parent->setEnabled(true);
    EXPECT_TRUE(child->isEnabled());

    window->invalidated.clear();
    child->setPressed(true);
    EXPECT_EQ(window->invalidated, (Rects{{15, 15, 35, 35}}));
    child->setPressed(true);
    child->setMouseOver(true);
    // Two equal entries, one for pressing and one for the hover; the repeated setPressed(true)
    // between them added none.
    EXPECT_EQ(window->invalidated, (Rects{{15, 15, 35, 35}, {15, 15, 35, 35}}));
    EXPECT_EQ(child->getFlags() & (UView::kPressed | UView::kMouseOver),
              uint32(UView::kPressed | UView::kMouseOver));
}

// The window passes a proposed size on to the subview it would stretch and takes back what that
// view refuses. From 200 to 230 the limited view would go from 50 to 80; it stops at 60, so 20
// come off and the window ends at 210. At 205 it would be 55 wide, which it accepts. The height is
// not limited and passes through.
TEST_F(ViewTree, constrainSizeCorrectsByWhatAStretchedSubviewRefused) {
    // A subview that will not grow wider than 60 pixels.
    class Limited : public TestView {
    public:
        Limited() : TestView("limited", FRect(0, 0, 50, 50)) {}
        // Returns false when it had to cut the rectangle down, which tells the caller that the
        // size was changed.
        bool constrainSize(URect& client) override {
            if (client.rect.getWidth() <= 60) return true;
            client.rect.right = client.rect.left + 60;
            return false;
        }
    };
    auto* limited = new Limited;
    limited->setAttach(UView::kAttachAll);
    ASSERT_TRUE(window->addSubView(limited));
    add("loose", FRect(0, 0, 10, 10))->setAttach(UView::kAttachLeft);

    URect fits(FRect(0, 0, 205, 230));
    EXPECT_TRUE(window->constrainSize(fits));
    EXPECT_EQ(fits.rect, FRect(0, 0, 205, 230));
    URect tooWide(FRect(0, 0, 230, 230));
    EXPECT_FALSE(window->constrainSize(tooWide));
    EXPECT_EQ(tooWide.rect, FRect(0, 0, 210, 230));
}

// setDrawDevice takes a reference, and getDrawDevice returns one that the caller must release. The
// search starts at the view and goes up, so inner finds outer's device while the window, above
// outer, finds none.
TEST_F(ViewTree, drawDevicesAreCountedAndFoundUpTheTree) {
    TestView* outer = add("outer", FRect(20, 30, 120, 130), nullptr, 4);
    TestView* inner = add("inner", FRect(10, 5, 60, 55), outer);
    auto* device = new CmObject;
    outer->setDrawDevice(device);
    EXPECT_EQ(device->getRefCount(), 2);

    UPoint origin;
    FObject* found = inner->getDrawDevice(origin);
    EXPECT_EQ(found, device);
    // The origin is inner's position within outer's client area; outer's own border of 4 is not
    // part of it.
    EXPECT_EQ(origin.toPoint(), FPoint(10, 5));
    EXPECT_EQ(device->getRefCount(), 3);
    found->release();

    UPoint none;
    EXPECT_EQ(window->getDrawDevice(none), nullptr);
    outer->setDrawDevice(nullptr);
    EXPECT_EQ(device->getRefCount(), 1);

    outer->registerDrawDevice(device, true);
    EXPECT_EQ(device->getRefCount(), 1) << "a registering device is not counted";
    // A registered device is held without a reference, so it must be unregistered before its last
    // release or the view would keep a dangling pointer.
    outer->registerDrawDevice(device, false);
    device->release();
}

// Before a default scheme is set, both lookups return null instead of failing. Afterwards a view
// that has none of its own gets the default.
TEST_F(ViewTree, schemeAndBackgroundComeFromTheRoot) {
    TestView* view = add("view", FRect(0, 0, 10, 10));
    EXPECT_EQ(view->getScheme(), nullptr) << "no scheme exists yet";
    EXPECT_EQ(view->getBackgroundBrush(view), nullptr);
    auto* scheme = new UScheme;
    UScheme::setDefaultScheme(scheme);
    EXPECT_EQ(view->getScheme(), scheme);
    // The default is global state: it is cleared before the scheme is released so that the
    // following tests do not meet it.
    UScheme::setDefaultScheme(nullptr);
    scheme->release();
}

// A clone takes over frame, attach flags, name, tooltip and draw device, but starts with no
// parent, no subviews and not attached, so it can be inserted elsewhere.
TEST_F(ViewTree, cloneCopiesTheMembersButNotTheTreePlace) {
    TestView* view = add("view", FRect(1, 2, 11, 22));
    view->setTooltip(u"tip");
    view->setName(u"name");
    view->setAttach(UView::kAttachRight);
    add("sub", FRect(0, 0, 1, 1), view);
    auto* device = new CmObject;
    view->setDrawDevice(device);
    // The qualified call runs UView's own clone, whatever a derived class may override.
    auto* copy = static_cast<UView*>(view->UView::clone());
    EXPECT_EQ(copy->getParent(), nullptr);
    EXPECT_EQ(copy->countSubViews(), 0);
    EXPECT_FALSE(copy->isAttached());
    EXPECT_EQ(copy->getAttach(), uint32(UView::kAttachRight));
    EXPECT_EQ(copy->getFrameRect().rect, FRect(1, 2, 11, 22));
    EXPECT_EQ(copy->getName(), String(u"name"));
    String tip;
    EXPECT_TRUE(copy->hasTooltip());
    EXPECT_TRUE(copy->getTooltip(tip, nullptr));
    EXPECT_EQ(tip, String(u"tip"));
    // One reference each for the test, the view and the copy. They are given up one after the
    // other below, the test's own last.
    EXPECT_EQ(device->getRefCount(), 3) << "the copy holds its own reference on the device";
    copy->release();
    view->setDrawDevice(nullptr);
    device->release();
}
