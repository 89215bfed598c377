// String lists and context menus on a real X server, in the "Lists" template of the fixture skin
// "valuedialogs": a string list with "Copy To Clipboard" fills the template's place, with a
// small view inside its grid that adds an entry of its own. A right click on that view collects
// the entries of both views, the inner view's first, with "~-~" between them; choosing "Copy To
// Clipboard" puts the rows on the clipboard, which xclip reads back (every row, each followed by
// a line feed: the list copies all its rows, here both selected). Pictures: lists.png and
// lists-context-menu.png in <build>/test-artefacts/ui.
#include "tests/win/x11/skinwindow.h"
#include "tests/win/x11/typedwindow.h"

#include "tests/support/outsidetool.h"
#include "tests/support/text.h"
#include "tests/support/windowpicture.h"

#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/controls/lists/umatrixclient.h"
#include "sequencer/ui/controls/lists/ustringlist.h"
#include "sequencer/ui/controls/menus/umenupopup.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/views/ucontextmenu.h"
#include "sequencer/ui/window/popups/upopupwindow.h"
#include "sequencer/win/plat/eventloop.h"
#include "sequencer/win/plat/window.h"
#include "sequencer/win/window/qeltclipboard.h"

#include <X11/keysym.h>

#include <string>
#include <vector>

namespace {

// A view inside the list's grid that adds one entry and passes the request on.
class InnerMenuView : public UView {
public:
    explicit InnerMenuView(const FRect& frame) : UView(URect(frame), nullptr) {}
    int32 handleMessage(FMessage* message) override {
        if (!message || !message->isMessage(kContextMenuMessage)) return UView::handleMessage(message);
        CmObject* menu = message->getObject(kContextMenuKey);
        if (menu && menu->isTypeOf("UMenu"))
            static_cast<UMenu*>(menu)->addItem(String(u"Inner Entry"), 5, nullptr);
        return 0;
    }
};

class ListPopupFinder : public FObjectFilter {
public:
    bool matches(FObject* object) override { return object->isTypeOf("UMenuPopupView"); }
};

class ListsOnX : public seamtest::SkinWindowTest {
protected:
    const char* skinFolder() const override { return "ui/skins/valuedialogs"; }
    const char8* templateName() const override { return "Lists"; }

    void SetUp() override {
        SkinWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(toolInstalled("xclip"));
        UView* place = view("stringListPlace");
        ASSERT_NE(place, nullptr) << "the skin's list place";
        const FRect frame = place->getFrameRect().rect;
        list =
            new UStringList(URect(FRect(0, 0, frame.getWidth(), frame.getHeight())),
                            UMatrixView::kMatrixSelect | UScrollView::kFrame, UStringList::kCopyToClipboard);
        list->setName(u"stringList");
        for (auto row : {u"alpha", u"beta"}) list->addString(row);
        ASSERT_TRUE(place->addSubView(list));
        inner = new InnerMenuView(FRect(4, 3 * list->getRowHeight(), 120, 3 * list->getRowHeight() + 30));
        inner->setName(u"innerMenuView");
        ASSERT_TRUE(list->getGrid()->addSubView(inner));
        list->selectRow(0);
        list->selectRow(1);
        root().invalidate();
        running = this;
        menuTimer = plat::setTimer(0, 0, 20, &chooseCopyInShownMenu);
        settle(200);
    }
    void TearDown() override {
        if (menuTimer) plat::killTimer(0, menuTimer);
        menuTimer = 0;
        running = nullptr;
        QeltClipboard::instance()->setData(nullptr);
        SkinWindowTest::TearDown();
    }

    // From inside the popup's loop, once its menu shows: keep its titles and picture, then
    // choose "Copy To Clipboard" with Return.
    static void chooseCopyInShownMenu(plat::HWnd, uint32, uint64, uint32) {
        ListsOnX* test = running;
        UPopupWindow* popup = UPopupWindow::getRunningPopup();
        if (!test || test->menuSeen || !popup || !seamtest::handleOf(popup) ||
            !plat::isVisible(seamtest::handleOf(popup)))
            return;
        ListPopupFinder finder;
        auto* rows = static_cast<UMenuPopupView*>(popup->findSubView(finder, true));
        if (!rows) return;
        test->menuSeen = true;
        int32 copyRow = -1;
        for (int32 i = 0; i < rows->countRows(); ++i) {
            UMenuItem* item = rows->getRowItem(i);
            test->titles.push_back(item ? utf8(item->getTitle()) : std::string());
            if (item && item->getTitle() == String(UStringList::kCopyToClipboardTitle)) copyRow = i;
        }
        std::string error;
        EXPECT_FALSE(
            saveWindowPicture(seamtest::handleOf(popup), SEQ_UI_ARTEFACTS_DIR, "lists-context-menu", &error)
                .empty())
            << error;
        if (copyRow < 0) {
            test->key(XK_Escape, true);
            test->key(XK_Escape, false);
            return;
        }
        rows->setHighlight(copyRow);
        test->key(XK_Return, true);
        test->key(XK_Return, false);
    }

    std::string clipboardText() {
        std::string out;
        EXPECT_TRUE(
            runXclip({"-o", "-selection", "clipboard"}, "", out,
                     [this](const std::function<bool()>& done, uint32 ms) { return pump(done, ms); }));
        return out;
    }

    static inline ListsOnX* running = nullptr;
    UStringList* list = nullptr;
    UView* inner = nullptr;
    uint64 menuTimer = 0;
    bool menuSeen = false;
    std::vector<std::string> titles;
};

TEST_F(ListsOnX, aRightClickInsideTheListCollectsBothViewsEntriesAndCopiesTheRows) {
    screenshot("lists");
    const plat::Rect at = screenRect(inner);
    ASSERT_GT(at.right, at.left) << "the inner view is on the screen";
    EXPECT_TRUE(clickAt(plat::Point{(at.left + at.right) / 2, (at.top + at.bottom) / 2}, 3));
    EXPECT_TRUE(pump([this] { return menuSeen && !UPopupWindow::getRunningPopup(); }));
    ASSERT_GE(titles.size(), 3u) << "the menu shows the entries of both views";
    EXPECT_EQ(std::vector<std::string>(titles.begin(), titles.begin() + 3),
              (std::vector<std::string>{"Inner Entry", "~-~", "Copy To Clipboard"}));
    EXPECT_EQ(list->getSelection(), 1) << "the list's selection stands as it was";
    EXPECT_EQ(clipboardText(), "alpha\nbeta\n");
}

} // namespace
