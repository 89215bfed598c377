// The program's views presented as plug-in editors, in both generations: the answers that do not
// need a window (attach state, size, resize switch, the host's frame) and the code-page reading of
// a first-generation key byte.
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/win/plugview/uhostplugview.h"
#include "sequencer/win/plugview/uhostplugviewobsolete.h"
#include "sequencer/win/window/uchildwindow.h"
#include "tests/win/plugview/plugviewfakes.h"

#include <gtest/gtest.h>

#include <climits>

using namespace plugtest;

namespace {

// A view that records the keys its window passes on.
class KeyView : public UView {
public:
    // The tests below expect this 120 by 90 rectangle back from the host and from its child
    // window.
    KeyView() : UView(URect(FRect(0, 0, 120, 90)), u"skin") {}
    bool onKeyDown(const UKeyCode& key) override {
        keys.push_back(key.character);
        return true;
    }
    std::vector<char16> keys;
};

// Both bases declare the reference methods, so the overrides send them to FObject and a single
// count serves either kind of pointer.
class RecordingFrame : public FObject, public IPluxPlugFrame {
public:
    tresult queryInterface(const TUID& iid, void** obj) override { return FObject::queryInterface(iid, obj); }
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }
    tresult resizeView(IPluxPlugView* view, ViewRect* newSize) override {
        asked = view;
        // Copied, since the pointer is only known to be good during the call.
        size = *newSize;
        return kResultOk;
    }
    IPluxPlugView* asked = nullptr;
    ViewRect size{};
};

// Walks one host through its whole life: every call is refused before attaching, a second attach
// is refused, and after removal the host is back in its first state with the view still alive.
TEST(UHostPlugView, attachesOnceAndRemovesOnlyWhatItAttached) {
    auto* view = new KeyView;
    auto* host = new UHostPlugView(view);
    EXPECT_EQ(host->removed(), kResultFailed) << "nothing attached";
    // The attach state is checked before the argument: null gives kResultFailed here but
    // kInvalidArgument once the host is attached.
    EXPECT_EQ(host->onSize(nullptr), kResultFailed);
    EXPECT_EQ(host->onFocus(true), kResultFailed);
    // Without a window, keys and wheel turns count as not handled rather than as failures.
    EXPECT_EQ(host->onKeyDown('a', 0, 0), kResultFalse);
    EXPECT_EQ(host->onWheel(1.0f), kResultFalse);

    EXPECT_EQ(host->attached(handle(kEditorWindow), "XID"), kResultOk);
    ASSERT_NE(host->getChildWindow(), nullptr);
    EXPECT_EQ(host->getChildWindow()->getWindowType(), 7);
    EXPECT_EQ(host->getChildWindow()->getParentHandle(), handle(kEditorWindow));
    EXPECT_EQ(view->getParent(), host->getChildWindow());
    EXPECT_EQ(view->getAttach(), static_cast<uint32>(UView::kAttachAll));
    EXPECT_EQ(host->attached(handle(kEditorWindow), "XID"), kResultFailed) << "a second attach";
    EXPECT_EQ(host->onSize(nullptr), kInvalidArgument);
    // The first rectangle has a width of -1. The second is 4294967295 wide, which does not fit in
    // 32 bits and would wrap to -1, so the check must not rely on a plain 32-bit subtraction being
    // in range. Neither may move the child window.
    for (ViewRect bad : {ViewRect{0, 0, -1, 10}, ViewRect{INT32_MIN, 0, INT32_MAX, 10}}) {
        EXPECT_EQ(host->onSize(&bad), kInvalidArgument);
        EXPECT_EQ(host->getChildWindow()->getFrameRect().rect, FRect(0, 0, 120, 90));
    }

    EXPECT_EQ(host->removed(), kResultOk);
    EXPECT_EQ(host->getChildWindow(), nullptr);
    EXPECT_EQ(view->getParent(), nullptr);
    // One reference comes from new and one from the host, so the child window must have given back
    // whatever it took.
    EXPECT_EQ(view->getRefCount(), 2) << "the caller's and the host's";
    EXPECT_EQ(host->removed(), kResultFailed);
    host->release();
    EXPECT_EQ(view->getRefCount(), 1);
    view->release();
}

// canResize and checkSizeConstraint follow the same flag, and the size comes from the view as long
// as the host has one.
TEST(UHostPlugView, answersSizeAndResizeFromItsViewAndFlag) {
    auto* view = new KeyView;
    auto* host = new UHostPlugView(view);
    ViewRect size{};
    EXPECT_EQ(host->getSize(nullptr), kInvalidArgument);
    EXPECT_EQ(host->getSize(&size), kResultOk);
    EXPECT_EQ(text(size), "(0, 0, 120, 90)");
    struct Case {
        bool resizable;
        tresult answer;
    };
    for (const Case& c : {Case{false, kResultFalse}, Case{true, kResultOk}}) {
        host->setResizable(c.resizable);
        ViewRect proposal{0, 0, 10, 10};
        EXPECT_EQ(host->canResize(), c.answer);
        EXPECT_EQ(host->checkSizeConstraint(&proposal), c.answer);
        // A 10 by 10 proposal against a 120 by 90 view comes back as it was, even when resizing is
        // allowed.
        EXPECT_EQ(text(proposal), "(0, 0, 10, 10)") << "the proposal is not changed";
    }
    EXPECT_EQ(host->isPlatformTypeSupported("anything"), kResultOk);

    // takeView leaves the caller with a reference of its own, which is why the view is released
    // twice below: once for taken and once for new.
    UView* taken = host->takeView();
    EXPECT_EQ(taken, view);
    EXPECT_EQ(host->getSize(&size), kResultFailed) << "neither a window nor a view";
    EXPECT_EQ(host->attached(handle(kEditorWindow), "XID"), kResultFailed) << "no view to show";
    taken->release();
    host->release();
    view->release();
}

TEST(UHostPlugView, asksItsFrameToResizeAndHoldsTheFrame) {
    // A host without a view is enough here, because asking the frame for a new size does not
    // involve the view.
    auto* host = new UHostPlugView(nullptr);
    ViewRect size{0, 0, 50, 60};
    EXPECT_EQ(host->requestResize(&size), kResultFalse) << "without a frame";
    auto* frame = new RecordingFrame;
    EXPECT_EQ(host->setFrame(frame), kResultOk);
    // One reference from new and one held by the host; setting null gives the host's back.
    EXPECT_EQ(frame->getRefCount(), 2);
    EXPECT_EQ(host->requestResize(&size), kResultOk);
    EXPECT_EQ(frame->asked, static_cast<IPluxPlugView*>(host));
    EXPECT_EQ(text(frame->size), "(0, 0, 50, 60)");
    EXPECT_EQ(host->setFrame(nullptr), kResultOk);
    EXPECT_EQ(frame->getRefCount(), 1);
    // Set a second time so that the host is destroyed while it still holds a frame, which checks
    // the release on that path.
    host->setFrame(frame);
    host->release();
    EXPECT_EQ(frame->getRefCount(), 1) << "released with the host";
    frame->release();
}

TEST(UHostPlugView, isFoundBehindItsInterfaceAndOtherObjectsAreNot) {
    auto* host = new UHostPlugView(nullptr);
    // The pointer goes in as the interface and must come out as the same host. FakeEditor
    // implements that interface too and gets null, so having the interface is not enough to be
    // taken for a host.
    EXPECT_EQ(UHostPlugView::fromUnknown(static_cast<IPluxPlugView*>(host)), host);
    FakeEditor editor;
    EXPECT_EQ(UHostPlugView::fromUnknown(static_cast<IPluxPlugView*>(&editor)), nullptr);
    EXPECT_EQ(UHostPlugView::fromUnknown(nullptr), nullptr);
    host->release();
}

// A first-generation editor gets its key as one byte, which has to become a character before the
// view sees it.
TEST(UHostPlugViewObsolete, readsTheKeyByteInTheProgramsCodePageAndAnswersBothIds) {
    auto* view = new KeyView;
    auto* host = new UHostPlugViewObsolete(view);
    ASSERT_EQ(host->attached(handle(kEditorWindow)), kResultOk);
    EXPECT_EQ(host->attached(handle(kEditorWindow)), kResultFailed);
    struct Case {
        char8 byte;
        char16 character;
    };
    // Sign extension would give 0xFFE9 and 0xFF80.
    const Case cases[] = {
        {'a', u'a'}, {static_cast<char8>(0xE9), 0x00E9}, {static_cast<char8>(0x80), 0x20AC}};
    // In Windows-1252 0xE9 has the same number as its character, so a plain unsigned widening
    // would pass that case too; only 0x80, the euro sign, proves that the code page is used. The
    // virtual key and the modifiers must come through unchanged.
    for (const Case& c : cases) {
        const UKeyCode key = UHostPlugViewObsolete::keyFromByte(c.byte, 12, 4);
        EXPECT_EQ(key.character, c.character);
        EXPECT_EQ(key.virtualKey, 12);
        EXPECT_EQ(key.modifiers, 4);
    }
    EXPECT_EQ(host->idle(), kResultOk);
    EXPECT_EQ(host->onWheel(2.0f), kResultOk);
    IPluginEditorViewOld* first = nullptr;
    ASSERT_EQ(host->queryInterface(IPluginEditorViewOld::iid, reinterpret_cast<void**>(&first)), kResultOk);
    IPluginEditorViewOld2* second = nullptr;
    ASSERT_EQ(host->queryInterface(IPluginEditorViewOld2::iid, reinterpret_cast<void**>(&second)), kResultOk);
    // Each successful query added a reference, so both pointers are released although they name
    // the same part.
    EXPECT_EQ(static_cast<IPluginEditorViewOld*>(second), first) << "both ids answer the same part";
    first->release();
    second->release();
    EXPECT_EQ(host->removed(), kResultOk);
    host->release();
    view->release();
}

} // namespace
