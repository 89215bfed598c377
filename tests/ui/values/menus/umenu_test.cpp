#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/values/ustringlistvalue.h"

#include "sequencer/base/strings/codepage.h"
#include "sequencer/foundation/modules/fcomponentdescription.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/ui/ucomponentmenu.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

namespace {

FUnknown* makeNothing(FObject*, FComponentDescription*) {
    return nullptr;
}

} // namespace

TEST(UMenuTest, cutsLongTitlesAndCountsVisibleItems) {
    struct Case {
        size_t length;
        size_t shown;
        bool dots;
    };
    const Case cases[] = {{100, 100, false}, {101, 99, true}, {5, 5, false}};
    for (const Case& c : cases) {
        UMenuItem item(String(std::string(c.length, 'a').c_str()));
        std::string title = utf8(item.getTitle());
        EXPECT_EQ(title.size(), c.shown) << c.length;
        EXPECT_EQ(title.size() >= 3 && title.substr(title.size() - 3) == "...", c.dots) << c.length;
    }

    UMenu menu(String("File"));
    menu.addItem(String("Open"), 1, nullptr);
    menu.addItem(String("Hidden"), 2, nullptr, String(), UMenuItem::kHidden);
    menu.addItem(String("Save"), 3, nullptr);
    auto* sub = new UMenu(String("Recent"));
    UMenuItem* holder = menu.addItem(String("Recent"), 4, nullptr);
    holder->setSubMenu(sub);
    EXPECT_EQ(menu.countItems(), 4);
    EXPECT_EQ(utf8(menu.getItem(1, true)->getTitle()), "Save");
    EXPECT_EQ(utf8(menu.getItem(1)->getTitle()), "Hidden");
    EXPECT_EQ(menu.getItem(3, true), nullptr);
    EXPECT_EQ(menu.findItemByTag(3), menu.getItem(2));
    EXPECT_EQ(menu.findSubMenu(String("Recent")), sub);
    EXPECT_TRUE(menu.removeItem(menu.findItemByTag(2)));
    EXPECT_EQ(menu.countItems(), 3);
    EXPECT_FALSE(menu.removeItemAt(3));
}

TEST(UMenuTest, listsTheComponentsOfACategoryWithTheirClassIds) {
    FComponentRegistry registry;
    FUID first(0x01020304, 0x05060708, 0x090A0B0C, 0x0D0E0F10);
    FUID second(0xA1020304, 0x05060708, 0x090A0B0C, 0x0D0E0F10);
    registry.registerCompiledIn("Menu Test", u"Zeta", 1, &makeNothing, &first);
    registry.registerCompiledIn("Menu Test", u"Alpha", 1, &makeNothing, &second);
    EXPECT_EQ(makeComponentMenu(registry, "Empty", nullptr), nullptr);
    CmObject target;
    UMenu* menu = makeComponentMenu(registry, "Menu Test", &target);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->countItems(), 2);
    EXPECT_EQ(utf8(menu->getItem(0)->getTitle()), "Alpha");
    EXPECT_EQ(menu->getItem(1)->getTag(), 1);
    EXPECT_EQ(menu->getItem(1)->getTarget(), &target);
    char8 text[33];
    first.toString(text);
    EXPECT_EQ(std::string(text).size(), 32u);
    EXPECT_EQ(utf8(menu->getItem(1)->getSecondText()), text);
    menu->release();
    EXPECT_EQ(makeModuleMenu(registry, nullptr), nullptr);

    UStringListValue* names = makeComponentNameList(registry, "Menu Test");
    ASSERT_NE(names, nullptr);
    ASSERT_EQ(names->countStrings(), 2);
    names->setValue(5);
    String chosen;
    names->toString(chosen);
    EXPECT_EQ(utf8(chosen), "Zeta") << "the value stays within the list";
    names->release();
    EXPECT_EQ(makeComponentNameList(registry, "Empty"), nullptr);

    UStringListValue* modules = makeModuleNameList(registry, u"None");
    ASSERT_NE(modules, nullptr);
    ASSERT_EQ(modules->countStrings(), 2);
    EXPECT_EQ(utf8(modules->getString(1)), "~-~");
    modules->release();
}

TEST(UMenuTest, anItemIsASeparatorByItsFlagOrByTheTitleTildeDashTilde) {
    struct Case {
        const char16* title;
        int32 flags;
        bool separator;
    };
    const Case cases[] = {
        {UMenuItem::kSeparatorTitle, 0, true},
        {UMenuItem::kSeparatorTitle, UMenuItem::kSeparator, true},
        {u"", UMenuItem::kSeparator, true},
        {u"Open", UMenuItem::kSeparator | UMenuItem::kDisabled, true},
        {u"Open", 0, false},
        {u"", 0, false},
        {u"-", 0, false},
        {u"~-~ ", 0, false},
        {u"~~", 0, false},
        {UMenuItem::kSeparatorTitle, UMenuItem::kDisabled | UMenuItem::kHidden, true},
    };
    for (const Case& c : cases) {
        UMenuItem item{ConstString(c.title), 0, nullptr, c.flags};
        EXPECT_EQ(item.isSeparator(), c.separator) << utf8(ConstString(c.title)) << " flags " << c.flags;
    }
    UMenu menu(ConstString(u"Menu"));
    menu.addItem(String(UMenuItem::kSeparatorTitle), 0, nullptr, String(), 0);
    ASSERT_EQ(menu.countItems(), 1);
    EXPECT_TRUE(menu.getItem(0)->isSeparator());
}
