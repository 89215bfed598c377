// The in-window menu bar of the fixture skin "valuedialogs" (template "MenuBar") on a real X
// server, driven by the user's hand: a click on a title pops its menu up right below its button,
// and moving the pointer onto the neighbouring button while the menu is open closes it and opens
// the neighbour's menu below that button; Escape closes it without a choice. The skin's bitmap
// "bmMenuBarHelpButton" makes the Help title a bitmap button. A picture of the screen with the
// open menu is kept as menubar.png in <build>/test-artefacts/ui.
#include "tests/win/x11/skinwindow.h"

#include "tests/support/windowpicture.h"

#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/controls/menus/ucustommenubar.h"
#include "sequencer/ui/controls/menus/umenupopup.h"
#include "sequencer/ui/umenubar.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/ui/window/popups/upopupwindow.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/plat/eventloop.h"

#include <X11/Xlib.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The entries' target: notes the tags performed.
class MenuBarEntries : public CmObject {
public:
    int32 handleMessage(FMessage* message) override {
        if (message && message->isMessage(UMenuItem::kSelectMessage))
            performed.push_back(static_cast<int32>(message->getInt(UMenuItem::kTagAttribute)));
        return 1;
    }
    std::vector<int32> performed;
};

// A popup as the user saw it: its first row's title and its frame on the screen.
struct SeenPopup {
    std::string firstRow;
    plat::Rect frame;
};

// The running menu popup's list; null without one.
UMenuPopupView* runningMenuList() {
    UPopupWindow* popup = UPopupWindow::getRunningPopup();
    UView* first = popup ? popup->getFirstSubView() : nullptr;
    return first && first->isTypeOf("UMenuPopupView") ? static_cast<UMenuPopupView*>(first) : nullptr;
}

// What the hand does while a popup runs: called by a timer from inside the popup's loop, which
// runs inside the click on the title, so that nothing is sent before the popup is there.
std::function<bool()> menuBarStep; // answers true when done with the current popup
void menuBarTick(plat::HWnd, uint32, uint64, uint32) {
    if (!menuBarStep || !runningMenuList()) return;
    const std::function<bool()> step = menuBarStep;
    menuBarStep = nullptr;
    if (!step()) menuBarStep = step;
}

// A popup still open after this long is closed, so that a broken case fails instead of hanging.
void menuBarGuard(plat::HWnd, uint32, uint64, uint32) {
    if (UPopupWindow* popup = UPopupWindow::getRunningPopup()) popup->close();
}

class MenuBarOnScreen : public seamtest::SkinWindowTest {
protected:
    const char* skinFolder() const override { return "ui/skins/valuedialogs"; }
    const char8* templateName() const override { return "MenuBar"; }

    void SetUp() override {
        seamtest::SkinWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        entries = new MenuBarEntries;
        menus = new UMenuBar;
        auto* file = new UMenu(u"File");
        file->addItem(u"New", 1, entries);
        file->addItem(u"Open", 2, entries);
        auto* edit = new UMenu(u"Edit");
        edit->addItem(u"Undo", 11, entries);
        edit->addItem(u"Copy", 12, entries);
        auto* help = new UMenu(u"Help");
        help->addItem(u"About", 21, entries);
        menus->addMenu(file);
        menus->addMenu(edit);
        menus->addMenu(help);
        UView* place = view("menuBarPlace");
        ASSERT_NE(place, nullptr);
        bar = new UCustomMenuBar(URect(FRect(0, 0, place->getClientWidth(), place->getClientHeight())), menus,
                                 nullptr, 1, 6, true);
        bar->setActive(true);
        place->addSubView(bar);
        settle(150);
        ticker = plat::setTimer(0, 0, 20, &menuBarTick);
        guard = plat::setTimer(0, 0, 15000, &menuBarGuard);
    }
    void TearDown() override {
        menuBarStep = nullptr;
        if (ticker) plat::killTimer(0, ticker);
        if (guard) plat::killTimer(0, guard);
        seamtest::SkinWindowTest::TearDown();
        if (menus) menus->release();
        if (entries) entries->release();
    }

    // The list's first row title and the popup's frame on the screen.
    static SeenPopup seeRunning() {
        SeenPopup seen;
        UMenuPopupView* list = runningMenuList();
        if (!list) return seen;
        if (UMenuItem* item = list->getRowItem(0)) {
            String title(item->getTitle());
            title.toMultiByte();
            seen.firstRow = title.text8() ? title.text8() : "";
        }
        if (UWindow* window = list->getWindow()) {
            const FRect frame = window->getFrameRect().rect;
            seen.frame =
                plat::Rect{int32(frame.left), int32(frame.top), int32(frame.right), int32(frame.bottom)};
        }
        return seen;
    }

    MenuBarEntries* entries = nullptr;
    UMenuBar* menus = nullptr;
    UCustomMenuBar* bar = nullptr;
    uint64 ticker = 0;
    uint64 guard = 0;
};

} // namespace

TEST_F(MenuBarOnScreen, aMenuOpensBelowItsButtonAndThePointerOnTheNeighbourSwitchesToItsMenu) {
    ASSERT_EQ(bar->countTitles(), 3);
    UMenuBarButton* fileButton = bar->getButton(0);
    UMenuBarButton* editButton = bar->getButton(1);
    UMenuBarButton* helpButton = bar->getButton(2);
    EXPECT_TRUE(fileButton->getTitle() == u"File");
    EXPECT_TRUE(helpButton->getTitle().isEmpty()) << "Help is the skin's bitmap";
    ASSERT_NE(helpButton->getBitmap(), nullptr);
    const plat::Rect fileRect = screenRect(fileButton);
    const plat::Rect editRect = screenRect(editButton);
    EXPECT_EQ(editRect.left, fileRect.right + 6) << "the gap between the buttons";

    std::vector<SeenPopup> seen;
    bool pictured = false;
    menuBarStep = [&] {
        seen.push_back(seeRunning());
        // The popup draws itself first; it is a window of its own, so the screen is kept.
        settle(200);
        std::string error;
        pictured =
            !saveWindowPicture(DefaultRootWindow(tester), SEQ_UI_ARTEFACTS_DIR, "menubar", &error).empty();
        EXPECT_TRUE(pictured) << error;
        // Onto Edit while File is open: File closes and Edit opens.
        moveTo(centreOf(editButton));
        menuBarStep = [&] {
            const SeenPopup now = seeRunning();
            if (now.firstRow != "Undo") return false;
            seen.push_back(now);
            pressKey("Escape");
            return true;
        };
        return true;
    };
    ASSERT_TRUE(clickAt(centreOf(fileButton)));
    EXPECT_TRUE(pump([] { return UPopupWindow::getRunningPopup() == nullptr && !menuBarStep; }, 8000));
    ASSERT_EQ(seen.size(), 2u) << "File opened, then Edit";
    EXPECT_EQ(seen[0].firstRow, "New");
    EXPECT_EQ(seen[0].frame.left, fileRect.left) << "below its button";
    EXPECT_EQ(seen[0].frame.top, fileRect.bottom - 1) << "from the button's last row";
    EXPECT_EQ(seen[1].firstRow, "Undo");
    EXPECT_EQ(seen[1].frame.left, editRect.left);
    EXPECT_EQ(seen[1].frame.top, editRect.bottom - 1);
    EXPECT_TRUE(pictured);
    EXPECT_TRUE(entries->performed.empty()) << "Escape chose nothing";
    EXPECT_EQ(bar->getOpenMenu(), nullptr);
    EXPECT_EQ(editButton->getValue()->getValue(), 0) << "no button stays pressed";
}

TEST_F(MenuBarOnScreen, aClickOnAnEntryOfTheBitmapButtonsMenuPerformsIt) {
    UMenuBarButton* helpButton = bar->getButton(2);
    menuBarStep = [&] {
        UMenuPopupView* list = runningMenuList();
        URect row;
        if (!list || !list->getRowRect(0, row)) return false;
        UPoint middle(int32(row.rect.left + row.rect.getWidth() / 2),
                      int32(row.rect.top + row.rect.getHeight() / 2));
        list->clientToScreen(middle);
        clickAt(plat::Point{middle.x, middle.y});
        return true;
    };
    ASSERT_TRUE(clickAt(centreOf(helpButton)));
    EXPECT_TRUE(pump([this] { return !entries->performed.empty(); }, 8000));
    EXPECT_EQ(entries->performed, std::vector<int32>{21});
}
