/*
 * Checks how a view makes room for an inserted subview and closes up after a removed one, and how
 * it stores the state of its tree and restores it. The stored state holds a client size, a frame
 * and a flat list of the persistent views below, matched by order and depth. Where values are
 * compared after a restore they were set to zero first, so a number that returns comes from the
 * state. The stored size applies only while the list is read.
 */
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/archives/fxmlrootarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/ui/views/uview.h"
#include "tests/ui/views/viewfixture.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

using Frames = std::vector<FRect>;

class ViewShifting : public ViewTreeTest {
protected:
    // Follows the order of the given pointers, not of the window's subviews, so table rows compare
    // by position and the inserted view stays out.
    Frames framesOf(const std::vector<TestView*>& views) {
        Frames frames;
        for (TestView* v : views) frames.push_back(v->getFrameRect().rect);
        return frames;
    }
};

} // namespace

TEST_F(ViewShifting, insertingPushesTheNeighboursAndRemovingClosesTheGap) {
    // middleAttach goes to the second view alone. In direction, kShiftVertical picks the axis and
    // kShiftFarSide the larger coordinates, so 0 means leftward and kShiftVertical alone upward.
    // shifted lists the three old views after the insertion.
    struct Case {
        const char* what;
        uint32 middleAttach;
        int32 direction;
        FRect inserted;
        int32 gap;
        Frames before;
        Frames shifted;
    };
    // The shift is the inserted view's extent plus the gap: downward 10 + 5 = 15, so a top of 20
    // becomes 35 and the next one goes from 40 to 55. A view attached on both sides absorbs the
    // shift: its near edge goes from 20 to 35, its far edge stays at 40, and the view behind it
    // does not move. In the last row the third view stays because it lies lower, from 20 to 30.
    const Case cases[] = {
        {"downward",
         0,
         UView::kShiftVertical | UView::kShiftFarSide,
         {0, 20, 100, 30},
         5,
         {{0, 0, 100, 20}, {0, 20, 100, 40}, {0, 40, 100, 60}},
         {{0, 0, 100, 20}, {0, 35, 100, 55}, {0, 55, 100, 75}}},
        {"downward past a view attached top and bottom",
         UView::kAttachTop | UView::kAttachBottom,
         UView::kShiftVertical | UView::kShiftFarSide,
         {0, 20, 100, 30},
         5,
         {{0, 0, 100, 20}, {0, 20, 100, 40}, {0, 40, 100, 60}},
         {{0, 0, 100, 20}, {0, 35, 100, 40}, {0, 40, 100, 60}}},
        {"upward",
         0,
         UView::kShiftVertical,
         {0, 30, 100, 40},
         0,
         {{0, 0, 100, 20}, {0, 20, 100, 40}, {0, 60, 100, 80}},
         {{0, -10, 100, 10}, {0, 10, 100, 30}, {0, 60, 100, 80}}},
        {"leftward past a view attached left and right",
         UView::kAttachLeft | UView::kAttachRight,
         0,
         {90, 0, 100, 10},
         0,
         {{80, 0, 100, 10}, {30, 0, 50, 10}, {10, 0, 30, 10}},
         {{70, 0, 90, 10}, {30, 0, 40, 10}, {10, 0, 30, 10}}},
        {"rightward",
         0,
         UView::kShiftFarSide,
         {10, 0, 20, 10},
         2,
         {{0, 0, 10, 10}, {10, 0, 30, 10}, {0, 20, 30, 30}},
         {{0, 0, 10, 10}, {22, 0, 42, 10}, {0, 20, 30, 30}}},
    };
    for (const Case& c : cases) {
        std::vector<TestView*> views;
        for (const FRect& f : c.before) views.push_back(add("n", f));
        views[1]->setAttach(c.middleAttach);
        auto* inserted = new TestView("inserted", c.inserted);
        ASSERT_TRUE(window->insertSubViewShifting(inserted, c.gap, c.direction)) << c.what;
        EXPECT_EQ(inserted->getParent(), window);
        EXPECT_EQ(framesOf(views), c.shifted) << c.what;

        // The removal hands the tree's reference to the caller. With the one taken here the count
        // is 2, and both are released below.
        inserted->addRef();
        ASSERT_TRUE(window->removeSubViewShifting(inserted, 0, c.direction)) << c.what;
        EXPECT_EQ(inserted->getParent(), nullptr);
        EXPECT_EQ(inserted->getRefCount(), 2) << "the caller receives the view's reference";
        inserted->release();
        inserted->release();
        // The removal passes a gap of 0 whatever the insertion used, so the old frames are
        // expected back only where the insertion left no gap either.
        if (c.gap == 0) {
            EXPECT_EQ(framesOf(views), c.before) << c.what << ": the gap closes again";
        }
        window->removeAllSubViews();
    }
}

TEST_F(ViewShifting, aViewOverlappingNothingIsSimplyAdded) {
    TestView* a = add("a", FRect(0, 0, 100, 20));
    auto* apart = new TestView("apart", FRect(0, 50, 100, 60));
    ASSERT_TRUE(window->insertSubViewShifting(apart, 10, UView::kShiftVertical | UView::kShiftFarSide));
    EXPECT_EQ(a->getFrameRect().rect, FRect(0, 0, 100, 20));
    EXPECT_EQ(window->getLastSubView(), apart);

    auto* first = new TestView("first", FRect(0, 0, 10, 10));
    ASSERT_TRUE(a->insertSubViewShifting(first, 0, 0)) << "no subviews at all";
    EXPECT_EQ(a->getFirstSubView(), first);
}

// The loose view has the same frame as a, so a removal that went by geometry alone would pull b
// up. As no parent took it over, the test releases it.
TEST_F(ViewShifting, refusedViewsMoveNothing) {
    TestView* a = add("a", FRect(0, 0, 100, 20));
    TestView* b = add("b", FRect(0, 20, 100, 40));
    EXPECT_FALSE(window->insertSubViewShifting(b, 0, UView::kShiftVertical | UView::kShiftFarSide))
        << "already in the tree";
    EXPECT_FALSE(window->insertSubViewShifting(nullptr, 0, 0));
    auto* loose = new TestView("loose", FRect(0, 0, 100, 20));
    EXPECT_FALSE(window->removeSubViewShifting(loose, 0, UView::kShiftVertical | UView::kShiftFarSide));
    EXPECT_FALSE(b->removeSubViewShifting(a, 0, 0));
    EXPECT_EQ(a->getFrameRect().rect, FRect(0, 0, 100, 20));
    EXPECT_EQ(b->getFrameRect().rect, FRect(0, 20, 100, 40));
    loose->release();
}

namespace {

// A persistent view that stores one number of its own.
class StoredView : public TestView {
public:
    StoredView(const char* label, const FRect& frame) : TestView(label, frame) { setPersistent(true); }
    bool storeAttributes(FAttributes& attributes) override {
        attributes.setInt("Value", value);
        return true;
    }
    // Notes the parent's client width before reading, because the frames seen after the restore no
    // longer tell the size used during it. -1 means no parent, or no call at all.
    bool restoreAttributes(FAttributes& attributes) override {
        restoredAtWidth = getParent() ? getParent()->getClientWidth() : -1;
        return attributes.getInt("Value", value);
    }
    int32 value = 0;
    int32 restoredAtWidth = -1;
};

// window > panel (persistent, attach all) > [first (persistent) > [deep (persistent)], plain >
// [second (persistent)]]; breadth first: panel, first, deep, second.
class ViewState : public ViewTreeTest {
protected:
    // The base runs first, since it opens the window that panel is added to. Attached on all
    // sides, panel keeps margins of 10 and 90, so its width is the window's less 100.
    void SetUp() override {
        ViewTreeTest::SetUp();
        panel = new StoredView("panel", FRect(10, 10, 110, 110));
        panel->setAttach(UView::kAttachAll);
        window->addSubView(panel);
        first = new StoredView("first", FRect(0, 0, 50, 50));
        panel->addSubView(first);
        deep = new StoredView("deep", FRect(0, 0, 10, 10));
        first->addSubView(deep);
        TestView* plain = add("plain", FRect(50, 0, 100, 50), panel);
        second = new StoredView("second", FRect(0, 0, 10, 10));
        plain->addSubView(second);
        setValues({1, 2, 3, 4});
    }
    // The order is panel, first, second, deep, as in values(). The stored list has deep before
    // second. Four elements are required; the indices are not checked.
    void setValues(const std::vector<int32>& values) {
        panel->value = values[0];
        first->value = values[1];
        second->value = values[2];
        deep->value = values[3];
    }
    std::vector<int32> values() const { return {panel->value, first->value, second->value, deep->value}; }

    StoredView *panel, *first, *deep, *second;
};

// Answers (-1, -1, -1, -1) when the name holds no URect. The rectangle is copied before the
// reference obtained from getObject is released.
FRect storedRect(FAttributes& attributes, const char8* name) {
    CmObject* object = attributes.getObject(name, "URect");
    if (!object) return FRect(-1, -1, -1, -1);
    FRect r = static_cast<URect*>(object)->rect;
    object->release();
    return r;
}

} // namespace

// plain is not persistent and gets no entry, but it still counts as a level, so second has depth
// 3. Value 4 belongs to deep, which precedes second at the same depth because first precedes
// plain.
TEST_F(ViewState, storesGeometryAndThePersistentViewsBreadthFirst) {
    FAttributes state;
    ASSERT_TRUE(window->storeViewState(state));
    EXPECT_EQ(storedRect(state, UView::kClientSize), FRect(0, 0, 200, 200));
    EXPECT_EQ(storedRect(state, UView::kFrameRect), FRect(300, 200, 500, 400));
    ASSERT_EQ(state.getListCount(UView::kSubViews), 4);
    struct Entry {
        int32 value;
        int32 depth;
    };
    const Entry expected[] = {{1, 1}, {2, 2}, {4, 3}, {3, 3}};
    for (const Entry& e : expected) {
        FAttributes* entry = state.getNextFromSubList(UView::kSubViews);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->getIntValue("Value"), e.value);
        EXPECT_EQ(entry->getIntValue(UView::kViewDepth), e.depth);
        entry->release();
    }

    FAttributes again;
    window->storeViewState(again);
    window->storeViewState(again);
    EXPECT_EQ(again.getListCount(UView::kSubViews), 4) << "storing twice replaces the list";
}

// panel is 100 wide when stored and 150 when restored. Its own number stays 0, since the list
// holds what lies below the storing view, not that view.
TEST_F(ViewState, restoresThePersistentViewsAtTheStoredSize) {
    FAttributes state;
    ASSERT_TRUE(panel->storeViewState(state));
    setValues({0, 0, 0, 0});
    panel->setSize(URect(FRect(10, 10, 160, 110)), false);

    ASSERT_TRUE(panel->restoreViewState(state));
    EXPECT_EQ(values(), (std::vector<int32>{0, 2, 3, 4})) << "the view itself restores only its geometry";
    EXPECT_EQ(first->restoredAtWidth, 100) << "restored at the stored client width";
    EXPECT_EQ(panel->getFrameRect().rect, FRect(10, 10, 160, 110)) << "then laid out for the present size";
}

TEST_F(ViewState, clientSizeDecidesTheSizeTheSubviewsAreRestoredAt) {
    // first notes panel's width, the window's less 100: a client width of 150 gives 50, and 200
    // gives 100. Without a client size the frame decides: 480 - 320 = 160 gives 60. The 1 x 1
    // frames show that the client size goes first.
    struct Case {
        const char* what;
        bool withClient;
        FRect client;
        FRect frame;
        int32 restoredAtWidth;
    };
    // The window is 200 wide and the panel, attached on all sides, 100. The stored size applies
    // while the subviews restore themselves; then the window gets its present frame back and
    // the panel follows it again.
    const Case cases[] = {
        {"client size differs", true, {0, 0, 150, 80}, {0, 0, 1, 1}, 50},
        {"client size equal", true, {0, 0, 200, 200}, {0, 0, 1, 1}, 100},
        {"no client size", false, {}, {320, 220, 480, 320}, 60},
    };
    for (const Case& c : cases) {
        FAttributes state;
        ASSERT_TRUE(window->storeViewState(state));
        state.remove(UView::kClientSize);
        if (c.withClient) state.setObject(UView::kClientSize, new URect(c.client), true);
        state.setObject(UView::kFrameRect, new URect(c.frame), true);
        ASSERT_TRUE(window->restoreViewState(state)) << c.what;
        EXPECT_EQ(first->restoredAtWidth, c.restoredAtWidth) << c.what;
        EXPECT_EQ(window->getFrameRect().rect, FRect(300, 200, 500, 400)) << c.what;
        EXPECT_EQ(panel->getFrameRect().rect, FRect(10, 10, 110, 110)) << c.what;
    }
}

TEST_F(ViewState, aClosedWindowKeepsItsFrameWithoutClientSize) {
    window->close();
    FAttributes state;
    state.setObject(UView::kFrameRect, new URect(FRect(0, 0, 50, 50)), true);
    EXPECT_TRUE(window->restoreViewState(state));
    EXPECT_EQ(window->getFrameRect().rect, FRect(300, 200, 500, 400));
}

// Four entries meet five persistent views, so none of them is given an entry, not even panel,
// whose place is unchanged. The restore still answers true.
TEST_F(ViewState, aChangedCountLeavesTheSubviewsButRestoresTheFrame) {
    FAttributes state;
    ASSERT_TRUE(window->storeViewState(state));
    setValues({0, 0, 0, 0});
    auto* extra = new StoredView("extra", FRect(0, 0, 5, 5));
    panel->addSubView(extra);
    window->setSize(URect(FRect(300, 200, 400, 300)), false);

    ASSERT_TRUE(window->restoreViewState(state));
    EXPECT_EQ(values(), (std::vector<int32>{0, 0, 0, 0}));
    EXPECT_EQ(window->getFrameRect().rect, FRect(300, 200, 400, 300)) << "the frame change is undone after";
    EXPECT_EQ(extra->restoredAtWidth, -1);
}

// The count still matches at four, so the walk begins. The stored depths are 1, 2, 3, 3, while the
// tree now reads panel 1, first 2, second 2, deep 3. The third pair differs and ends the walk, so
// deep gets nothing either, though its place is unchanged.
TEST_F(ViewState, aDepthMismatchStopsAtThatView) {
    FAttributes state;
    ASSERT_TRUE(window->storeViewState(state));
    // Move "second" one level up: the third entry no longer matches its depth.
    UView* plain = second->getParent();
    ASSERT_TRUE(plain->removeSubView(second));
    ASSERT_TRUE(panel->addSubView(second));
    setValues({0, 0, 0, 0});

    ASSERT_TRUE(window->restoreViewState(state));
    EXPECT_EQ(values(), (std::vector<int32>{1, 2, 0, 0})) << "earlier views keep their restored state";
}

// A frame of the wrong type refuses the whole state, even with a usable client size beside it. In
// the last row the stored client size, 100 wide, wins over the frame.
TEST_F(ViewState, refusesFramesThatAreNoRectangles) {
    struct Case {
        const char* what;
        bool frameIsPoint;
        bool clientIsPoint;
        bool restored;
        int32 restoredAtWidth;
    };
    // A client size that is no rectangle counts as missing: the stored frame (40 wide) applies.
    const Case cases[] = {
        {"frame is a point", true, false, false, -1},
        {"client size is a point", false, true, true, 40},
        {"both rectangles", false, false, true, 100},
    };
    for (const Case& c : cases) {
        setValues({1, 2, 3, 4});
        FAttributes state;
        ASSERT_TRUE(panel->storeViewState(state));
        if (c.frameIsPoint)
            state.setObject(UView::kFrameRect, new UPoint(3, 4), true);
        else
            state.setObject(UView::kFrameRect, new URect(FRect(0, 0, 40, 40)), true);
        if (c.clientIsPoint) state.setObject(UView::kClientSize, new UPoint(100, 100), true);
        setValues({0, 0, 0, 0});
        first->restoredAtWidth = -1;
        EXPECT_EQ(panel->restoreViewState(state), c.restored) << c.what;
        EXPECT_EQ(first->restoredAtWidth, c.restoredAtWidth) << c.what;
        EXPECT_EQ(values(), (c.restored ? std::vector<int32>{0, 2, 3, 4} : std::vector<int32>{0, 0, 0, 0}))
            << c.what;
        EXPECT_EQ(panel->getFrameRect().rect, FRect(10, 10, 110, 110)) << c.what;
    }
}

// A rectangle is unusable when it is inverted or its extent exceeds an int32: from kMin to kMax
// the width is 4294967295. An unusable frame refuses the state, while an unusable client size only
// falls back to the frame.
TEST_F(ViewState, refusesRectanglesNoViewCanHave) {
    constexpr int32 kMin = std::numeric_limits<int32>::min();
    constexpr int32 kMax = std::numeric_limits<int32>::max();
    struct Case {
        const char* what;
        FRect frame;
        bool withClient;
        FRect client;
        bool restored;
        int32 restoredAtWidth;
    };
    // An unusable client size counts as missing: the stored frame (40 wide) applies.
    const Case cases[] = {
        {"inverted frame", {0, 0, -10, -10}, false, {}, false, -1},
        {"frame wider than an int32 holds", {kMin, 0, kMax, 10}, false, {}, false, -1},
        {"frame higher than an int32 holds", {0, kMin, 10, kMax}, false, {}, false, -1},
        {"inverted client size", {0, 0, 40, 40}, true, {0, 0, -500, -500}, true, 40},
        {"client size wider than an int32 holds", {0, 0, 40, 40}, true, {kMin, 0, kMax, 10}, true, 40},
    };
    for (const Case& c : cases) {
        setValues({1, 2, 3, 4});
        FAttributes state;
        ASSERT_TRUE(panel->storeViewState(state));
        state.setObject(UView::kFrameRect, new URect(c.frame), true);
        if (c.withClient)
            state.setObject(UView::kClientSize, new URect(c.client), true);
        else
            state.remove(UView::kClientSize);
        setValues({0, 0, 0, 0});
        first->restoredAtWidth = -1;
        EXPECT_EQ(panel->restoreViewState(state), c.restored) << c.what;
        EXPECT_EQ(first->restoredAtWidth, c.restoredAtWidth) << c.what;
        EXPECT_EQ(values(), (c.restored ? std::vector<int32>{0, 2, 3, 4} : std::vector<int32>{0, 0, 0, 0}))
            << c.what;
        EXPECT_EQ(panel->getFrameRect().rect, FRect(10, 10, 110, 110)) << c.what;
    }
}

// Types and depths must survive as well as numbers: a wrong depth would stop the restore, and
// storedRect finds the frame only as a URect.
TEST_F(ViewState, survivesTheSettingsFileForm) {
    FAttributes state;
    ASSERT_TRUE(window->storeViewState(state));
    FMemoryStream stream;
    {
        FXmlRootArchive writer(&stream, 1);
        ASSERT_TRUE(writer.writeTree("Layout", &state));
    }
    stream.rewind();
    FAttributes back;
    {
        FXmlRootArchive reader(&stream, 0);
        ASSERT_TRUE(reader.readTree("Layout", &back));
    }
    setValues({0, 0, 0, 0});
    ASSERT_TRUE(window->restoreViewState(back));
    EXPECT_EQ(values(), (std::vector<int32>{1, 2, 3, 4}));
    EXPECT_EQ(storedRect(back, UView::kFrameRect), FRect(300, 200, 500, 400));
}
