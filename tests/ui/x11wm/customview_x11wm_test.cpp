// A customisable view in a window under a window manager (openbox on $SEQ_WM_DISPLAY, which
// scripts/test starts), as a user works it: resting over the handle at the trailing edge of a
// sizable item shows the handle's light line, dragging the handle draws the line while the item
// follows the pointer and leaves the item wider (the next item moves along), and the setup dialog
// hides an item from the row. Pictures: customview-*.png in <build>/test-artefacts/ui/layout.
// Skipped without that display.
#include "tests/support/windowpicture.h"
#include "tests/win/x11/skinwindow.h"

#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/ui/controls/lists/umatrixview.h"
#include "sequencer/ui/dialogs/umodaldialog.h"
#include "sequencer/ui/layout/ucustomview.h"
#include "sequencer/ui/layout/ucustomviewsettings.h"
#include "sequencer/ui/layout/ucustomviewsetupcontroller.h"
#include "sequencer/ui/layout/ucustomviewsizehandle.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/ui/window/windows/uwindow.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The first view of class T below root (depth first); null when there is none.
template <class T> T* findBelow(UView* root) {
    for (int32 i = 0; root && i < root->countSubViews(); ++i) {
        UView* child = root->getSubViewAt(i);
        if (auto* found = dynamic_cast<T*>(child)) return found;
        if (T* deeper = findBelow<T>(child)) return deeper;
    }
    return nullptr;
}

// The brightness of a 0x00RRGGBB pixel.
int32 brightness(uint32 rgb) {
    return int32((rgb >> 16) & 0xFF) + int32((rgb >> 8) & 0xFF) + int32(rgb & 0xFF);
}

class CustomViewOnX : public seamtest::SkinWindowTest {
protected:
    static constexpr const char8* kSettings = "Strip";
    // The sizable item is 60 x 40; its handle lies at x 55..59 and draws its line at x 56 from
    // y 8 to 31, over the window's dark background.
    static constexpr int32 kItemWidth = 60;
    static constexpr int32 kLineX = 56;
    static constexpr int32 kLineY = 20;

    const char* displayName() const override { return seamtest::windowManagerDisplay(); }
    const char* skinFolder() const override { return "ui/customviewwindow"; }
    const char8* templateName() const override { return "CustomViewWindow"; }
    void SetUp() override {
        // Each case starts from the skin's own setup.
        FDefaultPool::instance()->removeDefaults(kSettings);
        SkinWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        UModalDialog::setShowsWindows(true);
    }
    void TearDown() override {
        UModalDialog::setShowsWindows(false);
        SkinWindowTest::TearDown();
        FDefaultPool::instance()->removeDefaults(kSettings);
    }

    UCustomView* custom() const { return findBelow<UCustomView>(&root()); }
    UCustomViewSizeHandle* handleOf(const char8* item) const {
        return findBelow<UCustomViewSizeHandle>(view(item));
    }
    // The names of the items the row shows, in order.
    std::vector<std::string> shownItems() const {
        std::vector<std::string> names;
        for (int32 i = 0; custom() && i < custom()->countSubViews(); ++i)
            names.push_back(custom()->getSubViewAt(i)->getName().text8());
        return names;
    }
    // Whether the item's pixels show the handle's line at x: lighter than the background beside it.
    static bool showsLine(const std::vector<uint32>& pixels, int32 width, int32 x) {
        const size_t on = size_t(kLineY) * size_t(width) + size_t(x);
        const size_t beside = on + 2;
        if (x < 0 || beside >= pixels.size()) return false;
        return brightness(pixels[on]) > brightness(pixels[beside]) + 60;
    }
    std::string picture(const char* name, UWindow* of = nullptr) {
        EXPECT_TRUE(makeFolderPath(std::string(SEQ_UI_ARTEFACTS_DIR) + "/layout"));
        return screenshot((std::string("layout/") + name).c_str(), of);
    }
};

TEST_F(CustomViewOnX, draggingTheSizeHandleDrawsItsLineAndLeavesTheItemWider) {
    ASSERT_NE(custom(), nullptr);
    ASSERT_EQ(shownItems(), (std::vector<std::string>{"StripA", "StripB", "StripC"}));
    UCustomViewSizeHandle* handle = handleOf("StripB");
    ASSERT_NE(handle, nullptr);
    // The pointer can rest where an earlier case on this display left it, over the handle: away
    // from the row first, so that nothing hovers it.
    const plat::Point beforeRow = screenPoint("StripA", -40, -40);
    ASSERT_TRUE(moveTo(plat::Point{std::max(beforeRow.x, 0), std::max(beforeRow.y, 0)}));
    settle(200);
    EXPECT_FALSE(showsLine(viewPixels("StripB"), kItemWidth, kLineX)) << "invisible until hovered";

    // Resting on the handle: the hover pad turns on, the handle polls and shows its line.
    const plat::Point onHandle = screenPoint("StripB", kLineX + 1, kLineY);
    ASSERT_TRUE(moveTo(onHandle));
    ASSERT_TRUE(pump([&] { return handle->getOpacity() > 0.5; })) << "the line did not come up";
    settle(150);
    EXPECT_TRUE(showsLine(viewPixels("StripB"), kItemWidth, kLineX));
    picture("customview-handle");

    // The drag: the item follows the pointer while the line is drawn at its moving edge.
    const int32 grow = 40;
    startGrabbing("StripB");
    ASSERT_TRUE(dragFromTo(onHandle, plat::Point{onHandle.x + grow, onHandle.y}));
    const std::vector<std::vector<uint32>> frames = stopGrabbing();
    bool lineWhileWider = false;
    for (const std::vector<uint32>& frame : frames) {
        const int32 width = int32(frame.size() / 40);
        if (width > kItemWidth && width < kItemWidth + grow && showsLine(frame, width, width - 4))
            lineWhileWider = true;
    }
    EXPECT_TRUE(lineWhileWider) << "no picture of the drag showed the line at the item's moving edge ("
                                << frames.size() << " pictures)";

    // After the release: the item is wider, the row laid out again, the size remembered.
    settle(200);
    UView* item = view("StripB");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->getFrameRect().rect.getWidth(), kItemWidth + grow);
    EXPECT_EQ(view("StripC")->getFrameRect().rect.left, item->getFrameRect().rect.right)
        << "the next item moves along";
    UCustomViewSettings* settings = custom()->getSettings();
    EXPECT_EQ(settings->getItemSize(*settings->getItem(1)), kItemWidth + grow);
    EXPECT_TRUE(showsLine(viewPixels("StripB"), kItemWidth + grow, kItemWidth + grow - 4))
        << "the pointer rests on the handle at its new place";
    picture("customview-dragged");
}

TEST_F(CustomViewOnX, theSetupDialogHidesAnItemFromTheRow) {
    ASSERT_NE(custom(), nullptr);
    UCustomViewSettings* settings = custom()->getSettings();
    whenModal([&] {
        UWindow* dialog = modalWindow();
        ASSERT_NE(dialog, nullptr);
        // The first list is the visible items': Alpha, Beta, Gamma.
        auto* visible = findBelow<UMatrixView>(dialog);
        ASSERT_NE(visible, nullptr);
        ASSERT_EQ(visible->getRowCount(), 3);
        URect cell;
        ASSERT_TRUE(visible->getCellRect(0, 2, cell));
        const plat::Rect list = screenRect(visible);
        ASSERT_TRUE(clickAt(
            plat::Point{list.left + cell.rect.left + 10, list.top + (cell.rect.top + cell.rect.bottom) / 2}));
        ASSERT_TRUE(pump([&] { return visible->isRowSelected(2); })) << "Gamma was not selected";
        ASSERT_TRUE(clickAt(centreOf(viewIn(dialog, UCustomViewSetupController::kHideItemsName))));
        ASSERT_TRUE(pump([&] { return settings->getItem(2)->isHidden(); })) << "Hide did not hide Gamma";
        settle(200);
        picture("customview-setup", dialog);
        // OK: the changes are in the settings already; the dialog only closes.
        UView* ok = viewIn(dialog, "standard.ok");
        ASSERT_NE(ok, nullptr);
        ASSERT_TRUE(clickAt(centreOf(ok)));
    });
    // The setup entry of the Customize View menu runs the dialog; the step above works in it.
    UMenu* menu = settings->buildMenu();
    UMenuItem* entry = menu->findItemByTag(UCustomViewSettings::kSetupTag);
    ASSERT_NE(entry, nullptr);
    FMessage select(UMenuItem::kSelectMessage);
    select.setObject(UMenuItem::kItemAttribute, entry, 0);
    settings->handleMessage(&select);
    menu->release();
    ASSERT_TRUE(modalStepRan());
    ASSERT_TRUE(pump([&] {
        return shownItems() == std::vector<std::string>{"StripA", "StripB"};
    })) << "the row still shows the hidden item";
    settle(200);
    picture("customview-hidden");
}

} // namespace
