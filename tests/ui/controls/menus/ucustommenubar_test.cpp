// The in-window menu bar over the application's menu bar: one button per visible menu, gap pixels
// apart, skin bitmaps found by the title's key; a click pops the menu up below its button and
// performs the choice; while a menu is open the pointer over another button cancels it and posts
// that button a "popup", which a button posts again instead of running nested; Left and Right move
// on; active, the bar hooks the menu bar into its window; the buttons follow the bar's menus.
#include "sequencer/ui/controls/menus/ucustommenubar.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/graphics/graphics.h"
#include "sequencer/ui/skin/uibitmapelement.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/umenubar.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/values/uvalue.h"
#include "tests/support/ui/fakeeventhandler.h"
#include "tests/support/ui/uwindowfixture.h"
#include "tests/ui/graphics/gdiplusbitmapfixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The entries' target: notes the tags of the entries performed.
class MenuBarTarget : public CmObject {
public:
    // Notes select messages and leaves the rest alone, but answers 1 to every message, even a null
    // one. The tags tell the entries apart: 11 is New, 21 is Copy.
    int32 handleMessage(FMessage* message) override {
        if (message && message->isMessage(UMenuItem::kSelectMessage))
            performed.push_back(static_cast<int32>(message->getInt(UMenuItem::kTagAttribute)));
        return 1;
    }
    std::vector<int32> performed;
};

// One entry for each call of notePopup. The menu pointers are borrowed and hold no reference, so
// they are good only while the fixture's menus live.
struct Popped {
    UMenu* menu;
    UPoint screen;
    UMenu* openMenu; // the bar's open menu while the popup ran
    int32 buttonValue;
};

// notePopup is a plain function pointer and cannot capture the bar under test, so it finds it
// here. makeBar sets it and TearDown clears it.
UCustomMenuBar* poppedBar = nullptr;
std::vector<Popped> menuBarPopped;
// Runs inside the popup; answers the entry chosen (null: none) and may set the step.
std::function<UMenuItem*(UMenu* menu, int32* step)> whilePoppedUp;

// Stands in for the real popup. It notes the state before whilePoppedUp runs, so openMenu and
// buttonValue show how things were on entry, whatever the callback does afterwards. The cast is
// unchecked: the owner must be a button of the bar. The chosen entry goes back with a reference
// added, because the caller gets one to give back while the menu keeps its own.
UMenuItem* notePopup(UMenu* menu, const UPoint& screen, UView* owner, int32* step) {
    auto* button = static_cast<UMenuBarButton*>(owner);
    menuBarPopped.push_back({menu, screen, poppedBar->getOpenMenu(), button->getValue()->getValue()});
    UMenuItem* chosen = whilePoppedUp ? whilePoppedUp(menu, step) : nullptr;
    if (chosen) chosen->addRef();
    return chosen;
}

// Sets up a menu bar with File, a hidden menu and Edit, and replaces the bar's popup by notePopup,
// so no test waits for a real menu. The popup function and the notes are globals and have to be
// reset around each test.
class CustomMenuBarTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        Graphics::IFactory* graphics = Graphics::createFactory(ConstString("GDI+"));
        ASSERT_NE(graphics, nullptr);
        Graphics::setFactory(graphics);
        graphics->release();
        UIWizard::setInstance(new UIWizard);
        auto* description = new UIDescription;
        UIWizard::current()->setDescription(description);
        // The wizard keeps the description from here on; addSkinBitmap reaches it through the
        // wizard.
        description->release();

        // These globals outlive the fixture object, so entries from the test before would
        // otherwise be counted here.
        menuBarPopped.clear();
        whilePoppedUp = nullptr;
        previous = UCustomMenuBar::setMenuPopup(notePopup);
        target = new MenuBarTarget;
        bar = new UMenuBar;
        file = new UMenu(u"&File");
        file->addItem(u"New", 11, target);
        edit = new UMenu(u"Edit");
        edit->addItem(u"Copy", 21, target);
        // Placed between the two visible menus on purpose: it makes button numbers differ from
        // menu numbers, so button 1 is Edit although Edit is the bar's third menu.
        auto* hidden = new UMenu(u"Hidden");
        hidden->setHidden(true);
        bar->addMenu(file);
        bar->addMenu(hidden);
        bar->addMenu(edit);
        window = openWindow("bar window");
    }
    // The order matters: the window closes first, then messages still posted are delivered while
    // the menu bar and the target exist, and only then are these released. The graphics factory
    // and the base fixture go last.
    void TearDown() override {
        UCustomMenuBar::setMenuPopup(previous);
        whilePoppedUp = nullptr;
        poppedBar = nullptr;
        // window is null when a test has closed it itself and let go of the pointer.
        if (window && window->isWindowOpen()) window->close();
        deliverPosted();
        bar->release();
        target->release();
        UIWizard::destroyInstance();
        Graphics::setFactory(nullptr);
        WindowTest::TearDown();
    }

    // A bar in the window at (10, 5).
    UCustomMenuBar* makeBar(int32 style = 0, int32 gap = 4, UBitmap* bitmap = nullptr, bool pass8 = true) {
        // The window takes the view over when it is added. A test that makes several bars has to
        // take each out with removeSubView and then release it, because all of them would sit at
        // the same place. The last one made is the one notePopup looks at.
        auto* view = new UCustomMenuBar(URect(FRect(10, 5, 300, 25)), bar, bitmap, style, gap, pass8);
        window->addSubView(view);
        poppedBar = view;
        return view;
    }
    // Puts a filled bitmap into the skin under the given name and answers the description's own
    // pointer to it. That is the pointer a button is expected to hold, so tests can compare the
    // two directly. The caller gets no reference and must not release it.
    UBitmap* addSkinBitmap(const char16* name, int32 width, int32 height) {
        UBitmap* bitmap = makeFilledBitmap(width, height, 0xFF336699);
        auto* element = new UIBitmapElement(name, u"fixture.png");
        element->setBitmap(bitmap);
        bitmap->release();
        UIWizard::current()->getDescription()->getResources().addChild(element);
        return UIWizard::current()->getDescription()->getBitmap(element, 1);
    }
    static FRect frameOf(UView* view) { return view->getFrameRect().rect; }
    // The mouse over the middle of the bar's button, on the screen.
    void pointAt(UCustomMenuBar* view, int32 index) {
        const FRect frame = frameOf(view->getButton(index));
        UPoint where(int32(frame.left + frame.getWidth() / 2), int32(frame.top + frame.getHeight() / 2));
        view->clientToScreen(where);
        events.mouse = where;
    }

    FakeEventHandler events;
    UCustomMenuBar::MenuPopup previous = nullptr;
    MenuBarTarget* target = nullptr;
    UMenuBar* bar = nullptr;
    UMenu* file = nullptr;
    UMenu* edit = nullptr;
    JournalWindow* window = nullptr;
};

} // namespace

TEST_F(CustomMenuBarTest, textButtonsSitGapPixelsApartAndTakeTheirTitlesWidth) {
    // The gap lies between the buttons, not before the first or after the last. With a first title
    // 20 wide and a gap of 4, the first button runs from 0 to 32 and the second starts at 36.
    for (const int32 gap : {0, 4, 11}) {
        SCOPED_TRACE(gap);
        UCustomMenuBar* view = makeBar(0, gap);
        ASSERT_EQ(view->countTitles(), 2) << "no button for the hidden menu";
        UMenuBarButton* first = view->getButton(0);
        UMenuBarButton* second = view->getButton(1);
        EXPECT_TRUE(first->getTitle() == u"File") << "the mnemonic mark is not shown";
        EXPECT_TRUE(second->getTitle() == u"Edit");
        EXPECT_EQ(first->getItem(), file);
        EXPECT_EQ(second->getItem(), edit);
        EXPECT_EQ(frameOf(first).left, 0);
        EXPECT_EQ(frameOf(first).getHeight(), 20) << "the bar's client height";
        // A text button is 12 pixels wider than its title.
        EXPECT_EQ(frameOf(first).getWidth(), first->getTextWidth() + 12);
        EXPECT_EQ(frameOf(second).getWidth(), second->getTextWidth() + 12);
        EXPECT_EQ(frameOf(second).left, frameOf(first).right + gap);
        EXPECT_EQ(frameOf(second).top, frameOf(first).top);
        EXPECT_EQ(frameOf(view).getWidth(), frameOf(second).right) << "the bar fits its buttons";
        EXPECT_EQ(first->getStyle(), 0x800501u);
        EXPECT_EQ(first->getAlignment(), 1);
        // An index past the last button gives null rather than failing.
        EXPECT_EQ(view->getButton(2), nullptr);
        window->removeSubView(view);
        // removeSubView takes the view out without destroying it; the reference is the test's
        // again and is given back here.
        view->release();
    }
}

TEST_F(CustomMenuBarTest, passesFlag8ToItsMenuBarAsNoShownBar) {
    // Both rounds use the same menu bar, and true comes first. The second round therefore also
    // shows that the flag does not stay set from the view before.
    for (const bool pass : {true, false}) {
        UCustomMenuBar* view = makeBar(0, 4, nullptr, pass);
        EXPECT_EQ((view->getBarFlags() & UCustomMenuBar::kPassFlag8) != 0, pass);
        EXPECT_EQ((bar->getFlags() & UMenuBar::kBarNoNativeBar) != 0, pass);
        window->removeSubView(view);
        view->release();
    }
}

TEST_F(CustomMenuBarTest, bitmapButtonsAreTheSkinsBitmapsNamedAfterTheTitlesKey) {
    // The key is the title without its mnemonic mark: "&File" gives File, set between "bmMenuBar"
    // and "Button". The name must match exactly, or the button falls back to text. Edit gets no
    // such bitmap, so each case shows both kinds side by side.
    UBitmap* fileBitmap = addSkinBitmap(u"bmMenuBarFileButton", 30, 120);
    // A general button bitmap handed to the bar itself. It serves a title for which the skin has
    // no bitmap of its own, which here is Edit.
    UBitmap* barBitmap = makeFilledBitmap(40, 60, 0xFF000000);
    struct Case {
        const char* name;
        int32 style;
        UBitmap* barBitmap;
        bool fileHasSkinBitmap;
        // Edit shows its title as text in each case. It gets the title as tooltip as well only
        // when it is drawn over the bar's button bitmap.
        const char16* editTooltip; // null: none
    };
    const Case cases[] = {
        {"bitmap buttons", 1, nullptr, true, nullptr},
        {"bitmap buttons over a button bitmap", 1, barBitmap, true, u"Edit"},
        {"text buttons", 0, nullptr, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UCustomMenuBar* view = makeBar(c.style, 4, c.barBitmap);
        EXPECT_EQ(view->hasTitledBitmaps(), c.style == 1);
        ASSERT_EQ(view->countTitles(), 2) << "a title without a bitmap stays in the row as a text button";
        UMenuBarButton* first = view->getButton(0);
        UMenuBarButton* second = view->getButton(1);
        String tip;
        if (c.fileHasSkinBitmap) {
            EXPECT_EQ(first->getBitmap(), fileBitmap);
            // A button with its own skin bitmap shows no text; the title moves to the tooltip.
            EXPECT_TRUE(first->getTitle().isEmpty());
            EXPECT_EQ(frameOf(first).getWidth(), 30) << "as wide as its bitmap";
            EXPECT_TRUE(first->getTooltip(tip, nullptr) && tip == u"File") << "the title as tooltip";
        } else {
            EXPECT_TRUE(first->getTitle() == u"File");
        }
        EXPECT_EQ(second->getBitmap(), c.barBitmap);
        EXPECT_TRUE(second->getTitle() == u"Edit");
        EXPECT_EQ(frameOf(second).left, frameOf(first).right + 4);
        // Emptied first, because the same string held File's tooltip, and a button without one may
        // leave it untouched.
        tip.assign(u"");
        second->getTooltip(tip, nullptr);
        if (c.editTooltip)
            EXPECT_TRUE(tip == c.editTooltip);
        else
            EXPECT_TRUE(tip.isEmpty());
        window->removeSubView(view);
        view->release();
    }
    // Only this bitmap is the test's to release; fileBitmap belongs to the skin.
    barBitmap->release();
}

TEST_F(CustomMenuBarTest, aClickPopsTheMenuUpBelowItsButtonAndPerformsTheChoice) {
    UCustomMenuBar* view = makeBar();
    // Chooses Copy, whose tag is 21, the number the target must note.
    whilePoppedUp = [this](UMenu*, int32*) { return edit->getItem(0); };
    UMenuBarButton* second = view->getButton(1);
    const FRect frame = frameOf(second);
    // The click goes to the bar, not to the button: the bar has to find the button from a point in
    // its own coordinates. Two pixels right of the button's left edge is surely inside it.
    view->onMouseDown(UPoint(int32(frame.left) + 2, 10));
    ASSERT_EQ(menuBarPopped.size(), 1u);
    EXPECT_EQ(menuBarPopped[0].menu, edit);
    // The window's client starts at (100, 100) on the screen, the bar at (10, 5) in it.
    EXPECT_EQ(menuBarPopped[0].screen.x, 100 + 10 + int32(frame.left));
    // The button is 20 high, so its last row is 19.
    EXPECT_EQ(menuBarPopped[0].screen.y, 100 + 5 + 19) << "the button's last row";
    EXPECT_EQ(menuBarPopped[0].openMenu, edit) << "the open menu while it runs";
    EXPECT_EQ(menuBarPopped[0].buttonValue, 1) << "pressed while it runs";
    EXPECT_EQ(target->performed, std::vector<int32>{21});
    // After the choice the bar is back at rest: no open menu, the button up again, no idle calls.
    EXPECT_EQ(view->getOpenMenu(), nullptr);
    EXPECT_EQ(second->getValue()->getValue(), 0);
    EXPECT_FALSE(desktop->isIdleEnabled(view)) << "idle calls only while a menu is open";
    // The bar has shrunk to its two buttons, so x 280 lies to the right of both.
    view->onMouseDown(UPoint(280, 10));
    EXPECT_EQ(menuBarPopped.size(), 1u) << "a click beside the buttons opens nothing";
}

TEST_F(CustomMenuBarTest, thePointerOnAnotherButtonSwitchesToItsMenuAfterTheOpenOneReturned) {
    UCustomMenuBar* view = makeBar();
    struct Seen {
        bool idleEnabled;
        bool pendingForEditOverFile;
        bool pendingForEditOverEdit;
    };
    std::vector<Seen> seen;
    // Runs while File's popup is open and plays the idle calls the desktop would make. For any
    // other menu it answers at once, so the popup of Edit that follows records nothing in seen.
    whilePoppedUp = [&](UMenu* menu, int32*) -> UMenuItem* {
        if (menu != file) return nullptr;
        Seen s{desktop->isIdleEnabled(view), false, false};
        // First the pointer rests on File's own button: idle must not ask for a switch, or an open
        // menu would cancel itself.
        pointAt(view, 0);
        view->onIdle(0);
        s.pendingForEditOverFile = FMessenger::instance()->isMessagePending(view->getButton(1));
        pointAt(view, 1);
        view->onIdle(0);
        // A second idle call over the same button must not post a second request. The count of 2
        // at the end of the test would be 3 if it did.
        view->onIdle(0);
        s.pendingForEditOverEdit = FMessenger::instance()->isMessagePending(view->getButton(1), "popup");
        seen.push_back(s);
        return nullptr;
    };
    // Returns after both popups have run: the bar takes up Edit's request itself once File has
    // returned, without waiting for the messenger. That is why 2 popups are noted before
    // deliverPosted is called.
    view->getButton(0)->onMouseDown(UPoint(2, 2));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].idleEnabled);
    EXPECT_FALSE(seen[0].pendingForEditOverFile) << "over the open menu's own button nothing happens";
    EXPECT_TRUE(seen[0].pendingForEditOverEdit);
    ASSERT_EQ(menuBarPopped.size(), 2u) << "Edit pops up once File has returned";
    EXPECT_EQ(menuBarPopped[1].menu, edit);
    EXPECT_EQ(menuBarPopped[1].openMenu, edit) << "File is no longer the open menu";
    EXPECT_FALSE(FMessenger::instance()->isMessagePending(view->getButton(1))) << "the request was taken";
    deliverPosted();
    EXPECT_EQ(menuBarPopped.size(), 2u) << "one popup per request";
}

TEST_F(CustomMenuBarTest, aPopupMessageWhileAMenuIsOpenIsPostedAgainInsteadOfRunningNested) {
    UCustomMenuBar* view = makeBar();
    int32 answer = 0;
    int32 depth = 0;
    int32 deepest = 0;
    whilePoppedUp = [&](UMenu* menu, int32*) -> UMenuItem* {
        // Counts how many popups are running at once. It would reach 2 if Edit opened inside
        // File's popup.
        deepest = std::max(deepest, ++depth);
        if (menu == file) {
            auto* message = new FMessage(UMenuBarButton::kPopupMessage);
            // Calls the button directly, as the messenger would. The answer 1 says the message was
            // taken, although no menu opened: the button has posted it again. The message is still
            // the test's and is released below.
            answer = view->getButton(1)->handleMessage(message);
            message->release();
            // Delivered while File is still open: posted once more.
            deliverPosted();
        }
        // Has to match the increment above on each way out, or Edit's popup, which runs after
        // File's, would be counted as nested.
        --depth;
        return nullptr;
    };
    view->getButton(0)->onMouseDown(UPoint(2, 2));
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(deepest, 1) << "never nested";
    ASSERT_EQ(menuBarPopped.size(), 2u) << "Edit pops up after File";
    EXPECT_EQ(menuBarPopped[1].menu, edit);
    // Without a menu open a delivered "popup" pops up at once.
    menuBarPopped.clear();
    // postMessage takes the new message over, so it is not released here, unlike the one handed to
    // handleMessage above.
    FMessenger::instance()->postMessage(view->getButton(1), new FMessage(UMenuBarButton::kPopupMessage));
    deliverPosted();
    ASSERT_EQ(menuBarPopped.size(), 1u);
    EXPECT_EQ(menuBarPopped[0].menu, edit);
    // A message of another name is not the button's: it answers 0 and opens nothing.
    auto* other = new FMessage("Other");
    EXPECT_EQ(view->getButton(1)->handleMessage(other), 0);
    other->release();
}

TEST_F(CustomMenuBarTest, leftAndRightInAnOpenMenuMoveToTheNeighbouringButton) {
    UCustomMenuBar* view = makeBar();
    struct Case {
        int32 from;
        int32 step;
        UMenu* next;
    };
    // The move wraps at both ends: from Edit, the last button, one step right leads to File, and
    // from File one step left leads to Edit. The hidden menu between them has no button and is
    // passed over.
    const Case cases[] = {{0, 1, edit}, {1, 1, file}, {0, -1, edit}, {1, -1, file}};
    for (const Case& c : cases) {
        menuBarPopped.clear();
        int32 calls = 0;
        whilePoppedUp = [&](UMenu*, int32* step) -> UMenuItem* {
            // Only the first popup asks for a step. If each did, every menu would lead on to the
            // next and the click would not return.
            if (calls++ == 0) *step = c.step;
            return nullptr;
        };
        view->getButton(c.from)->onMouseDown(UPoint(2, 2));
        ASSERT_EQ(menuBarPopped.size(), 2u);
        EXPECT_EQ(menuBarPopped[1].menu, c.next);
    }
}

TEST_F(CustomMenuBarTest, activeItHooksTheMenuBarIntoItsWindow) {
    UCustomMenuBar* view = makeBar();
    EXPECT_EQ(window->getMenuBar(), nullptr) << "inactive";
    view->setActive(true);
    EXPECT_EQ(window->getMenuBar(), bar);
    // The view stays active while it is out of the window, and that state makes it hook the menu
    // bar again when it is added back. Adding it also returns it to the window, so the test does
    // not release it.
    window->removeSubView(view);
    EXPECT_EQ(window->getMenuBar(), nullptr) << "a removed active bar unhooks it";
    window->addSubView(view);
    EXPECT_EQ(window->getMenuBar(), bar) << "and hooks it again when it comes back";
    view->setActive(false);
    EXPECT_EQ(window->getMenuBar(), nullptr);
}

TEST_F(CustomMenuBarTest, followsTheBarsMenusAndKeepsTheBarAlive) {
    UCustomMenuBar* view = makeBar();
    auto* help = new UMenu(u"Help");
    // Added after the view was built, so the view has to follow the change; no updateTitles is
    // called here.
    bar->addMenu(help);
    const FRect last = frameOf(view->getButton(1));
    // The bar fitted its two buttons: the third one's place is outside until it is built.
    view->onMouseDown(UPoint(int32(last.right) + 4 + 1, 10));
    EXPECT_EQ(view->countTitles(), 3) << "a menu added to the bar gets a button";
    EXPECT_EQ(view->getButton(2)->getItem(), help);
    // One reference is the fixture's, the other the view's, so the menu bar would live on if the
    // fixture let go first.
    EXPECT_EQ(bar->getRefCount(), 2);
}

TEST_F(CustomMenuBarTest, setFontReachesEveryTextButton) {
    UCustomMenuBar* view = makeBar();
    UFont font;
    font.setSize(20);
    view->setFont(font);
    ASSERT_NE(view->getFont(), nullptr);
    EXPECT_EQ(view->getFont()->getSize(), 20);
    EXPECT_EQ(view->getButton(1)->getFont().getSize(), 20);
    // Builds the buttons anew. The bar must remember the font itself, since the buttons that had
    // it are replaced.
    view->updateTitles();
    EXPECT_EQ(view->getButton(1)->getFont().getSize(), 20) << "new buttons take it too";
}

TEST_F(CustomMenuBarTest, titlesTakeTheBarsMnemonicsAndAltWithOneOpensItsMenu) {
    // Begins with E like Edit, which comes earlier in the bar and takes that letter, so Extras has
    // to fall back on its second one. It is added before the view is made and is there from the
    // first build.
    auto* extras = new UMenu(u"Extras");
    bar->addMenu(extras);
    UCustomMenuBar* view = makeBar();
    view->setActive(true);
    ASSERT_EQ(view->countTitles(), 3);
    // File takes F, Edit E, Extras its first free letter x.
    EXPECT_EQ(view->getMnemonicIndex(0), 0);
    EXPECT_EQ(view->getMnemonicIndex(1), 0);
    EXPECT_EQ(view->getMnemonicIndex(2), 1);
    EXPECT_EQ(extras->getMnemonic(), u'x');

    struct Case {
        // Letters match in either case, so Alt+Shift+E opens Edit. Alt is required and Control
        // spoils it, so e alone and Ctrl+Alt+e open nothing, and neither does q, which no menu
        // has.
        UKeyCode key;
        UMenu* opened; // null: the key opens nothing
    };
    const Case cases[] = {
        {UKeyCode(u'x', 0, UKeyCode::kAlternate), extras},
        {UKeyCode(u'E', 0, UKeyCode::kAlternate | UKeyCode::kShift), edit},
        {UKeyCode(u'e', 0, 0), nullptr},
        {UKeyCode(u'e', 0, UKeyCode::kAlternate | UKeyCode::kControl), nullptr},
        {UKeyCode(u'q', 0, UKeyCode::kAlternate), nullptr},
    };
    for (const Case& c : cases) {
        menuBarPopped.clear();
        // openByKey is static and is given the menu bar, not the view: it has to find the view
        // that shows this bar by itself. Its result must agree with whether a popup ran.
        EXPECT_EQ(UCustomMenuBar::openByKey(bar, c.key), c.opened != nullptr);
        ASSERT_EQ(menuBarPopped.size(), c.opened ? 1u : 0u);
        if (c.opened) {
            EXPECT_EQ(menuBarPopped[0].menu, c.opened);
        }
    }
    window->close();
    // Cleared so that TearDown does not touch a window that is gone.
    window = nullptr; // the window system let it go
    // F is File's mnemonic and would open it in an open window, so the refusal comes from the
    // closed window and not from the key.
    EXPECT_FALSE(UCustomMenuBar::openByKey(bar, UKeyCode(u'f', 0, UKeyCode::kAlternate)))
        << "a bar in no open window takes no keys";
}
