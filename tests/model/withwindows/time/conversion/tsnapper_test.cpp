// The snapper against a fake editor: a time scale of 10 pixels per second, one time view with a
// grid of whole seconds, a list of event edges and a song cursor. The modes by table, the song
// cursor with a dragged event, the magnetic range, the event edges with their tool, modifier and
// drag conditions, the origin of a relative snap, the mode value and its stored form, the running
// transport, and the zero-crossing option in the defaults.
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/time/conversion/isnapperowner.h"
#include "sequencer/model/time/conversion/tsnapper.h"
#include "sequencer/model/time/tempo/tconstantmaps.h"
#include "sequencer/model/time/transport/tgtransport.h"
#include "sequencer/ui/values/ustringlistvalue.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/dragdrop/udragpack.h"
#include "tests/model/edit/meventtesting.h"
#include "tests/support/model/faketransportclock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

TTime snapperAt(double seconds) {
    return TTime(gSecondsDomain, seconds);
}

double secondsOf(const TTime& time) {
    return time.convertTo(gSecondsDomain);
}

// Tools are told apart by class name.
class GSelectTool : public CmObject {
public:
    FOBJECT_TYPE(GSelectTool, CmObject)
};
class GScissorsTool : public CmObject {
public:
    FOBJECT_TYPE(GScissorsTool, CmObject)
};

class FakeTimeView : public ISnapperTimeView {
public:
    FakeTimeView() : context(new MContext(static_cast<MEvent*>(nullptr))) {}
    ~FakeTimeView() { context->release(); }

    void snapToGrid(TTime& time, int32) override {
        gridCalls++;
        time.setTime(snapperAt(std::round(secondsOf(time) / grid) * grid));
    }
    bool findNearestEventEdge(double seconds, int32, double& edge) override {
        bool found = false;
        for (double candidate : edges) {
            if (!found || std::fabs(candidate - seconds) < std::fabs(edge - seconds)) edge = candidate;
            found = true;
        }
        return found;
    }
    FObject* getCurrentTool() override { return tool; }
    uint32 getOptions() override { return options; }
    MContext* getEventContext(MEvent*) override { return showsEvents ? context : nullptr; }
    void getSongCursor(TTime& out) override { out.setTime(snapperAt(cursor)); }
    bool allowsSnapping(UDragPack*) override { return dragSnaps; }

    double grid = 1.0;
    std::vector<double> edges;
    double cursor = 10.0;
    FObject* tool = nullptr;
    uint32 options = 0;
    bool showsEvents = true;
    bool dragSnaps = true;
    int gridCalls = 0;
    MContext* context;
};

class FakeEditor : public ISnapperOwner {
public:
    bool isSnapOn() override { return snapOn; }
    int32 timeToPixel(const TTime& time) override {
        return static_cast<int32>(std::lround(secondsOf(time) * kPixelsPerSecond));
    }
    void pixelToTime(int32 x, TTime& out) override { out = snapperAt(x / kPixelsPerSecond); }
    bool snapToScaleGrid(TTime& time, int32) override {
        time.setTime(snapperAt(std::round(secondsOf(time) * 2.0) / 2.0));
        return true;
    }
    void setGridLinesShown(bool shown) override { gridLines.push_back(shown); }
    ISnapperTimeView* getCurrentTimeView() override { return current; }
    int32 countViews() override { return static_cast<int32>(views.size()); }
    ISnapperTimeView* getTimeView(int32 index) override {
        return index >= 0 && index < countViews() ? views[static_cast<size_t>(index)] : nullptr;
    }

    static constexpr double kPixelsPerSecond = 10.0;
    bool snapOn = true;
    FakeTimeView view;
    ISnapperTimeView* current = &view;
    std::vector<ISnapperTimeView*> views;
    std::vector<bool> gridLines;
};

class SnapperTest : public ::testing::Test {
protected:
    void SetUp() override {
        snapper = new PSnapper(&editor);
        event = new AttributeTestEvent;
        event->setLength(2.0);
    }
    void TearDown() override {
        event->release();
        snapper->release();
    }

    void setMode(int32 mode) { snapper->getModeValue()->getPlug()->setValueEdited(mode); }
    // The time snapped in the mode, with the dragged object given.
    double snap(int32 mode, double seconds, FObject* dragged = nullptr, bool* answer = nullptr) {
        setMode(mode);
        TTime time = snapperAt(seconds);
        const bool result = snapper->snapTime(time, dragged, 0);
        if (answer) *answer = result;
        return secondsOf(time);
    }

    FakeEditor editor;
    FakeTimeView& view = editor.view;
    PSnapper* snapper = nullptr;
    AttributeTestEvent* event = nullptr;
};

TEST_F(SnapperTest, eachModeCombinesGridEventsAndCursorAsItsNameSays) {
    constexpr double kNone = -1.0;
    struct Case {
        const char* what;
        int32 mode;
        double cursor;
        double edge; // kNone: no event edge
        double time;
        double expected;
    };
    const Case cases[] = {
        {"grid", PSnapper::kGrid, 10.0, kNone, 10.375, 10.0},
        {"events: the edge within 20 px", PSnapper::kEvents, 10.0, 12.0, 10.0, 12.0},
        {"events: an edge 21 px away", PSnapper::kEvents, 10.0, 12.125, 10.0, 10.0},
        {"events: none", PSnapper::kEvents, 10.0, kNone, 10.375, 10.375},
        {"magnetic cursor within range", PSnapper::kMagneticCursor, 10.0, kNone, 11.5, 10.0},
        {"magnetic cursor out of range", PSnapper::kMagneticCursor, 10.0, kNone, 13.0, 13.0},
        {"grid + cursor: the cursor nearer", PSnapper::kGridCursor, 10.25, kNone, 10.375, 10.25},
        {"grid + cursor: a tie keeps the grid", PSnapper::kGridCursor, 10.25, kNone, 10.625, 11.0},
        {"grid + cursor: the cursor out of range", PSnapper::kGridCursor, 20.0, kNone, 10.375, 10.0},
        {"events + cursor: the edge nearer", PSnapper::kEventsCursor, 10.0, 10.5, 10.375, 10.5},
        {"events + cursor: a tie takes the cursor", PSnapper::kEventsCursor, 10.0, 10.5, 10.25, 10.0},
        {"events + cursor: the cursor out of range", PSnapper::kEventsCursor, 20.0, 10.5, 10.0, 10.5},
        {"events + cursor: neither", PSnapper::kEventsCursor, 20.0, kNone, 10.375, 10.375},
        {"all: the edge ties with the grid and wins", PSnapper::kGridEventsCursor, 20.0, 10.25, 10.125,
         10.25},
        {"all: the grid nearer than the edge", PSnapper::kGridEventsCursor, 20.0, 10.375, 10.125, 10.0},
        {"all: the cursor nearer than both", PSnapper::kGridEventsCursor, 10.1875, 10.375, 10.125, 10.1875},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view.cursor = c.cursor;
        view.edges.clear();
        if (c.edge != kNone) view.edges.push_back(c.edge);
        bool answer = false;
        EXPECT_DOUBLE_EQ(snap(c.mode, c.time, nullptr, &answer), c.expected);
        EXPECT_TRUE(answer);
    }
}

TEST_F(SnapperTest, theCursorTakesTheDraggedEventsNearerEdge) {
    struct Case {
        double dragged;
        double expected;
    };
    // The cursor at 10 s, the event 2 s long: at 9.5 s its start lies 0.5 s from the cursor and
    // its end 1.5 s, at 8.5 s its start 1.5 s and its end 0.5 s; at 9 s both 1 s, and the start wins.
    const Case cases[] = {{9.5, 10.0}, {8.5, 8.0}, {9.0, 10.0}};
    UDragPack* pack = new UDragPack(event, nullptr, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dragged);
        for (FObject* dragged : {static_cast<FObject*>(event), static_cast<FObject*>(pack)}) {
            TTime result = snapperAt(0.0);
            ASSERT_TRUE(snapper->snapToCursor(result, snapperAt(c.dragged), dragged));
            EXPECT_DOUBLE_EQ(secondsOf(result), c.expected);
            EXPECT_DOUBLE_EQ(snap(PSnapper::kMagneticCursor, c.dragged, dragged), c.expected);
        }
        // Without a dragged event, or one the view does not show, the start goes to the cursor.
        EXPECT_DOUBLE_EQ(snap(PSnapper::kMagneticCursor, c.dragged), 10.0);
        view.showsEvents = false;
        EXPECT_DOUBLE_EQ(snap(PSnapper::kMagneticCursor, c.dragged, event), 10.0);
        view.showsEvents = true;
    }
    pack->release();
}

TEST_F(SnapperTest, theMagneticRangeEndsAtTwentyPixels) {
    struct Case {
        double apart; // seconds: 10 px each
        bool within;
    };
    const Case cases[] = {{2.0, true}, {2.1, false}, {-2.0, true}, {-2.1, false}, {0.0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.apart);
        EXPECT_EQ(snapper->withinMagneticRange(snapperAt(10.0), snapperAt(10.0 + c.apart)), c.within);
    }
}

TEST_F(SnapperTest, theDraggedEventsEndSnapsWhenItLiesNearerToAnEdge) {
    struct Case {
        const char* what;
        std::vector<double> edges;
        double dragged;
        double expected;
    };
    const Case cases[] = {
        // The start is 0.2 s from 9.9 s, the end (12.1 s) 0.05 s from 12.05 s.
        {"the end wins", {9.9, 12.05}, 10.1, 10.05},
        // The start is 0.05 s from 10.05 s, the end 0.2 s from 11.9 s.
        {"the start wins", {10.05, 11.9}, 10.1, 10.05},
        {"one edge for both", {10.0}, 10.1, 10.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view.edges = c.edges;
        TTime result = snapperAt(0.0);
        ASSERT_TRUE(snapper->snapToEvents(result, snapperAt(c.dragged), event, 0));
        EXPECT_NEAR(secondsOf(result), c.expected, 1e-9);
    }
    view.edges.clear();
    TTime result = snapperAt(3.0);
    EXPECT_FALSE(snapper->snapToEvents(result, snapperAt(10.0), event, 0));
    EXPECT_DOUBLE_EQ(secondsOf(result), 3.0);
}

TEST_F(SnapperTest, theEdgeSearchFollowsToolModifiersAndDrag) {
    GSelectTool select;
    GScissorsTool scissors;
    UController controller;
    UDragPack* pack = new UDragPack(event, nullptr, 0);
    struct Case {
        const char* what;
        FObject* tool;
        uint32 options;
        int32 modifiers;
        bool dragSnaps;
        bool snaps;
    };
    const Case cases[] = {
        {"no tool", nullptr, 0, 0, true, true},
        {"the select tool", &select, 0, 0, true, true},
        {"another tool", &scissors, 0, 0, true, false},
        {"Alt without the option", nullptr, 0, UController::kAlt, true, true},
        {"Alt with the option", nullptr, ISnapperTimeView::kModifiersSuppressEdgeSnap, UController::kAlt,
         true, false},
        {"Control with the option", nullptr, ISnapperTimeView::kModifiersSuppressEdgeSnap,
         UController::kControl, true, false},
        {"Meta with the option", nullptr, ISnapperTimeView::kModifiersSuppressEdgeSnap, UController::kMeta,
         true, false},
        {"Shift with the option", nullptr, ISnapperTimeView::kModifiersSuppressEdgeSnap, UController::kShift,
         true, true},
        {"a drag the view keeps from snapping", nullptr, 0, 0, false, false},
    };
    view.edges = {10.5};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view.tool = c.tool;
        view.options = c.options;
        view.dragSnaps = c.dragSnaps;
        controller.setModifiers(c.modifiers);
        EXPECT_DOUBLE_EQ(snap(PSnapper::kEvents, 10.25, pack), c.snaps ? 10.5 : 10.25);
    }
    controller.setModifiers(0);
    view.tool = nullptr;
    pack->release();
}

TEST_F(SnapperTest, shuffleAndSnappingOffChangeNothingButNegativeTimes) {
    bool answer = true;
    EXPECT_DOUBLE_EQ(snap(PSnapper::kShuffle, 10.375, nullptr, &answer), 10.375);
    EXPECT_FALSE(answer);
    int32 x = 104;
    EXPECT_FALSE(snapper->snapPixel(x, 0));
    EXPECT_EQ(x, 104);

    editor.snapOn = false;
    struct Case {
        double time;
        double expected;
    };
    for (const Case& c : {Case{-3.0, 0.0}, Case{10.375, 10.375}}) {
        for (int32 mode = 0; mode < PSnapper::kModeCount; mode++) {
            SCOPED_TRACE(mode);
            EXPECT_DOUBLE_EQ(snap(mode, c.time), c.expected);
        }
    }
    EXPECT_EQ(view.gridCalls, 0);
    editor.snapOn = true;

    // The pixel form snaps the pixel's time and converts it back.
    setMode(PSnapper::kGrid);
    x = 104;
    EXPECT_TRUE(snapper->snapPixel(x, 0));
    EXPECT_EQ(x, 100);
}

TEST_F(SnapperTest, theFirstTimeViewServesWhenTheCurrentViewIsNone) {
    FakeTimeView other;
    other.grid = 4.0;
    editor.current = nullptr;
    editor.views = {nullptr, &other, &view};
    EXPECT_DOUBLE_EQ(snap(PSnapper::kGrid, 10.375), 12.0);

    // Without any time view every building block fails and the time stays.
    editor.views = {nullptr};
    view.edges = {10.5};
    for (int32 mode = 0; mode < PSnapper::kModeCount; mode++) {
        SCOPED_TRACE(mode);
        EXPECT_DOUBLE_EQ(snap(mode, 10.375, event), 10.375);
    }
    TTime result = snapperAt(1.0);
    EXPECT_FALSE(snapper->snapToCursor(result, snapperAt(10.0), event));
    EXPECT_FALSE(snapper->eventEndFor(result, snapperAt(10.0), event));
    EXPECT_DOUBLE_EQ(secondsOf(result), 1.0);
}

TEST_F(SnapperTest, theRelativeGridAddsTheOriginAndTakesItAwayAgain) {
    snapper->setOrigin(snapperAt(0.25));
    // 10.4 + 0.25 snaps to 11, less 0.25.
    EXPECT_DOUBLE_EQ(snap(PSnapper::kGridRelative, 10.4), 10.75);
    snapper->clearOrigin();
    EXPECT_DOUBLE_EQ(snap(PSnapper::kGridRelative, 10.4), 10.0);
}

TEST(SnapperOrigin, anOriginInBarsSubtractsInBarsAndGivesSeconds) {
    TSingleTempoTrack* tempo = new TSingleTempoTrack(120.0f);
    TSimpleSignatureTrack* signature = new TSimpleSignatureTrack(4, 4);
    {
        PSnapper& snapper = *new PSnapper;
        // The start of bar index 2 at 120 and 4/4: 4 s.
        snapper.setOrigin(TTime(TTimeDomain(tempo, signature, TTimeDomain::kMusicalBars), 2.0));
        EXPECT_TRUE(snapper.getOrigin().domain.isMusical());
        // 10 s are 5 bars; 5 - 2 bars are 6 s.
        TTime time = snapperAt(10.0);
        snapper.subtractOrigin(time);
        EXPECT_NEAR(time.value, 6.0, 1e-9);
        EXPECT_FALSE(time.domain.isMusical());
        snapper.addOrigin(time);
        EXPECT_NEAR(time.value, 10.0, 1e-9);

        // Cleared, the origin keeps its domain and subtracts nothing.
        snapper.clearOrigin();
        EXPECT_TRUE(snapper.getOrigin().domain.isMusical());
        time = snapperAt(10.0);
        snapper.subtractOrigin(time);
        EXPECT_DOUBLE_EQ(time.value, 10.0);
        snapper.release();
    }
    tempo->release();
    signature->release();
}

TEST_F(SnapperTest, theModeValueNamesTheModesAndTheGridLinesFollowIt) {
    UStringListValue* mode = snapper->getModeValue();
    ASSERT_NE(mode, nullptr);
    ASSERT_EQ(mode->countStrings(), PSnapper::kModeCount);
    EXPECT_EQ(std::u16string(mode->getString(3)), u"Shuffle");
    EXPECT_EQ(std::u16string(mode->getString(7)), u"Grid + Events + Cursor");
    const bool shown[PSnapper::kModeCount] = {true, true, false, true, false, true, false, true};
    for (int32 m = 0; m < PSnapper::kModeCount; m++) {
        SCOPED_TRACE(m);
        editor.gridLines.clear();
        setMode(m);
        ASSERT_EQ(editor.gridLines.size(), 1u);
        EXPECT_EQ(editor.gridLines[0], shown[m]);
    }

    // A snapper without owner has no mode value and is never in shuffle mode.
    PSnapper* alone = new PSnapper;
    EXPECT_EQ(alone->getModeValue(), nullptr);
    EXPECT_FALSE(alone->isShuffleMode());
    FAttributes attributes;
    attributes.setInt("Mode", 3);
    EXPECT_TRUE(alone->restoreAttributes(attributes));
    EXPECT_FALSE(alone->isShuffleMode());
    alone->release();
}

TEST_F(SnapperTest, theStoredModeIsRestoredAsAnEditAndForgedModesAreRefused) {
    struct Case {
        const char* what;
        void (*fill)(FAttributes&);
        bool accepted;
        int32 mode;
    };
    const Case cases[] = {
        {"Mode 3", [](FAttributes& a) { a.setInt("Mode", 3); }, true, PSnapper::kShuffle},
        {"Mode 7", [](FAttributes& a) { a.setInt("Mode", 7); }, true, 7},
        {"no Mode", [](FAttributes&) {}, true, PSnapper::kEventsCursor},
        {"Mode 8", [](FAttributes& a) { a.setInt("Mode", 8); }, false, PSnapper::kEventsCursor},
        {"Mode -1", [](FAttributes& a) { a.setInt("Mode", -1); }, false, PSnapper::kEventsCursor},
        {"Mode 2^32 + 3", [](FAttributes& a) { a.setInt("Mode", (int64(1) << 32) + 3); }, false,
         PSnapper::kEventsCursor},
        // Attribute files may hold numbers as text.
        {"Mode as digits", [](FAttributes& a) { a.setString("Mode", u"3"); }, true, PSnapper::kShuffle},
        {"Mode as a name", [](FAttributes& a) { a.setString("Mode", u"Grid"); }, false,
         PSnapper::kEventsCursor},
        {"Mode as digits past the list", [](FAttributes& a) { a.setString("Mode", u"12"); }, false,
         PSnapper::kEventsCursor},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setMode(PSnapper::kEventsCursor);
        editor.gridLines.clear();
        FAttributes attributes;
        c.fill(attributes);
        EXPECT_EQ(snapper->restoreAttributes(attributes), c.accepted);
        EXPECT_EQ(snapper->getMode(), c.mode);
        // The edit reached the snapper: the grid lines follow a restored mode.
        EXPECT_EQ(editor.gridLines.size(), c.accepted && attributes.contains("Mode") ? 1u : 0u);

        FAttributes stored;
        EXPECT_TRUE(snapper->storeAttributes(stored));
        EXPECT_EQ(stored.getIntValue("Mode"), c.mode);
    }
}

TEST_F(SnapperTest, shuffleModeNeedsSnappingOn) {
    FAttributes attributes;
    attributes.setInt("Mode", 3);
    ASSERT_TRUE(snapper->restoreAttributes(attributes));
    EXPECT_TRUE(snapper->isShuffleMode());
    editor.snapOn = false;
    EXPECT_FALSE(snapper->isShuffleMode());
}

TEST_F(SnapperTest, aCopySharesTheModeValueAndOutlivesTheOriginal) {
    setMode(PSnapper::kGridCursor);
    snapper->setOrigin(snapperAt(2.0));
    PSnapper* copy = static_cast<PSnapper*>(snapper->clone());
    EXPECT_EQ(copy->getModeValue(), snapper->getModeValue());
    EXPECT_DOUBLE_EQ(copy->getOrigin().value, 2.0);
    // The original goes; an edit of the value the copy still holds reaches no freed snapper.
    snapper->release();
    EXPECT_EQ(copy->getModeValue()->getController(), nullptr);
    snapper = copy;
    setMode(PSnapper::kShuffle);
    EXPECT_TRUE(copy->isShuffleMode());
}

TEST_F(SnapperTest, aRunningTransportLeavesTheCursorOut) {
    FakeTransportClock clock;
    clock.now = 100.0;
    auto engine = std::make_unique<TGTransport>();
    engine->setClockSource(&clock);
    engine->tick();
    engine->locate(snapperAt(0.0));
    engine->tick();
    engine->start();
    engine->tick();
    clock.now += engine->getStartLatency() + 1e-6;
    engine->tick();
    ASSERT_EQ(engine->getState(), TGTransport::Running);

    view.cursor = 10.25;
    view.edges = {10.5};
    struct Case {
        int32 mode;
        double time;
        double expected;
    };
    const Case cases[] = {
        {PSnapper::kMagneticCursor, 10.375, 10.375},
        {PSnapper::kGridCursor, 10.375, 10.0},
        {PSnapper::kEventsCursor, 10.25, 10.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        EXPECT_DOUBLE_EQ(snap(c.mode, c.time), c.expected);
    }
    engine->stop();
    engine->tick();
    EXPECT_DOUBLE_EQ(snap(PSnapper::kMagneticCursor, 10.375), 10.25);
    engine.reset();
}

TEST(SnapperZeroCrossing, theOptionIsReadFromTheDefaultsAndWrittenAsZeroOrOne) {
    FDefaultPool* pool = FDefaultPool::instance();
    ASSERT_NE(pool, nullptr);
    struct Case {
        const char* what;
        bool stored;
        int64 value;
        bool on;
        int64 written;
    };
    const Case cases[] = {
        {"missing", false, 0, false, 0},  {"0", true, 0, false, 0},
        {"1", true, 1, true, 1},          {"5", true, 5, true, 1},
        {"negative", true, -2, false, 0}, {"past 32 bits", true, int64(1) << 32, true, 1},
    };
    PSnapper* snapper = new PSnapper;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pool->removeDefaults("lumaTone");
        if (c.stored) pool->getDefaults("lumaTone", 0, true)->setInt("lumaTone", c.value);
        EXPECT_EQ(PSnapper::getZeroCrossingOption(), nullptr);
        EXPECT_FALSE(snapper->snapsToZeroCrossing());

        ASSERT_TRUE(PSnapper::restoreZeroCrossingOption());
        ASSERT_NE(PSnapper::getZeroCrossingOption(), nullptr);
        EXPECT_EQ(snapper->snapsToZeroCrossing(), c.on);

        ASSERT_TRUE(PSnapper::storeZeroCrossingOption());
        EXPECT_EQ(PSnapper::getZeroCrossingOption(), nullptr);
        int64 written = -1;
        ASSERT_TRUE(pool->getDefaults("lumaTone", 0, false)->getInt("lumaTone", written));
        EXPECT_EQ(written, c.written);
    }

    // A value the user set to 5 is written as 1.
    PSnapper::restoreZeroCrossingOption();
    PSnapper::getZeroCrossingOption()->setValue(5);
    PSnapper::storeZeroCrossingOption();
    int64 written = -1;
    pool->getDefaults("lumaTone", 0, false)->getInt("lumaTone", written);
    EXPECT_EQ(written, 1);
    pool->removeDefaults("lumaTone");
    snapper->release();
}

} // namespace
