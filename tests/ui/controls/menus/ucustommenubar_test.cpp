// The in-window menu bar over the application's menu bar: one title per visible menu, spaced,
// only while switched on; a click opens the menu under the title through the installed popup
// with its place in window coordinates; the titles follow the bar's menus.
#include "sequencer/ui/controls/menus/ucustommenubar.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/umenubar.h"
#include "sequencer/ui/values/menus/umenu.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Opened {
    UMenu* menu;
    FRect anchor;
};
std::vector<Opened> customMenuBarOpened;

bool notePopup(UMenu* menu, UView*, const URect& anchor) {
    customMenuBarOpened.push_back({menu, anchor.rect});
    return true;
}

class CustomMenuBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        customMenuBarOpened.clear();
        previous = UCustomMenuBar::setMenuPopup(notePopup);
        bar = new UMenuBar;
        file = new UMenu(u"&File");
        edit = new UMenu(u"Edit");
        bar->addMenu(file);
        bar->addMenu(edit);
        parent = new UView(URect(FRect(0, 0, 400, 300)), u"window content");
        view = new UCustomMenuBar(URect(FRect(10, 5, 300, 25)), bar, false, 4);
        parent->addSubView(view);
    }
    void TearDown() override {
        parent->release();
        bar->release();
        UCustomMenuBar::setMenuPopup(previous);
    }
    UCustomMenuBar::MenuPopup previous = nullptr;
    UMenuBar* bar = nullptr;
    UMenu* file = nullptr;
    UMenu* edit = nullptr;
    UView* parent = nullptr;
    UCustomMenuBar* view = nullptr;
};

} // namespace

TEST_F(CustomMenuBarTest, showsAndOpensNothingUntilSwitchedOn) {
    EXPECT_FALSE(view->isActive());
    EXPECT_EQ(view->countTitles(), 0);
    view->onMouseDown(UPoint(5, 5));
    EXPECT_TRUE(customMenuBarOpened.empty());
    view->setActive(true);
    ASSERT_EQ(view->countTitles(), 2);
    EXPECT_TRUE(*view->getTitleText(0) == u"File") << "the mnemonic mark is not shown";
    EXPECT_TRUE(*view->getTitleText(1) == u"Edit");
    EXPECT_EQ(view->getTitleText(2), nullptr);
}

TEST_F(CustomMenuBarTest, titlesAreSpacedAndAClickOpensTheMenuBelowItsTitle) {
    view->setActive(true);
    URect first, second;
    ASSERT_TRUE(view->getTitleRect(0, first));
    ASSERT_TRUE(view->getTitleRect(1, second));
    EXPECT_EQ(first.rect.left, 0);
    EXPECT_EQ(second.rect.left, first.rect.right + 4) << "spacing between titles";
    EXPECT_EQ(first.rect.getHeight(), 20);
    view->onMouseDown(UPoint(second.rect.left + 1, 10));
    ASSERT_EQ(customMenuBarOpened.size(), 1u);
    EXPECT_EQ(customMenuBarOpened[0].menu, edit);
    EXPECT_EQ(customMenuBarOpened[0].anchor.left, 10 + second.rect.left) << "in window coordinates";
    EXPECT_EQ(customMenuBarOpened[0].anchor.top, 5);
    EXPECT_EQ(view->getOpenIndex(), -1) << "closed again after the choice";
    view->onMouseDown(UPoint(second.rect.right + 50, 10));
    EXPECT_EQ(customMenuBarOpened.size(), 1u) << "a click beside the titles opens nothing";
}

TEST_F(CustomMenuBarTest, followsTheBarsMenusAndKeepsTheBarAlive) {
    view->setActive(true);
    bar->addMenu(new UMenu(u"Help"));
    URect rect;
    view->getTitleRect(1, rect);
    view->onMouseDown(UPoint(rect.rect.right + 4 + 1, 10));
    EXPECT_EQ(view->countTitles(), 3) << "a menu added to the bar gets a title";
    ASSERT_EQ(customMenuBarOpened.size(), 1u);
    EXPECT_TRUE(customMenuBarOpened[0].menu->getTitle() == u"Help");
    EXPECT_EQ(bar->getRefCount(), 2);
}

TEST_F(CustomMenuBarTest, withoutAPopupAClickIsKeptAsTheOpenRequest) {
    UCustomMenuBar::setMenuPopup(nullptr);
    view->setActive(true);
    EXPECT_FALSE(view->openMenu(0));
    EXPECT_EQ(view->getOpenIndex(), 0);
    EXPECT_FALSE(view->openMenu(5));
    UFont font;
    font.setSize(20);
    view->setFont(font);
    ASSERT_NE(view->getFont(), nullptr);
    EXPECT_EQ(view->getFont()->getSize(), 20);
}

TEST_F(CustomMenuBarTest, titlesTakeTheBarsMnemonicsAndAltWithOneOpensItsMenu) {
    auto* extras = new UMenu(u"Extras");
    bar->addMenu(extras);
    view->setActive(true);
    ASSERT_EQ(view->countTitles(), 3);
    // File takes F, Edit E, Extras its first free letter x.
    EXPECT_EQ(view->getMnemonicIndex(0), 0);
    EXPECT_EQ(view->getMnemonicIndex(1), 0);
    EXPECT_EQ(view->getMnemonicIndex(2), 1);
    EXPECT_EQ(extras->getMnemonic(), u'x');

    struct Case {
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
        customMenuBarOpened.clear();
        EXPECT_EQ(view->openByKey(c.key), c.opened != nullptr);
        ASSERT_EQ(customMenuBarOpened.size(), c.opened ? 1u : 0u);
        if (c.opened) {
            EXPECT_EQ(customMenuBarOpened[0].menu, c.opened);
        }
    }
    EXPECT_FALSE(UCustomMenuBar::openByKey(bar, UKeyCode(u'f', 0, UKeyCode::kAlternate)))
        << "a bar in no open window takes no keys";
}
