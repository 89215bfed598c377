// The viewer without a tool: its selection made on first use and taken over, the drop of its own
// selection as a move or a copy by the modifier keys (and what the drop answers), drags from
// elsewhere, and a mouse-down handed to the nested viewer under the mouse.
#include "sequencer/ui/tools/window/gviewer.h"

#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/tools/gselection.h"
#include "sequencer/ui/tools/window/gmanipulator.h"
#include "sequencer/ui/tools/window/gselecttool.h"
#include "sequencer/ui/tools/window/gtool.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/dragdrop/udragpack.h"
#include "sequencer/ui/window/scroll/uscrollview.h"
#include "tests/support/ui/boxviewer.h"
#include "tests/support/ui/boxviewertest.h"
#include "tests/support/ui/fakeeventhandler.h"
#include "tests/support/ui/scopeddefaultscheme.h"
#include "tests/ui/views/viewfixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The pointer is fetched through both the viewer and its IEditViewer base, because the two must
// lead to one selection. With no edit unit around it, the viewer answers null for the document and
// for the context.
TEST(GViewerTest, theSelectionIsMadeOnFirstUseAndATakenOverOneReplacesIt) {
    auto* viewer = new GViewer;
    GSelection* first = viewer->getSelection();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(viewer->getSelection(), first) << "made once";
    IEditViewer* edit = viewer;
    EXPECT_EQ(edit->getSelection(), first) << "the model reads the same selection";
    EXPECT_EQ(edit->getDocument(), nullptr);
    EXPECT_EQ(edit->findContext(nullptr, 0x80), nullptr);
    auto* other = new GSelectionList;
    // The extra reference keeps the selection alive after the viewer is released, so its count can
    // still be read: 2 while the viewer holds it, 1 afterwards.
    other->addRef();
    viewer->setSelection(other); // the viewer takes over one reference
    EXPECT_EQ(viewer->getSelection(), other);
    EXPECT_EQ(other->getRefCount(), 2);
    viewer->release();
    EXPECT_EQ(other->getRefCount(), 1);
    other->release();
}

// The selection is made on demand, so asking the copy for one creates a new object instead of
// returning the original's. The tool is cloned as well, and each tool must point back at its own
// viewer: the copy's tool at the copy, the first tool still at the original.
TEST(GViewerTest, aCloneKeepsTheFlagsAndACopyOfTheToolButNoSelection) {
    GViewer viewer;
    viewer.setViewerFlags(GViewer::kMovesVertically);
    GSelection* original = viewer.getSelection();
    auto* copy = static_cast<GViewer*>(viewer.clone());
    EXPECT_EQ(copy->getViewerFlags(), GViewer::kMovesVertically);
    EXPECT_NE(copy->getSelection(), original);
    EXPECT_EQ(copy->getOwnTool(), nullptr);
    copy->release();

    auto* tool = new GSelectTool;
    viewer.setTool(tool);
    copy = static_cast<GViewer*>(viewer.clone());
    ASSERT_NE(copy->getOwnTool(), nullptr);
    EXPECT_NE(copy->getOwnTool(), tool) << "a tool of its own";
    EXPECT_TRUE(copy->getOwnTool()->isTypeOf("GSelectTool"));
    EXPECT_EQ(copy->getOwnTool()->getViewer(), copy);
    EXPECT_EQ(tool->getViewer(), &viewer);
    copy->release();
    // The viewer is a local object that lives to the end of the test, so its reference to the tool
    // is dropped here before the test drops its own.
    viewer.setTool(nullptr);
    tool->release();
}

// A viewer of 200 x 200 filling the test window with one selected box (40, 40, 60, 60); drags
// grab it at (50, 50), 10 right of and below its corner.
class ViewerDropTest : public BoxViewerTest {
protected:
    void SetUp() override {
        ViewTreeTest::SetUp();
        viewer = new BoxViewer(FRect(0, 0, 200, 200));
        box = viewer->addBox(FRect(40, 40, 60, 60));
        viewer->getSelection()->add(box);
        ASSERT_TRUE(window->addSubView(viewer));
    }

    // A drag of the viewer's selection (or of source's) pressed at start, dropped at where
    // with the modifiers held.
    int32 drop(const UPoint& start, const UPoint& where, int32 modifiers, UView* source = nullptr,
               uint32 packFlags = 0) {
        UPoint screen(start);
        viewer->clientToScreen(screen);
        events.mouse = screen;
        ui.setMouseEvent(screen, 1);
        // The pack always carries this viewer's selection; source changes only the view the drag
        // claims to come from.
        UDragPack pack(viewer->getSelection(), source ? source : viewer, 0);
        pack.setFlags(pack.getFlags() | packFlags);
        events.heldModifiers = modifiers;
        ui.flushEvents();
        const int32 result = viewer->onDrop(where, &pack);
        events.heldModifiers = 0;
        ui.flushEvents();
        return result;
    }

    BoxViewer* viewer = nullptr;
    Box* box = nullptr;
};

// Alt decides between copy and move, Shift matters only together with Alt, and Control does not
// change the choice. The viewer's answer to the action then decides the result: 1 gives moved or
// copied, while 0 and -1 both give nothing dropped.
TEST_F(ViewerDropTest, theOwnSelectionMovesOrIsCopiedByTheModifierKeys) {
    struct Case {
        const char* what;
        int32 modifiers;
        int32 answer; // the viewer's answer to the action
        const char* action;
        bool lightCopy;
        int32 result;
    };
    const Case cases[] = {
        {"Alt copies", BoxViewer::kAltHeld, 1, "Duplicate", false, UDragPack::kCopied},
        {"Shift+Alt makes a shared copy", BoxViewer::kShiftHeld | BoxViewer::kAltHeld, 1, "Duplicate", true,
         UDragPack::kCopied},
        {"Control (the constraint key) moves", BoxViewer::kControlHeld, 1, "Move", false, UDragPack::kMoved},
        {"Control+Alt: the constraint key is left out, a copy", BoxViewer::kControlHeld | BoxViewer::kAltHeld,
         1, "Duplicate", false, UDragPack::kCopied},
        {"Shift alone moves", BoxViewer::kShiftHeld, 1, "Move", false, UDragPack::kMoved},
        {"no key moves", 0, 1, "Move", false, UDragPack::kMoved},
        {"a refused move drops nothing", 0, 0, "Move", false, UDragPack::kNothingDropped},
        {"a refused copy drops nothing", BoxViewer::kAltHeld, -1, "Duplicate", false,
         UDragPack::kNothingDropped},
    };
    for (const Case& c : cases) {
        // The viewer is shared by all cases, so the log is emptied first; otherwise the count of
        // one action would fail from the second case on. The box itself stays where it is, which
        // is why every case can expect its left edge at 40.
        viewer->actions.clear();
        viewer->answer = c.answer;
        EXPECT_EQ(drop(UPoint(50, 50), UPoint(90, 50), c.modifiers), c.result) << c.what;
        ASSERT_EQ(viewer->actions.size(), 1u) << c.what;
        const BoxViewer::Heard& heard = viewer->actions[0];
        EXPECT_EQ(heard.category, "Edit") << c.what;
        EXPECT_EQ(heard.name, c.action) << c.what;
        EXPECT_EQ(heard.lightCopy, c.lightCopy) << c.what;
        EXPECT_EQ(heard.first.x, 40) << c.what << ": the box's left edge";
        // The box was grabbed 10 right of its left edge, so a drop at x 90 puts that edge at 90 -
        // 10 = 80.
        EXPECT_EQ(heard.second.x, 80) << c.what << ": moved 40 to the right";
        // Without kMovesVertically the grab offset is not taken off y, so the drop's own 50
        // arrives instead of 40.
        EXPECT_EQ(heard.second.y, 50) << c.what << ": no vertical grab offset";
    }
}

// With vertical moves allowed the grab offset of 10 comes off both axes: a drop at (90, 80) gives
// (80, 70). At y 5 the sum is -5 and is raised to 0. An axis held by the pack keeps the box's own
// coordinate, 40, whatever the drop point says.
TEST_F(ViewerDropTest, theDestinationKeepsToTheHeldAxisAndNeverAboveTheTop) {
    struct Case {
        const char* what;
        int32 viewerFlags;
        uint32 packFlags;
        UPoint where;
        UPoint destination;
    };
    const Case cases[] = {
        {"vertical moves allowed", GViewer::kMovesVertically, 0, UPoint(90, 80), UPoint(80, 70)},
        {"vertical moves allowed, never above 0", GViewer::kMovesVertically, 0, UPoint(90, 5), UPoint(80, 0)},
        {"the pack holds y", GViewer::kMovesVertically, UDragPack::kHeldHorizontal, UPoint(90, 80),
         UPoint(80, 40)},
        {"the pack holds x", GViewer::kMovesVertically, UDragPack::kHeldVertical, UPoint(90, 80),
         UPoint(40, 70)},
    };
    for (const Case& c : cases) {
        viewer->actions.clear();
        // Set anew for each case because the flags stay on the viewer between drops.
        viewer->setViewerFlags(c.viewerFlags);
        EXPECT_EQ(drop(UPoint(50, 50), c.where, 0, nullptr, c.packFlags), UDragPack::kMoved) << c.what;
        ASSERT_EQ(viewer->actions.size(), 1u) << c.what;
        EXPECT_EQ(viewer->actions[0].second.x, c.destination.x) << c.what;
        EXPECT_EQ(viewer->actions[0].second.y, c.destination.y) << c.what;
    }
}

// The selection in the pack is still this viewer's own and Alt is held, so the drop would be a
// copy if the source view were not another one. It is the source that decides, and no action is
// even asked for.
TEST_F(ViewerDropTest, aDropFromAnotherViewDoesNothingInTheBaseViewer) {
    auto* other = add("other", FRect(0, 0, 10, 10));
    EXPECT_EQ(drop(UPoint(50, 50), UPoint(90, 50), BoxViewer::kAltHeld, other), UDragPack::kNothingDropped);
    EXPECT_TRUE(viewer->actions.empty());
}

// An inner viewer that notes where it was asked for a manipulator.
class AskedViewer : public GViewer {
public:
    explicit AskedViewer(const FRect& frame) : GViewer(URect(frame)) {}
    // Returning null ends the request here: nothing is passed on to viewers inside this one, and
    // the caller has nothing to delete.
    GManipulator* createManipulator(GTool*, const UPoint& where) override {
        asked.push_back(where);
        return nullptr;
    }
    std::vector<UPoint> asked;
};

// The inner viewer starts at (50, 50), so (60, 70) reaches it as (10, 20). That point also lies
// inside the deeper viewer, which must not be asked directly by the outermost one. A point outside
// the inner viewer, (10, 10), asks nobody and leaves the log at one entry.
TEST_F(ViewerDropTest, aMouseDownIsHandedToTheShallowerNestedViewerInItsCoordinates) {
    auto* inner = new AskedViewer(FRect(50, 50, 150, 150));
    auto* deeper = new AskedViewer(FRect(0, 0, 30, 30));
    ASSERT_TRUE(inner->addSubView(deeper));
    ASSERT_TRUE(viewer->addSubView(inner));
    EXPECT_EQ(viewer->createManipulator(nullptr, UPoint(60, 70)), nullptr);
    ASSERT_EQ(inner->asked.size(), 1u);
    EXPECT_EQ(inner->asked[0].x, 10);
    EXPECT_EQ(inner->asked[0].y, 20);
    EXPECT_TRUE(deeper->asked.empty());
    EXPECT_EQ(deeper->getParentViewer(), inner);
    EXPECT_EQ(viewer->createManipulator(nullptr, UPoint(10, 10)), nullptr) << "no nested viewer there";
    EXPECT_EQ(inner->asked.size(), 1u);
}

// A tool that hands out the manipulator a test gives and notes its completions.
class HandingTool : public GTool {
public:
    const char16* getTitle() override { return u"Handing"; }
    const char8* getCommandName() override { return "Handing"; }
    // Hands its manipulator out once and clears the field first, since the viewer deletes the
    // manipulator when the manipulation ends. A second mouse-down then gets null rather than a
    // dangling pointer.
    GManipulator* createManipulator(GViewer*, const UPoint&) override {
        GManipulator* next = handed;
        handed = nullptr;
        return next;
    }
    // Counts the call and passes on the manipulator's own answer, which becomes the result of the
    // mouse-down.
    bool completeManipulation(GManipulator* manipulator) override {
        ++completions;
        return manipulator->perform();
    }
    GManipulator* handed = nullptr;
    int32 completions = 0;
};

// A manipulator whose run answers a test's value and that notes its own deletion.
class ScriptedManipulator : public GManipulator {
public:
    // Keeps a reference to the caller's flag and writes to it in the destructor, so that flag must
    // outlive the manipulator.
    ScriptedManipulator(GViewer* viewer, bool runs, bool& deleted)
        : GManipulator(viewer, UPoint(), nullptr), runs(runs), deleted(deleted) {}
    ~ScriptedManipulator() override { deleted = true; }
    bool run() override { return runs; }
    bool perform() override { return true; }
    bool runs;
    bool& deleted;
};

// Lives on the test's stack and is only pointed to by the manipulator, so it must still exist when
// the mouse-down finishes its run.
struct CompletionAnswer : GManipulator::CompletionHandler {
    bool perform(GManipulator*) override {
        ++asked;
        return answer;
    }
    bool answer = false;
    int32 asked = 0;
};

// Whatever the run, the manipulator must be deleted and the finish notice sent exactly once. A run
// that answers false skips completion but the mouse-down still answers true. After a successful
// run a completion handler, if set, is asked in place of the tool, and its answer becomes the
// result: a handler saying no gives false with no completion by the tool.
TEST_F(ViewerDropTest, aMouseDownRunsOneManipulationAndAlwaysEndsIt) {
    struct Case {
        const char* what;
        bool runs;
        bool handler; // a completion handler is set
        bool answer;  // the handler's answer
        bool result;
        int32 completions; // by the tool
    };
    const Case cases[] = {
        {"a cancelled run completes nothing but still ends", false, false, false, true, 0},
        {"the tool completes a run", true, false, false, true, 1},
        {"a completion handler comes before the tool", true, true, false, false, 0},
        {"a completion handler's yes", true, true, true, true, 0},
    };
    auto* tool = new HandingTool;
    viewer->setTool(tool);
    for (const Case& c : cases) {
        bool deleted = false;
        auto* manipulator = new ScriptedManipulator(viewer, c.runs, deleted);
        CompletionAnswer completion;
        completion.answer = c.answer;
        if (c.handler) manipulator->setCompletionHandler(&completion);
        tool->handed = manipulator;
        tool->completions = 0;
        // The counters are set back for each case because the viewer and the tool are shared by
        // all of them.
        viewer->finished = 0;
        EXPECT_EQ(viewer->onMouseDown(UPoint(10, 10)), c.result) << c.what;
        EXPECT_TRUE(deleted) << c.what;
        EXPECT_EQ(viewer->finished, 1) << c.what << ": \"ManipulatorFinished\" once";
        EXPECT_EQ(tool->completions, c.completions) << c.what;
        // A handler is asked only after a run that succeeded, so both conditions are needed for a
        // count of 1.
        EXPECT_EQ(completion.asked, c.handler && c.runs ? 1 : 0) << c.what;
    }
    EXPECT_FALSE(viewer->onMouseDown(UPoint(10, 10))) << "no manipulator";
    // Still the 1 from the last case: without a manipulator no finish notice is sent.
    EXPECT_EQ(viewer->finished, 1);
    tool->release();
}

// getTool falls back to the enclosing viewer's tool, so the nested viewer answers null, then the
// outer tool, then its own as each is set. Setting its own tool ties that tool to the nested
// viewer. The viewers hold references of their own, so the test may drop its two at the end.
TEST_F(ViewerDropTest, aNestedViewerWithoutToolUsesTheOuterOneUntilItHasItsOwn) {
    auto* outer = new HandingTool;
    auto* own = new HandingTool;
    auto* inner = new GViewer(URect(FRect(10, 10, 50, 50)));
    ASSERT_TRUE(viewer->addSubView(inner));
    EXPECT_EQ(inner->getTool(), nullptr);
    viewer->setTool(outer);
    EXPECT_EQ(inner->getTool(), outer);
    inner->setTool(own);
    EXPECT_EQ(inner->getTool(), own);
    EXPECT_EQ(own->getViewer(), inner);
    outer->release();
    own->release();
}

// The tool a viewer lets go of, and the one it still has when it goes, forget the viewer, even
// while another holder (the edit unit) keeps the tool.
TEST(GViewerToolTest, aToolOutlivingItsViewerNoLongerPointsAtIt) {
    // The tool starts with one reference and setTool adds a second. Releasing the viewer must both
    // drop that one and clear the tool's back pointer; otherwise the tool, kept by its other
    // holder, would point at a deleted viewer.
    auto* tool = new HandingTool;
    auto* viewer = new GViewer;
    viewer->setTool(tool);
    EXPECT_EQ(tool->getViewer(), viewer);
    EXPECT_TRUE(viewer->isFocusable());
    EXPECT_EQ(tool->getRefCount(), 2);
    viewer->release();
    EXPECT_EQ(tool->getViewer(), nullptr);
    EXPECT_EQ(tool->getRefCount(), 1);

    auto* other = new GViewer;
    other->setTool(tool);
    auto* next = new HandingTool;
    // The second way out: replacing the tool must clear the old tool's back pointer just as
    // deleting the viewer does.
    other->setTool(next);
    EXPECT_EQ(tool->getViewer(), nullptr);
    EXPECT_EQ(next->getViewer(), other);
    other->release();
    next->release();
    tool->release();
}

// The check is made when the tool is set, so the mask has to be in place before setTool. A mask
// without the range bit throws the range selection out, one with the bit keeps it, and mask 0
// accepts every kind. A replaced selection is emptied, marked discarded, separated from its owner
// and released, and the viewer still answers a new one.
TEST(GViewerToolTest, aToolWhoseSelectionKindsExcludeTheSelectionReplacesIt) {
    struct Case {
        const char* what;
        int32 kinds;
        bool replaced;
    };
    const Case cases[] = {
        {"objects only, against a range", GTool::kObjectSelection, true},
        {"ranges too", GTool::kObjectSelection | GTool::kRangeSelection, false},
        {"any kind (mask 0)", GTool::kAnySelection, false},
    };
    for (const Case& c : cases) {
        auto* viewer = new GViewer;
        auto* range = new PRangeSelection(1.0, 2.0, viewer);
        auto* object = new CmObject;
        // The range needs content; an empty one would pass the check for having been emptied in
        // either case.
        range->add(object);
        // setSelection takes over one reference, so the test adds its own. The count is then 2
        // while the viewer keeps the range and 1 once it has let go, and the range can still be
        // examined.
        range->addRef();
        viewer->setSelection(range);
        auto* tool = new HandingTool;
        tool->setSelectionKinds(c.kinds);
        viewer->setTool(tool);
        EXPECT_EQ(viewer->getSelection() != range, c.replaced) << c.what;
        EXPECT_EQ(range->isEmpty(), c.replaced) << c.what << ": the old selection is emptied";
        EXPECT_EQ(range->isDiscarded(), c.replaced) << c.what << ": and marked discarded";
        EXPECT_EQ(range->getOwner(), c.replaced ? nullptr : static_cast<CmObject*>(viewer)) << c.what;
        EXPECT_EQ(range->getRefCount(), c.replaced ? 1 : 2) << c.what << ": and let go";
        EXPECT_NE(viewer->getSelection(), nullptr) << c.what;
        viewer->release();
        tool->release();
        range->release();
        object->release();
    }
}

} // namespace

namespace {

// A viewer of 400 x 400 boxes as the client of a scroll view of 120 x 120 (with both bars),
// scrolled to (100, 100).
class ViewerScrollTest : public ScrolledBoxViewerTest {
protected:
    void SetUp() override {
        ScrolledBoxViewerTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so without this check
        // scrollTo could use a scroll view that was never made.
        if (HasFatalFailure()) return;
        scrollTo(100, 100);
    }

    // The client follows the scroll values once their changes are delivered.
    void scrollTo(int32 x, int32 y) {
        // Setting the positions only queues the change; delivering it at once makes the client's
        // position match before a test asks what is visible.
        scroll->setHScrollPos(x);
        scroll->setVScrollPos(y);
        UpdateHandler::instance(true)->deliverDeferedChanges(nullptr);
    }
};

// Scrolling puts the box's corner 20 pixels inside the visible area, on the axis that needs it: a
// left edge at 95 gives 95 - 20 = 75, and a top at 60 gives 60 - 20 = 40. A box only partly out,
// such as 95 to 110 with the view starting at 100, is scrolled too. An axis that was not asked
// for, or where the box already shows, keeps its 100.
TEST_F(ViewerScrollTest, anObjectOutsideTheVisibleAreaIsScrolledTo20PixelsFromItsCorner) {
    struct Case {
        const char* what;
        FRect box;
        bool horizontal;
        bool vertical;
        int32 x; // the scroll positions afterwards
        int32 y;
    };
    const Case cases[] = {
        {"5 px left of the visible area", FRect(95, 120, 110, 130), true, true, 75, 100},
        {"above it, vertical only", FRect(120, 60, 130, 70), true, true, 100, 40},
        {"left of it, horizontal not asked", FRect(95, 120, 110, 130), false, true, 100, 100},
        {"visible already", FRect(110, 110, 120, 120), true, true, 100, 100},
    };
    for (const Case& c : cases) {
        // Each case starts from (100, 100) again, since the one before may have moved the view.
        scrollTo(100, 100);
        Box* box = viewer->addBox(c.box);
        viewer->scrollObjectIntoView(box, c.horizontal, c.vertical);
        UpdateHandler::instance(true)->deliverDeferedChanges(nullptr);
        EXPECT_EQ(scroll->getHScrollPos(), c.x) << c.what;
        EXPECT_EQ(scroll->getVScrollPos(), c.y) << c.what;
    }
    viewer->scrollObjectIntoView(nullptr, true, true); // no rect: nothing
    EXPECT_EQ(scroll->getHScrollPos(), 100);
}

} // namespace

namespace {

// A viewer that accepts the boxes a test names.
class AcceptingViewer : public BoxViewer {
public:
    using BoxViewer::BoxViewer;
    // Notes each object it is asked about, even a refused one, so a test can check both which
    // objects were offered and in what order. With accepted left null it refuses each real object.
    bool canAcceptObject(const UPoint&, CmObject* object) override {
        asked.push_back(object);
        return object == accepted;
    }
    // Null, the default, means that the selection is carried as it is; an object set here takes
    // its place in the pack.
    CmObject* getDragObject(GSelection*) override { return stands; }
    CmObject* accepted = nullptr;
    CmObject* stands = nullptr; // what a drag of its selection carries instead
    std::vector<CmObject*> asked;
};

// Two viewers side by side: a source with boxes A and B selected, and a target.
class ForeignDragTest : public BoxViewerTest {
protected:
    // Box a is selected before b, and the tests compare object lists in that order.
    void SetUp() override {
        ViewTreeTest::SetUp();
        source = new AcceptingViewer(FRect(0, 0, 100, 100));
        a = source->addBox(FRect(10, 10, 20, 20));
        b = source->addBox(FRect(30, 10, 40, 20));
        source->getSelection()->add(a);
        source->getSelection()->add(b);
        target = new AcceptingViewer(FRect(100, 0, 200, 100));
        ASSERT_TRUE(window->addSubView(source));
        ASSERT_TRUE(window->addSubView(target));
    }

    // The pack's objects, first to last.
    static std::vector<CmObject*> dragged(const UDragPack& pack) {
        std::vector<CmObject*> out;
        for (int32 i = 0; i < pack.getObjectCount(); ++i)
            out.push_back(static_cast<CmObject*>(pack.getDragObject(i, "CmObject")));
        return out;
    }

    AcceptingViewer* source = nullptr;
    AcceptingViewer* target = nullptr;
    Box* a = nullptr;
    Box* b = nullptr;
};

// The pack holds one object, the selection, but the target is asked about the boxes inside it.
// With nothing accepted it is asked about a and then b and refuses; accepting b alone is enough
// for the whole drag. Asking must not unpack the selection, so the pack still holds it afterwards.
// Accepting a drag does not mean taking it: the drop itself still answers that nothing was
// dropped.
TEST_F(ForeignDragTest, anotherViewersSelectionIsAcceptedWhenAnyOfItsObjectsIs) {
    UDragPack pack(source->getSelection(), source, 0);
    EXPECT_TRUE(source->canAcceptDrag(UPoint(5, 5), &pack)) << "the own drag";
    EXPECT_FALSE(target->canAcceptDrag(UPoint(5, 5), &pack));
    EXPECT_EQ(target->asked, (std::vector<CmObject*>{a, b}));
    target->accepted = b;
    EXPECT_TRUE(target->canAcceptDrag(UPoint(5, 5), &pack));
    EXPECT_EQ(dragged(pack), (std::vector<CmObject*>{source->getSelection()}))
        << "the data stays the selection";
    EXPECT_TRUE(target->onDragInside(UPoint(5, 5), &pack));
    EXPECT_EQ(target->onDrop(UPoint(5, 5), &pack), UDragPack::kNothingDropped)
        << "the base takes no foreign drop";
}

TEST_F(ForeignDragTest, aDragObjectStandsInForTheSelection) {
    auto* standIn = new CmObject;
    source->stands = standIn;
    target->accepted = standIn;
    UDragPack pack(source->getSelection(), source, 0);
    EXPECT_TRUE(target->canAcceptDrag(UPoint(5, 5), &pack));
    EXPECT_EQ(dragged(pack), (std::vector<CmObject*>{standIn})) << "the pack now carries the stand-in";
    EXPECT_EQ(target->asked, (std::vector<CmObject*>{standIn}));
    standIn->release();
}

// On success the pack's single selection is exchanged for the boxes in it, {a, b}. In the other
// three cases the call answers false and must leave the pack as it was, still holding the
// selection.
TEST_F(ForeignDragTest, resolvingADragReplacesTheSelectionByItsObjects) {
    struct Case {
        const char* what;
        bool fromTarget; // the drag started in the resolving viewer
        uint32 packFlags;
        bool empty; // the selection is empty
        bool resolved;
    };
    const Case cases[] = {
        {"another viewer's selection", false, 0, false, true},
        {"its own drag", true, 0, false, false},
        {"from another program", false, UDragPack::kExternal, false, false},
        {"an empty selection", false, 0, true, false},
    };
    for (const Case& c : cases) {
        GSelection* selection = c.fromTarget ? target->getSelection() : source->getSelection();
        // The source's selection is used by several cases and starts out filled by SetUp, so it is
        // emptied before being filled for the case; adding straight away would not give the empty
        // case.
        selection->removeAll();
        if (!c.empty) {
            selection->add(a);
            selection->add(b);
        }
        UDragPack pack(selection, c.fromTarget ? static_cast<UView*>(target) : source, 0);
        pack.setFlags(pack.getFlags() | c.packFlags);
        EXPECT_EQ(target->resolveSelectionDrag(&pack), c.resolved) << c.what;
        const std::vector<CmObject*> expected =
            c.resolved ? std::vector<CmObject*>{a, b} : std::vector<CmObject*>{selection};
        EXPECT_EQ(dragged(pack), expected) << c.what;
    }
}

} // namespace

namespace {

// Counts hovers inside the viewer and ignores the ones reporting that the mouse has left.
class HoverTool : public GTool {
public:
    const char16* getTitle() override { return u"Hover"; }
    const char8* getCommandName() override { return "Hover"; }
    void mouseHover(const UPoint&, bool inside) override {
        if (inside) ++hovers;
    }
    int32 hovers = 0;
};

// A key-down counts only while the desktop names a window under the mouse: the first Control press
// is refused and leaves the state at 0. Over the window Control gives 4 and Shift adds 1, making
// 5. Letting go of Control takes the 4 off again, leaving 1, even though the mouse is over no
// window by then; a key released elsewhere would otherwise stay held in the tool.
TEST_F(ViewerDropTest, aModifierKeyUpdatesTheToolAtOnceOnlyWhileTheMouseIsOverTheWindow) {
    auto* desktop = new UDesktop;
    auto* tool = new HoverTool;
    viewer->setTool(tool);
    UPoint screen(70, 80);
    viewer->clientToScreen(screen);
    events.mouse = screen;
    const UKeyCode control(0, UController::kControlKey, 0);
    const UKeyCode shift(0, UController::kShiftKey, 0);

    EXPECT_FALSE(viewer->followModifierKey(control, true)) << "the mouse is over no window of ours";
    EXPECT_EQ(tool->getModifierState(), 0);
    desktop->setMouseWindow(window);
    UPoint inWindow(70, 80);
    viewer->clientToWindow(inWindow);
    // The mouse move comes first so that the viewer is under the mouse before the key is pressed;
    // the hovers it causes are taken as the base count for the check below.
    window->handleMouseEvent(UWindow::kMouseMove, inWindow, 0, 0);
    const int32 hovered = tool->hovers;
    EXPECT_TRUE(viewer->followModifierKey(control, true));
    EXPECT_EQ(tool->getModifierState(), 4);
    EXPECT_EQ(tool->hovers, hovered + 1) << "the hover follows at once";
    viewer->onKeyDown(shift);
    EXPECT_EQ(tool->getModifierState(), 5);
    EXPECT_FALSE(viewer->followModifierKey(UKeyCode(u'a', 0, 0), true)) << "a character key is no modifier";
    desktop->setMouseWindow(nullptr);
    EXPECT_FALSE(viewer->onKeyUp(control)) << "key-up answers false";
    EXPECT_EQ(tool->getModifierState(), 1) << "and counts wherever the mouse is";
    viewer->setTool(nullptr);
    tool->release();
    desktop->release();
}

} // namespace
