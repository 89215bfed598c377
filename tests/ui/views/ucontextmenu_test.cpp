/*
 * Checks how a context menu is gathered from nested views and when showing one counts as handled.
 * buildContextMenu sends a message to the clicked view and then to its parents; a contributor adds
 * its titles to the menu carried in the message, notes the point it got and returns its set
 * answer. The tests read the menu, the handled flag and the noted points. A menu that was built is
 * released by the caller, and releasing the outermost view releases those inside it. The record of
 * requests and the interface language are shared between tests.
 */
#include "sequencer/ui/views/ucontextmenu.h"

#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/settings/flocale.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/views/uview.h"

#include "tests/support/ui/menutitles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A view that adds its entries to a context menu and answers as it is told; it keeps the points
// it was given.
class MenuContributor : public UView {
public:
    MenuContributor(const FRect& frame, std::vector<std::string> entries, int32 answer)
        : UView(URect(frame), nullptr), entries(std::move(entries)), answer(answer) {}
    int32 handleMessage(FMessage* message) override {
        if (!message || !message->isMessage(kContextMenuMessage)) return UView::handleMessage(message);
        auto* menu = dynamic_cast<UMenu*>(message->getObject(kContextMenuKey));
        auto* where = dynamic_cast<UPoint*>(message->getObject(kContextWhereKey));
        // The message must name this very view as its target. If the clicked view were still named
        // while the message climbs to the parents, they would return 0 here and record no point.
        if (!menu || !where || message->getObject(kContextViewKey) != this) return 0;
        seenAt.push_back(*where);
        baseView = static_cast<UView*>(message->getObject(kContextBaseViewKey));
        for (const std::string& entry : entries) menu->addItem(String(entry.c_str()), 1, nullptr);
        return answer;
    }
    std::vector<std::string> entries;
    int32 answer;
    std::vector<UPoint> seenAt;
    UView* baseView = nullptr;
};

// The lists name what each level adds, from the clicked view outwards; the outermost view answers
// 0. titles is the finished menu, with a separator read as ~-~. built is false only for a
// discarded menu: one that nobody filled is still built, empty.
struct ContributionCase {
    const char* name;
    std::vector<std::string> inner, middle, outer;
    int32 innerAnswer, middleAnswer;
    bool built;
    std::vector<std::string> titles;
    bool handled;
};

} // namespace

// Each view from the clicked one up adds its entries, separated from the ones below; a view that
// answers 1 ends the collection, one that answers -1 throws the whole menu away.
TEST(ContextMenu, everyViewUpTheTreeContributesUntilOneEndsOrDiscardsTheMenu) {
    // In the first row inner adds Cut and Copy and answers 0, so middle is asked; it adds Group
    // behind a separator and answers 1, so Never is not added. In the second row inner adds
    // nothing, and no separator stands before Group.
    const std::vector<ContributionCase> cases = {
        {"a parent completes the menu",
         {"Cut", "Copy"},
         {"Group"},
         {"Never"},
         0,
         1,
         true,
         {"Cut", "Copy", "~-~", "Group"},
         true},
        {"views that add nothing leave no separator",
         {},
         {"Group"},
         {"Window"},
         0,
         0,
         true,
         {"Group", "~-~", "Window"},
         false},
        {"nobody adds anything", {}, {}, {}, 0, 0, true, {}, false},
        {"the clicked view completes alone", {"Cut"}, {"Group"}, {}, 1, 0, true, {"Cut"}, true},
        {"a parent discards what the child added", {"Cut"}, {"Group"}, {}, 0, -1, false, {}, false},
    };
    for (const ContributionCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto* outer = new MenuContributor(FRect(0, 0, 400, 300), c.outer, 0);
        auto* middle = new MenuContributor(FRect(100, 50, 300, 250), c.middle, c.middleAnswer);
        auto* inner = new MenuContributor(FRect(10, 20, 110, 120), c.inner, c.innerAnswer);
        outer->addSubView(middle);
        middle->addSubView(inner);
        bool handled = false;
        UMenu* menu = buildContextMenu(inner, nullptr, &handled);
        EXPECT_EQ(menu != nullptr, c.built);
        if (menu) {
            EXPECT_EQ(menuTitles(*menu), c.titles);
        }
        EXPECT_EQ(handled, c.handled);
        EXPECT_EQ(inner->baseView, inner) << "every view learns which view the menu is for";
        if (menu) menu->release();
        outer->release();
    }
}

// The inner view lies at (10, 20) in the middle one, and that at (100, 50) in the outer. The point
// (7, 9) inside inner is therefore (17, 29) in middle and (117, 79) in outer.
TEST(ContextMenu, eachViewGetsThePointInItsOwnCoordinates) {
    auto* outer = new MenuContributor(FRect(0, 0, 400, 300), {}, 0);
    auto* middle = new MenuContributor(FRect(100, 50, 300, 250), {}, 0);
    auto* inner = new MenuContributor(FRect(10, 20, 110, 120), {}, 0);
    outer->addSubView(middle);
    middle->addSubView(inner);
    UPoint onScreen(0, 0);
    inner->clientToScreen(onScreen);
    onScreen.x += 7;
    onScreen.y += 9;
    UMenu* menu = buildContextMenu(inner, &onScreen, nullptr);
    ASSERT_NE(menu, nullptr);
    menu->release();
    ASSERT_EQ(inner->seenAt.size(), 1u);
    ASSERT_EQ(middle->seenAt.size(), 1u);
    ASSERT_EQ(outer->seenAt.size(), 1u);
    EXPECT_EQ(inner->seenAt[0].x, 7);
    EXPECT_EQ(inner->seenAt[0].y, 9);
    EXPECT_EQ(middle->seenAt[0].x, 17);
    EXPECT_EQ(middle->seenAt[0].y, 29);
    EXPECT_EQ(outer->seenAt[0].x, 117);
    EXPECT_EQ(outer->seenAt[0].y, 79);
    outer->release();
}

// Without a window side no menu can pop up, but a view that completes the menu has handled the
// request; without any entry nothing is shown. Every request is recorded.
TEST(ContextMenu, showAnswersWhetherAMenuWasShownOrHandled) {
    // The record outlives a test, so it is emptied first; otherwise the count of 3 could include
    // requests made earlier.
    clearContextMenuRequests();
    auto* quiet = new MenuContributor(FRect(0, 0, 40, 40), {}, 0);
    auto* complete = new MenuContributor(FRect(0, 0, 40, 40), {}, 1);
    auto* discarding = new MenuContributor(FRect(0, 0, 40, 40), {"Cut"}, -1);
    EXPECT_FALSE(showContextMenu(quiet, false));
    EXPECT_TRUE(showContextMenu(complete, false));
    EXPECT_FALSE(showContextMenu(discarding, true));
    EXPECT_EQ(getContextMenuRequests().size(), 3u);
    clearContextMenuRequests();
    auto* empty = new UMenu;
    EXPECT_FALSE(popupContextMenu(empty, quiet));
    empty->release();
    quiet->release();
    complete->release();
    discarding->release();
}

// In Japanese, Chinese and Korean user interfaces the menu is built without mnemonics.
TEST(ContextMenu, anEastAsianInterfaceBuildsTheMenuWithoutMnemonics) {
    struct Case {
        int32 language;
        bool noMnemonic;
    };
    // English, Japanese, Chinese, Korean, German.
    const Case cases[] = {{0, false}, {3, true}, {9, true}, {17, true}, {1, false}};
    FLocale* locale = FLocale::instance();
    // FLocale is one shared instance; the language is put back at the end so that later tests do
    // not inherit the last row's.
    const int32 before = locale->getLanguageIndex();
    auto* view = new MenuContributor(FRect(0, 0, 40, 40), {"Cut"}, 0);
    for (const Case& c : cases) {
        locale->setLanguageIndex(c.language);
        UMenu* menu = buildContextMenu(view, nullptr, nullptr);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->hasFlag(UMenuItem::kItemNoMnemonic), c.noMnemonic) << c.language;
        menu->release();
    }
    locale->setLanguageIndex(before);
    view->release();
}
