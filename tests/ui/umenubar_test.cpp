// The menu bar's routes (shortcut keys, command ids and drop-down preparation), its menus, and
// the shown bar it builds when it is attached.
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/umenubar.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "tests/support/ui/fakeplatformmenu.h"
#include "tests/support/ui/uwindowfixture.h"

#include <gtest/gtest.h>

#include <string>

#include <vector>

namespace {

// Records the tags it was asked to select; answers "MenuCanSelect" with canSelect.
class MenuTarget : public CmObject {
public:
    // Answers 1 to a selection, which counts as handled. The answer to the can-select question
    // decides whether an entry is enabled when its menu is prepared, so a test sets canSelect to 0
    // to see an entry turn disabled.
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
    // Builds two menus with keys chosen to collide: "Save" and "Save again" both use Control with
    // S, differing in case, and "Save" comes first in the bar. "Last" sits one level down in a
    // submenu and has a virtual key without a character, so finding it takes a search that goes
    // into submenus. The tags 1, 3, 4 and 5 tell the entries apart in the target's record.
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
    // Gives back the fixture's own reference to the target. The menus are not released here, since
    // addMenu handed them to the bar.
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
    // Both cases of S give tag 1, so letter case is ignored and the later entry with tag 5 is
    // never reached. Modifiers must match exactly: S without Control, or with Shift added, selects
    // nothing. Alt alone is not handled as long as the bar may have a native form.
    const Case cases[] = {
        {{u's', 0, UKeyCode::kControl}, true, {1}},
        {{u'S', 0, UKeyCode::kControl}, true, {1}},
        {{u'z', 0, UKeyCode::kControl}, true, {4}},
        {{0, 40, 0}, true, {3}},
        {{u's', 0, 0}, false, {}},
        {{u's', 0, UKeyCode::kControl | UKeyCode::kShift}, false, {}},
        {{0, UKeyCode::kAlt, 0}, false, {}},
    };
    // The record is emptied for each case, so a selection left from the case before cannot pass
    // for a new one.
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
    // A character together with Alt is no longer Alt alone, so the key is left for others. Neither
    // of the two keys may have selected an entry.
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
    // A native menu id other than 0 is refused even with a valid command id, as the pair 17 and
    // "Save" shows. Item 1 of the first menu is the "Recent" submenu, which has a command id but
    // cannot be chosen itself, while "Last" inside it can.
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
    // The flag is added to those already set, because setFlags is given the whole set of flags.
    deep->setFlags(deep->getFlags() | UMenuItem::kItemHidden);
    EXPECT_FALSE(bar.handleCommand(0, deep->getCommandId())) << "hidden entries are not chosen";
    EXPECT_NE(save->getCommandId(), undo->getCommandId());
    ASSERT_TRUE(bar.detach());
    EXPECT_FALSE(bar.handleCommand(0, save->getCommandId()));
}

TEST_F(MenuBarTest, menusAreFoundByNameAndRemovedToTheCaller) {
    // The names differ from the titles here: the title "&File" carries a mnemonic mark, the name
    // "File" does not, which lets the lookups below tell the two apart.
    file->setName(String("File"));
    edit->setName(String("Edit"));
    EXPECT_EQ(bar.findMenuByName("file"), file) << "names compare without regard to case";
    EXPECT_EQ(bar.findMenuByName("EDIT"), edit);
    EXPECT_EQ(bar.findMenuByName("&File"), nullptr) << "by name, not by title";
    EXPECT_EQ(bar.findMenuByName("View"), nullptr);
    EXPECT_FALSE(bar.addMenu(file)) << "a menu is in the bar once";
    auto* help = new UMenu(u"Help");
    // Setting the help menu also puts it into the bar, so the count goes from 2 to 3 without a
    // call to addMenu.
    ASSERT_TRUE(bar.setHelpMenu(help));
    EXPECT_EQ(bar.getHelpMenu(), help);
    EXPECT_TRUE(help->hasFlag(UMenuItem::kItemStatic)) << "its entries are never asked";
    EXPECT_EQ(bar.countMenus(), 3);
    // Removing the menu also clears the bar's record of its help menu, which would otherwise still
    // name a menu the caller now owns and releases below.
    ASSERT_TRUE(bar.removeMenu(help));
    EXPECT_EQ(bar.getHelpMenu(), nullptr);
    EXPECT_FALSE(bar.removeMenu(help));
    EXPECT_EQ(help->getRefCount(), 1) << "the bar's reference went to the caller";
    help->release();

    // A copy shares the menus instead of copying them. Each bar holds one reference, so the count
    // is 2 while both live and falls back to 1 with the copy.
    UMenuBar* copy = static_cast<UMenuBar*>(bar.clone());
    EXPECT_EQ(copy->getMenu(0), file);
    EXPECT_EQ(file->getRefCount(), 2);
    copy->release();
    EXPECT_EQ(file->getRefCount(), 1);
}

namespace {

// A text field being edited: answers "MenuSelect" with `answer` and records the tags.
class EditedField : public UView {
public:
    EditedField() : UView(URect(FRect(0, 0, 10, 10)), nullptr) {}
    CmObject* clone() const override { return nullptr; }
    int32 handleMessage(FMessage* message) override {
        // Other messages take the view's normal path, so the field stands out from a plain view
        // just in how it answers selections.
        if (!message->isMessage(UMenuItem::kSelectMessage)) return UView::handleMessage(message);
        tags.push_back(int32(message->getInt(UMenuItem::kTagAttribute)));
        return answer;
    }
    int32 answer = 1;
    std::vector<int32> tags;
};

class ShownMenuBarTest : public WindowTest {
protected:
    // The base fixture comes first, as it sets up the desktop and windows the bar works with. All
    // three entries share tag 10 and one target; the tests tell them apart by command id.
    void SetUp() override {
        WindowTest::SetUp();
        target = new MenuTarget;
        bar = new UMenuBar;
        for (const char* name : {"File", "Edit", "Help"}) {
            auto* menu = new UMenu(String(name));
            menu->setName(String(name));
            menu->addItem(String((std::string(name) + " entry").c_str()), 10, target);
            bar->addMenu(menu);
        }
        file = bar->getMenu(0);
        edit = bar->getMenu(1);
        help = bar->getMenu(2);
    }
    // Undoes the set-up in reverse: the bar and its menus go while the desktop from the base
    // fixture is still there.
    void TearDown() override {
        bar->release();
        target->release();
        WindowTest::TearDown();
    }

    FakePlatformMenus platform;
    MenuTarget* target = nullptr;
    UMenuBar* bar = nullptr;
    UMenu* file = nullptr;
    UMenu* edit = nullptr;
    UMenu* help = nullptr;
};

} // namespace

TEST_F(ShownMenuBarTest, attachingShowsTheVisibleMenusInOrder) {
    // Hidden before attaching, so the menu has no place in the shown bar at first and must be
    // slotted in later.
    edit->setHidden(true);
    ASSERT_TRUE(bar->attach(nullptr));
    EXPECT_TRUE(bar->isAttached());
    FakePlatformMenu* shown = platform.of(bar);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(bar->getNativeMenu(), static_cast<IPlatformMenu*>(shown));
    EXPECT_EQ(shown->shownTitles(), "File|Help");
    EXPECT_TRUE(file->hasFlag(UMenuItem::kItemInNativeMenu));
    EXPECT_FALSE(edit->hasFlag(UMenuItem::kItemInNativeMenu));
    EXPECT_NE(platform.of(file), nullptr) << "a shown menu has its own shown form";
    EXPECT_EQ(platform.of(edit), nullptr);

    // Showing the menu again while the bar is attached updates the shown bar at once. Its place
    // follows from the bar's own order, between "File" and "Help", not from the order in which
    // menus were shown.
    edit->setHidden(false);
    EXPECT_EQ(shown->shownTitles(), "File|Edit|Help") << "in front of the menu after it";
    auto* late = new UMenu(String("Late"));
    bar->addMenu(late);
    EXPECT_EQ(shown->shownTitles(), "File|Edit|Help|Late");
    EXPECT_TRUE(bar->removeMenu(late));
    EXPECT_EQ(shown->shownTitles(), "File|Edit|Help");
    EXPECT_FALSE(late->hasFlag(UMenuItem::kItemInNativeMenu));
    // removeMenu passed the bar's reference to the caller, who has to give it back.
    late->release();

    // The drop-down about to open refreshes its entries from their targets.
    target->canSelect = 0;
    EXPECT_TRUE(bar->prepareMenu(shown, platform.of(edit)));
    EXPECT_FALSE(edit->getItem(0)->isEnabled());
    // The target would now enable the entry, but the two calls that follow are refused. The entry
    // staying disabled proves that a refused call asks no target.
    target->canSelect = 1;
    EXPECT_FALSE(bar->prepareMenu(platform.of(file), platform.of(edit))) << "not the bar's handle";
    EXPECT_FALSE(bar->prepareMenu(shown, nullptr));
    EXPECT_FALSE(edit->getItem(0)->isEnabled());

    ASSERT_TRUE(bar->detach());
    EXPECT_FALSE(bar->isAttached());
    EXPECT_EQ(bar->getNativeMenu(), nullptr);
    EXPECT_EQ(platform.of(bar), nullptr) << "the shown bar went";
    // Detaching must clear the mark on each menu, including "Edit", which was shown after the bar
    // was attached.
    for (UMenu* menu : {file, edit, help}) EXPECT_FALSE(menu->hasFlag(UMenuItem::kItemInNativeMenu));
    EXPECT_FALSE(bar->handleCommand(0, file->getItem(0)->getCommandId()));
}

// When the platform cannot make the shown bar, nothing of the menus can be chosen: the bar must
// say so and stay detached rather than report an attached bar whose menus are dead.
TEST_F(ShownMenuBarTest, aBarThatCannotBeShownStaysDetached) {
    JournalWindow* frame = openWindow("frame");
    // Makes the platform refuse to create menus from here on, so attach fails after it was given a
    // valid window.
    platform.failing = true;
    EXPECT_FALSE(bar->attach(frame));
    EXPECT_FALSE(bar->isAttached());
    EXPECT_EQ(bar->getNativeMenu(), nullptr);
    // The failed attach must leave no trace: a bar that kept the window would look half attached.
    EXPECT_EQ(bar->getFrameWindow(), nullptr);
    EXPECT_FALSE(bar->handleCommand(0, file->getItem(0)->getCommandId()));
    EXPECT_TRUE(target->selected.empty());

    platform.failing = false;
    EXPECT_TRUE(bar->attach(frame)) << "a later attach may succeed";
    EXPECT_EQ(bar->getFrameWindow(), frame);
    // Shows that the retry gave a working bar: the command refused above now reaches the target
    // with tag 10.
    EXPECT_TRUE(bar->handleCommand(0, file->getItem(0)->getCommandId()));
    EXPECT_EQ(target->selected, std::vector<int32>{10});
    bar->detach();

    // A bar that is drawn by its window makes no shown bar on purpose and attaches.
    platform.failing = true;
    bar->setFlags(UMenuBar::kBarNoNativeBar);
    EXPECT_TRUE(bar->attach(frame));
    EXPECT_TRUE(bar->isAttached());
    EXPECT_EQ(bar->getNativeMenu(), nullptr);
    bar->detach();
    frame->close();
}

TEST_F(ShownMenuBarTest, theEditingCommandsGoToTheTextFieldBeingEditedFirst) {
    ASSERT_TRUE(bar->attach(nullptr));
    auto* field = new EditedField;
    // Makes the field the one being edited, which puts it in front of the entry's own target for
    // editing commands.
    desktop->setEditingView(field);
    UMenuItem* entry = edit->getItem(0);
    struct Case {
        int32 tag;
        int32 fieldAnswer;
        std::vector<int32> fieldHeard;
        std::vector<int32> targetHeard;
    };
    const Case cases[] = {
        {10, 1, {10}, {}},                                       // the field handled it
        {10, 0, {10}, {10}},                                     // the field passed it on
        {8, 1, {8}, {}},     {15, 1, {15}, {}}, {7, 1, {}, {7}}, // no editing command
        {16, 1, {}, {16}},
    };
    // One entry is given each tag in turn. Tags 8, 10 and 15 are offered to the field, while 7 and
    // 16 go straight to the target, which pins both ends of the range. With tag 10 and an answer
    // of 0 the field hears the command and the target gets it too.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        entry->setTag(c.tag);
        field->answer = c.fieldAnswer;
        field->tags.clear();
        target->selected.clear();
        // The command counts as handled in each case, whichever of the two took it; the two
        // records show who was asked.
        EXPECT_TRUE(bar->handleCommand(0, entry->getCommandId()));
        EXPECT_EQ(field->tags, c.fieldHeard);
        EXPECT_EQ(target->selected, c.targetHeard);
    }
    // Ends the editing before the field is released, so the desktop does not go on naming a view
    // that is gone.
    desktop->setEditingView(nullptr);
    field->release();
    bar->detach();
}

// A copy of a bar holds the same menus; when the first bar goes, the menus it leaves to the copy
// must not point at it any more, or the next change of a menu reaches a bar that is gone.
TEST(MenuBarCopyTest, theMenusOfACopyOutliveTheBarTheyCameFrom) {
    auto* original = new UMenuBar;
    auto* menu = new UMenu(u"Tools");
    // Starts hidden so that showing it later is a real change, the kind a menu reports to its
    // parent.
    menu->setHidden(true);
    original->addMenu(menu);
    auto* copy = static_cast<UMenuBar*>(original->clone());
    // The copy's reference keeps the menu alive past this point, so the menu can still be used
    // below.
    original->release();
    EXPECT_EQ(menu->getParent(), nullptr) << "the gone bar is no parent any more";
    // This is the step that would reach the gone bar if the parent had been left in place.
    menu->setHidden(false);
    EXPECT_FALSE(menu->isHidden());
    EXPECT_EQ(copy->getMenu(0), menu);
    copy->release();
}
