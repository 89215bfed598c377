// The shown form of menus: what an entry becomes (text, state, separator, submenu, icon, column
// break), how changes rewrite it, and the column length of menus that break by themselves.
#include "sequencer/win/window/uwindowsplatformmenu.h"

#include "sequencer/foundation/settings/flocale.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/controls/menus/umenupopup.h"
#include "sequencer/ui/umenubar.h"
#include "sequencer/ui/values/menus/umenu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The type name is checked before the cast, so a native menu of another class gives nullptr
// instead of a wrong pointer. The tests attach a menu before they ask for its form.
UWindowsPlatformMenu* shownFormOf(UMenu& menu) {
    CmObject* object = castToCmObject(menu.getNativeMenu());
    return object && object->isTypeOf("UWindowsPlatformMenu") ? static_cast<UWindowsPlatformMenu*>(object)
                                                              : nullptr;
}

std::u16string textOf(const UWindowsPlatformMenu::Entry* entry) {
    return entry ? std::u16string(entry->text.text16()) : u"<none>";
}

} // namespace

TEST(UWindowsPlatformMenuTest, aBarIsMadeForAMenuBarAndAPopupForAnyMenu) {
    UMenuBar bar;
    UMenu menu(String("Menu"));
    IPlatformMenu* forBar = createPlatformMenu(&bar);
    IPlatformMenu* forMenu = createPlatformMenu(&menu);
    ASSERT_NE(forBar, nullptr) << "the window side installs the maker";
    ASSERT_NE(forMenu, nullptr);
    EXPECT_TRUE(static_cast<UWindowsPlatformMenu*>(castToCmObject(forBar))->isBar());
    EXPECT_FALSE(static_cast<UWindowsPlatformMenu*>(castToCmObject(forMenu))->isBar());
    void* asked = nullptr;
    // A successful query hands out a reference of its own. The first release below gives that one
    // back, which is why forMenu can still be used afterwards and is released a second time at the
    // end.
    EXPECT_EQ(forMenu->queryInterface(IPlatformMenu::iid, &asked), kResultOk);
    EXPECT_EQ(asked, forMenu);
    forMenu->release();
    EXPECT_EQ(forMenu->getNativeMenuId(), 0);
    EXPECT_TRUE(forMenu->complete());
    forBar->release();
    forMenu->release();
    EXPECT_EQ(UWindowsPlatformMenu::create(nullptr), nullptr);
}

TEST(UWindowsPlatformMenuTest, entriesMirrorTextStateSeparatorsSubmenusAndIcons) {
    UMenu menu(String("File"));
    // The ampersand belongs to the title, so the shown text has to double it, while a single one
    // marks the mnemonic: "Save & Close" becomes "&Save && Close", then a tab and the key.
    UMenuItem* save = menu.addItem(String("Save & Close"), 1, nullptr);
    save->setKey(UKeyCode(u'W', 0, UKeyCode::kControl));
    UMenuItem* off = menu.addItem(String("Off"), 2, nullptr);
    off->setEnabled(false);
    UMenuItem* ticked = menu.addItem(String("Ticked"), 3, nullptr);
    ticked->setChecked(true);
    UMenuItem* both = menu.addItem(String("Both"), 4, nullptr);
    both->setChecked(true);
    both->setEnabled(false);
    UMenuItem* pictured = menu.addItem(String("Pictured"), 5, nullptr, String("icon:loop"));
    pictured->setChecked(true);
    menu.addItem(String(UMenuItem::kSeparatorTitle), 0, nullptr);
    auto* recent = new UMenu(String("Recent"));
    recent->addItem(String("One"), 6, nullptr);
    menu.addItem(recent);
    UMenuItem* breaking = menu.addItem(String("Next"), 7, nullptr, String(), UMenuItem::kItemColumnBreak);

    // The entries are read only after this call. It also gives the submenu its form: recent is
    // never attached by hand, yet shownFormOf(*recent) finds one below.
    menu.attachNative();
    UWindowsPlatformMenu* shown = shownFormOf(menu);
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->countEntries(), 8);
    String key;
    UKeyCode(u'W', 0, UKeyCode::kControl).toString(key);
    EXPECT_EQ(textOf(shown->getEntry(0)), u"&Save && Close\t" + std::u16string(key.text16()));
    struct Case {
        int32 position;
        uint32 state;
    };
    // Tick and disabled state combine in one value, so position 3 expects 0x8 | 0x3, which is 0xB.
    // Position 4 is checked too, but it has an icon and expects 0x1000 without the 0x8 of a plain
    // tick.
    const Case states[] = {
        {0, 0}, {1, UWindowsPlatformMenu::kStateDisabled}, {2, 0x8}, {3, 0x8 | 0x3}, {4, 0x1000}};
    for (const Case& c : states) EXPECT_EQ(shown->getEntry(c.position)->state, c.state) << c.position;
    EXPECT_EQ(shown->getEntry(4)->icon, String("icon:loop"));
    EXPECT_TRUE(shown->getEntry(5)->separator);
    EXPECT_TRUE(shown->getEntry(5)->text.isEmpty());
    ASSERT_NE(shown->getEntry(6)->subMenu, nullptr);
    EXPECT_EQ(shown->getEntry(6)->subMenu, shownFormOf(*recent)) << "the submenu's own form";
    EXPECT_EQ(shown->getEntry(6)->subMenu->countEntries(), 1);
    EXPECT_TRUE(shown->getEntry(7)->columnBreak);
    EXPECT_FALSE(shown->getEntry(6)->columnBreak);
    EXPECT_EQ(shown->findEntry(breaking->getCommandId()), 7);
    EXPECT_EQ(shown->getEntry(3)->id, both->getCommandId());

    // The rows a popup shows follow the entries.
    const std::vector<MenuPopupRow> rows = shown->getRows();
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_FALSE(rows[1].enabled);
    EXPECT_TRUE(rows[2].checked);
    EXPECT_FALSE(rows[4].checked);
    EXPECT_TRUE(rows[4].isDefault) << "a checked entry with an icon shows as default";
    EXPECT_EQ(rows[6].subMenu, recent);

    // Changes rewrite what they touch; visibility is done by removing and inserting.
    off->setEnabled(true);
    EXPECT_EQ(shown->getEntry(1)->state, 0u);
    ticked->setChecked(false);
    EXPECT_EQ(shown->getEntry(2)->state, 0u);
    ticked->setTitle(String("Plain"));
    EXPECT_EQ(textOf(shown->getEntry(2)), u"Plain");
    ticked->setMnemonic(u'l');
    EXPECT_EQ(textOf(shown->getEntry(2)), u"P&lain") << "a new mnemonic rewrites the text";
    String altKey;
    UKeyCode(u'P', 0, UKeyCode::kAlternate).toString(altKey);
    ticked->setKey(UKeyCode(u'P', 0, UKeyCode::kAlternate));
    EXPECT_EQ(textOf(shown->getEntry(2)), u"P&lain\t" + std::u16string(altKey.text16()))
        << "and so does a key";
    // A visibility change cannot be applied in place, so it is refused even for an entry that is
    // present.
    EXPECT_FALSE(shown->updateItem(ticked, IPlatformMenu::kVisibilityChanged));
    EXPECT_TRUE(shown->updateItem(ticked, 9));
    UCommandMenuItem stranger(String("Stranger"));
    EXPECT_FALSE(shown->updateItem(&stranger, IPlatformMenu::kTitleChanged));
    EXPECT_FALSE(shown->removeItem(&stranger));
    off->setHidden(true);
    // With position 1 taken out, the later entries move down by one. Once the hidden item is back,
    // position 2 means the ticked item again, as it did before.
    EXPECT_EQ(shown->countEntries(), 7);
    EXPECT_EQ(shown->findEntry(off->getCommandId()), -1);
    off->setHidden(false);
    EXPECT_EQ(shown->findEntry(off->getCommandId()), 1) << "back at its place";

    shown->setDefaultItem(2);
    EXPECT_TRUE(shown->getRows()[2].isDefault);
    menu.detachNative();
    EXPECT_EQ(menu.getNativeMenu(), nullptr);
}

TEST(UWindowsPlatformMenuTest, mnemonicsAreMarkedUnlessTheMenuShowsNoneAndAppendedInEastAsianLanguages) {
    FLocale* locale = FLocale::instance();
    // The locale is one shared object, so a language left behind would change what later tests
    // see. The loop uses EXPECT rather than ASSERT, so a mismatch still reaches the restoring line
    // at the end.
    const int32 before = locale->getLanguageIndex();
    struct Case {
        int32 language;
        uint32 menuFlags;
        const char16* text;
    };
    // Language 3 appends the letter in brackets instead of marking it inside the word, and the
    // flag on the menu removes the mark in either form. The item carries the same flag in every
    // case, so the first two rows also show that the item's own flag does not hide the mark.
    const Case cases[] = {
        {0, 0, u"&Close"},
        {3, 0, u"Close(&C)"},
        {0, UMenuItem::kItemNoMnemonic, u"Close"},
        {3, UMenuItem::kItemNoMnemonic, u"Close"},
    };
    for (const Case& c : cases) {
        locale->setLanguageIndex(c.language);
        UMenu menu(String("Menu"), c.menuFlags);
        UMenuItem* item = menu.addItem(String("Close"), 0, nullptr);
        item->setMnemonic(u'C');
        item->setFlags(item->getFlags() | UMenuItem::kItemNoMnemonic); // keeps C whatever the language
        menu.attachNative();
        EXPECT_EQ(textOf(shownFormOf(menu)->getEntry(0)), c.text) << c.language << " " << c.menuFlags;
        menu.detachNative();
    }
    locale->setLanguageIndex(before);
}

TEST(UWindowsPlatformMenuTest, aMenuThatBreaksByItselfFillsColumnsAsHighAsTheSmallestMonitor) {
    struct Case {
        std::vector<int32> heights;
        int32 rowHeight;
        int32 perColumn;
    };
    // The expected length is the smallest usable height divided by the row height, rounded down:
    // 768 / 20 gives 38. A height of 90 is passed over, so {90, 1080} gives 54 and not 4, and 100
    // alone counts as no monitor. No usable height, or a row height of 0, gives 0.
    const Case cases[] = {
        {{1080}, 20, 54}, {{1080, 768}, 20, 38}, {{90, 1080}, 20, 54},
        {{}, 20, 0},      {{100}, 20, 0},        {{1080}, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UWindowsPlatformMenu::columnLength(c.heights, c.rowHeight), c.perColumn)
            << c.heights.size() << " " << c.rowHeight;
}

TEST(UWindowsPlatformMenuTest, altWithALetterOrDigitOpensOnlyTheMenuOfThatMnemonic) {
    UMenuBar owner;
    IPlatformMenu* made = createPlatformMenu(&owner);
    ASSERT_NE(made, nullptr);
    auto* bar = static_cast<UWindowsPlatformMenu*>(castToCmObject(made));
    UMenu file(String("File"));
    UMenu options(String("options"));
    UMenu project(String("Project"));
    UMenu twoD(String("2D"));
    UMenuItem* menus[] = {&file, &options, &project, &twoD};
    UMenuItem::assignMnemonics(menus, 4);
    for (int32 i = 0; i < 4; ++i) ASSERT_TRUE(bar->insertItem(menus[i], i));
    struct Case {
        uint32 virtualKey;
        bool opens;
    };
    // Letter keys arrive as upper case; a digit is never the letter 32 places above it.
    const Case cases[] = {{'F', true},  {'O', true},  {'P', true},  {'2', true},  {'0', false},
                          {'X', false}, {'Q', false}, {0x79, true}, {0x70, false}};
    // 'O' opens the menu titled "options" in lower case, but the folding of case must not go
    // further. '0' is 0x30, and 0x30 + 0x20 is 0x50, the code of 'P', yet it may not open Project.
    // Nor may 0x70, the code of a lower-case p.
    for (const Case& c : cases) EXPECT_EQ(bar->onMenuKey(c.virtualKey), c.opens) << c.virtualKey;
    // The bar goes first, while the four menus inserted in it still exist.
    made->release();
}
