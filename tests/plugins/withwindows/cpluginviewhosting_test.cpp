// An editor made on the editor view base is hosted by the plug-in view the host makes for it:
// the host asks it about its platform type, takes its size, sizes it as a view that cannot
// resize, and attaches it to the wrapper window's kind.
#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/foundation/attributes/fattributelist.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/plugins/sdk/cpluginview.h"
#include "sequencer/win/plugview/plugviewwrapperview.h"
#include "sequencer/win/plugview/uplugview.h"

#include <gtest/gtest.h>

namespace {

// An editor that keeps every answer of the base and counts its attachments.
class HostedBaseEditor : public CPluginView {
public:
    using CPluginView::CPluginView;
    void parentAttached() override { ++attachedCalls; }
    int attachedCalls = 0;
};

} // namespace

TEST(CPluginViewHosting, anEditorOnTheBaseIsHostedAtItsSizeWithoutResizing) {
    const ViewRect initial{0, 0, 320, 200};
    auto editor = SharedPtr<HostedBaseEditor>::adopt(new HostedBaseEditor(&initial));
    editor->addRef(); // the reference the host's view takes over
    UView* made = UPlugView::create(static_cast<IPluxPlugView*>(editor.get()));
    ASSERT_NE(made, nullptr) << "the host refused the editor";
    auto view = SharedPtr<UView>::adopt(made);
    ASSERT_TRUE(view->isTypeOf("UPlugView"));
    auto* hosted = static_cast<UPlugView*>(view.get());
    EXPECT_EQ(hosted->getPlugView(), static_cast<IPluxPlugView*>(editor.get()));
    EXPECT_EQ(view->getFrameRect().rect, FRect(0, 0, 320, 200));
    EXPECT_EQ(
        findAttributeValue(static_cast<const UView*>(view.get())->getAttributeList(), UPlugView::kCanResize),
        nullptr)
        << "the base cannot resize";

    // A proposal of another size is replaced by the editor's own.
    URect proposal(FRect(0, 0, 400, 300));
    EXPECT_FALSE(hosted->constrainSize(proposal));
    EXPECT_EQ(proposal.rect, FRect(0, 0, 320, 200));

    int nativeParent = 0;
    hosted->attachPlugIn(&nativeParent, PlugViewWrapperView::kPlatformType);
    EXPECT_TRUE(hosted->isPlugInAttached());
    EXPECT_EQ(editor->getParent(), &nativeParent);
    EXPECT_EQ(editor->attachedCalls, 1);
}
