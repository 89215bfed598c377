// How a plug-in's editor view is hosted before any window: an editor that answers the
// first-generation view protocol gets that protocol's host view, others the current one, and
// every reference the plug-in handed over is given back. Needs no display.
#include "tests/support/ui/fakeplugcomponent.h"

#include "sequencer/foundation/modules/ipluginview.h"
#include "sequencer/plugins/editor/pluxeditorwindows.h"
#include "sequencer/win/plugview/ipluginviewold.h"
#include "sequencer/win/plugview/uplugview.h"
#include "sequencer/win/plugview/uplugviewobsolete.h"

#include <gtest/gtest.h>

namespace {

// A current editor view; with older set, it answers the first-generation protocol with that
// object.
class DualEditorView : public IPluxPlugView, public FakeCounted {
public:
    explicit DualEditorView(FakeOldEditorView* older) : older(older) {}
    ~DualEditorView() override {
        if (older) older->release();
    }
    tresult queryInterface(const TUID& iid, void** obj) override {
        if (iid == FUnknown::iid || iid == IPluxPlugView::iid) {
            countUp();
            *obj = static_cast<IPluxPlugView*>(this);
            return kResultOk;
        }
        if (older && iid == IPluginEditorViewOld::iid) return older->queryInterface(iid, obj);
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return countUp(); }
    uint32 release() override { return countDown(); }
    tresult isPlatformTypeSupported(const char8*) override { return kResultOk; }
    tresult attached(void*, const char8*) override { return kResultOk; }
    tresult removed() override { return kResultOk; }
    tresult onWheel(float) override { return kResultOk; }
    tresult onKeyDown(char16, int16, int16) override { return kResultOk; }
    tresult onKeyUp(char16, int16, int16) override { return kResultOk; }
    tresult getSize(ViewRect* size) override {
        *size = ViewRect{0, 0, 120, 40};
        return kResultOk;
    }
    tresult onSize(ViewRect*) override { return kResultOk; }
    tresult onFocus(bool) override { return kResultOk; }
    tresult setFrame(IPluxPlugFrame*) override { return kResultOk; }
    tresult canResize() override { return kResultFalse; }
    tresult checkSizeConstraint(ViewRect*) override { return kResultOk; }

private:
    FakeOldEditorView* older;
};

TEST(PluxEditorViewHosting, anEditorAnsweringTheFirstGenerationProtocolIsHostedThroughIt) {
    struct Case {
        const char* what;
        bool answersOlder;
        const char8* hostClass;
    };
    const Case cases[] = {
        {"a current editor only", false, "UPlugView"},
        {"an editor that also answers the first generation", true, "UPlugViewObsolete"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* older = c.answersOlder ? new FakeOldEditorView : nullptr;
        auto* editor = new DualEditorView(older);
        editor->countUp(); // the test's own look at it
        UView* host = PluxEditorWindows::wrapPlugView(editor);
        ASSERT_NE(host, nullptr);
        EXPECT_TRUE(host->isTypeOf(c.hostClass, false));
        host->release();
        EXPECT_EQ(editor->references(), 1) << "the host gives back what it was handed";
        editor->release();
    }
    EXPECT_EQ(PluxEditorWindows::wrapPlugView(nullptr), nullptr);
}

} // namespace
