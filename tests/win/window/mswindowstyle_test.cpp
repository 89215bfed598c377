// The native style, role and owner a UI window's type and style bits give its native window.
#include "sequencer/base/values/frect.h"
#include "sequencer/win/plat/eventloop.h"
#include "sequencer/win/plat/window.h"
#include "sequencer/win/window/mswindow.h"

#include <gtest/gtest.h>

using namespace plat;

namespace {

constexpr uint32 kFramedDialog = kStyleFramed | kStyleSystemCaption | kStyleSizable;

struct StyleCase {
    const char* name;
    int32 type;
    uint32 bits;
    uint32 style;
    uint32 exStyle;
    Role role;
    const char* windowClass;
    bool chooseOwner;
};

const StyleCase kStyleCases[] = {
    // A framed, sizable, maximizable document window is a top-level window of its own with a
    // taskbar entry, a maximize box and no WS_POPUP.
    {"framedDocument", kDocumentWindow,
     kStyleFramed | kStyleMinimizeCaption | kStyleSizable | kStyleMaximizable,
     WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_THICKFRAME | WS_MAXIMIZEBOX,
     WS_EX_WINDOWEDGE | WS_EX_APPWINDOW, Role::Normal, MsWindow::kWindowClass, true},
    // An unframed document window stays a popup but keeps its taskbar entry.
    {"bareDocument", kDocumentWindow, 0, WS_CLIPCHILDREN | WS_POPUP, WS_EX_APPWINDOW, Role::Normal,
     MsWindow::kWindowClass, true},
    // A sizable dialog with a caption: system menu, sizing border, no maximize box.
    {"sizableDialog", kModalDialogWindow, kFramedDialog,
     WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_POPUP, WS_EX_WINDOWEDGE, Role::Dialog,
     MsWindow::kWindowClass, true},
    // Maximizable counts only for document and desktop windows.
    {"maximizableDialog", kModalDialogWindow, kFramedDialog | kStyleMaximizable,
     WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_POPUP, WS_EX_WINDOWEDGE, Role::Dialog,
     MsWindow::kWindowClass, true},
    // Panels are tool windows; their caption gets no window edge.
    {"panel", kPanelWindow, kStyleFramed | kStyleCaptionOnly, WS_CLIPCHILDREN | WS_CAPTION | WS_POPUP,
     WS_EX_TOOLWINDOW, Role::Utility, MsWindow::kWindowClass, true},
    // Framed without a caption bit: a dialog frame.
    {"framedPopup", kPopupWindow, kStyleFramed, WS_CLIPCHILDREN | WS_DLGFRAME | WS_POPUP, WS_EX_TOOLWINDOW,
     Role::Popup, MsWindow::kWindowClass, true},
    {"topmostNoActivatePopup", kPopupWindow, kStyleTopmost | kStyleNoActivate, WS_CLIPCHILDREN | WS_POPUP,
     WS_EX_TOPMOST | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, Role::Popup, MsWindow::kWindowClass, true},
    {"overlay", kOverlayWindow, 0, WS_CLIPCHILDREN | WS_POPUP, WS_EX_LAYERED | WS_EX_TRANSPARENT,
     Role::Overlay, MsWindow::kWindowClass, true},
    // The desktop chooses no owner.
    {"desktop", kDesktopWindow, kStyleSizable | kStyleMaximizable,
     WS_CLIPCHILDREN | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX | WS_POPUP, 0, Role::Normal,
     MsWindow::kWindowClass, false},
    {"fullScreen", kFullScreenWindow, 0, WS_CLIPCHILDREN | WS_POPUP, 0, Role::FullScreen,
     MsWindow::kWindowClass, true},
    // Child windows: their own class and clipping with their own context, no extended style.
    {"child", kChildWindow, kStyleFramed | kStyleTopmost, WS_CHILD | WS_VISIBLE, 0, Role::Child,
     MsWindow::kWindowClass, false},
    {"ownContextChild", kChildWindow, kStyleOwnContext,
     WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, Role::Child,
     MsWindow::kOwnContextWindowClass, false},
};

class NativeStyle : public ::testing::TestWithParam<StyleCase> {};

TEST_P(NativeStyle, followsTypeAndStyleBits) {
    const StyleCase& c = GetParam();
    const NativeWindowStyle native = MsWindow::nativeStyle(c.type, c.bits);
    EXPECT_EQ(native.style, c.style) << std::hex << native.style;
    EXPECT_EQ(native.exStyle, c.exStyle) << std::hex << native.exStyle;
    EXPECT_EQ(native.role, c.role);
    EXPECT_STREQ(native.windowClass, c.windowClass);
    EXPECT_EQ(native.chooseOwner, c.chooseOwner);
}

INSTANTIATE_TEST_SUITE_P(Windows, NativeStyle, ::testing::ValuesIn(kStyleCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct OwnerCase {
    const char* name;
    int32 type;
    uint32 bits;
    OwnerCandidates candidates;
    HWnd owner;
    uint32 addedExStyle;
};

constexpr HWnd kParent = 0x100, kModalOwner = 0x200, kMain = 0x300, kStyleFrame = 0x400;

const OwnerCase kOwnerCases[] = {
    // The parent UI window's native window wins over everything else.
    {"parentFirst", kModalDialogWindow, 0, {kParent, kModalOwner, kMain, kStyleFrame}, kParent, 0},
    {"dialogByModalOwner", kModalDialogWindow, 0, {0, kModalOwner, kMain, kStyleFrame}, kModalOwner, 0},
    // A panel without a parent UI window is owned by the main window, not by the frame.
    {"panelByMainWindow", kPanelWindow, 0, {0, 0, kMain, kStyleFrame}, kMain, 0},
    {"panelWithoutMainWindow", kPanelWindow, 0, {0, 0, 0, kStyleFrame}, kStyleFrame, 0},
    // The main window owns panels only: a document or popup falls back to the frame.
    {"documentByFrame", kDocumentWindow, 0, {0, kModalOwner, kMain, kStyleFrame}, kStyleFrame, 0},
    {"popupByFrame", kPopupWindow, 0, {0, 0, kMain, kStyleFrame}, kStyleFrame, 0},
    {"fullScreenByFrame", kFullScreenWindow, 0, {0, 0, kMain, kStyleFrame}, kStyleFrame, 0},
    // A full-screen window that never activates has no owner at all and is a tool window.
    {"quietFullScreen",
     kFullScreenWindow,
     kStyleNoActivate,
     {kParent, 0, kMain, kStyleFrame},
     0,
     WS_EX_TOOLWINDOW},
};

class WindowOwner : public ::testing::TestWithParam<OwnerCase> {};

TEST_P(WindowOwner, isChosenInOrder) {
    const OwnerCase& c = GetParam();
    uint32 ex = 0;
    EXPECT_EQ(MsWindow::chooseOwner(c.type, c.bits, c.candidates, ex), c.owner);
    EXPECT_EQ(ex, c.addedExStyle);
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowOwner, ::testing::ValuesIn(kOwnerCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MsWindowHeadless, makesNoWindowWithoutADisplay) {
    ASSERT_FALSE(plat::open(nullptr));
    EXPECT_EQ(MsWindow::create(nullptr, nullptr), nullptr);
    // Overlays need an MsWindow as their parent.
    EXPECT_EQ(MsWindow::createOverlay(nullptr, FRect(0, 0, 10, 10), nullptr), nullptr);
    plat::close();
}

TEST(MsWindowHeadless, showAnimationIsReplaced) {
    int32 flags = 0, duration = 0;
    MsWindow::getShowAnimation(flags, duration);
    EXPECT_EQ(flags, 0x00080000);
    EXPECT_EQ(duration, 800);
    MsWindow::setShowAnimation(0x00040000 | 0x00000008, 400);
    MsWindow::getShowAnimation(flags, duration);
    EXPECT_EQ(flags, 0x00040008);
    EXPECT_EQ(duration, 400);
    MsWindow::setShowAnimation(0x00080000, 800);
}

} // namespace
