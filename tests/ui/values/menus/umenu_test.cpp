/*
 * Checks how menus are built, refreshed, shown and chosen from, mostly with targets that record
 * the messages they hear and a fake platform side that logs what is pushed to it. A typical test
 * builds a menu from entries and submenus, triggers one operation such as a refresh, a clean-up or
 * a popup, and compares titles, flags, logs or reference counts. Menus made with new are released
 * by the test, while a submenu added to a menu goes with that menu. The command manager, its
 * dispatch hook and the language are shared by the whole process, so tests that change them put
 * them back at their end.
 */
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/values/ustringlistvalue.h"

#include "sequencer/base/strings/codepage.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/modules/fcomponentdescription.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/foundation/settings/flocale.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/ucomponentmenu.h"
#include "tests/support/text.h"
#include "tests/support/ui/fakeplatformmenu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The listing checks need titles and class ids but no instance, so a factory that creates nothing
// is enough.
FUnknown* makeNothing(FObject*, FComponentDescription*) {
    return nullptr;
}

} // namespace

// Zeta is registered before Alpha, yet Alpha is expected at index 0, so the listing is ordered by
// title and not by registration. Zeta's tag is 1, its place in that sorted list.
TEST(UMenuTest, listsTheComponentsOfACategoryWithTheirClassIds) {
    FComponentRegistry registry;
    // The two ids differ in their first word alone, so the later text comparison fails if the ids
    // were swapped while sorting.
    FUID first(0x01020304, 0x05060708, 0x090A0B0C, 0x0D0E0F10);
    FUID second(0xA1020304, 0x05060708, 0x090A0B0C, 0x0D0E0F10);
    registry.registerCompiledIn("Menu Test", u"Zeta", 1, &makeNothing, &first);
    registry.registerCompiledIn("Menu Test", u"Alpha", 1, &makeNothing, &second);
    // A category without components gives null and not an empty menu, so callers must test the
    // result before using it.
    EXPECT_EQ(makeComponentMenu(registry, "Empty", nullptr), nullptr);
    CmObject target;
    UMenu* menu = makeComponentMenu(registry, "Menu Test", &target);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->countItems(), 2);
    EXPECT_EQ(utf8(menu->getItem(0)->getTitle()), "Alpha");
    EXPECT_EQ(menu->getItem(1)->getTag(), 1);
    EXPECT_EQ(menu->getItem(1)->getTarget(), &target);
    // 32 hexadecimal digits and the terminating zero.
    char8 text[33];
    first.toString(text);
    EXPECT_EQ(std::string(text).size(), 32u);
    EXPECT_EQ(utf8(menu->getItem(1)->getSecondText()), text);
    // The caller holds the reference to a menu it asked for. The target lives on the stack and is
    // declared before the menu, so it outlives the entries pointing at it.
    menu->release();
    EXPECT_EQ(makeModuleMenu(registry, nullptr), nullptr);

    UStringListValue* names = makeComponentNameList(registry, "Menu Test");
    ASSERT_NE(names, nullptr);
    ASSERT_EQ(names->countStrings(), 2);
    // With two strings the highest index is 1, so 5 ends up on the second one, Zeta.
    names->setValue(5);
    String chosen;
    names->toString(chosen);
    EXPECT_EQ(utf8(chosen), "Zeta") << "the value stays within the list";
    names->release();
    EXPECT_EQ(makeComponentNameList(registry, "Empty"), nullptr);

    // Unlike the component list, the module list is not null when no module is registered: it
    // still holds two strings, the second of them a separator.
    UStringListValue* modules = makeModuleNameList(registry, u"None");
    ASSERT_NE(modules, nullptr);
    ASSERT_EQ(modules->countStrings(), 2);
    EXPECT_EQ(utf8(modules->getString(1)), "~-~");
    modules->release();
}

namespace {

// A target that answers "MenuCanSelect" with a set answer and records every message it hears as
// "<message> <tag>". It reads the messages by their texts, as targets outside the menus do.
class MenuAnsweringTarget : public CmObject {
public:
    // Returning 0 for null and for other messages leaves them unhandled and unrecorded, so a test
    // may compare the whole of heard with an exact list.
    int32 handleMessage(FMessage* message) override {
        if (!message) return 0;
        const bool canSelect = message->isMessage("MenuCanSelect");
        if (!canSelect && !message->isMessage("MenuSelect")) return 0;
        // A refresh of an entry with tag 42 is recorded as "can 42", choosing it as "select 42".
        heard.push_back(std::string(canSelect ? "can " : "select ") + std::to_string(message->getInt("Tag")));
        lastItem = message->getObject("MenuItem");
        // The set answer applies to the question alone. Choosing is reported as handled whatever
        // answer holds, so a target that refuses to be selectable still accepts a selection.
        return canSelect ? answer : 1;
    }
    int32 answer = 1;
    std::vector<std::string> heard;
    // Borrowed without a reference, so it may be compared with an entry but not followed once that
    // entry is gone.
    CmObject* lastItem = nullptr;
};

// The titles of the menu's shown entries, joined by "|".
std::string shownMenuTitles(const UMenu& menu) {
    std::string text;
    // One level is read: a submenu adds its own title and not those of its entries. A shown
    // separator appears as "~-~".
    for (int32 i = 0; i < menu.countItems(); ++i)
        if (menu.getItem(i)->isVisible())
            text += (text.empty() ? "" : "|") + utf8(menu.getItem(i)->getTitle());
    return text;
}

// Builds a menu from a line: "-" a separator, "(X)" an entry hidden by the program, "[X]" an
// entry of fixed visibility, "X" a plain entry.
UMenu* tidyMenuFrom(std::initializer_list<const char*> titles) {
    // The caller gets the reference and has to release the menu.
    auto* menu = new UMenu(String("Menu"));
    for (std::string title : titles) {
        uint32 flags = 0;
        // The short form is replaced before the brackets are looked at, so a bracketed separator
        // must be spelled out: "[~-~]" gives a separator of fixed visibility, but "[-]" would give
        // a plain entry titled "-".
        if (title == "-") title = "~-~";
        // front() needs at least one character, so no title in the list may be empty.
        if (title.front() == '(' || title.front() == '[') {
            flags = title.front() == '(' ? UMenuItem::kItemHidden : UMenuItem::kItemFixedVisibility;
            // Drops the first and the last character: "(B)" has size 3, so one character is taken
            // from position 1, "B".
            title = title.substr(1, title.size() - 2);
        }
        menu->addItem(String(title.c_str()), 0, nullptr, String(), flags);
    }
    return menu;
}

// Gives one character per entry in menu order, so a result such as "Op." can be read by position.
// The cast to char keeps the low byte, enough for the unaccented letters and digits expected here.
std::string mnemonicsOf(const UMenu& menu) {
    std::string text;
    for (int32 i = 0; i < menu.countItems(); ++i) {
        const char16 m = menu.getItem(i)->getMnemonic();
        text += m ? static_cast<char>(m) : '.';
    }
    return text;
}

} // namespace

TEST(UMenuTest, aTitleOverAHundredCharactersIsCutToNinetySixAndThreeDots) {
    struct Case {
        size_t length;
        size_t shown;
        bool dots;
    };
    // The limit and the cut length differ: 100 characters stay as they are, while 101 become 96
    // plus three dots, which is 99. A cut title is therefore shorter than the longest uncut one.
    const Case cases[] = {{100, 100, false}, {101, 99, true}, {250, 99, true}, {5, 5, false}, {0, 0, false}};
    for (const Case& c : cases) {
        UCommandMenuItem item(String(std::string(c.length, 'a').c_str()));
        const std::string title = utf8(item.getTitle());
        EXPECT_EQ(title.size(), c.shown) << c.length;
        // The size is tested first because size() - 3 would wrap around for a shorter title and
        // make substr throw.
        EXPECT_EQ(title.size() >= 3 && title.substr(title.size() - 3) == "...", c.dots) << c.length;
        EXPECT_EQ(title.substr(0, std::min<size_t>(96, c.length)),
                  std::string(std::min<size_t>(96, c.length), 'a'));
        // One character more moves the 100 case over the limit: 101 characters come back as 99.
        item.setTitle(String(std::string(c.length + 1, 'b').c_str()));
        EXPECT_LE(item.getTitle().length(), 100) << "setTitle cuts the same way";
    }
}

TEST(UMenuTest, onlyTheExactTitleTildeDashTildeMakesASeparator) {
    const std::pair<const char16*, bool> cases[] = {
        {UMenuItem::kSeparatorTitle, true},
        {u"Open", false},
        {u"", false},
        {u"-", false},
        {u"~-~ ", false},
        {u"~~", false},
    };
    for (const auto& [title, separator] : cases) {
        // Braces are needed here: with parentheses the line would declare a function named item
        // that takes a ConstString called title.
        UCommandMenuItem item{ConstString(title)};
        EXPECT_EQ(item.isSeparator(), separator) << utf8(ConstString(title));
    }
    // The title alone makes an entry a separator, but not a menu. A menu also answers itself as
    // its submenu, which lets callers tell it from a plain entry.
    UMenu menu(String(UMenuItem::kSeparatorTitle));
    EXPECT_FALSE(menu.isSeparator()) << "a menu is never a separator";
    EXPECT_EQ(menu.getSubMenu(), &menu);
    EXPECT_EQ(menu.getTag(), 0);
    menu.setTag(5);
    EXPECT_EQ(menu.getTag(), 5) << "a menu keeps its own tag";
}

TEST(UMenuTest, entriesStartEnabledUnlessStaticAndKeepEnabledRefusesDisabling) {
    UCommandMenuItem plain(String("A"));
    // The whole flag word is compared, so this also shows that a new entry carries no flag besides
    // the enabled one.
    EXPECT_EQ(plain.getFlags(), uint32(UMenuItem::kItemEnabled));
    // A static entry gets no enabled flag on its own; whoever wants it enabled has to pass
    // kItemEnabled along with kItemStatic.
    UCommandMenuItem fixed(String("B"), 0, nullptr, String(), UMenuItem::kItemStatic);
    EXPECT_FALSE(fixed.isEnabled()) << "a static entry is what was set on it";

    UCommandMenuItem kept(String("C"), 0, nullptr, String(), UMenuItem::kItemKeepEnabled);
    kept.setEnabled(false);
    EXPECT_TRUE(kept.isEnabled());
    // The keep-enabled flag is still set here. The added flag overrides it, which is why the same
    // setEnabled(false) now takes effect.
    kept.setFlags(kept.getFlags() | UMenuItem::kMenuBarDisabled);
    kept.setEnabled(false);
    EXPECT_FALSE(kept.isEnabled()) << "with kMenuBarDisabled it can be disabled";

    UCommandMenuItem keyed(String("D"));
    UKeyCode out;
    // Character 0 with a modifier is not stored as a key, so getKey answers false and the entry
    // stays without one.
    keyed.setKey(UKeyCode(0, 0, UKeyCode::kControl));
    EXPECT_FALSE(keyed.getKey(out)) << "modifiers alone are no key";
    keyed.setKey(UKeyCode(u'S', 0, UKeyCode::kControl));
    ASSERT_TRUE(keyed.getKey(out));
    EXPECT_EQ(out.character, u'S');
}

TEST(UMenuTest, commandIdsAreUniqueAmongLivingEntriesAndFoundDepthFirst) {
    UMenu menu(String("Menu"));
    UMenuItem* first = menu.addItem(String("First"), 1, nullptr);
    // The submenu is not released by the test: addItem takes over the reference, and the menu lets
    // it go with its other entries.
    auto* sub = new UMenu(String("Sub"));
    UMenuItem* inner = sub->addItem(String("Inner"), 2, nullptr);
    menu.addItem(sub);
    UMenuItem* last = menu.addItem(String("Last"), 3, nullptr);
    EXPECT_GE(first->getCommandId(), 100);
    const int32 ids[] = {first->getCommandId(), sub->getCommandId(), inner->getCommandId(),
                         last->getCommandId()};
    for (size_t i = 0; i < 4; ++i)
        for (size_t j = i + 1; j < 4; ++j) EXPECT_NE(ids[i], ids[j]);
    EXPECT_EQ(menu.findItemByCommandId(inner->getCommandId()), inner);
    EXPECT_EQ(menu.findItemByCommandId(sub->getCommandId()), sub);
    EXPECT_EQ(menu.findItemByCommandId(-5), nullptr);
    // First, Sub, Inner and Last: a submenu counts as an entry besides its contents, while the
    // menu asked does not count itself.
    EXPECT_EQ(menu.countAllItems(), 4);
    EXPECT_EQ(inner->getParentMenu(), sub);
    EXPECT_EQ(inner->getIndexInParent(), 0);
    // The index counts direct entries of the parent, so Inner does not push Last from 2 to 3.
    EXPECT_EQ(last->getIndexInParent(), 2);

    // An id given back is handed out again, so ids stay small however many menus come and go.
    const int32 freed = last->getCommandId();
    // Removing the entry gives its id back, so the id has to be read before this line and last
    // must not be used after it.
    menu.removeItem(last);
    UCommandMenuItem again(String("Again"));
    EXPECT_EQ(again.getCommandId(), freed);
}

// Tag 7 is given to an entry in the submenu, to a separator and to an own entry, in that order, so
// a plain first match would find the wrong one. Tag 9 exists below only and is still found; tag 8
// belongs to a separator and gives null.
TEST(UMenuTest, findItemByTagPrefersTheMenusOwnEntryAndNeverAnswersASeparator) {
    UMenu menu(String("Menu"));
    auto* sub = new UMenu(String("Sub"));
    UMenuItem* deep = sub->addItem(String("Deep"), 7, nullptr);
    UMenuItem* deepOnly = sub->addItem(String("Only"), 9, nullptr);
    menu.addItem(sub);
    menu.addItem(String(UMenuItem::kSeparatorTitle), 7, nullptr);
    UMenuItem* own = menu.addItem(String("Own"), 7, nullptr);
    menu.addItem(String(UMenuItem::kSeparatorTitle), 8, nullptr);
    EXPECT_EQ(menu.findItemByTag(7), own);
    EXPECT_EQ(sub->findItemByTag(7), deep);
    EXPECT_EQ(menu.findItemByTag(9), deepOnly);
    EXPECT_EQ(menu.findItemByTag(8), nullptr);
    EXPECT_EQ(menu.findItemByTitle(String("Own")), own);
    EXPECT_EQ(menu.findItemByTitle(String("Deep")), nullptr) << "no recursion";
    own->setName(String("kOwnItem"));
    // Names are compared without regard to case, and an entry has no name until one is set: the
    // title "Deep" does not answer to a name.
    EXPECT_EQ(menu.findItemByName("KOWNITEM"), own);
    EXPECT_EQ(menu.findItemByName("kDeep"), nullptr);
}

TEST(UMenuTest, tidyCollapsesSeparatorsAndHidesEmptySubmenus) {
    struct Case {
        std::initializer_list<const char*> entries;
        const char* shown;
    };
    // A separator stays when shown entries stand on both sides. Hiding B in "A - (B) - C" makes
    // the two separators neighbours, so one goes. A separator hidden by the program comes back
    // when it is needed, as in "A (~-~) B", because the clean-up decides this itself. One of fixed
    // visibility stays even in front, and a plain one next to it gives way.
    const Case cases[] = {
        {{"A", "-", "-", "B", "-"}, "A|~-~|B"},
        {{"-", "A"}, "A"},
        {{"-", "-"}, ""},
        {{"A", "-", "(B)", "-", "C"}, "A|~-~|C"},
        {{"A", "(B)", "-"}, "A"},
        {{"A", "[~-~]", "-", "B"}, "A|~-~|B"},
        {{"[~-~]", "A"}, "~-~|A"},
        {{"A", "(~-~)", "B"}, "A|~-~|B"},
        {{"(A)", "-", "B"}, "B"},
    };
    for (const Case& c : cases) {
        UMenu* menu = tidyMenuFrom(c.entries);
        // True tells that the menu was tidied, not that something is left to show: the menu of two
        // separators answers true as well and shows nothing.
        EXPECT_TRUE(menu->tidy());
        EXPECT_EQ(shownMenuTitles(*menu), c.shown);
        menu->release();
    }

    // A submenu whose entries are all hidden goes, one with a shown entry in a submenu of its own
    // stays, an entry of fixed visibility stays whatever it holds, and kMenuNoTidy is left alone.
    UMenu* menu = tidyMenuFrom({"A"});
    auto* empty = new UMenu(String("Empty"));
    empty->addItem(String("Gone"), 0, nullptr, String(), UMenuItem::kItemHidden);
    menu->addItem(empty);
    auto* nested = new UMenu(String("Nested"));
    auto* inner = new UMenu(String("Inner"));
    inner->addItem(String("Shown"), 0, nullptr);
    // Inner is hidden by hand, yet Nested must stay, because what counts is the shown entry inside
    // Inner and not the state Inner had before the clean-up.
    inner->setHidden(true);
    nested->addItem(inner);
    menu->addItem(nested);
    auto* fixed = new UMenu(String("Fixed"), UMenuItem::kItemFixedVisibility);
    menu->addItem(fixed);
    menu->tidy();
    EXPECT_EQ(shownMenuTitles(*menu), "A|Nested|Fixed");

    UMenu* untouched = tidyMenuFrom({"-", "A"});
    // With this flag the leading separator stays where any tidied menu would lose it, and tidy
    // answers false.
    untouched->setFlags(untouched->getFlags() | UMenuItem::kMenuNoTidy);
    EXPECT_FALSE(untouched->tidy());
    EXPECT_EQ(shownMenuTitles(*untouched), "~-~|A");
    untouched->release();
    menu->release();
}

// The flag guards against hiding from outside as well as against the clean-up; the call is ignored
// without an error.
TEST(UMenuTest, anEntryOfFixedVisibilityIgnoresSetHidden) {
    UCommandMenuItem item(String("A"), 0, nullptr, String(), UMenuItem::kItemFixedVisibility);
    item.setHidden(true);
    EXPECT_TRUE(item.isVisible());
    UCommandMenuItem plain(String("B"));
    plain.setHidden(true);
    EXPECT_TRUE(plain.isHidden());
}

TEST(UMenuTest, mnemonicsTakeTheFirstFreeLetterOrDigitOfEachTitle) {
    struct Case {
        std::initializer_list<const char*> titles;
        const char* chosen; // one character per entry, '.' for none
    };
    // In "Options" the O is taken by "Open", so p is next. Letters count as used whatever their
    // case, yet the mnemonic keeps the case of the title: "open" and "Open" give o and p. The
    // accented first letter, written as two UTF-8 bytes, is passed over, so the third title of
    // that row yields b. The space before that b also ends the hexadecimal escape, which would
    // otherwise swallow the letter.
    const Case cases[] = {
        {{"Open", "Options", "Save"}, "OpS"},
        {{"123"}, "1"},
        {{"open", "Open"}, "op"},
        {{"Ab", "ab", "AB"}, "Ab."},
        {{"- ?", "\xc3\x84rger", "\xc3\x84 b"}, ".rb"},
        {{"~-~", "Edit"}, ".E"},
    };
    for (const Case& c : cases) {
        UMenu menu(String("Menu"));
        for (const char* title : c.titles) menu.addItem(String(title), 0, nullptr);
        menu.assignMnemonics();
        EXPECT_EQ(mnemonicsOf(menu), c.chosen) << *c.titles.begin();
    }

    // An entry with kItemNoMnemonic keeps its own, but the letter it would take is still used.
    UMenu menu(String("Menu"));
    // The n set by hand stays, and the O of "Open" is still marked as used, so "Options" moves on
    // to p.
    UMenuItem* fixed = menu.addItem(String("Open"), 0, nullptr, String(), UMenuItem::kItemNoMnemonic);
    fixed->setMnemonic(u'n');
    menu.addItem(String("Options"), 0, nullptr);
    menu.assignMnemonics();
    EXPECT_EQ(mnemonicsOf(menu), "np");
    // A title that lost every free letter gives its old mnemonic up.
    menu.addItem(String("Oops"), 0, nullptr);
    // In "Oops" the letters o and p are taken, which leaves s; it replaces the X set here.
    menu.getItem(2)->setMnemonic(u'X');
    menu.assignMnemonics();
    EXPECT_EQ(mnemonicsOf(menu), "nps");
    // Both letters of "Op" belong to earlier entries, so the s from the last round is cleared and
    // not kept.
    menu.getItem(2)->setTitle(String("Op"));
    menu.assignMnemonics();
    EXPECT_EQ(mnemonicsOf(menu), "np.");
}

TEST(UMenuTest, inTheEastAsianLanguagesTheMnemonicIsTheUpperCaseOfTheCommandsName) {
    FLocale* locale = FLocale::instance();
    // The language belongs to the whole process, so the old index is kept and put back after the
    // mnemonics are assigned.
    const int32 before = locale->getLanguageIndex();
    locale->setLanguageIndex(3); // Japanese
    GCommand* command =
        GCommandManager::instance()->registerCommand("Menu Test", "quantize", u"\u91cf\u5b50\u5316");
    ASSERT_NE(command, nullptr);
    UMenu menu(String("Menu"));
    // The command is the entry's target, and its name "quantize" supplies the Q, as the shown
    // title has no letter to offer. The next entry has no command and so gets none.
    menu.addItem(String(u"\u91cf\u5b50\u5316"), 0, command);
    menu.addItem(String(u"\u30c6\u30b9\u30c8"), 0, nullptr);
    menu.assignMnemonics();
    locale->setLanguageIndex(before);
    EXPECT_EQ(mnemonicsOf(menu), "Q.") << "no English text: no mnemonic";
    GCommandManager::instance()->removeCommand("Menu Test", "quantize");
}

TEST(UMenuTest, canSelectFollowsTheTargetsAnswerToMenuCanSelect) {
    struct Case {
        int32 answer;
        bool enabledBefore;
        bool enabledAfter;
    };
    // Answer 1 enables the entry and 100 leaves its state as it was, which is why 100 appears with
    // both starting states. The other answers tried, 0, -1 and 2, disable it.
    const Case cases[] = {{1, false, true}, {100, true, true}, {100, false, false},
                          {0, true, false}, {-1, true, false}, {2, true, false}};
    for (const Case& c : cases) {
        // Declared before the menu, the target is destroyed after it, so no entry outlives the
        // object it points at.
        MenuAnsweringTarget target;
        target.answer = c.answer;
        UMenu menu(String("Menu"));
        UMenuItem* item = menu.addItem(String("Entry"), 42, &target);
        item->setEnabled(c.enabledBefore);
        menu.canSelect();
        EXPECT_EQ(item->isEnabled(), c.enabledAfter) << c.answer << " " << c.enabledBefore;
        ASSERT_EQ(target.heard.size(), 1u);
        EXPECT_EQ(target.heard[0], "can 42") << "the message carries the tag";
        EXPECT_EQ(target.lastItem, item) << "and the entry";
    }
}

TEST(UMenuTest, staticEntriesAndMenusAreNotAskedAndABarDisabledMenuRefreshesNothing) {
    MenuAnsweringTarget target;
    target.answer = 0;
    UMenu menu(String("Menu"));
    UMenuItem* fixed =
        menu.addItem(String("Fixed"), 1, &target, String(), UMenuItem::kItemStatic | UMenuItem::kItemEnabled);
    UMenuItem* asked = menu.addItem(String("Asked"), 2, &target);
    auto* sub = new UMenu(String("Sub"));
    UMenuItem* inner = sub->addItem(String("Inner"), 3, &target);
    menu.addItem(sub);
    menu.canSelect();
    EXPECT_TRUE(fixed->isEnabled());
    EXPECT_FALSE(asked->isEnabled());
    EXPECT_FALSE(inner->isEnabled());
    EXPECT_TRUE(sub->isEnabled()) << "a submenu with entries stays enabled";
    EXPECT_EQ(target.heard, (std::vector<std::string>{"can 2", "can 3"}));

    target.heard.clear();
    // Enabled by hand so that a refresh reaching this entry would show: the target still answers 0
    // and would disable it.
    inner->setEnabled(true);
    menu.setFlags(menu.getFlags() | UMenuItem::kItemStatic);
    menu.canSelect();
    EXPECT_TRUE(target.heard.empty()) << "below a static menu nothing is asked";
    EXPECT_TRUE(inner->isEnabled());

    menu.setFlags(menu.getFlags() & ~UMenuItem::kItemStatic);
    // The static flag is taken off the outer menu first, so this checks the submenu's flag alone:
    // "Asked" is asked again, while "Inner" below the submenu is not.
    sub->setFlags(sub->getFlags() | UMenuItem::kMenuBarDisabled);
    menu.canSelect();
    EXPECT_TRUE(inner->isEnabled()) << "a bar-disabled menu refreshes nothing";
    EXPECT_EQ(target.heard, (std::vector<std::string>{"can 2"}));

    auto* emptied = new UMenu(String("Emptied"));
    menu.addItem(emptied);
    menu.canSelect();
    EXPECT_FALSE(emptied->isEnabled()) << "an empty submenu is disabled";

    UCommandMenuItem alone(String("Alone"));
    // Without a target the two calls differ: the refresh answers false, but choosing the entry
    // counts as a success.
    EXPECT_FALSE(alone.canSelect()) << "no target, not selectable";
    EXPECT_TRUE(alone.select()) << "choosing it does nothing and succeeds";
}

TEST(UMenuTest, selectSendsMenuSelectWithTheTagAndTheEntry) {
    MenuAnsweringTarget target;
    UCommandMenuItem item(String("Entry"), 17, &target);
    EXPECT_TRUE(item.select());
    EXPECT_EQ(target.heard, (std::vector<std::string>{"select 17"}));
    EXPECT_EQ(target.lastItem, &item);
    // The tag is read when the entry is chosen, so a change made after construction shows in the
    // next message.
    item.setTag(18);
    item.select();
    EXPECT_EQ(target.heard.back(), "select 18");
}

TEST(UMenuTest, anOwnedTargetIsReleasedWithTheEntryAndCloneSharesIt) {
    auto* owned = new MenuAnsweringTarget;
    // The count is now 2: one reference for the test and one for the entry to take over. setTarget
    // with true adds none of its own, as the later count of 2 shows.
    owned->addRef();
    auto* item = new UCommandMenuItem(String("Entry"), 3, nullptr);
    item->setTarget(owned, true);
    item->setChecked(true);
    auto* copy = static_cast<UCommandMenuItem*>(item->clone());
    EXPECT_EQ(copy->getTarget(), owned);
    // The copy points at the same target without the owning flag, so releasing the copy leaves the
    // count at 2. The target has to be kept alive by someone else while such a copy is in use.
    EXPECT_FALSE(copy->hasFlag(UMenuItem::kItemOwnsTarget));
    EXPECT_TRUE(copy->isChecked());
    EXPECT_EQ(copy->getTag(), 3);
    // Ids stay unique among living entries, so a clone gets its own id while tag, target and check
    // mark are carried over.
    EXPECT_NE(copy->getCommandId(), item->getCommandId());
    copy->release();
    EXPECT_EQ(owned->getRefCount(), 2);
    item->release();
    EXPECT_EQ(owned->getRefCount(), 1) << "the entry let its target go";
    // Made with kItemOwnsTarget, an entry takes over the caller's reference.
    owned->addRef();
    auto* made = new UCommandMenuItem(String("Made"), 0, owned, String(), UMenuItem::kItemOwnsTarget);
    EXPECT_EQ(owned->getRefCount(), 2);
    made->release();
    EXPECT_EQ(owned->getRefCount(), 1);
    owned->release();
}

TEST(UMenuTest, everyChangeIsPushedIntoAShownMenu) {
    // Made before the menu, the fake platform side is still there when the menu is destroyed at
    // the end of the test.
    FakePlatformMenus forms;
    UMenu menu(String("Menu"));
    UMenuItem* open = menu.addItem(String("Open"), 1, nullptr);
    UMenuItem* hidden = menu.addItem(String("Hidden"), 2, nullptr, String(), UMenuItem::kItemHidden);
    auto* sub = new UMenu(String("Recent"));
    sub->addItem(String("One"), 3, nullptr);
    menu.addItem(sub);
    EXPECT_TRUE(forms.made.empty()) << "nothing is shown before the menu is";

    menu.attachNative();
    FakePlatformMenu* shown = forms.of(&menu);
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(forms.of(sub), nullptr) << "a submenu builds its own shown form";
    EXPECT_EQ(shown->shownTitles(), "Open|Recent");
    EXPECT_TRUE(open->hasFlag(UMenuItem::kItemInNativeMenu));
    EXPECT_FALSE(hidden->hasFlag(UMenuItem::kItemInNativeMenu));
    EXPECT_EQ(open->getMnemonic(), u'O') << "mnemonics are given when the menu is shown";
    // Empties the log, so the next check sees only what the following changes push and not the
    // building of the menu.
    forms.takeLog();

    open->setTitle(String("Open..."));
    // Title and key are each set twice to the same value, and the repeats push nothing. Six calls
    // therefore give four updates, numbered 0 for the title, 1 for enabled, 2 for checked and 4
    // for the key.
    open->setTitle(String("Open..."));
    open->setEnabled(false);
    open->setChecked(true);
    open->setKey(UKeyCode(u'O', 0, UKeyCode::kControl));
    open->setKey(UKeyCode(u'O', 0, UKeyCode::kControl));
    EXPECT_EQ(forms.takeLog(), (std::vector<std::string>{"update Open... 0", "update Open... 1",
                                                         "update Open... 2", "update Open... 4"}))
        << "one push per real change";

    // Showing an entry puts it at its place among the shown ones; hiding takes it out.
    hidden->setHidden(false);
    EXPECT_EQ(shown->shownTitles(), "Open...|Hidden|Recent");
    open->setHidden(true);
    EXPECT_EQ(shown->shownTitles(), "Hidden|Recent");
    menu.addItem(String("Save"), 0, nullptr);
    // The index counts hidden entries too: the menu holds Open (hidden), Hidden, Recent and Save,
    // so index 2 is just before Recent. Among the shown entries Close comes second, which is the
    // native position 1 checked below.
    menu.insertItem(2, String("Close"), 0, nullptr);
    EXPECT_EQ(shown->shownTitles(), "Hidden|Close|Recent|Save");
    EXPECT_EQ(menu.getNativePosition(menu.findItemByTitle(String("Close"))), 1);
    menu.removeItem(menu.findItemByTitle(String("Close")));
    EXPECT_EQ(shown->shownTitles(), "Hidden|Recent|Save");

    menu.detachNative();
    EXPECT_EQ(forms.of(&menu), nullptr) << "the shown form went";
    EXPECT_EQ(forms.of(sub), nullptr) << "and the submenu's with it";
    EXPECT_FALSE(hidden->hasFlag(UMenuItem::kItemInNativeMenu));
    // Drops what the detaching itself may have logged, so that the title change is checked alone.
    forms.takeLog();
    hidden->setTitle(String("Not shown"));
    EXPECT_TRUE(forms.takeLog().empty()) << "a menu that is not shown pushes nothing";
}

TEST(UMenuTest, aRefusedInsertionLeavesTheEntryOutOfTheShownMenu) {
    FakePlatformMenus forms;
    UMenu menu(String("Menu"));
    menu.attachNative();
    FakePlatformMenu* shown = forms.of(&menu);
    ASSERT_NE(shown, nullptr);
    // This can be set only after attaching, as the shown form does not exist before.
    shown->refuseInsert = true;
    UMenuItem* item = menu.addItem(String("Refused"), 0, nullptr);
    // The entry still belongs to the menu, but the flag stays clear, and so its later title change
    // is not pushed to a shown form that does not hold it.
    EXPECT_FALSE(item->hasFlag(UMenuItem::kItemInNativeMenu));
    forms.takeLog();
    item->setTitle(String("Still refused"));
    EXPECT_TRUE(forms.takeLog().empty());

    // Without a window side no shown form is made, and nothing fails.
    forms.failing = true;
    UMenu other(String("Other"));
    other.addItem(String("A"), 0, nullptr);
    other.attachNative();
    EXPECT_EQ(other.getNativeMenu(), nullptr);
    EXPECT_EQ(other.popup(UPoint(0, 0)), -1);
}

// The flag is taken over in both directions: it is set on a submenu added to a menu with it, and
// cleared on one that had it but goes into a menu without it.
TEST(UMenuTest, aSubmenuTakesOverTheNoMnemonicFlagOfTheMenuItGoesInto) {
    UMenu quiet(String("Quiet"), UMenuItem::kItemNoMnemonic);
    auto* sub = new UMenu(String("Sub"));
    quiet.addItem(sub);
    EXPECT_TRUE(sub->hasFlag(UMenuItem::kItemNoMnemonic));
    UMenu loud(String("Loud"));
    auto* other = new UMenu(String("Other"), UMenuItem::kItemNoMnemonic);
    loud.addItem(other);
    EXPECT_FALSE(other->hasFlag(UMenuItem::kItemNoMnemonic));
}

TEST(UMenuTest, popupAnswersTheChosenLeafIndexAndSelectsIt) {
    FakePlatformMenus forms;
    MenuAnsweringTarget target;
    UMenu menu(String("Menu"));
    EXPECT_EQ(menu.popup(UPoint(10, 10)), -1) << "an empty menu shows nothing";
    EXPECT_TRUE(forms.log.empty());

    menu.addItem(String("X"), 1, &target);
    auto* sub = new UMenu(String("Sub"));
    sub->addItem(String("Y"), 2, &target);
    UMenuItem* z = sub->addItem(String("Z"), 3, &target);
    // Leaves are numbered depth first, and a submenu gets no number of its own: X is 0, Y 1, Z 2
    // and W 3. These are the results expected from popup.
    menu.addItem(sub);
    UMenuItem* w = menu.addItem(String("W"), 4, &target);

    // The shown form is made for the popup and removed again after it.
    struct Chooser {
        // The choice is stored in the shown form, so the menu must be attached before a choice can
        // be set. The popup then finds the form already there and leaves it in place, which lets
        // the later steps reach it again.
        static void in(FakePlatformMenus& forms, UMenu& menu, UMenuItem* item) {
            forms.failing = false;
            menu.attachNative();
            forms.of(&menu)->chosen = item;
        }
    };
    Chooser::in(forms, menu, z);
    int32 tag = 0;
    EXPECT_EQ(menu.popup(UPoint(10, 10), -1, &tag), 2);
    EXPECT_EQ(tag, 3);
    EXPECT_EQ(target.heard.back(), "select 3") << "without an item output the entry is chosen";

    target.heard.clear();
    UMenuItem* out = nullptr;
    forms.of(&menu)->chosen = w;
    // Passing an item output changes who acts: the caller gets the entry and has to select it, and
    // the target hears nothing. The 0 is the index to check, here X.
    EXPECT_EQ(menu.popup(UPoint(0, 0), 0, &tag, UMenu::kNoDefaultTag, &out), 3);
    EXPECT_EQ(out, w);
    EXPECT_TRUE(target.heard.empty()) << "with an item output nothing is selected";
    EXPECT_TRUE(menu.getItem(0)->isChecked()) << "checkIndex checks the entry first";

    forms.of(&menu)->chosen = nullptr;
    // A value no entry has, so an output overwritten on dismissal would be noticed.
    tag = -7;
    EXPECT_EQ(menu.popup(UPoint(0, 0), -1, &tag), -1) << "dismissed";
    EXPECT_EQ(tag, -7);

    // The default entry and each submenu that leads to it are shown as default.
    forms.takeLog();
    // Tag 3 is Z. It stands at position 1 in Sub, and Sub stands at position 1 in the menu.
    menu.popup(UPoint(0, 0), -1, nullptr, 3);
    std::vector<std::string> log = forms.takeLog();
    EXPECT_NE(std::find(log.begin(), log.end(), "default @1"), log.end()) << "Z in Sub";
    menu.detachNative();

    // A menu that was not shown before is shown for the popup only.
    EXPECT_EQ(menu.popup(UPoint(0, 0)), -1);
    EXPECT_EQ(menu.getNativeMenu(), nullptr);
}

// The item shows the key bound last, as the manager puts it on items built earlier.
TEST(UMenuTest, insertCommandItemBindsTheCommandWithItsLastKeyInUpperCase) {
    GCommandManager* manager = GCommandManager::instance();
    manager->registerCommand("Menu Test", "Export Mix", u"Export Mix");
    manager->bindKey("Menu Test", "Export Mix", UKeyCode(u'e', 0, UKeyCode::kControl));
    // Bound second and given in lower case, this key must replace Control+E on the entry and
    // appear as an upper case X.
    manager->bindKey("Menu Test", "Export Mix", UKeyCode(u'x', 0, UKeyCode::kShift));
    UMenu menu(String("Menu"));
    menu.addItem(String("First"), 0, nullptr);
    // A null title means the command's own title is used, index 0 puts the entry before "First",
    // and 12 becomes its tag.
    UMenuItem* item = menu.insertCommandItem("Menu Test", "Export Mix", nullptr, 0, 12);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(menu.getItem(0), item);
    EXPECT_EQ(utf8(item->getTitle()), "Export Mix");
    EXPECT_EQ(item->getTag(), 12);
    EXPECT_EQ(item->getTarget(), manager->findCommand("Menu Test", "Export Mix"));
    EXPECT_TRUE(item->hasFlag(UMenuItem::kItemFixedVisibility));
    UKeyCode key;
    ASSERT_TRUE(item->getKey(key));
    EXPECT_EQ(key.character, u'X');
    EXPECT_EQ(key.modifiers, UKeyCode::kShift);

    UMenuItem* titled = menu.insertCommandItem("Menu Test", "Export Mix", u"Mixdown...");
    ASSERT_NE(titled, nullptr);
    EXPECT_EQ(utf8(titled->getTitle()), "Mixdown...");
    EXPECT_EQ(menu.getItem(2), titled) << "a negative index appends";

    // A standard File command is not of fixed visibility: the clean-up may hide it.
    UMenuItem* save = menu.insertCommandItem(GCommand::kFileCategory, GCommand::kSaveName, nullptr);
    ASSERT_NE(save, nullptr);
    EXPECT_FALSE(save->hasFlag(UMenuItem::kItemFixedVisibility));
    EXPECT_FALSE(save->isHidden());

    // A command the menu registers takes the entry's title, so the key editor can name it.
    UMenuItem* fresh = menu.insertCommandItem("Menu Test", "Bounce Loop", u"Bounce Loop...");
    ASSERT_NE(fresh, nullptr);
    GCommand* registered = manager->findCommand("Menu Test", "Bounce Loop");
    ASSERT_NE(registered, nullptr);
    EXPECT_EQ(utf8(registered->getTitle()), "Bounce Loop...");
    EXPECT_EQ(fresh->getTarget(), registered);

    // An empty name gives null and adds nothing, so the count stays at five: First, the two Export
    // Mix entries, Save and Bounce Loop.
    EXPECT_EQ(menu.insertCommandItem("Menu Test", "", nullptr), nullptr);
    EXPECT_EQ(menu.countItems(), 5);
    // The manager outlives this test, so the commands registered under the test category are taken
    // out again.
    manager->removeCommand("Menu Test", "Export Mix");
    manager->removeCommand("Menu Test", "Bounce Loop");
}

TEST(UMenuTest, copyAndCollectTitlesTakeTheShownSelectableEntries) {
    MenuAnsweringTarget target;
    UMenu menu(String("Menu"));
    UMenuItem* a = menu.addItem(String("A"), 1, &target);
    a->setChecked(true);
    menu.addItem(String("B"), 2, nullptr);
    menu.addItem(String("Hidden"), 3, &target, String(), UMenuItem::kItemHidden);
    auto* sub = new UMenu(String("Sub"));
    sub->addItem(String("C"), 4, nullptr);
    menu.addItem(sub);

    UMenu* all = menu.copy(0);
    // The hidden entry is left out, while B stays although it has no target, since this copy does
    // not ask for selectable entries.
    EXPECT_EQ(shownMenuTitles(*all), "A|B|Sub");
    EXPECT_TRUE(all->getItem(0)->isChecked());
    EXPECT_EQ(all->getItem(0)->getTarget(), &target);
    all->release();
    // B and C have no target and are not selectable. That leaves the copy of Sub empty, and
    // kCopyDropEmpty removes it. A, with its target, remains.
    UMenu* selectable = menu.copy(0, UMenu::kCopySelectable | UMenu::kCopyDropEmpty);
    EXPECT_EQ(shownMenuTitles(*selectable), "A") << "an empty submenu copy is dropped";
    selectable->release();

    std::vector<String> titles;
    EXPECT_TRUE(menu.collectTitles(titles, UMenu::kCopyDropEmpty));
    std::string joined;
    for (const String& t : titles) joined += utf8(t) + "|";
    // The titles of a submenu's entries come before the submenu's own title, so C stands in front
    // of Sub.
    EXPECT_EQ(joined, "A|B|C|Sub|");
    titles.clear();
    // C is the sole entry of Sub and has no target, so nothing is collected and the answer is
    // false.
    EXPECT_FALSE(sub->collectTitles(titles, UMenu::kCopySelectable));
}

// A menu keeps its own tag (the macro menu's, for example) and properties, an entry its bitmap,
// wherever the menu is cloned or copied; the menu holding it finds the submenu by its tag.
TEST(UMenuTest, aMenusTagAndPropertiesAndTheEntriesBitmapsSurviveCloneAndCopy) {
    auto* image = new CmObject; // stands for a bitmap: the entry only holds it
    UMenu menu(String("Menu"));
    menu.setTag(7);
    auto* sub = new UMenu(String("Sub"));
    sub->setTag(1028);
    sub->useAttributes().setInt(UMenu::kOneToOneContextProperty, 1);
    UMenuItem* entry = sub->addItem(String("Entry"), 3, nullptr);
    entry->setIconImage(image);
    EXPECT_TRUE(entry->hasIcon());
    menu.addItem(sub);
    EXPECT_EQ(menu.findItemByTag(1028), sub) << "a submenu is found by its tag";

    // The clone belongs to no menu, so it needs a release of its own; the copied submenu below
    // goes with the copy that holds it.
    auto* cloned = static_cast<UMenu*>(sub->clone());
    auto* copied = menu.copy(0);
    ASSERT_EQ(copied->countItems(), 1);
    UMenu* copiedSub = copied->getItem(0)->getSubMenu();
    ASSERT_NE(copiedSub, nullptr);
    const struct {
        const char* how;
        UMenu* menu;
    } cases[] = {{"the original", sub}, {"a clone", cloned}, {"a copy", copiedSub}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        EXPECT_EQ(c.menu->getTag(), 1028);
        EXPECT_EQ(c.menu->getProperty(UMenu::kOneToOneContextProperty), 1);
        ASSERT_EQ(c.menu->countItems(), 1);
        EXPECT_EQ(c.menu->getItem(0)->getIconImage(), image);
    }
    EXPECT_EQ(copied->getTag(), 7);
    // The second argument is what an absent property answers.
    EXPECT_EQ(menu.getProperty("absent", -5), -5);
    auto* entryClone = static_cast<UMenuItem*>(entry->clone());
    EXPECT_EQ(entryClone->getIconImage(), image);
    entryClone->release();
    cloned->release();
    copied->release();
    // Destroys sub and entry, so neither pointer may be used from here on. The clone and the copy
    // are released before this, which leaves the test's reference to the bitmap as the last one.
    menu.removeAllItems();
    EXPECT_EQ(image->getRefCount(), 1) << "every holder let the bitmap go";
    image->release();
}

namespace {

// What the menu refresh hears from the commands through the dispatcher: the commands named
// here can be carried out now.
std::vector<std::string>& performableCommands() {
    // A static local gives the dispatch hook its data: the hook is passed as a plain function
    // pointer and cannot carry any state. The list lasts as long as the process, so a test has to
    // fill it before relying on it.
    static std::vector<std::string> names;
    return names;
}

int32 menuStateDispatch(GCommand& command, int32, bool) {
    const std::vector<std::string>& names = performableCommands();
    // The name alone is compared, without the category, so a listed name matches in whichever
    // category the command is. The 1 or 0 becomes the answer to the menu refresh.
    return std::find(names.begin(), names.end(), command.getName().text8()) != names.end() ? 1 : 0;
}

} // namespace

// An entry of a command follows the command: made disabled while the command is, disabled by
// every refresh while it is (whoever could carry it out); the entry of a command that cannot be
// disabled is made enabled, and a refresh follows only whether the command can be carried out
// now (the live Edit menu's Undo and Redo rely on that).
TEST(UMenuTest, commandEntriesFollowTheirCommandsStateUnlessTheCommandCannotBeDisabled) {
    GCommandManager* manager = GCommandManager::instance();
    // The lock state is shared through the manager, so it is remembered here and restored at the
    // end.
    const bool locked = manager->isLocked();
    manager->setLocked(false);
    GCommandManager::setDispatchHook(&menuStateDispatch);
    struct Case {
        const char8* category;
        const char8* name;
        bool commandEnabled;
        bool performable;
        bool keepsState, enabledWhenMade, enabledAfterRefresh;
    };
    // "Plain Not Now" is made enabled because its command is, and the refresh then disables it
    // because it cannot be carried out. "Disabled" stays off although it could be. The Save entry
    // ignores its command's disabled state from the start, and "Copy" carries the same mark but is
    // disabled by the refresh, as it cannot be carried out now.
    const Case cases[] = {
        {"Menu State", "Plain", true, true, false, true, true},
        {"Menu State", "Plain Not Now", true, false, false, true, false},
        {"Menu State", "Disabled", false, true, false, false, false},
        {"Menu State", "Disabled Not Now", false, false, false, false, false},
        {GCommand::kFileCategory, GCommand::kSaveName, false, true, true, true, true},
        {GCommand::kEditCategory, "Copy", true, false, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Has to be asked before registering, since the command exists afterwards in either case.
        // It decides whether the command is removed at the end of the round or was there before
        // and must stay.
        const bool existed = manager->findCommand(c.category, c.name) != nullptr;
        GCommand* command = manager->registerCommand(c.category, c.name, nullptr);
        ASSERT_NE(command, nullptr);
        const bool wasEnabled = command->isEnabled();
        command->setEnabled(c.commandEnabled);
        performableCommands() = c.performable ? std::vector<std::string>{c.name} : std::vector<std::string>{};
        UMenu menu(String("Menu"));
        UMenuItem* item = menu.insertCommandItem(c.category, c.name, nullptr);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->hasFlag(UMenuItem::kItemCommandKeepsState), c.keepsState);
        EXPECT_EQ(item->isEnabled(), c.enabledWhenMade);
        menu.canSelect();
        EXPECT_EQ(item->isEnabled(), c.enabledAfterRefresh);
        // A command that existed before gets its former state back, so the change does not reach
        // other tests.
        command->setEnabled(wasEnabled);
        // The entries go before the command does, so that none is left pointing at a removed
        // command.
        menu.removeAllItems();
        if (!existed) manager->removeCommand(c.category, c.name);
    }
    // A command switched off later takes its entry with it at the next refresh, and back.
    GCommand* plain = manager->registerCommand("Menu State", "Plain", nullptr);
    ASSERT_NE(plain, nullptr);
    // "Plain" stays listed for the rest of the test, so each change of the entry below comes from
    // the command's state or from the entry's mark.
    performableCommands() = {"Plain"};
    UMenu menu(String("Menu"));
    UMenuItem* item = menu.insertCommandItem("Menu State", "Plain", nullptr);
    plain->setEnabled(false);
    menu.canSelect();
    EXPECT_FALSE(item->isEnabled());
    plain->setEnabled(true);
    menu.canSelect();
    EXPECT_TRUE(item->isEnabled());
    // The mark, not the command, decides: a marked entry of a disabled command asks the target.
    plain->setEnabled(false);
    // The command is disabled, but the marked entry skips that check and follows the hook, which
    // answers 1.
    item->setFlags(item->getFlags() | UMenuItem::kItemCommandKeepsState);
    menu.canSelect();
    EXPECT_TRUE(item->isEnabled());
    plain->setEnabled(true);
    // The hook is shared by the whole process; left in place, it would keep answering for commands
    // in later tests.
    GCommandManager::setDispatchHook(nullptr);
    manager->removeCategory("Menu State");
    manager->setLocked(locked);
}
