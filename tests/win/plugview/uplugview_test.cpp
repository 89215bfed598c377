// Hosting of a plug-in editor of the current protocol with fake editors and fake native windows:
// the order of attaching and removing, where the wrapper window goes, what create makes of an
// editor, size proposals and the plug-in's resize requests, input forwarding, and a plug-in that
// throws.
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/attributes/fattributelist.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/modules/ipluxparameterfinderhost.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/ualertcontroller.h"
#include "sequencer/ui/views/ubaseview.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/win/plugview/iplugininstance.h"
#include "sequencer/win/plugview/iviewwrapper.h"
#include "sequencer/win/plugview/plugviewwrapperview.h"
#include "sequencer/win/plugview/uhostplugview.h"
#include "sequencer/win/plugview/uplugview.h"
#include "tests/win/plugview/plugviewfakes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

using namespace plugtest;

namespace {

// The integer attribute a plug-in view creator leaves on the view it made.
int64 canResize(UView* view) {
    FStringIDAttribute* cell =
        findAttributeValue(static_cast<const UView*>(view)->getAttributeList(), UPlugView::kCanResize);
    // A view without the attribute reads as 0, the same as one whose attribute holds 0, so the
    // tests below see only "marked" or "not marked".
    return cell ? cell->getInt() : 0;
}

// Gives each test an open fake window at (300, 200, 700, 500) and one editor whose first reference
// belongs to the fixture. Views come and go with references of their own, so once they are gone
// the editor's count must be back at 1, which several tests use as proof that a view let go.
class PlugViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        journal.clear();
        // The fakes go in before the window opens and come out last in TearDown, after the window
        // and the editor are released, so native calls made on the way up or down still meet them.
        FakeNative::install();
        window = new FakeWindow(FRect(300, 200, 700, 500));
        ASSERT_TRUE(window->open());
        editor = new FakeEditor;
    }
    void TearDown() override {
        // A test that releases the window itself sets the pointer to null, and this check keeps
        // the window from being released a second time.
        if (window) {
            window->close();
            window->release();
        }
        // A failed assertion in SetUp leaves the editor unmade, and googletest still runs TearDown
        // in that case.
        if (editor) editor->release();
        FakeNative::uninstall();
    }

    // A plug-in view for the editor at (20, 30) in the window; the view keeps its own reference.
    UPlugView* makeView(const FRect& frame = FRect(20, 30, 220, 130)) {
        // The constructor takes over a reference without adding one, so the fixture has to add it
        // first; the editor's count goes from 1 to 2. The view returned is the caller's to release
        // unless a window or parent view takes it.
        editor->addRef();
        return new UPlugView(URect(frame), u"plug", editor);
    }

    FakeWindow* window = nullptr;
    FakeEditor* editor = nullptr;
};

TEST_F(PlugViewTest, attachesWhileParkedUnderTheHiddenFrameAndRemovesInOrder) {
    UPlugView* view = makeView();
    ASSERT_TRUE(window->addSubView(view));
    // 0x300 is the wrapper, 0x100 the editor window and 0x200 the hidden frame. The order is the
    // point: the editor has its frame before a wrapper exists, the wrapper has its full rectangle
    // before the editor sees it, and the editor is attached only while the wrapper is parked under
    // 0x200. Afterwards the wrapper returns to 0x100.
    const std::vector<std::string> attached = {
        "editor frame set",
        "create TolvanePluginWrapper in 0x100 at (0, 0, 0, 0)",
        "place 0x300 (20, 30, 220, 130)",
        "parent 0x300 0x200",
        "editor attached 0x300 XID under 0x200",
        "parent 0x300 0x100",
    };
    EXPECT_EQ(joined(journal), joined(attached));
    EXPECT_EQ(editor->frame, static_cast<IPluxPlugFrame*>(view));
    EXPECT_EQ(FakeNative::parentOf(handle(kFirstChild)), handle(kEditorWindow))
        << "back in the editor window";
    // User data is a bare pointer, so the comparison needs the address of the PlugViewWrapperView
    // object itself; the address of one of its bases may differ.
    EXPECT_EQ(FakeNative::lastUserData,
              static_cast<void*>(view->getWrapper() ? static_cast<PlugViewWrapperView*>(view->getWrapper())
                                                    : nullptr));
    EXPECT_TRUE(view->isPlugInAttached());
    EXPECT_EQ(window->getFocusView(), view) << "a window without a focus view takes the plug-in view";

    journal.clear();
    // With the native focus inside the plug-in, removal has one more step: the focus is cleared
    // before the editor hears anything. The wrapper is destroyed last, so the editor still has its
    // parent window while it handles its removal.
    FakeNative::focusInside = true;
    ASSERT_TRUE(window->removeSubView(view));
    const std::vector<std::string> removed = {
        "clear focus",
        "editor removed",
        "editor frame cleared",
        "destroy 0x300",
    };
    EXPECT_EQ(joined(journal), joined(removed));
    EXPECT_EQ(view->getWrapper(), nullptr);
    EXPECT_EQ(FakeNative::liveWindows(), 0);

    // Attaching again makes a new wrapper.
    journal.clear();
    // Removing gave the view back to the test with its editor reference intact, so the same object
    // can be added again. It stays in the window this time and goes with it in TearDown.
    ASSERT_TRUE(window->addSubView(view));
    EXPECT_EQ(FakeNative::liveWindows(), 1);
    EXPECT_TRUE(view->isPlugInAttached());
}

TEST_F(PlugViewTest, aPressInsideThePlugInMakesTheViewTheFocusView) {
    UDesktop desktop;
    auto* other = new UView(URect(FRect(250, 10, 300, 60)), u"other");
    other->setFocusable(true);
    ASSERT_TRUE(window->addSubView(other));
    UPlugView* view = makeView();
    ASSERT_TRUE(window->addSubView(view));
    // The focus is moved away on purpose. A window without a focus view gives the focus to a
    // plug-in view when it is added, so without this step the last check could hold with no press
    // at all.
    desktop.setFocusView(other);
    ASSERT_EQ(desktop.getFocusView(), other);
    auto* wrapper = static_cast<PlugViewWrapperView*>(view->getWrapper());
    ASSERT_NE(wrapper, nullptr);
    // The call carries no view and no desktop: the wrapper has to find both the view it belongs to
    // and the current desktop by itself.
    wrapper->onChildPressed();
    EXPECT_EQ(desktop.getFocusView(), view);
    ASSERT_TRUE(window->removeSubView(view));
    ASSERT_TRUE(window->removeSubView(other));
    view->release();
    other->release();
}

TEST_F(PlugViewTest, withoutAWrapperWindowThePlugInIsNeitherAttachedNorRemoved) {
    FakeNative::failCreate = true;
    UPlugView* view = makeView();
    // Adding the view succeeds even though its native window could not be made; only the plug-in
    // stays unattached.
    ASSERT_TRUE(window->addSubView(view));
    EXPECT_FALSE(view->isPlugInAttached());
    ASSERT_TRUE(window->removeSubView(view));
    for (const std::string& entry : journal) {
        EXPECT_EQ(entry.find("editor attached"), std::string::npos) << entry;
        EXPECT_EQ(entry.find("editor removed"), std::string::npos) << entry;
    }
    // The frame is handed over before the wrapper is created, so it has to be taken back even when
    // creation failed and the editor was never attached.
    EXPECT_EQ(journal.back(), "editor frame cleared");
    view->release();
}

// A window released while open takes its views with it without removing them: the editor must
// still hear of its removal and lose the frame (the view) that goes.
TEST_F(PlugViewTest, anEditorWhoseWindowGoesWithoutClosingIsRemovedAndLosesItsFrame) {
    UPlugView* view = makeView();
    ASSERT_TRUE(window->addSubView(view));
    ASSERT_EQ(editor->frame, static_cast<IPluxPlugFrame*>(view));
    journal.clear();
    // There is no close and no removeSubView here, so the view's own destruction has to do the
    // whole clean-up. The pointer is set to null next because TearDown would otherwise use the
    // released window.
    window->release();
    window = nullptr;
    EXPECT_NE(std::find(journal.begin(), journal.end(), "editor removed"), journal.end()) << joined(journal);
    EXPECT_EQ(editor->frame, nullptr) << joined(journal);
    // Only the fixture's reference is left, which shows that the view was really destroyed and not
    // just detached.
    EXPECT_EQ(editor->getRefCount(), 1) << "the view let its editor go";
}

// An editor that answered its attaching with a failure may still have made content in the
// wrapper window; it is told when that window goes.
TEST_F(PlugViewTest, anEditorAskedToAttachIsToldOfItsRemovalWhateverItAnswered) {
    for (tresult answer : {kResultFalse, kResultFailed, kNotImplemented}) {
        editor->attachAnswer = answer;
        UPlugView* view = makeView();
        ASSERT_TRUE(window->addSubView(view));
        // The view does not count as attached, and yet the removal must still be reported. So
        // isPlugInAttached cannot be what decides whether the editor is told; having asked it to
        // attach is enough.
        EXPECT_FALSE(view->isPlugInAttached()) << answer;
        journal.clear();
        ASSERT_TRUE(window->removeSubView(view));
        ASSERT_GE(journal.size(), 2u);
        // Only the first two entries are compared, which leaves out what happens to the native
        // window afterwards. No focus entry comes first, as the focus was not put inside the
        // plug-in here.
        EXPECT_EQ(joined({journal[0], journal[1]}), joined({"editor removed", "editor frame cleared"}))
            << answer;
        view->release();
    }
}

TEST_F(PlugViewTest, theWrapperFollowsMovesAndResizesAndThePlugInHearsTheSize) {
    UPlugView* view = makeView();
    ASSERT_TRUE(window->addSubView(view));
    journal.clear();
    // The wrapper takes the frame as it is, in window coordinates, while the editor gets a size
    // that starts at zero: 140 - 40 = 100 wide and 110 - 50 = 60 high.
    view->setSize(URect(FRect(40, 50, 140, 110)), true);
    EXPECT_EQ(FakeNative::rectOf(handle(kFirstChild)), FRect(40, 50, 140, 110));
    EXPECT_NE(std::find(journal.begin(), journal.end(), "editor size (0, 0, 100, 60)"), journal.end())
        << joined(journal);

    // A rectangle the window already has is not set again.
    journal.clear();
    view->getWrapper()->setRect(FRect(40, 50, 140, 110));
    EXPECT_TRUE(journal.empty()) << joined(journal);
}

TEST_F(PlugViewTest, theWrapperWindowSizeBecomesTheViewSize) {
    UPlugView* view = makeView();
    ASSERT_TRUE(window->addSubView(view));
    auto* wrapper = static_cast<PlugViewWrapperView*>(view->getWrapper());
    // The opposite direction: the native window reports a size and the view adopts it with its
    // origin kept. From (20, 30), 120 by 80 gives a right edge of 140 and a bottom edge of 110.
    wrapper->onSize(120, 80);
    EXPECT_EQ(view->getFrameRect().rect, FRect(20, 30, 140, 110));
}

// supportedType is the one window type the fake editor accepts, and expectCanResize is whether the
// finished view should carry the attribute that canResize reads.
struct CreateCase {
    const char* name;
    const char* supportedType;
    bool resizable;
    bool expectView;
    bool expectCanResize;
};

const CreateCase kCreateCases[] = {
    {"hostsAnEditorOfOurPlatformType", "XID", false, true, false},
    {"marksAResizableEditor", "XID", true, true, true},
    // A plug-in that only knows another platform's windows cannot be hosted.
    {"refusesAnotherPlatformType", "HWND", false, false, false},
};

class PlugViewCreate : public PlugViewTest, public ::testing::WithParamInterface<CreateCase> {};

TEST_P(PlugViewCreate, makesAViewOfTheEditorsSize) {
    const CreateCase& c = GetParam();
    editor->supportedType = c.supportedType;
    editor->resizable = c.resizable;
    // The origin is not zero on purpose: the view must take only the extent, 310 - 10 = 300 by 160
    // - 10 = 150, and start at (0, 0).
    editor->size = ViewRect{10, 10, 310, 160};
    editor->addRef();
    // Ownership depends on the result. With a view, the reference passed in now belongs to that
    // view; with null, it stays with the caller, who must release it.
    UView* made = UPlugView::create(editor);
    if (!c.expectView) {
        EXPECT_EQ(made, nullptr);
        editor->release(); // the caller keeps its reference
        EXPECT_EQ(editor->getRefCount(), 1);
        return;
    }
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->isTypeOf("UPlugView"));
    EXPECT_EQ(made->getFrameRect().rect, FRect(0, 0, 300, 150));
    EXPECT_EQ(made->getName().text16()[0], 0);
    EXPECT_TRUE(made->isFocusable());
    EXPECT_EQ(canResize(made), c.expectCanResize ? 1 : 0);
    EXPECT_EQ(editor->getRefCount(), 2) << "the view owns the caller's reference";
    made->release();
    EXPECT_EQ(editor->getRefCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlugViewCreate, ::testing::ValuesIn(kCreateCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlugViewTest, anInvertedEditorSizeMakesAnEmptyView) {
    // Both extents come out negative, 20 - 100 = -80. The view must end up empty and not inverted.
    editor->size = ViewRect{100, 100, 20, 20};
    editor->addRef();
    UView* made = UPlugView::create(editor);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getFrameRect().rect, FRect(0, 0, 0, 0));
    made->release();
}

TEST_F(PlugViewTest, aHostPlugViewComesBackAsTheViewItPresents) {
    for (bool resizable : {false, true}) {
        SCOPED_TRACE(resizable);
        UView* skinView = new UView(URect(FRect(0, 0, 80, 40)), u"skin");
        auto* host = new UHostPlugView(skinView);
        host->setResizable(resizable);
        // create consumes one reference, which would destroy the host before the checks below
        // could look at it. The count goes from 2 to 1.
        host->addRef(); // to look at it afterwards
        journal.clear();
        UView* made = UPlugView::create(static_cast<IPluxPlugView*>(host));
        EXPECT_EQ(made, skinView);
        EXPECT_EQ(host->getView(), nullptr) << "the host no longer holds it";
        EXPECT_EQ(host->getRefCount(), 1) << "create released the caller's reference";
        host->release();
        EXPECT_TRUE(journal.empty()) << "no native window: " << joined(journal);
        // The host is gone by now, so its resizable flag has to have been copied onto the skin
        // view, which is a plain UView.
        EXPECT_EQ(canResize(made), resizable ? 1 : 0);
        EXPECT_EQ(skinView->getRefCount(), 2); // the caller's own and the one made gives out
        made->release();
        skinView->release();
    }
}

// constrainSize both reads and writes its rectangle. accepted says whether the proposal stood as
// it was, and result is what the rectangle holds afterwards. A null constrain stands for an editor
// that leaves the rectangle alone.
struct ConstrainCase {
    const char* name;
    bool resizeEnabled;
    bool resizable;
    FRect proposal;
    std::function<void(ViewRect&)> constrain;
    bool accepted;
    FRect result;
};

const ConstrainCase kConstrainCases[] = {
    {"embeddedEditorsAcceptEverything", false, false, FRect(0, 0, 500, 500), nullptr, true,
     FRect(0, 0, 500, 500)},
    {"aResizableEditorLeavesAFitUnchanged", true, true, FRect(0, 0, 300, 200), nullptr, true,
     FRect(0, 0, 300, 200)},
    {"aResizableEditorAdjustsTheProposal", true, true, FRect(0, 0, 305, 203),
     [](ViewRect& r) {
         // The fake plug-in snaps to steps of ten: 305 % 10 = 5 makes the width 300, and 203 % 10
         // = 3 makes the height 200. As the proposal changed, the answer is false.
         r.right -= (r.right - r.left) % 10;
         r.bottom -= (r.bottom - r.top) % 10;
     },
     false, FRect(0, 0, 300, 200)},
    // A plug-in is outside code: an adjustment that is no size at all leaves the proposal.
    {"anInvertedAdjustmentLeavesTheProposal", true, true, FRect(0, 0, 300, 200),
     [](ViewRect& r) { r.right = r.left - 50; }, true, FRect(0, 0, 300, 200)},
    {"anOverflowingAdjustmentLeavesTheProposal", true, true, FRect(0, 0, 300, 200),
     [](ViewRect& r) {
         // The width would be INT32_MAX - INT32_MIN, which does not fit in 32 bits, so the view
         // has to notice this without trusting a plain int32 subtraction.
         r.left = INT32_MIN;
         r.right = INT32_MAX;
     },
     true, FRect(0, 0, 300, 200)},
    {"aFixedEditorKeepsItsSize", true, false, FRect(0, 0, 400, 300), nullptr, false, FRect(0, 0, 200, 100)},
    {"aFixedEditorAcceptsItsOwnSize", true, false, FRect(5, 5, 205, 105), nullptr, true,
     FRect(5, 5, 205, 105)},
};

class PlugViewConstrain : public PlugViewTest, public ::testing::WithParamInterface<ConstrainCase> {};

TEST_P(PlugViewConstrain, answersWhetherTheProposalStands) {
    const ConstrainCase& c = GetParam();
    editor->resizable = c.resizable;
    editor->constrain = c.constrain;
    // The default frame is 200 by 100, the size both cases with a non-resizable editor settle on.
    // The proposal's origin is kept: (5, 5, 205, 105) passes because its extent is the same.
    UPlugView* view = makeView();
    // Switching resizing off does not refuse proposals. In that state every size passes, even for
    // an editor that is not resizable.
    view->setResizeEnabled(c.resizeEnabled);
    URect proposal(c.proposal);
    EXPECT_EQ(view->constrainSize(proposal), c.accepted);
    EXPECT_EQ(proposal.rect, c.result);
    view->release();
}

INSTANTIATE_TEST_SUITE_P(Cases, PlugViewConstrain, ::testing::ValuesIn(kConstrainCases),
                         [](const auto& info) { return std::string(info.param.name); });

// viewFrame is in window coordinates and windowFrame in screen coordinates. In the refused cases
// both equal the starting frames, because a refusal must leave the view and the window untouched.
struct ResizeCase {
    const char* name;
    bool otherView;
    bool nullSize;
    bool resizeEnabled;
    uint32 attach;
    tresult answer;
    FRect viewFrame;
    FRect windowFrame;
    // The default request enlarges the 200 by 100 view by 50 and 30. The view's far corner moves
    // from (220, 130) to (270, 160), and the window's from (700, 500) to (750, 530).
    ViewRect size = ViewRect{0, 0, 250, 130};
};

const ResizeCase kResizeCases[] = {
    {"growsTheViewAndTheWindowBySameAmount", false, false, true, 0, kResultOk, FRect(20, 30, 270, 160),
     FRect(300, 200, 750, 530)},
    // A view that follows its parent's edges grows with the window.
    {"anAttachedViewLeavesItToTheWindow", false, false, true, UView::kAttachAll, kResultOk,
     FRect(20, 30, 270, 160), FRect(300, 200, 750, 530)},
    {"refusesAnotherView", true, false, true, 0, kResultFalse, FRect(20, 30, 220, 130),
     FRect(300, 200, 700, 500)},
    {"refusesANullSize", false, true, true, 0, kResultFalse, FRect(20, 30, 220, 130),
     FRect(300, 200, 700, 500)},
    {"refusesWhileResizingIsOff", false, false, false, 0, kResultFalse, FRect(20, 30, 220, 130),
     FRect(300, 200, 700, 500)},
    // A plug-in is outside code: an inverted or overflowing size never reaches the windows.
    {"refusesAnInvertedSize", false, false, true, 0, kResultFalse, FRect(20, 30, 220, 130),
     FRect(300, 200, 700, 500), ViewRect{0, 0, -40, 130}},
    {"refusesASizeThatOverflows", false, false, true, 0, kResultFalse, FRect(20, 30, 220, 130),
     FRect(300, 200, 700, 500), ViewRect{INT32_MIN, 0, INT32_MAX, 130}},
    {"refusesASizeBeyondWhatAWindowCanHave", false, false, true, 0, kResultFalse, FRect(20, 30, 220, 130),
     FRect(300, 200, 700, 500), ViewRect{0, 0, 40000, 130}},
};

class PlugViewResize : public PlugViewTest, public ::testing::WithParamInterface<ResizeCase> {};

TEST_P(PlugViewResize, answersThePlugInsRequest) {
    const ResizeCase& c = GetParam();
    UPlugView* view = makeView();
    // With kAttachAll the view already grows when the window does, so the extra 50 by 30 must not
    // be applied twice; that would put its right edge at 320 instead of 270.
    view->setAttach(c.attach);
    view->setResizeEnabled(c.resizeEnabled);
    ASSERT_TRUE(window->addSubView(view));
    // Serves only as an editor the view does not host; the request must be refused on identity,
    // however sensible its size.
    FakeEditor other;
    ViewRect size = c.size;
    IPluxPlugView* asked = c.otherView ? static_cast<IPluxPlugView*>(&other) : editor;
    EXPECT_EQ(view->resizeView(asked, c.nullSize ? nullptr : &size), c.answer);
    EXPECT_EQ(view->getFrameRect().rect, c.viewFrame);
    EXPECT_EQ(window->getFrameRect().rect, c.windowFrame);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlugViewResize, ::testing::ValuesIn(kResizeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlugViewTest, keysReachThePlugInWidenedAndItsAnswerDecides) {
    // The view is never added to a window, so key forwarding needs neither a wrapper nor an
    // attached plug-in.
    UPlugView* view = makeView();
    struct Case {
        UKeyCode key;
        tresult answer;
        bool handled;
        const char* down;
    };
    // The logged numbers are character, key code and modifiers. 0x00E9 arrives as 233 and 0x20AC
    // as 8364, so the character keeps all 16 bits and is not cut to a byte. The middle case shows
    // that a refusal by the plug-in comes back as unhandled.
    const Case cases[] = {
        {UKeyCode(0x00E9, 0, 1), kResultOk, true, "editor key down 233 0 1"},
        {UKeyCode(0, UKeyCode::kDelete, UKeyCode::kControl), kResultFalse, false, "editor key down 0 22 4"},
        {UKeyCode(0x20AC, 200, 0), kResultOk, true, "editor key down 8364 200 0"},
    };
    for (const Case& c : cases) {
        journal.clear();
        editor->keyAnswer = c.answer;
        EXPECT_EQ(view->onKeyDown(c.key), c.handled);
        EXPECT_EQ(view->onKeyUp(c.key), c.handled);
        // One call down and one call up, with no repeats. Only the text of the first is compared.
        ASSERT_EQ(journal.size(), 2u);
        EXPECT_EQ(journal[0], c.down);
    }
    view->release();
}

TEST_F(PlugViewTest, wheelAndFocusReachThePlugIn) {
    UPlugView* view = makeView();
    FMessage wheel(UDesktop::kWheelMessage);
    wheel.setFloat(UDesktop::kWheelDistanceKey, -1.5);
    EXPECT_EQ(view->handleMessage(&wheel), 1);
    // A message other than the wheel is answered with 0 and must not reach the editor; the journal
    // comparison below would show it if it did.
    FMessage other("Other");
    EXPECT_EQ(view->handleMessage(&other), 0);
    view->onFocusGained();
    view->onFocusLost();
    EXPECT_EQ(joined(journal), joined({"editor wheel -1.5", "editor focus on", "editor focus off"}));
    view->release();
}

class NamedInstance : public IPlugInInstance {
public:
    void getPlugInName(String& name) const override { name = String(u"Grainy Delay"); }
};

TEST_F(PlugViewTest, aPlugInThatThrowsInKeyDownShowsAnAlertNamingIt) {
    editor->throwOnKeyDown = true;
    UPlugView* view = makeView();
    // The counter is static and may already hold alerts from earlier tests, so only differences
    // from this value mean anything.
    const int32 alertsBefore = UAlertController::countAlerts();
    EXPECT_FALSE(view->onKeyDown(UKeyCode('a', 0, 0))) << "a throwing plug-in did not handle the key";
    EXPECT_EQ(UAlertController::countAlerts(), alertsBefore) << "no instance, no name: no alert";

    NamedInstance instance;
    // The view keeps a plain pointer to the instance, so the view has to be released before this
    // local goes out of scope.
    view->setPlugInstance(&instance);
    EXPECT_FALSE(view->onKeyDown(UKeyCode('a', 0, 0)));
    EXPECT_EQ(UAlertController::countAlerts(), alertsBefore + 1);
    const std::u16string shown(UAlertController::getLastText().text16());
    EXPECT_EQ(shown, std::u16string(UPlugView::kExceptionText) + u"Grainy Delay");
    view->release();
}

TEST_F(PlugViewTest, aCloneHoldsItsOwnReferenceAndNoWrapper) {
    UPlugView* view = makeView();
    view->setResizeEnabled(false);
    NamedInstance instance;
    view->setPlugInstance(&instance);
    ASSERT_TRUE(window->addSubView(view));
    auto* copy = static_cast<UPlugView*>(view->clone());
    // One reference each for the fixture, the view and the copy. Releasing the copy must bring the
    // count down to 2 and leave the attached view as it was.
    EXPECT_EQ(editor->getRefCount(), 3);
    EXPECT_EQ(copy->getWrapper(), nullptr);
    EXPECT_FALSE(copy->isResizeEnabled());
    EXPECT_EQ(copy->getPlugInstance(), &instance);
    EXPECT_EQ(copy->getFrameRect().rect, view->getFrameRect().rect);
    copy->release();
    EXPECT_EQ(editor->getRefCount(), 2);
    EXPECT_EQ(FakeNative::liveWindows(), 1) << "the original's wrapper stays";
}

// A controller of plug-in editors that finds a parameter at x = 7 only.
class FinderController : public FObject, public IPluxParameterFinderHost {
public:
    tresult queryInterface(const TUID& iid, void** obj) override {
        if (iid == IPluxParameterFinderHost::iid) {
            // The caller receives a counted reference, as an interface query requires. The cast
            // matters because the class has two bases, and the pointer handed out must be the one
            // for the interface asked for.
            addRef();
            *obj = static_cast<IPluxParameterFinderHost*>(this);
            return kResultOk;
        }
        return FObject::queryInterface(iid, obj);
    }
    // Both bases declare these two methods. Forwarding to FObject gives the object a single count,
    // whichever base it is used through.
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }
    bool findParameter(IPluxPlugView* view, const UPoint& where, bool check, UValue*&,
                       String& name) override {
        // Recorded before the position is checked, so a query that finds nothing leaves its trace
        // too.
        asked = view;
        lastCheck = check;
        if (where.x != 7) return false;
        name = String(u"Feedback");
        return true;
    }
    IPluxPlugView* asked = nullptr;
    bool lastCheck = false;
};

TEST_F(PlugViewTest, theParameterQueryGoesToTheNearestControllerThatFindsParameters) {
    auto* content = new UBaseView(URect(FRect(0, 0, 400, 300)), 0, u"content");
    auto* finder = new FinderController;
    content->setController(static_cast<FObject*>(finder));
    UPlugView* view = makeView();
    // The plug-in view has no controller of its own; the query has to climb to the parent to reach
    // the finder.
    content->addSubView(view);
    UValue* value = nullptr;
    String name;
    EXPECT_TRUE(view->getPlugValue(UPoint(7, 1), true, value, name));
    // The controller is asked about the plug-in's editor, not about the UPlugView that hosts it.
    EXPECT_EQ(finder->asked, editor);
    EXPECT_TRUE(finder->lastCheck);
    EXPECT_EQ(std::u16string(name.text16()), u"Feedback");
    EXPECT_FALSE(view->getPlugValue(UPoint(8, 1), false, value, name));

    UView* lone = makeView();
    EXPECT_FALSE(lone->getPlugValue(UPoint(7, 1), false, value, name)) << "no controller above";
    lone->release();
    // Releasing the content view also disposes of the plug-in view inside it. The test's own
    // reference keeps the finder alive until after that.
    content->release();
    finder->release();
}

} // namespace
