// The Windows menu of a menu bar: its fixed entries in both window modes, the window list with
// its overflow, the check mark of the current window and the window commands.
#include "sequencer/ui/uwindowsmenu.h"

#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/umenubar.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/window/application/uwindowmanager.h"
#include "tests/support/text.h"
#include "tests/support/ui/uwindowfixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class WindowsMenuTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        bar = new UMenuBar;
    }
    void TearDown() override {
        bar->release();
        WindowTest::TearDown();
    }

    UWindowsMenu* menu() const { return static_cast<UWindowsMenu*>(bar->getWindowsMenu()); }

    // The menu's titles, separators as "-", checked entries with a "*".
    std::vector<std::string> titles() const {
        std::vector<std::string> out;
        for (int32 i = 0; i < menu()->countItems(); ++i) {
            UMenuItem* item = menu()->getItem(i);
            std::string title = item->isSeparator() ? "-" : utf8(item->getTitle());
            if (item->getFlags() & UMenuItem::kItemChecked) title += "*";
            out.push_back(title);
        }
        return out;
    }

    std::vector<std::string> listed() const {
        std::vector<std::string> out;
        for (int32 i = 0; i < bar->countWindowEntries(); ++i)
            out.push_back(static_cast<JournalWindow*>(bar->getWindowEntry(i))->label);
        return out;
    }

    std::vector<std::string> waiting() const {
        std::vector<std::string> out;
        for (UWindow* window : menu()->getOverflow())
            out.push_back(static_cast<JournalWindow*>(window)->label);
        return out;
    }

    // A window named label with that title, not shown (the menu only reads it).
    JournalWindow* makeWindow(const std::string& label, int32 type = UWindow::kDocument, uint32 style = 0) {
        auto* window = new JournalWindow(label.c_str(), type, FRect(100, 100, 500, 400), style);
        window->setName(String(label.c_str()).text16());
        made.push_back(window);
        return window;
    }

    int32 command(const char8* message, const char8* name) {
        GAction action(UWindowsMenu::kCategory, name);
        auto* m = new FMessage(message);
        m->setObject(GAction::kActionAttribute, &action, 0);
        const int32 answer = bar->handleMessage(m);
        m->release();
        return answer;
    }

    int32 entryMessage(const char8* message, int32 tag) {
        auto* m = new FMessage(message);
        m->setInt(UMenuItem::kTagAttribute, tag);
        const int32 answer = bar->handleMessage(m);
        m->release();
        return answer;
    }

    UMenuBar* bar = nullptr;
    std::vector<JournalWindow*> made;
};

} // namespace

TEST_F(WindowsMenuTest, theFixedEntriesFollowTheWindowMode) {
    struct Case {
        int32 mode;
        std::vector<std::string> titles;
    };
    const Case cases[] = {
        {1, {"Minimize", "Maximize", "-"}},
        {0, {"Minimize", "Maximize", "-", "Close All", "Minimize All", "Restore All", "-", "Windows..."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        bar->release();
        bar = new UMenuBar;
        ASSERT_TRUE(bar->addWindowsMenu(c.mode));
        EXPECT_FALSE(bar->addWindowsMenu(c.mode)) << "a bar has one Windows menu";
        EXPECT_EQ(bar->countMenus(), 1);
        EXPECT_EQ(utf8(menu()->getTitle()), "Window");
        EXPECT_STREQ(menu()->getClassName(), "UMenu");
        EXPECT_EQ(titles(), c.titles);
        EXPECT_EQ(menu()->getFixedCount(), static_cast<int32>(c.titles.size()));
        EXPECT_EQ(menu()->getItem(0)->getTag(), UWindowsMenu::kMinimizeTag);
        EXPECT_EQ(menu()->getItem(1)->getTag(), UWindowsMenu::kMaximizeTag);
    }
}

TEST_F(WindowsMenuTest, switchedOnWorkspacesJoinTheMenuInTheFirstWindowMode) {
    // Switched off (as the program runs), the workspaces have no menu; switched on, the window
    // manager's menu stands before "Windows..." and is forgotten by the manager with the menu.
    for (bool on : {false, true}) {
        SCOPED_TRACE(on);
        if (on) UWindowManager::enable();
        bar->release();
        bar = new UMenuBar;
        ASSERT_TRUE(bar->addWindowsMenu(0));
        std::vector<std::string> expected = {"Minimize",     "Maximize",    "-", "Close All",
                                             "Minimize All", "Restore All", "-"};
        if (on) expected.push_back(utf8(menu()->getItem(7)->getTitle()));
        expected.push_back("Windows...");
        EXPECT_EQ(titles(), expected);
        if (on) {
            auto* workspaces = static_cast<UMenu*>(menu()->getItem(7));
            EXPECT_TRUE(workspaces->isTypeOf("UMenu"));
            EXPECT_GT(workspaces->countItems(), 0) << "the manager fills its menu";
            EXPECT_EQ(workspaces->getFlags() & (UMenuItem::kItemStatic | UMenuItem::kMenuNoTidy),
                      uint32(UMenuItem::kItemStatic | UMenuItem::kMenuNoTidy));
            // The manager keeps filling the menu while the bar lives, and stops with it.
            bar->release();
            bar = new UMenuBar;
            UWindowManager::instance()->updateMenus();
            UWindowManager::switchOff();
        }
    }
}

TEST_F(WindowsMenuTest, windowsAreListedUpToTenAndTheRestWait) {
    ASSERT_TRUE(bar->addWindowsMenu(1));
    menu()->setEnabled(false);
    bar->addWindowEntry(makeWindow("popup", UWindow::kPopup));
    bar->addWindowEntry(makeWindow("overlay", UWindow::kOverlay));
    EXPECT_EQ(menu()->countItems(), 3) << "popups and overlays are never listed";

    for (int32 i = 1; i <= 11; ++i) bar->addWindowEntry(makeWindow("w" + std::to_string(i)));
    EXPECT_EQ(listed(),
              (std::vector<std::string>{"w1", "w2", "w3", "w4", "w5", "w6", "w7", "w8", "w9", "w10"}));
    EXPECT_EQ(waiting(), (std::vector<std::string>{"w11"}));
    EXPECT_TRUE(menu()->isEnabled()) << "a listed window enables the menu";
    EXPECT_EQ(titles()[3], "-") << "a separator in front of the window entries";
    bar->addWindowEntry(made[2]);
    EXPECT_EQ(bar->countWindowEntries(), 10) << "a window is listed once";

    // Closing a listed window lists the waiting one at the end.
    bar->removeWindowEntry(made[4]);
    EXPECT_EQ(listed(),
              (std::vector<std::string>{"w1", "w2", "w4", "w5", "w6", "w7", "w8", "w9", "w10", "w11"}));
    EXPECT_TRUE(waiting().empty());

    made[5]->setName(u"renamed");
    EXPECT_TRUE(bar->updateWindowEntry(made[5]));
    EXPECT_EQ(utf8(menu()->findWindowEntry(made[5])->getTitle()), "renamed");
    EXPECT_FALSE(bar->updateWindowEntry(made[0])) << "the popup has no entry";

    for (size_t i = 2; i < made.size(); ++i) bar->removeWindowEntry(made[i]);
    EXPECT_EQ(titles(), (std::vector<std::string>{"Minimize", "Maximize", "-"}))
        << "the separator above the list goes with the last entry; the fixed entries stay";
    for (JournalWindow* window : made) window->release();
}

TEST_F(WindowsMenuTest, theEntryOfTheCurrentWindowIsChecked) {
    ASSERT_TRUE(bar->addWindowsMenu(1));
    JournalWindow* a = openWindow("a");
    JournalWindow* b = openWindow("b");
    a->setName(u"a");
    b->setName(u"b");
    bar->addWindowEntry(a);
    bar->addWindowEntry(b);
    for (JournalWindow* current : {a, b, a}) {
        SCOPED_TRACE(current->label);
        desktop->windowActivated(current, true);
        bar->update(desktop, UDesktop::kActiveWindowChanged);
        EXPECT_EQ(titles()[4], current == a ? "a*" : "a");
        EXPECT_EQ(titles()[5], current == b ? "b*" : "b");
    }
    // Choosing an entry brings its window forward.
    UMenuItem* entry = menu()->findWindowEntry(b);
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->select());
    EXPECT_EQ(desktop->getWindowAt(0), b);
    bar->removeWindowEntry(a);
    bar->removeWindowEntry(b);
    a->close();
    b->close();
}

TEST_F(WindowsMenuTest, theWindowCommandsActOnTheCurrentOrFrontWindow) {
    EXPECT_EQ(command(GAction::kCanInterpretMessage, UWindowsMenu::kMinimizeName), -1) << "no Windows menu";
    EXPECT_EQ(entryMessage(UMenuItem::kCanSelectMessage, UWindowsMenu::kCloseAllTag), -1);
    ASSERT_TRUE(bar->addWindowsMenu(1));
    EXPECT_EQ(command(GAction::kCanInterpretMessage, UWindowsMenu::kMinimizeName), -1) << "no current window";

    // Resizable but without a maximize box.
    JournalWindow* w = openWindow("w", UWindow::kDocument, UWindow::kSizable | UWindow::kMinimizeBox);
    desktop->windowActivated(w, true);
    EXPECT_EQ(entryMessage(UMenuItem::kCanSelectMessage, UWindowsMenu::kMaximizeTag), 0)
        << "the entry asks for the maximize box";
    EXPECT_EQ(command(GAction::kCanInterpretMessage, UWindowsMenu::kMaximizeName), 1)
        << "the command asks whether the window can be sized";
    EXPECT_EQ(entryMessage(UMenuItem::kCanSelectMessage, UWindowsMenu::kMinimizeTag), 1);
    EXPECT_EQ(entryMessage(UMenuItem::kCanSelectMessage, UWindowsMenu::kBrowserTag), 1);
    EXPECT_EQ(command(GAction::kInterpretMessage, UWindowsMenu::kMaximizeName), 1);
    EXPECT_TRUE(w->isMaximized());
    EXPECT_EQ(command(GAction::kInterpretMessage, UWindowsMenu::kMaximizeName), 1);
    EXPECT_FALSE(w->isMaximized()) << "maximize toggles";
    EXPECT_EQ(command(GAction::kInterpretMessage, UWindowsMenu::kMinimizeName), 1);
    EXPECT_TRUE(w->isMinimized());
    EXPECT_EQ(command(GAction::kInterpretMessage, "Tile"), 0) << "a name the menu does not know";
    {
        GAction other("File", UWindowsMenu::kMinimizeName);
        auto* m = new FMessage(GAction::kInterpretMessage);
        m->setObject(GAction::kActionAttribute, &other, 0);
        EXPECT_EQ(bar->handleMessage(m), 0) << "another category is not the bar's";
        m->release();
    }
    auto* bare = new FMessage(GAction::kInterpretMessage);
    EXPECT_EQ(bar->handleMessage(bare), -1) << "without an action";
    bare->release();

    bar->addWindowEntry(w);
    EXPECT_EQ(entryMessage(UMenuItem::kSelectMessage, UWindowsMenu::kRestoreAllTag), 1);
    EXPECT_FALSE(w->isMinimized());
    EXPECT_EQ(entryMessage(UMenuItem::kSelectMessage, UWindowsMenu::kMinimizeAllTag), 1);
    EXPECT_TRUE(w->isMinimized());
    bar->removeWindowEntry(w);
    w->close();
}

TEST_F(WindowsMenuTest, closeAllKeepsTheEntryOfAWindowThatRefuses) {
    ASSERT_TRUE(bar->addWindowsMenu(1));
    JournalWindow* owner = openWindow("owner");
    owner->setMenuBar(bar);
    std::vector<JournalWindow*> children;
    for (const char* label : {"c1", "stubborn", "c3"}) {
        JournalWindow* child = openWindow(label, UWindow::kFloating);
        child->setName(String(label).text16());
        owner->addChildWindow(child);
        children.push_back(child);
    }
    children[1]->closable = false;
    ASSERT_EQ(listed(), (std::vector<std::string>{"c1", "stubborn", "c3"}));
    EXPECT_EQ(command(GAction::kInterpretMessage, UWindowsMenu::kCloseAllName), 1);
    EXPECT_EQ(listed(), (std::vector<std::string>{"stubborn"}));
    EXPECT_TRUE(children[1]->isWindowOpen());
    children[1]->closable = true;
    EXPECT_EQ(entryMessage(UMenuItem::kSelectMessage, UWindowsMenu::kCloseAllTag), 1);
    EXPECT_TRUE(listed().empty());
    owner->close();
}

// In mode 0 a child window is listed, indented, behind its parent. When the menu is full and
// that place is the last one, the child waits in the overflow list; it must still be waiting
// there (and be listed once a place frees up), even though the overflow list is shorter than
// the child's distance from the fixed entries.
TEST_F(WindowsMenuTest, aChildWhosePlaceLiesBeyondTheOverflowListWaitsAtItsEnd) {
    ASSERT_TRUE(bar->addWindowsMenu(0));
    for (int32 i = 1; i <= 10; ++i) bar->addWindowEntry(makeWindow("w" + std::to_string(i)));
    JournalWindow* parent = made[8];
    JournalWindow* child = makeWindow("child", UWindow::kFloating);
    parent->addChildWindow(child);
    bar->addWindowEntry(child);
    EXPECT_EQ(bar->countWindowEntries(), 10);
    EXPECT_EQ(waiting(), (std::vector<std::string>{"child"})) << "never out of every list";

    bar->removeWindowEntry(made[0]);
    EXPECT_EQ(listed(),
              (std::vector<std::string>{"w2", "w3", "w4", "w5", "w6", "w7", "w8", "w9", "child", "w10"}));
    EXPECT_EQ(utf8(menu()->findWindowEntry(child)->getTitle()), "  child") << "indented below its parent";
    EXPECT_TRUE(waiting().empty());

    // A child placed inside a full menu pushes the last entry's window to the overflow's front.
    JournalWindow* second = makeWindow("second", UWindow::kFloating);
    made[2]->addChildWindow(second);
    bar->addWindowEntry(second);
    EXPECT_EQ(listed(),
              (std::vector<std::string>{"w2", "w3", "second", "w4", "w5", "w6", "w7", "w8", "w9", "child"}));
    EXPECT_EQ(waiting(), (std::vector<std::string>{"w10"}));
    JournalWindow* third = makeWindow("third", UWindow::kFloating);
    made[3]->addChildWindow(third);
    bar->addWindowEntry(third);
    EXPECT_EQ(waiting(), (std::vector<std::string>{"child", "w10"})) << "pushed out to the front";

    for (JournalWindow* window : made) bar->removeWindowEntry(window);
    parent->removeChildWindow(child);
    made[2]->removeChildWindow(second);
    made[3]->removeChildWindow(third);
    for (JournalWindow* window : made) window->release();
}

TEST_F(WindowsMenuTest, aBarWhoseWindowsMenuWasTakenOutStopsListeningWhenItGoes) {
    // A plug-in may take the Windows menu out of the bar; the bar still hears the desktop and
    // must stop doing so when it goes, or the next change of the current window reaches a bar
    // that no longer exists.
    auto* other = new UMenuBar;
    ASSERT_TRUE(other->addWindowsMenu(1));
    UMenu* taken = other->getWindowsMenu();
    ASSERT_TRUE(other->removeMenu(taken));
    taken->release();
    // It still hears the command system: commands of other categories are not its to refuse.
    for (const char8* category : {"File", UWindowsMenu::kCategory}) {
        SCOPED_TRACE(category);
        GAction action(category, UWindowsMenu::kMinimizeName);
        auto* m = new FMessage(GAction::kCanInterpretMessage);
        m->setObject(GAction::kActionAttribute, &action, 0);
        EXPECT_EQ(other->handleMessage(m), category == UWindowsMenu::kCategory ? -1 : 0);
        m->release();
    }
    other->release();
    JournalWindow* window = openWindow("after");
    desktop->windowActivated(window, true);
    desktop->notifyChanged(UDesktop::kActiveWindowChanged);
    EXPECT_EQ(desktop->getActiveWindow(), window);
    window->close();
}

// In window mode 1 the bar of a window that carries the indenting state lists the windows below
// it indented by their depth under that window, each behind its parent; other bars list them
// flat, in the order they came.
TEST_F(WindowsMenuTest, theBarOfAnIndentingRootListsItsWindowsByDepth) {
    ASSERT_TRUE(bar->addWindowsMenu(1));
    JournalWindow* root = makeWindow("root");
    JournalWindow* a = makeWindow("a", UWindow::kFloating);
    JournalWindow* b = makeWindow("b", UWindow::kFloating);
    JournalWindow* inner = makeWindow("inner", UWindow::kFloating);
    root->addChildWindow(a);
    root->addChildWindow(b);
    a->addChildWindow(inner);
    for (bool indenting : {false, true}) {
        SCOPED_TRACE(indenting);
        bar->attach(root);
        root->setStateFlags(UWindowsMenu::kIndentingRoot, indenting);
        for (JournalWindow* window : {a, b, inner}) bar->addWindowEntry(window);
        EXPECT_EQ(titles(),
                  indenting
                      ? (std::vector<std::string>{"Minimize", "Maximize", "-", "-", "a", "  inner", "b"})
                      : (std::vector<std::string>{"Minimize", "Maximize", "-", "-", "a", "b", "inner"}));
        for (JournalWindow* window : {a, b, inner}) bar->removeWindowEntry(window);
        bar->detach();
    }
    root->setStateFlags(UWindowsMenu::kIndentingRoot, false);
    a->removeChildWindow(inner);
    root->removeChildWindow(a);
    root->removeChildWindow(b);
    for (JournalWindow* window : made) window->release();
}
