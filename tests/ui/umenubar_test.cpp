// The menu bar's routes: shortcut keys, command ids and drop-down preparation, its menus and
// its window entries.
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/umenubar.h"
#include "sequencer/ui/values/menus/umenu.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Records the tags it was asked to select; answers "MenuCanSelect" with canSelect.
class MenuTarget : public CmObject {
public:
    int32 handleMessage(FMessage* message) override {
        if (message->isMessage(UMenuItem::kSelectMessage)) {
            selected.push_back(int32(message->getInt(UMenuItem::kTagAttribute)));
            return 1;
        }
        if (message->isMessage(UMenuItem::kCanSelectMessage)) return canSelect;
        return 0;
    }
    std::vector<int32> selected;
    int32 canSelect = 1;
};

class MenuBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        target = new MenuTarget;
        file = new UMenu(u"&File");
        save = file->addItem(u"Save", 1, target);
        save->setKey(UKeyCode(u's', 0, UKeyCode::kControl));
        auto* recentMenu = new UMenu(u"Recent");
        deep = recentMenu->addItem(u"Last", 3, target);
        deep->setKey(UKeyCode(0, 40, 0));
        file->addItem(recentMenu);
        edit = new UMenu(u"Edit");
        undo = edit->addItem(u"Undo", 4, target);
        undo->setKey(UKeyCode(u'z', 0, UKeyCode::kControl));
        shadow = edit->addItem(u"Save again", 5, target);
        shadow->setKey(UKeyCode(u'S', 0, UKeyCode::kControl));
        ASSERT_TRUE(bar.addMenu(file));
        ASSERT_TRUE(bar.addMenu(edit));
    }
    void TearDown() override { target->release(); }

    UMenuBar bar;
    MenuTarget* target = nullptr;
    UMenu* file = nullptr;
    UMenu* edit = nullptr;
    UMenuItem* save = nullptr;
    UMenuItem* deep = nullptr;
    UMenuItem* undo = nullptr;
    UMenuItem* shadow = nullptr;
};

} // namespace

TEST_F(MenuBarTest, aShortcutSelectsTheFirstEntryWithAnEqualKey) {
    struct Case {
        UKeyCode key;
        bool handled;
        std::vector<int32> selected;
    };
    const Case cases[] = {
        {{u's', 0, UKeyCode::kControl}, true, {1}},
        {{u'S', 0, UKeyCode::kControl}, true, {1}},
        {{u'z', 0, UKeyCode::kControl}, true, {4}},
        {{0, 40, 0}, true, {3}},
        {{u's', 0, 0}, false, {}},
        {{u's', 0, UKeyCode::kControl | UKeyCode::kShift}, false, {}},
        {{0, UKeyCode::kAlt, 0}, false, {}},
    };
    for (const Case& c : cases) {
        target->selected.clear();
        EXPECT_EQ(bar.handleKey(c.key), c.handled) << int(c.key.character) << " " << int(c.key.virtualKey);
        EXPECT_EQ(target->selected, c.selected);
    }
    undo->setEnabled(false);
    target->selected.clear();
    EXPECT_TRUE(bar.handleKey(UKeyCode(u'z', 0, UKeyCode::kControl))) << "disabled entries take part too";

    bar.setFlags(UMenuBar::kBarNoNativeBar);
    target->selected.clear();
    EXPECT_TRUE(bar.handleKey(UKeyCode(0, UKeyCode::kAlt, 0)))
        << "Alt alone is swallowed without a native bar";
    EXPECT_FALSE(bar.handleKey(UKeyCode(u'a', UKeyCode::kAlt, 0)));
    EXPECT_TRUE(target->selected.empty());
}

TEST_F(MenuBarTest, aCommandIdSelectsOnlyWhileAttachedAndOnlyFromAMenu) {
    EXPECT_FALSE(bar.handleCommand(0, save->getCommandId())) << "not attached";
    ASSERT_TRUE(bar.attach(nullptr));
    EXPECT_TRUE(bar.isAttached());
    struct Case {
        int32 nativeMenuId;
        int32 commandId;
        bool handled;
        std::vector<int32> selected;
    };
    const Case cases[] = {
        {0, save->getCommandId(), true, {1}},
        {0, deep->getCommandId(), true, {3}},
        {0, undo->getCommandId(), true, {4}},
        {17, save->getCommandId(), false, {}},
        {0, file->getItem(1)->getCommandId(), false, {}},
        {0, -1, false, {}},
    };
    for (const Case& c : cases) {
        target->selected.clear();
        EXPECT_EQ(bar.handleCommand(c.nativeMenuId, c.commandId), c.handled) << c.commandId;
        EXPECT_EQ(target->selected, c.selected);
    }
    deep->setFlags(deep->getFlags() | UMenuItem::kItemHidden);
    EXPECT_FALSE(bar.handleCommand(0, deep->getCommandId())) << "hidden entries are not chosen";
    EXPECT_NE(save->getCommandId(), undo->getCommandId());
    ASSERT_TRUE(bar.detach());
    EXPECT_FALSE(bar.handleCommand(0, save->getCommandId()));
}

TEST_F(MenuBarTest, preparingADropDownRefreshesItsEntriesFromTheirTargets) {
    target->canSelect = 0;
    EXPECT_TRUE(bar.prepareMenu(nullptr, edit));
    EXPECT_FALSE(undo->isEnabled());
    target->canSelect = 1;
    EXPECT_TRUE(bar.prepareMenu(nullptr, edit));
    EXPECT_TRUE(undo->isEnabled());
    UMenu stray(u"Stray");
    EXPECT_FALSE(bar.prepareMenu(nullptr, &stray));
    EXPECT_FALSE(bar.prepareMenu(nullptr, nullptr));
}

TEST_F(MenuBarTest, menusAreFoundByNameAndRemovedToTheCaller) {
    EXPECT_EQ(bar.findMenuByName("file"), file) << "mnemonic marks and case do not count";
    EXPECT_EQ(bar.findMenuByName("EDIT"), edit);
    EXPECT_EQ(bar.findMenuByName("View"), nullptr);
    EXPECT_FALSE(bar.addMenu(file)) << "a menu is in the bar once";
    auto* help = new UMenu(u"Help");
    ASSERT_TRUE(bar.setHelpMenu(help));
    EXPECT_EQ(bar.getHelpMenu(), help);
    EXPECT_EQ(bar.countMenus(), 3);
    ASSERT_TRUE(bar.removeMenu(help));
    EXPECT_EQ(bar.getHelpMenu(), nullptr);
    EXPECT_FALSE(bar.removeMenu(help));
    EXPECT_EQ(help->getRefCount(), 1) << "the bar's reference went to the caller";
    help->release();

    UMenuBar* copy = static_cast<UMenuBar*>(bar.clone());
    EXPECT_EQ(copy->getMenu(0), file);
    EXPECT_EQ(file->getRefCount(), 2);
    copy->release();
    EXPECT_EQ(file->getRefCount(), 1);
}

TEST(UMenuBar, keepsOneWindowEntryPerWindowInOrder) {
    UMenuBar bar;
    auto* a = reinterpret_cast<UWindow*>(0x10);
    auto* b = reinterpret_cast<UWindow*>(0x20);
    bar.addWindowEntry(a);
    bar.addWindowEntry(b);
    bar.addWindowEntry(a);
    bar.addWindowEntry(nullptr);
    ASSERT_EQ(bar.countWindowEntries(), 2);
    EXPECT_EQ(bar.getWindowEntry(0), a);
    EXPECT_EQ(bar.getWindowEntry(1), b);
    EXPECT_TRUE(bar.updateWindowEntry(b));
    bar.removeWindowEntry(a);
    EXPECT_FALSE(bar.updateWindowEntry(a));
    EXPECT_EQ(bar.getWindowEntry(0), b);
    EXPECT_EQ(bar.getWindowEntry(1), nullptr);
}
