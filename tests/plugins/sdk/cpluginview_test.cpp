/*
 * Drives one plug-in editor view through the calls a host makes, using a subclass that counts the
 * attach and remove hooks. The view is reached through its interface pointer, then asked its fixed
 * answers, attached, resized and removed. Both pointers name the same object, so the interface
 * calls show up in the subclass's counters and parent.
 */
#include "sequencer/plugins/sdk/cpluginview.h"

#include "sequencer/base/objects/sharedptr.h"

#include <gtest/gtest.h>

namespace {

class CountingView : public CPluginView {
public:
    using CPluginView::CPluginView;
    void parentAttached() override { attachedCalls++; }
    void parentRemoved() override { removedCalls++; }
    int attachedCalls = 0;
    int removedCalls = 0;
};

} // namespace

TEST(CPluginView, answersTheEditorViewProtocolAsAFixedSizeViewWithoutInput) {
    ViewRect initial{0, 0, 320, 200};
    // The new view starts with one reference, which adopt takes over without adding another; the
    // query below raises the count to 2.
    SharedPtr<CountingView> view = SharedPtr<CountingView>::adopt(new CountingView(&initial));
    EXPECT_STREQ(view->getClassName(), "CPluginView");

    void* answer = nullptr;
    ASSERT_EQ(view->queryInterface(IPluxPlugView::iid, &answer), kResultOk);
    auto* editor = static_cast<IPluxPlugView*>(answer);
    EXPECT_EQ(view->getRefCount(), 2);
    ASSERT_EQ(editor->queryInterface(Plux::FObject::iid, &answer), kResultOk);
    EXPECT_EQ(Plux::FObject::fromUnknown(editor), static_cast<Plux::FObject*>(view.get()));
    // Gives back the reference added by the FObject query; the one behind editor stays until the
    // last line.
    view->release();

    struct Case {
        const char* what;
        tresult result;
        tresult expected;
    };
    ViewRect proposed{0, 0, 10, 10};
    // The calls run here, in list order, while the array is built; the loop below just compares
    // stored results.
    const Case cases[] = {
        {"platform type of this host", editor->isPlatformTypeSupported("XID"), kResultOk},
        {"another platform type", editor->isPlatformTypeSupported("HWND"), kResultOk},
        {"wheel", editor->onWheel(1.f), kResultFalse},
        {"key down", editor->onKeyDown(u'a', 0, 0), kResultFalse},
        {"key up", editor->onKeyUp(u'a', 0, 0), kResultFalse},
        {"focus", editor->onFocus(true), kResultFalse},
        {"can resize", editor->canResize(), kResultFalse},
        {"size constraint", editor->checkSizeConstraint(&proposed), kResultFalse},
        {"null size", editor->getSize(nullptr), kInvalidArgument},
        {"frame", editor->setFrame(nullptr), kResultOk},
    };
    for (const Case& c : cases) EXPECT_EQ(c.result, c.expected) << c.what;
    // The refused size check must also leave the proposed rectangle as it was.
    EXPECT_EQ(proposed.right, 10);

    int parent = 0;
    EXPECT_EQ(editor->attached(&parent, "X11"), kResultOk);
    EXPECT_EQ(view->getParent(), &parent);
    EXPECT_EQ(view->attachedCalls, 1);
    ViewRect resized{0, 0, 640, 480};
    EXPECT_EQ(editor->onSize(&resized), kResultOk);
    ViewRect size{};
    EXPECT_EQ(editor->getSize(&size), kResultOk);
    EXPECT_EQ(size.right, 640);
    EXPECT_EQ(size.bottom, 480);
    EXPECT_EQ(editor->removed(), kResultOk);
    EXPECT_EQ(view->getParent(), nullptr);
    EXPECT_EQ(view->removedCalls, 1);
    editor->release();
}
