// The channel panner's editor window as a user opens it under a window manager, in the
// "editorwindow" fixture skin: the window holds the skin's standard panner view (named "Panner",
// a slider over "panX") below the panner's own header, and carries the panner's title. A picture
// of it is kept in <build>/test-artefacts/plugins/.
#include "tests/plugins/x11wm/plughostwindowonx.h"
#include "tests/support/plugins/channelpanners.h"
#include "tests/support/text.h"
#include "tests/win/x11/skinwindow.h"

#include "sequencer/audio/graph/operators/pluxoperator.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/plugins/editor/pluxeditorwindows.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/ui/window/windows/uwindow.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The first view of the tree named name, or null.
UView* findNamedView(UView* view, const std::string& name) {
    if (!view) return nullptr;
    if (text8(view->getName()) == name) return view;
    for (int32 i = 0; i < view->countSubViews(); ++i)
        if (UView* found = findNamedView(view->getSubViewAt(i), name)) return found;
    return nullptr;
}

class PannerEditorOnX : public PlugHostWindowOnX {
protected:
    void SetUp() override {
        SkinWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(installChannelPanners());
        PluxEditorWindows::install(true);
        PluxEditorWindows::setAlwaysOnTop(false);
        panner = new PluxCtrlPanner;
        panner->setChannelName(String("Vox"));
        panner->getEngineOperator()->setArrangements(ASpeakerArrangement::ofChannels(2),
                                                     ASpeakerArrangement::ofChannels(2));
    }
    void TearDown() override {
        if (panner) {
            panner->closeEditor();
            settle(100);
            panner->release();
        }
        PluxEditorWindows::install(false);
        SkinWindowTest::TearDown();
    }

    PluxCtrlPanner* panner = nullptr;
};

TEST_F(PannerEditorOnX, theEditorShowsTheSkinsStandardPannerViewWithThePannersTitle) {
    UWindow* window = UWindow::cast(panner->openPannerEditor(true));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(pump([&] { return window->isShowing(); })) << "the editor never showed";
    settle(250);
    EXPECT_EQ(text8(window->getName()), "Vox - Stereo Balance Panner");
    UView* view = window;
    UView* editor = findNamedView(view, PluxCtrlPanner::kDeviceName);
    ASSERT_NE(editor, nullptr) << "the skin's standard panner view, named as the device";
    EXPECT_NE(findNamedView(editor, "panX"), nullptr) << "its slider over the pan position";
    EXPECT_NE(findNamedView(view, "on"), nullptr) << "the panner's header";
    screenshot("panner-editor", window);
}

} // namespace
