// Customisable views and their settings over a fixture skin: the "Customize View" menu and its
// commands, items hidden, shown and laid out in a row or a column, the last visible item kept,
// variants, the family broadcast, the skin default, the setup stored when the view goes and
// restored the first time it comes, stored setups that are cut or forged, "Reset State", the
// context-menu submenu of "extended" settings and the skin's "customview" element.
#include "sequencer/ui/layout/ucustomview.h"

#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/containers/cmstring.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/ui/controls/lists/umatrixview.h"
#include "sequencer/ui/layout/ucustomviewsettings.h"
#include "sequencer/ui/layout/ucustomviewsetupcontroller.h"
#include "sequencer/ui/layout/ucustomviewsizehandle.h"
#include "sequencer/ui/layout/uexpandview.h"
#include "sequencer/ui/layout/uhoverpad.h"
#include "sequencer/ui/presets/fpresetlist.h"
#include "sequencer/ui/presets/fpresetpool.h"
#include "sequencer/ui/presets/upresetlistvalue.h"
#include "sequencer/ui/presets/window/upresetcontroller.h"
#include "sequencer/ui/script/uanimationtimer.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/views/ucontextmenu.h"
#include "tests/support/scriptednames.h"
#include "tests/support/ui/fakeplatformmenu.h"
#include "tests/support/ui/heldsteps.h"
#include "tests/support/ui/installedskin.h"
#include "tests/support/ui/skincontroller.h"
#include "tests/support/ui/ucontrollertestclock.h"
#include "tests/support/ui/uwindowfixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// Notes the "Reset State" names and the other messages the views send.
class CustomViewController : public SkinTestController {
public:
    // Answers 0 to everything, so the controller just listens. messages keeps growing until a test
    // clears it, while lastNames holds the names of the latest "Reset State"; one that comes
    // without a list leaves it empty.
    int32 handleMessage(FMessage* message) override {
        const std::string id = message->getID() ? message->getID() : "";
        messages.push_back(id);
        if (id == UExpandView::kResetStateMessage) {
            lastNames.clear();
            if (auto* names =
                    dynamic_cast<CmLinkedList*>(message->getObject(UCustomViewSettings::kItemNamesKey)))
                for (int32 i = 0; i < names->count(); i++)
                    lastNames.push_back(static_cast<CmString*>(names->at(i))->getText8());
        }
        return 0;
    }
    std::vector<std::string> messages;
    std::vector<std::string> lastNames;
};

class CustomViewTest : public WindowTest {
protected:
    // The skin comes before everything that reads settings or templates from it. The setups live
    // in a pool shared by the process, so they are cleared before a test makes its first view; one
    // stored by another test would otherwise be restored.
    void SetUp() override {
        WindowTest::SetUp();
        skin = new InstalledSkin("layout/customviews.xml");
        control = new CustomViewController;
        window = openWindow("w");
        clearSetups();
    }
    void TearDown() override {
        // The order matters. Closing the window makes its views store their setups, so the pool is
        // cleared after it and after the pending messages. The controller and the skin go later
        // still, because the views send the controller a message while they close.
        UAnimationTimer::removeAll();
        if (window && window->isWindowOpen()) window->close();
        deliverPosted();
        UpdateHandler::instance(true)->deliverDeferedChanges(nullptr);
        clearSetups();
        control->release();
        delete skin;
        WindowTest::TearDown();
    }
    static void clearSetups() {
        // Settings whose name is not in this list keep their stored setup from one test to the
        // next, so a new name used by these tests has to be added here.
        for (const char* name : {"Bar", "Column", "Meters", "Outer", "OnlyVariants", "Extended", "NoMenu"})
            FDefaultPool::instance()->removeDefaults(name);
    }
    // Fresh settings of the fixture (the caller's reference).
    static UCustomViewSettings* settingsOf(const char* name) {
        return UIWizard::instance()->getDescription()->findCustomSettings(name);
    }
    // A view of the named settings, added to parent (the window when null).
    UCustomView* viewOf(const char* name, UView* parent = nullptr) {
        // The 10 x 10 frame is a placeholder that the layout replaces. Adding the view restores a
        // stored setup and lays the items out, so the frames can be read as soon as this returns.
        // The parent then owns the view: a caller that wants it gone removes it, which gives the
        // reference back, and releases it.
        UCustomViewSettings* settings = settingsOf(name);
        EXPECT_NE(settings, nullptr) << name;
        auto* view = new UCustomView(settings, control->getController(), URect(FRect(0, 0, 10, 10)));
        settings->release();
        EXPECT_TRUE((parent ? parent : static_cast<UView*>(window))->addSubView(view));
        return view;
    }
    // The names and frames of the view's items, "name@left,top,right,bottom".
    static std::vector<std::string> layoutOf(const UView* view) {
        std::vector<std::string> out;
        for (int32 i = 0; i < view->countSubViews(); i++) {
            const UView* child = view->getSubViewAt(i);
            const FRect& r = child->getFrameRect().rect;
            out.push_back(std::string(child->getName().text8()) + "@" + std::to_string(r.left) + "," +
                          std::to_string(r.top) + "," + std::to_string(r.right) + "," +
                          std::to_string(r.bottom));
        }
        return out;
    }
    // Lists hidden and unavailable items as well, in the order of the settings, where layoutOf
    // shows just what the view holds at the moment.
    static std::vector<std::string> namesOf(const UCustomViewSettings& settings) {
        std::vector<std::string> out;
        for (int32 i = 0; i < settings.countItems(); i++)
            out.push_back(settings.getItem(i)->getName().text8());
        return out;
    }
    // "title:tag[:checked][:disabled]" per entry; separators as "-".
    static std::vector<std::string> entriesOf(const UMenu& menu) {
        std::vector<std::string> out;
        for (int32 i = 0; i < menu.countItems(); i++) {
            const UMenuItem* entry = menu.getItem(i);
            if (entry->isSeparator()) {
                out.push_back("-");
                continue;
            }
            std::string line = std::string(entry->getTitle().text8()) + ":" + std::to_string(entry->getTag());
            if (entry->isChecked()) line += ":checked";
            if (!entry->isEnabled()) line += ":disabled";
            out.push_back(line);
        }
        return out;
    }
    static void choose(UCustomViewSettings& settings, int32 tag) {
        // Takes the way of a real choice: a menu built from the present state and the select
        // message naming its entry. An item's entry toggles the item, so choosing the same tag
        // twice brings the old state back. A tag that is not in the menu ends this helper and not
        // the test, because a fatal assertion returns just from its own function.
        UMenu* menu = settings.buildMenu();
        UMenuItem* entry = menu->findItemByTag(tag);
        ASSERT_NE(entry, nullptr) << tag;
        FMessage select(UMenuItem::kSelectMessage);
        select.setObject(UMenuItem::kItemAttribute, entry, 0);
        EXPECT_EQ(settings.handleMessage(&select), 1);
        menu->release();
    }

    ScopedTestClock clock;
    InstalledSkin* skin = nullptr;
    CustomViewController* control = nullptr;
    JournalWindow* window = nullptr;
};

using Names = std::vector<std::string>;

} // namespace

TEST_F(CustomViewTest, theRowShowsTheVisibleAvailableItemsSideBySide) {
    struct Case {
        const char* what;
        const char* settings;
        bool extras;
        Names layout;
    };
    // The left edges add up the widths: 40, then 40 + 60 = 100, then 100 + 10 = 110. With the
    // condition an item 50 wide comes in between and pushes the last one from 110 to 160. A column
    // does the same with the heights 20 and 24 and gives each item the largest width, 60.
    const Case cases[] = {
        // The hidden item stays out; the conditional one needs its condition; "Missing" has no
        // template and shows its alternative; all take the tallest item's height.
        {"row",
         "Bar",
         false,
         {"ItemA@0,0,40,24", "ItemB@40,0,100,24", "ItemFixed@100,0,110,24", "ItemA2@110,0,135,24"}},
        {"row with the condition",
         "Bar",
         true,
         {"ItemA@0,0,40,24", "ItemB@40,0,100,24", "ItemFixed@100,0,110,24", "ItemCond@110,0,160,24",
          "ItemA2@160,0,185,24"}},
        {"column", "Column", false, {"ItemA@0,0,60,20", "ItemB@0,20,60,44"}},
    };
    for (const Case& c : cases) {
        // The condition stays defined for the rest of the test, so the row that needs it missing
        // has to come first.
        if (c.extras) control->defineCondition("extras");
        UCustomView* view = viewOf(c.settings);
        EXPECT_EQ(layoutOf(view), c.layout) << c.what;
        window->removeSubView(view);
        view->release();
    }
}

TEST_F(CustomViewTest, theMenuListsTheItemsVariantsAndCommandsWithTheirState) {
    UCustomView* view = viewOf("Bar");
    UCustomViewSettings& settings = *view->getSettings();
    // A menu shows the state at the moment it was built and belongs to the caller, hence a new one
    // after each command and a release after each check.
    UMenu* menu = settings.buildMenu();
    EXPECT_EQ(menu->getTag(), UCustomViewSettings::kMenuTag);
    EXPECT_EQ(menu->getTitle(), String(u"Customize View"));
    // Tags count the list positions of fixed and unavailable items too.
    EXPECT_EQ(entriesOf(*menu),
              (Names{"A:1:checked", "B:2:checked", "C:3", "Missing:6:checked", "-", "Show All:1001",
                     "Default:2001", "-", "Wide:1002", "-", "Setup...:2023"}));
    menu->release();

    // An item's tag is its position plus one: "Missing", sixth in the list, has 6 although 4 and 5
    // are not offered. 1002 is the entry "Wide", the first variant, which is why the current
    // variant becomes 0.
    choose(settings, 1002);
    EXPECT_EQ(settings.getCurrentVariant(), 0);
    EXPECT_EQ(layoutOf(view), (Names{"Wide@0,0,300,30"})) << "the variant replaces the items";
    menu = settings.buildMenu();
    EXPECT_EQ(entriesOf(*menu), (Names{"A:1", "B:2", "C:3", "Missing:6", "-", "Show All:1001", "Default:2001",
                                       "-", "Wide:1002:checked", "-", "Setup...:2023"}))
        << "with a variant no item is checked and Show All is offered";
    menu->release();

    // Leaves the variant and shows every item, C included, so the command has nothing left to do
    // and its entry is disabled in the next menu.
    choose(settings, UCustomViewSettings::kShowAllTag);
    EXPECT_EQ(settings.getCurrentVariant(), -1);
    menu = settings.buildMenu();
    EXPECT_EQ(entriesOf(*menu),
              (Names{"A:1:checked", "B:2:checked", "C:3:checked", "Missing:6:checked", "-",
                     "Show All:1001:disabled", "Default:2001", "-", "Wide:1002", "-", "Setup...:2023"}));
    menu->release();
    // Five and not six: ItemCond is not hidden, but its condition is not defined.
    EXPECT_EQ(layoutOf(view).size(), 5u);
}

TEST_F(CustomViewTest, theLastVisibleItemCannotBeHiddenThroughTheMenu) {
    UCustomView* view = viewOf("Column");
    UCustomViewSettings& settings = *view->getSettings();
    // Tag 1 hides A and leaves B as the single visible item. Tag 2 is then still handled, as
    // choose checks the answer, yet changes nothing. Once A is back, both can be toggled again.
    choose(settings, 1);
    EXPECT_TRUE(settings.getItem(0)->isHidden());
    choose(settings, 2);
    EXPECT_FALSE(settings.getItem(1)->isHidden()) << "the only visible item stays";
    EXPECT_EQ(layoutOf(view), (Names{"ItemB@0,0,60,24"}));
    UMenu* menu = settings.buildMenu();
    EXPECT_EQ(entriesOf(*menu)[1], "B:2:checked");
    menu->release();
    choose(settings, 1);
    EXPECT_EQ(layoutOf(view).size(), 2u) << "shown again";
}

TEST_F(CustomViewTest, settingsWithoutItemsShowTheirFirstVariant) {
    // These settings have no items to fall back on, so the variant index starts at 0 instead of
    // the -1 that stands for the item list.
    UCustomView* view = viewOf("OnlyVariants");
    EXPECT_EQ(view->getSettings()->getCurrentVariant(), 0);
    EXPECT_EQ(layoutOf(view), (Names{"Wide@0,0,300,30"}));
    EXPECT_EQ(view->getFrameRect().rect, FRect(0, 0, 300, 30)) << "the view takes the variant's size";
}

TEST_F(CustomViewTest, theControllerHearsWhatIsShownAndWhenTheViewCloses) {
    UCustomView* view = viewOf("Bar");
    // ItemCond is named although it is not on screen, because the list goes by the hidden flag and
    // not by the condition. "Missing" appears under its own name and not as the alternative shown
    // for it.
    EXPECT_EQ(control->lastNames, (Names{"ItemA", "ItemB", "ItemFixed", "ItemCond", "Missing"}))
        << "the names of the items that are not hidden, in list order";
    choose(*view->getSettings(), 1002);
    EXPECT_EQ(control->lastNames, (Names{"Wide"}));
    // Emptied first so that the comparison below covers the removal alone: exactly one message,
    // and no further "Reset State".
    control->messages.clear();
    window->removeSubView(view);
    EXPECT_EQ(control->messages, (Names{UCustomView::kCloseStateMessage}));
    view->release();
}

TEST_F(CustomViewTest, aFamilyIsShownAndHiddenInEveryCustomView) {
    UCustomView* bar = viewOf("Bar");
    JournalWindow* other = openWindow("other");
    // Both settings hold ItemC as one of a family, at position 2 in Bar and at 1 in Meters, so its
    // tags are 3 in the one menu and 2 in the other.
    UCustomView* meters = viewOf("Meters", other);
    choose(*bar->getSettings(), 3);
    EXPECT_FALSE(bar->getSettings()->getItem(2)->isHidden());
    EXPECT_TRUE(meters->getSettings()->getItem(1)->isHidden()) << "not before the posted message comes";
    // A view's own settings change at once, those of the others through a posted message, so each
    // direction needs a delivery before the other view can be checked.
    deliverPosted();
    EXPECT_FALSE(meters->getSettings()->getItem(1)->isHidden());
    EXPECT_EQ(layoutOf(meters), (Names{"ItemA@0,0,40,20", "ItemC@40,0,70,20"}));
    choose(*meters->getSettings(), 2);
    deliverPosted();
    EXPECT_TRUE(bar->getSettings()->getItem(2)->isHidden());
    other->close();
}

TEST_F(CustomViewTest, theDefaultCommandBringsTheSkinsSetupBack) {
    UCustomView* view = viewOf("Bar");
    UCustomViewSettings& settings = *view->getSettings();
    // B comes to the front by moving A behind it. C stays at position 2, so tag 3 on the next line
    // still means C.
    settings.moveItemsAfter(settings.getItem(1), {settings.getItem(0)});
    choose(settings, 3);
    ASSERT_EQ(namesOf(settings), (Names{"ItemB", "ItemA", "ItemC", "ItemFixed", "ItemCond", "Missing"}));
    ASSERT_FALSE(settings.getItem(2)->isHidden());
    choose(settings, UCustomViewSettings::kDefaultTag);
    EXPECT_EQ(namesOf(settings), (Names{"ItemA", "ItemB", "ItemC", "ItemFixed", "ItemCond", "Missing"}));
    EXPECT_TRUE(settings.getItem(2)->isHidden());
}

TEST_F(CustomViewTest, theSetupIsStoredWhenTheViewGoesAndRestoredOnlyOnTheFirstAttachment) {
    {
        UCustomView* view = viewOf("Bar");
        UCustomViewSettings& settings = *view->getSettings();
        choose(settings, 3);                                                  // show C
        settings.moveItemsBefore(settings.getItem(0), {settings.getItem(1)}); // B before A
        settings.updateLayout();
        // The removal writes the setup into the pool. This view and its settings are then dropped,
        // so the new order and the shown C can come back only from there.
        window->removeSubView(view);
        view->release();
    }
    UCustomView* again = viewOf("Bar");
    UCustomViewSettings& restored = *again->getSettings();
    EXPECT_EQ(namesOf(restored), (Names{"ItemB", "ItemA", "ItemC", "ItemFixed", "ItemCond", "Missing"}));
    EXPECT_FALSE(restored.getItem(2)->isHidden());
    EXPECT_EQ(restored.getItem(0)->getSize(), 60) << "the sizable item's width";

    // Removed and added again: stored once more, not restored.
    choose(restored, 1002);
    // This stores variant 0. The next choice is made while the view is detached and changes the
    // settings to -1 but not the pool, so a restore at the second attachment would be seen as a 0.
    window->removeSubView(again);
    choose(restored, UCustomViewSettings::kShowAllTag);
    window->addSubView(again);
    EXPECT_EQ(restored.getCurrentVariant(), -1) << "the second attachment restores nothing";
    auto* stored = dynamic_cast<FAttributes*>(
        FDefaultPool::instance()->getObject("Bar", UCustomViewSettings::kSetupObject, "FAttributes", 0));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->getIntValue(UCustomViewSettings::kVariantKey), 0) << "stored at the removal";
}

TEST_F(CustomViewTest, aStoredSetupReordersOnlyWhenItIsACompleteArrangement) {
    // Each row: the stored entries ("name", hidden, size, order; a missing field is -2), the
    // order and the visibility that result. Items: A, B (sizable), C (hidden), Fixed, Cond, Missing.
    constexpr int64 kNone = -2;
    // A value that does not fit into 32 bits: cut down to int32 it would read as -1, so it has to
    // be bounded before it is narrowed.
    constexpr int64 kHuge = std::numeric_limits<int64>::max();
    struct Entry {
        const char* name;
        int64 hidden, size, order;
    };
    struct Case {
        const char* what;
        std::vector<Entry> entries;
        Names order;
        std::vector<bool> hidden;
        int32 sizeOfB;
    };
    const Names skinOrder{"ItemA", "ItemB", "ItemC", "ItemFixed", "ItemCond", "Missing"};
    // The base that the rows vary: the skin's order with A hidden, B 33 wide and C shown. The
    // fixed item is stored as hidden too and has to stay visible all the same.
    const std::vector<Entry> same{{"ItemA", 1, kNone, 0},    {"ItemB", kNone, 33, 1},
                                  {"ItemC", 0, kNone, 2},    {"ItemFixed", 1, kNone, 3},
                                  {"ItemCond", 0, kNone, 4}, {"Missing", 0, kNone, 5}};
    auto with = [&](std::vector<Entry> entries, int index, Entry entry) {
        entries[static_cast<size_t>(index)] = entry;
        return entries;
    };
    auto without = [&](std::vector<Entry> entries, int index) {
        entries.erase(entries.begin() + index);
        return entries;
    };
    const std::vector<bool> sameHidden{true, false, false, false, false, false};
    // A and B trade the orders 0 and 1. That still uses each number from 0 to 5 once and leaves
    // ItemFixed at 3, so it is a complete arrangement and is taken.
    std::vector<Entry> swapped = with(with(same, 0, {"ItemA", 1, kNone, 1}), 1, {"ItemB", kNone, 33, 0});
    std::vector<Entry> forgedExtra = swapped;
    // Its order 0 repeats that of ItemB. As the unknown name is passed over, the repetition does
    // not spoil the arrangement.
    forgedExtra.push_back({"Stranger", 1, 99, 0});
    // An order is taken whole or not at all, while hidden flags and sizes are applied either way.
    // The refused rows break a good arrangement in one respect each: an entry or an order is
    // missing, 0 is used twice, ItemFixed moves from 3 to 4, or a number lies past the end. -7 is
    // lifted to 0 and with B at 1 gives the skin's order; the size -50 becomes 0.
    const Case cases[] = {
        {"the same order changes visibility and sizes only", same, skinOrder, sameHidden, 33},
        {"two items swapped",
         swapped,
         Names{"ItemB", "ItemA", "ItemC", "ItemFixed", "ItemCond", "Missing"},
         {false, true, false, false, false, false},
         33},
        {"unknown names are skipped",
         forgedExtra,
         Names{"ItemB", "ItemA", "ItemC", "ItemFixed", "ItemCond", "Missing"},
         {false, true, false, false, false, false},
         33},
        {"a missing item keeps the order", without(swapped, 5), skinOrder, sameHidden, 33},
        {"a repeated order keeps the order", with(swapped, 2, {"ItemC", 0, kNone, 0}), skinOrder, sameHidden,
         33},
        {"a moved fixed item keeps the order",
         with(with(same, 3, {"ItemFixed", 0, kNone, 4}), 4, {"ItemCond", 0, kNone, 3}), skinOrder, sameHidden,
         33},
        {"an order beyond the list keeps the order", with(swapped, 5, {"Missing", 0, kNone, kHuge}),
         skinOrder, sameHidden, 33},
        {"a missing order keeps the order", with(swapped, 4, {"ItemCond", 0, kNone, kNone}), skinOrder,
         sameHidden, 33},
        {"a negative order takes the first slot",
         with(with(same, 0, {"ItemA", 1, kNone, -7}), 1, {"ItemB", kNone, 33, 1}), skinOrder, sameHidden, 33},
        {"sizes are clamped into the item's range", with(same, 1, {"ItemB", kNone, -50, 1}), skinOrder,
         sameHidden, 0},
        {"huge sizes too", with(same, 1, {"ItemB", kNone, kHuge, 1}), skinOrder, sameHidden,
         UCustomViewSettings::kMaxItemSize},
    };
    for (const Case& c : cases) {
        UCustomViewSettings* settings = settingsOf("Bar");
        auto* stored = new FAttributes;
        for (const Entry& e : c.entries) {
            auto* entry = new FAttributes;
            // kNone means that the field is left out of the entry altogether, so the settings meet
            // a missing key and never a stored -2.
            if (e.hidden != kNone) entry->setInt(UCustomViewSettings::kHiddenKey, e.hidden);
            if (e.size != kNone) entry->setInt(UCustomViewSettings::kDynamicSizeKey, e.size);
            if (e.order != kNone) entry->setInt(UCustomViewSettings::kOrderKey, e.order);
            stored->setObject(e.name, entry, true);
        }
        // A variant is set first, so that the -1 checked below can come only from restoreItems.
        settings->setCurrentVariant(0);
        EXPECT_TRUE(settings->restoreItems(*stored)) << c.what;
        EXPECT_EQ(namesOf(*settings), c.order) << c.what;
        std::vector<bool> hidden;
        for (int32 i = 0; i < settings->countItems(); i++) hidden.push_back(settings->getItem(i)->isHidden());
        EXPECT_EQ(hidden, c.hidden) << c.what << " (a fixed item is never hidden)";
        for (int32 i = 0; i < settings->countItems(); i++) {
            if (settings->getItem(i)->getName() == String(u"ItemB")) {
                EXPECT_EQ(settings->getItem(i)->getSize(), c.sizeOfB) << c.what;
            }
        }
        EXPECT_EQ(settings->getCurrentVariant(), -1) << c.what;
        stored->release();
        settings->release();
    }
}

TEST_F(CustomViewTest, aStoredSetupOfAnotherKindOrWithAForeignVariantIsNotTaken) {
    struct Case {
        const char* what;
        double variant;
        bool asFloat;
        int32 expected;
    };
    // The skin offers one variant, so 0 and -1 are the indexes that are kept and everything else
    // ends at -1. Cut to 16 bits, 70000 would turn into 4464.
    const Case cases[] = {
        {"the variant", 0, false, 0},
        {"no variant", -1, false, -1},
        {"a variant the skin does not offer", 5, false, -1},
        {"below -1", -9, false, -1},
        {"beyond 16 bits", 70000, false, -1},
        {"NaN", std::nan(""), true, -1},
    };
    for (const Case& c : cases) {
        auto* stored = new FAttributes;
        // NaN has no integer value and casting it to int64 would be undefined, so that row is
        // stored as a float.
        if (c.asFloat)
            stored->setFloat(UCustomViewSettings::kVariantKey, c.variant);
        else
            stored->setInt(UCustomViewSettings::kVariantKey, static_cast<int64>(c.variant));
        // Written before the view is made, since the setup is read at its first attachment. The
        // removal at the end of a pass stores over it, and the next pass puts its own object there
        // again.
        FDefaultPool::instance()->setObject("Bar", UCustomViewSettings::kSetupObject, stored, 0);
        UCustomView* view = viewOf("Bar");
        EXPECT_EQ(view->getSettings()->getCurrentVariant(), c.expected) << c.what;
        window->removeSubView(view);
        view->release();
    }
    // An object of another class under the setup's name is left alone.
    FDefaultPool::instance()->setObject("Bar", UCustomViewSettings::kSetupObject, new CmString("forged"), 0);
    // The setup is looked for as an FAttributes object, so a CmString under the same name is no
    // setup, and the view comes up with the six items of the skin.
    UCustomView* view = viewOf("Bar");
    EXPECT_EQ(namesOf(*view->getSettings()).size(), 6u);
}

TEST_F(CustomViewTest, extendedSettingsOfferTheirMenuInsideTheContextMenu) {
    struct Case {
        const char* settings;
        int32 answer;
        bool takesRightClicks;
    };
    // The two ways to the menu exclude each other: a view that takes right clicks itself adds
    // nothing to a context menu, while the extended one adds its submenu and leaves the right
    // click alone. The third does neither.
    const Case cases[] = {
        {"Bar", 0, true},
        {"Extended", UCustomView::kContextMenuAdded, false},
        {"NoMenu", 0, false},
    };
    for (const Case& c : cases) {
        UCustomView* view = viewOf(c.settings);
        auto* menu = new UMenu(String(u"context"));
        FMessage request(kContextMenuMessage);
        request.setObject(kContextMenuKey, menu, 0);
        EXPECT_EQ(view->handleMessage(&request), c.answer) << c.settings;
        EXPECT_EQ(menu->findSubMenu(String(u"Customize View")) != nullptr, c.answer != 0) << c.settings;
        EXPECT_EQ((view->getFlags() & UView::kTakesRightClicks) != 0, c.takesRightClicks) << c.settings;
        menu->release();
        FMessage aware("UExpandViewAware");
        EXPECT_EQ(view->handleMessage(&aware), 1);
        window->removeSubView(view);
        view->release();
    }
}

TEST_F(CustomViewTest, theSkinElementBuildsTheViewFromItsSettingsWithItsSpacing) {
    UView* page = UIWizard::instance()->createViewFromTemplate("Page", control->getController(), window);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->countSubViews(), 1);
    auto* view = dynamic_cast<UCustomView*>(page->getSubViewAt(0));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getLayout().getMarginX(), 2);
    EXPECT_EQ(view->getLayout().getMarginY(), 3);
    EXPECT_EQ(view->getLayout().getGapX(), 4);
    EXPECT_EQ(view->getLayout().getGapY(), 5);
    // The margins 2 and 3 shift the first item, which is 40 wide and takes the row's height of 24:
    // 2 + 40 = 42 and 3 + 24 = 27.
    EXPECT_EQ(layoutOf(view).front(), "ItemA@2,3,42,27");
    page->release();

    // Settings the controller supplies win over the skin's; none at all make no view.
    UCustomViewSettings* supplied = settingsOf("Column");
    // These are the settings of "Column" under the name "Bar", so the pointer compared below shows
    // which of the two sources was used.
    control->setObject(static_cast<FObject*>(supplied), "Bar", true);
    UView* second = UIWizard::instance()->createViewFromTemplate("Page", control->getController());
    ASSERT_NE(second, nullptr);
    auto* suppliedView = dynamic_cast<UCustomView*>(second->getSubViewAt(0));
    ASSERT_NE(suppliedView, nullptr);
    EXPECT_EQ(suppliedView->getSettings(), supplied);
    second->release();
    supplied->release();
    // No settings are found for the view in this template. The page itself is still built, just
    // without a subview, so the skin stays usable.
    UView* nowhere = UIWizard::instance()->createViewFromTemplate("Nowhere", control->getController());
    ASSERT_NE(nowhere, nullptr);
    EXPECT_EQ(nowhere->countSubViews(), 0);
    nowhere->release();
}

TEST_F(CustomViewTest, aSpacingOfStarsIsBoundedAndLaysTheItemsOutWithoutWrapping) {
    // "*" reads as 2147483647; margins and gaps that large would wrap the items' edges.
    UView* page = UIWizard::instance()->createViewFromTemplate("StarPage", control->getController(), window);
    ASSERT_NE(page, nullptr);
    auto* view = dynamic_cast<UCustomView*>(page->getSubViewAt(0));
    ASSERT_NE(view, nullptr);
    const URowColumnLayout& layout = view->getLayout();
    for (const int32 margin : {layout.getMarginX(), layout.getMarginY(), layout.getGapX(), layout.getGapY()})
        EXPECT_EQ(margin, URowColumnLayout::kMaxSpacing);
    // Each left edge must lie beyond the right edge before it, and the first beyond 0 because of
    // the margin. An edge that wrapped past 2147483647 would come out negative and fail here.
    int32 previousRight = 0;
    for (int32 i = 0; i < view->countSubViews(); i++) {
        const FRect& r = view->getSubViewAt(i)->getFrameRect().rect;
        EXPECT_GT(r.right, r.left) << i;
        EXPECT_GT(r.left, previousRight) << i;
        previousRight = r.right;
    }
    page->release();
}

namespace {

// Looks at direct subviews only and answers the first of the type asked for, or null. The pointer
// is borrowed: the subview still belongs to the view.
template <class T> T* findChild(const UView& view) {
    for (int32 i = 0; i < view.countSubViews(); i++)
        if (auto* found = dynamic_cast<T*>(view.getSubViewAt(i))) return found;
    return nullptr;
}

} // namespace

TEST_F(CustomViewTest, aSizableItemGetsAHoverPadAndAHandleAtItsTrailingEdge) {
    struct Case {
        const char* settings;
        int32 itemIndex;
        uint32 itemAttach;
        FRect handle;
        uint32 handleAttach;
        int32 horizontal, vertical;
    };
    // The item is 60 x 24. The handle starts 5 before the trailing edge and is 4 thick: 60 - 5 =
    // 55 to 59 in the row, 24 - 5 = 19 to 23 in the column. It is attached to that edge and to
    // both sides across, so it follows when the item is resized.
    const Case cases[] = {
        {"Bar", 1, UView::kAttachLeft | UView::kAttachRight, FRect(55, 0, 59, 24),
         UView::kAttachTop | UView::kAttachRight | UView::kAttachBottom, 1, 0},
        {"Column", 1, UView::kAttachTop | UView::kAttachBottom, FRect(0, 19, 60, 23),
         UView::kAttachLeft | UView::kAttachRight | UView::kAttachBottom, 0, 1},
    };
    for (const Case& c : cases) {
        UCustomView* view = viewOf(c.settings);
        UView* item = view->getSubViewAt(c.itemIndex);
        ASSERT_NE(item, nullptr) << c.settings;
        EXPECT_EQ(item->getAttach(), c.itemAttach) << c.settings;
        auto* pad = findChild<UHoverPad>(*item);
        auto* handle = findChild<UCustomViewSizeHandle>(*item);
        ASSERT_NE(pad, nullptr) << c.settings;
        ASSERT_NE(handle, nullptr) << c.settings;
        EXPECT_EQ(pad->getAttach(), static_cast<uint32>(UView::kAttachAll)) << c.settings;
        EXPECT_EQ(pad->getShowDelay(), UHoverPad::kDefaultShowDelay);
        EXPECT_EQ(pad->getHideDelay(), UHoverPad::kDefaultHideDelay);
        EXPECT_EQ(handle->getAttach(), c.handleAttach) << c.settings;
        EXPECT_TRUE(handle->getResizesParent());
        EXPECT_EQ(handle->getHorizontal(), c.horizontal) << c.settings;
        EXPECT_EQ(handle->getVertical(), c.vertical) << c.settings;
        EXPECT_EQ(findChild<UCustomViewSizeHandle>(*view->getSubViewAt(0)), nullptr)
            << "a plain item has none";
        window->removeSubView(view);
        view->release();
    }
}

TEST_F(CustomViewTest, draggingAnItemLaysTheRowOutAgainAndTheSizeIsRemembered) {
    UCustomView* view = viewOf("Bar");
    UView* item = view->getSubViewAt(1);
    // A copy, so the item keeps its frame until its parent is asked. The request through
    // setSubViewSize makes the view remember the size, 60 + 30 = 90, and move the items behind it.
    FRect wider = item->getFrameRect().rect;
    wider.right += 30;
    view->setSubViewSize(item, URect(wider), true);
    EXPECT_EQ(layoutOf(view)[1], "ItemB@40,0,130,24");
    EXPECT_EQ(layoutOf(view)[2], "ItemFixed@130,0,140,24") << "the next item moves along";
    EXPECT_EQ(view->getSettings()->getItemSize(*view->getSettings()->getItem(1)), 90);
    window->removeSubView(view);
    view->release();
    UCustomView* again = viewOf("Bar");
    EXPECT_EQ(layoutOf(again)[1], "ItemB@40,0,130,24") << "the stored size comes back";
}

namespace {

// The fixture's customisable views in a window whose pointer and buttons the test scripts.
class CustomViewDragTest : public HeldStepsTest {
protected:
    void SetUp() override {
        HeldStepsTest::SetUp();
        skin = new InstalledSkin("layout/customviews.xml");
        control = new SkinTestController;
        clearSetups();
    }
    void TearDown() override {
        dropView();
        clearSetups();
        control->release();
        delete skin;
        HeldStepsTest::TearDown();
    }
    static void clearSetups() {
        for (const char* name : {"Bar", "Column"}) FDefaultPool::instance()->removeDefaults(name);
    }
    // A view of the named settings in the window, in place of the one before, from the skin's
    // own setup.
    UCustomView* show(const char* name) {
        // Dropping the view stores its setup, so the pool is cleared after that and not before;
        // the new view would otherwise start with the size the last row dragged. TearDown keeps
        // the same order.
        dropView();
        clearSetups();
        UCustomViewSettings* settings = UIWizard::instance()->getDescription()->findCustomSettings(name);
        view = new UCustomView(settings, control->getController(), URect(FRect(0, 0, 10, 10)));
        settings->release();
        window->addSubView(view);
        return view;
    }
    void dropView() {
        if (!view) return;
        window->removeSubView(view);
        view->release();
        view = nullptr;
    }

    InstalledSkin* skin = nullptr;
    SkinTestController* control = nullptr;
    UCustomView* view = nullptr;
};

} // namespace

TEST_F(CustomViewDragTest, draggingTheHandleResizesTheItemButNeverBelowTheHandle) {
    // Row and column share one table: by and extent are measured along the layout, x for the row
    // and y for the column. 60 + 30 = 90 and 24 + 16 = 40. The drag of -500 would make the extent
    // negative and stops at 5, where the handle has reached the leading edge.
    struct Case {
        const char* what;
        const char* settings; // "Bar" a row, "Column" a column
        int32 by;             // the drag along the layout's direction
        int32 extent;         // the sizable item's width (row) or height (column) after it
    };
    // The item is 60 x 24; its handle lies 5 px from its trailing edge.
    const Case cases[] = {
        {"wider", "Bar", 30, 90},
        {"narrower", "Bar", -20, 40},
        {"far past its left edge: room for the handle stays", "Bar", -500, 5},
        {"taller", "Column", 16, 40},
        {"far past its top edge: room for the handle stays", "Column", -500, 5},
    };
    for (const Case& c : cases) {
        const bool column = std::string(c.settings) == "Column";
        show(c.settings);
        UView* item = view->getSubViewAt(1);
        ASSERT_NE(item, nullptr) << c.what;
        auto* handle = findChild<UCustomViewSizeHandle>(*item);
        ASSERT_NE(handle, nullptr) << c.what;
        const FRect before = item->getFrameRect().rect;
        const UPoint press(1, 1);
        held.moveOver(*handle, press);
        UPoint screen(press);
        // Converted in place to screen coordinates. The handle moves along with the item's edge,
        // so a point in its own coordinates would mean another place after each resize.
        handle->clientToScreen(screen);
        const UPoint to = column ? UPoint(screen.x, screen.y + c.by) : UPoint(screen.x + c.by, screen.y);
        // The script has to be ready before press, which plays it while the button is held: move
        // the pointer, let one step pass, let go of the button. The first step may refer to the
        // local point because press returns before that goes out of scope.
        steps = {[&] { held.moveTo(to); }, [] {}, [this] { held.events.buttons = 0; }};
        EXPECT_TRUE(held.press(*handle, HeldButton::kLeft, press)) << c.what;
        const FRect& frame = item->getFrameRect().rect;
        EXPECT_EQ(column ? frame.getHeight() : frame.getWidth(), c.extent) << c.what;
        EXPECT_EQ(column ? frame.getWidth() : frame.getHeight(),
                  column ? before.getWidth() : before.getHeight())
            << c.what << ": the other extent stays";
        // The conditional yields a value, so next is a copy and does not follow the item. A column
        // of two items has no third one and gets a default frame that is not looked at.
        const FRect& next = view->getSubViewAt(2) ? view->getSubViewAt(2)->getFrameRect().rect : FRect();
        if (!column) {
            EXPECT_EQ(next.left, frame.right) << c.what << ": the row follows";
        }
        const FRect& grip = handle->getFrameRect().rect;
        EXPECT_GE(column ? grip.top : grip.left, 0) << c.what << ": the handle stays inside the item";
    }
}

TEST_F(CustomViewDragTest, aDragInSeveralMovesFollowsThePointerToEachPlace) {
    // The moves are not added up, as each is measured from the press. -40 and then -41 end at 60 -
    // 41 = 19, and after -500 and -400 the last -10 gives 60 - 10 = 50, so having been held at the
    // least extent must not shift the later moves.
    struct Case {
        const char* what;
        const char* settings;     // "Bar" a row, "Column" a column
        std::vector<int32> moves; // each move's distance from the press along the layout
        int32 extent;             // the sizable item's width (row) or height (column) after it
    };
    // The item is 60 x 24; its handle lies 5 px from its trailing edge, so 5 is the least.
    const Case cases[] = {
        {"narrower in two moves", "Bar", {-40, -41}, 19},
        {"narrower, then past the leading edge", "Bar", {-30, -45, -500}, 5},
        {"down to the least, then back out", "Bar", {-500, -400, -10}, 50},
        {"shorter in two moves", "Column", {-10, -11}, 13},
        {"shorter, then past the top edge", "Column", {-15, -500}, 5},
    };
    for (const Case& c : cases) {
        const bool column = std::string(c.settings) == "Column";
        show(c.settings);
        UView* item = view->getSubViewAt(1);
        ASSERT_NE(item, nullptr) << c.what;
        auto* handle = findChild<UCustomViewSizeHandle>(*item);
        ASSERT_NE(handle, nullptr) << c.what;
        const UPoint press(1, 1);
        held.moveOver(*handle, press);
        UPoint screen(press);
        handle->clientToScreen(screen);
        steps.clear();
        for (int32 by : c.moves) {
            const UPoint to = column ? UPoint(screen.x, screen.y + by) : UPoint(screen.x + by, screen.y);
            // The point is captured by value because it is local to this pass of the loop, and the
            // step runs later, inside press.
            steps.push_back([this, to] { held.moveTo(to); });
            steps.push_back([] {});
        }
        steps.push_back([this] { held.events.buttons = 0; });
        EXPECT_TRUE(held.press(*handle, HeldButton::kLeft, press)) << c.what;
        const FRect& frame = item->getFrameRect().rect;
        EXPECT_EQ(column ? frame.getHeight() : frame.getWidth(), c.extent) << c.what;
        const FRect& grip = handle->getFrameRect().rect;
        EXPECT_GE(column ? grip.top : grip.left, 0) << c.what << ": the handle stays inside the item";
    }
}

TEST_F(CustomViewTest, theHandleShowsNearThePointerAndFadesOutWhenTheHoverEnds) {
    // Immediate notification is not switched on here: the handle hears of a change when the
    // deferred ones are delivered, so each setValue is followed by that call.
    auto* hover = new UIntValue(0, 1);
    auto* item = new UView(URect(FRect(0, 0, 100, 24)), u"item");
    window->addSubView(item);
    auto* handle = new UCustomViewSizeHandle(URect(FRect(95, 0, 99, 24)), hover);
    item->addSubView(handle);
    EXPECT_EQ(handle->getOpacity(), 0.0) << "invisible until hovered";
    EXPECT_FALSE(handle->isPolling());
    hover->setValue(1);
    UpdateHandler::instance(true)->deliverDeferedChanges(nullptr);
    EXPECT_TRUE(handle->isPolling());
    // The expected opacity depends on the distance from the handle, the same on both sides: 0.6 on
    // it, 0.6 * (1 - 60 / 120) = 0.3 at 60 pixels and 0 at 120. Points outside the item count like
    // those inside.
    struct Step {
        int32 x;
        double opacity;
    };
    // The handle's leading edge is at x = 95 in the window's client area (window point 95 + 0).
    const Step steps[] = {{95, 0.6}, {35, 0.3}, {-25, 0.0}, {215, 0.0}, {155, 0.3}};
    for (const Step& step : steps) {
        // The move just sets the pointer's place; the opacity follows in poll, which the test
        // calls by hand.
        window->handleMouseEvent(UWindow::kMouseMove, UPoint(step.x, 10), 0, 0);
        handle->poll();
        EXPECT_NEAR(handle->getOpacity(), step.opacity, 0.001) << step.x;
    }
    window->handleMouseEvent(UWindow::kMouseMove, UPoint(95, 10), 0, 0);
    handle->poll();
    hover->setValue(0);
    UpdateHandler::instance(true)->deliverDeferedChanges(nullptr);
    EXPECT_FALSE(handle->isPolling());
    std::vector<double> fade;
    // At most 60 passes of 10 ms, so a fade that never ends fails the checks and does not hang the
    // test. Changes are delivered before the opacity is read, and the clock moves on last, so the
    // first sample belongs to the moment the fade begins.
    for (int i = 0; i < 60 && UAnimationTimer::hasAnimations(); ++i) {
        UAnimationTimer::tick(TestClock::now);
        UpdateHandler::instance(true)->deliverDeferedChanges(nullptr);
        fade.push_back(handle->getOpacity());
        TestClock::advance(10);
    }
    ASSERT_FALSE(fade.empty());
    EXPECT_EQ(fade.back(), 0.0) << "faded out";
    EXPECT_NEAR(static_cast<double>(fade.size()) * 10, UCustomViewSizeHandle::kFadeDuration, 20);
    for (size_t i = 1; i < fade.size(); i++) EXPECT_LE(fade[i], fade[i - 1]);
    hover->release();
}

TEST_F(CustomViewTest, aHoverThatComesBackWhileTheLineFadesStopsTheFade) {
    auto* hover = new UValue;
    auto* item = new UView(URect(FRect(0, 0, 100, 24)), u"item");
    window->addSubView(item);
    auto* handle = new UCustomViewSizeHandle(URect(FRect(95, 0, 99, 24)), hover);
    item->addSubView(handle);
    auto deliver = [] { UpdateHandler::instance(true)->deliverDeferedChanges(nullptr); };
    auto tick = [&](int32 times) {
        for (int32 i = 0; i < times; ++i) {
            TestClock::advance(10);
            UAnimationTimer::tick(TestClock::now);
            deliver();
        }
    };
    window->handleMouseEvent(UWindow::kMouseMove, UPoint(95, 10), 0, 0);
    hover->setValue(1);
    deliver();
    handle->poll();
    ASSERT_NEAR(handle->getOpacity(), 0.6, 0.001);
    hover->setValue(0);
    deliver();
    tick(10);
    const double fading = handle->getOpacity();
    EXPECT_LT(fading, 0.6) << "the fade has begun";
    EXPECT_GT(fading, 0.0);
    // The pointer comes back onto the handle before the fade has ended.
    hover->setValue(1);
    deliver();
    handle->poll();
    EXPECT_NEAR(handle->getOpacity(), 0.6, 0.001);
    // Another 100 ms show that the old fade no longer runs; if it did, it would write its lower
    // values over the 0.6 that poll has just set.
    tick(10);
    EXPECT_NEAR(handle->getOpacity(), 0.6, 0.001) << "no fade dims the line while the pointer is on it";
    EXPECT_TRUE(handle->isPolling());
    hover->release();
}

namespace {

// The setup dialog's controller over a view's settings, its template built (not run).
struct SetupDialog {
    // content is made through controller, which works because controller is declared first:
    // members are initialised in the order of their declaration. content may be null, which the
    // destructor allows for, and it is released before the controller that made it.
    explicit SetupDialog(UCustomViewSettings* settings)
        : controller(new UCustomViewSetupController(UCustomViewSettings::kSetupTemplate, settings)),
          content(controller->createView()) {}
    ~SetupDialog() {
        if (content) content->release();
        controller->release();
    }
    UMatrixView* visible() const { return controller->getVisibleList()->getMatrixView(); }
    UMatrixView* hidden() const { return controller->getHiddenList()->getMatrixView(); }
    static Names titles(UCustomItemListDef& list) {
        Names out;
        for (int32 row = 0; row < list.getMatrixView()->getRowCount(); row++) {
            String text;
            list.getCellText(0, row, text);
            out.push_back(text.text8());
        }
        return out;
    }
    Names visibleTitles() const { return titles(*controller->getVisibleList()); }
    Names hiddenTitles() const { return titles(*controller->getHiddenList()); }
    static std::vector<int32> selected(const UMatrixView& view) {
        std::vector<int32> out;
        for (int32 row = 0; row < view.getRowCount(); row++)
            if (view.isRowSelected(row)) out.push_back(row);
        return out;
    }
    // Hands the controller the button's change directly, as a click would, so the dialog need not
    // be run or lie in a window.
    void press(int32 tag) const { controller->notify(controller->getButton(tag), UValue::kChanged); }

    UCustomViewSetupController* controller;
    UView* content;
};

} // namespace

TEST_F(CustomViewTest, theSetupDialogListsTheVisibleAndHiddenItemsAndMovesThemAcross) {
    UCustomView* view = viewOf("Bar");
    SetupDialog dialog(view->getSettings());
    ASSERT_NE(dialog.content, nullptr);
    ASSERT_NE(dialog.controller->getVisibleList(), nullptr);
    ASSERT_NE(dialog.controller->getHiddenList(), nullptr);
    EXPECT_EQ(dialog.visible()->getRowHeight(), UCustomViewSetupController::kRowHeight);
    // The fixed and the unavailable items are in neither list.
    EXPECT_EQ(dialog.visibleTitles(), (Names{"A", "B", "Missing"}));
    EXPECT_EQ(dialog.hiddenTitles(), (Names{"C"}));
    EXPECT_NE(dialog.controller->getObject(UCustomViewSetupController::kPresetName), nullptr)
        << "named settings keep presets";
    EXPECT_NE(dialog.controller->findValue(UCustomViewSetupController::kMoveUpName), nullptr);

    dialog.hidden()->selectRow(0);
    dialog.press(UCustomViewSetupController::kShowItemsTag);
    EXPECT_EQ(dialog.visibleTitles(), (Names{"A", "B", "C", "Missing"}));
    EXPECT_TRUE(dialog.hiddenTitles().empty());
    EXPECT_EQ(layoutOf(view).size(), 5u) << "the view follows at once";

    // Hiding every visible item empties the view: the menu's protection does not apply here.
    dialog.visible()->selectAll();
    // All four listed items go, and ItemFixed, which the lists do not offer, remains. The row is
    // then as high as that item, 20, and no longer the 24 of ItemB.
    dialog.press(UCustomViewSetupController::kHideItemsTag);
    EXPECT_TRUE(dialog.visibleTitles().empty());
    EXPECT_EQ(dialog.hiddenTitles(), (Names{"A", "B", "C", "Missing"}));
    EXPECT_EQ(layoutOf(view), (Names{"ItemFixed@0,0,10,20"})) << "only the fixed item is left";

    // Nothing selected: nothing changes.
    dialog.hidden()->deselectAll();
    dialog.press(UCustomViewSetupController::kShowItemsTag);
    EXPECT_TRUE(dialog.visibleTitles().empty());
}

TEST_F(CustomViewTest, theSetupDialogMovesTheSelectedBlockByOneVisiblePosition) {
    // Of A, B, C, Missing the block B, Missing goes before A, the row above its first: B, Missing,
    // A, C. Downwards the block A, C goes behind Missing, the row below its last. Both ways the
    // selection follows the moved rows, so the button can be pressed again. A block that already
    // touches the end stays as it is, selection included.
    struct Case {
        const char* what;
        std::vector<int32> rows;
        bool up;
        Names visible;
        std::vector<int32> selectedAfter;
    };
    // Visible rows at the start: A, B, C, Missing (C shown first; Fixed and Cond are not listed).
    const Case cases[] = {
        {"non-adjacent rows up gather above the row before the first",
         {1, 3},
         true,
         {"B", "Missing", "A", "C"},
         {0, 1}},
        {"non-adjacent rows down gather below the row after the last",
         {0, 2},
         false,
         {"B", "Missing", "A", "C"},
         {2, 3}},
        {"the first row up does nothing", {0, 1}, true, {"A", "B", "C", "Missing"}, {0, 1}},
        {"the last row down does nothing", {3}, false, {"A", "B", "C", "Missing"}, {3}},
    };
    for (const Case& c : cases) {
        // Each row starts from the skin's setup; without this the order stored when the last row's
        // view was removed would come back.
        FDefaultPool::instance()->removeDefaults("Bar");
        UCustomView* view = viewOf("Bar");
        view->getSettings()->setItemVisible(view->getSettings()->getItem(2), true, false);
        SetupDialog dialog(view->getSettings());
        ASSERT_EQ(dialog.visibleTitles(), (Names{"A", "B", "C", "Missing"}));
        for (int32 row : c.rows) dialog.visible()->selectRow(row);
        dialog.press(c.up ? UCustomViewSetupController::kMoveUpTag
                          : UCustomViewSetupController::kMoveDownTag);
        EXPECT_EQ(dialog.visibleTitles(), c.visible) << c.what;
        EXPECT_EQ(SetupDialog::selected(*dialog.visible()), c.selectedAfter) << c.what;
        window->removeSubView(view);
        view->release();
    }
}

TEST_F(CustomViewTest, aSizeGivenToAnItemThatIsHiddenWhenTheViewGoesComesBackWhenItIsShown) {
    {
        UCustomView* view = viewOf("Bar");
        UCustomViewSettings& settings = *view->getSettings();
        // The size is given while the item is visible and has to be stored with it although it is
        // hidden at the removal, when no view on screen could supply it.
        settings.getItem(1)->setSize(90);
        settings.updateLayout();
        ASSERT_EQ(settings.getItemSize(*settings.getItem(1)), 90);
        choose(settings, 2); // hide B
        ASSERT_TRUE(settings.getItem(1)->isHidden());
        window->removeSubView(view);
        view->release();
    }
    UCustomView* again = viewOf("Bar");
    UCustomViewSettings& restored = *again->getSettings();
    ASSERT_TRUE(restored.getItem(1)->isHidden());
    choose(restored, 2); // show B
    EXPECT_EQ(restored.getItemSize(*restored.getItem(1)), 90);
}

TEST_F(CustomViewTest, anOrderMadeInTheSetupDialogAcrossAFixedItemComesBackAtTheNextStart) {
    // Moving the last visible row up past the fixed item keeps the fixed item in its place, so
    // the stored order is one the next start takes (one that moved the fixed item is refused).
    {
        UCustomView* view = viewOf("Bar");
        view->getSettings()->setItemVisible(view->getSettings()->getItem(2), true, false);
        SetupDialog dialog(view->getSettings());
        dialog.visible()->selectRow(3); // Missing
        // Missing moves before C, and the fixed item keeps position 3, so C ends up behind it:
        // ItemA, ItemB, Missing, ItemFixed, ItemC, ItemCond.
        dialog.press(UCustomViewSetupController::kMoveUpTag);
        // The selection has followed Missing to row 2; left in place it would make Missing move
        // along with A.
        dialog.visible()->deselectAll();
        dialog.visible()->selectRow(0); // A
        dialog.press(UCustomViewSetupController::kMoveDownTag);
        ASSERT_EQ(dialog.visibleTitles(), (Names{"B", "A", "Missing", "C"}));
        EXPECT_EQ(namesOf(*view->getSettings()),
                  (Names{"ItemB", "ItemA", "Missing", "ItemFixed", "ItemC", "ItemCond"}))
            << "the fixed item keeps its place among the others";
        window->removeSubView(view);
        view->release();
    }
    UCustomView* again = viewOf("Bar");
    EXPECT_EQ(namesOf(*again->getSettings()),
              (Names{"ItemB", "ItemA", "Missing", "ItemFixed", "ItemC", "ItemCond"}));
}

TEST_F(CustomViewTest, theListsFollowAChangeAppliedToTheSettings) {
    UCustomView* view = viewOf("Bar");
    SetupDialog dialog(view->getSettings());
    // storeItems writes the present state, so with just the hidden flag of C changed everything
    // else is applied as it already was.
    auto* stored = new FAttributes;
    view->getSettings()->storeItems(*stored);
    stored->getAttributes("ItemC")->setInt(UCustomViewSettings::kHiddenKey, 0);
    EXPECT_TRUE(view->getSettings()->applyAttributes(stored));
    // The dialog's lists hear of the change through the update handler, so it is delivered before
    // they are read.
    UpdateHandler::instance(true)->deliverDeferedChanges(nullptr);
    EXPECT_EQ(dialog.visibleTitles(), (Names{"A", "B", "C", "Missing"}));
    EXPECT_FALSE(view->getSettings()->applyAttributes(nullptr));
    stored->release();
}

TEST_F(CustomViewTest, theStoredSetupSurvivesAReloadOfTheProgramsSettings) {
    {
        UCustomView* view = viewOf("Bar");
        UCustomViewSettings& settings = *view->getSettings();
        settings.moveItemsBefore(settings.getItem(0), {settings.getItem(1)});
        choose(settings, 1002);
        window->removeSubView(view);
        view->release();
    }
    // The pool written out and read back in its file form, as the program does at its next start.
    FDefaultPool* pool = FDefaultPool::instance();
    auto* written = new FAttributes;
    ASSERT_TRUE(pool->storeAttributes(*written));
    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        ASSERT_TRUE(written->save(writer));
    }
    written->release();
    // Writing has left the stream at its end; without going back to the start the reader would
    // find nothing to load.
    stream.seek(0, FStreamer::kSeekSet);
    auto* read = new FAttributes;
    {
        CmBinaryArchive reader(&stream, false);
        ASSERT_TRUE(read->load(reader));
    }
    ASSERT_TRUE(pool->restoreAttributes(*read));
    read->release();

    // A new view, because settings restore their setup at a first attachment only. Order and
    // variant are stored side by side: while the variant is shown, the swapped items wait behind
    // it.
    UCustomView* again = viewOf("Bar");
    EXPECT_EQ(namesOf(*again->getSettings()),
              (Names{"ItemB", "ItemA", "ItemC", "ItemFixed", "ItemCond", "Missing"}));
    EXPECT_EQ(again->getSettings()->getCurrentVariant(), 0);
}

TEST_F(CustomViewTest, aRightClickOpensTheMenuOfTheInnermostCustomViewUnderThePointer) {
    struct Case {
        const char* what;
        int32 buttons;
        int32 modifiers;
        UPoint where;
        bool outerHidesA, innerShowsC;
        bool popped;
    };
    // The outer row: ItemA (0..40), then the holder (40..140) with the inner customisable view
    // of "Meters" (ItemA only, C hidden) at its top-left. The menu's choice is the entry "C" for
    // the inner view and "A" for the outer one (hiding A, which the outer row can spare); Alt with
    // Control and other buttons go to the plain mouse handling.
    const Case cases[] = {
        {"a right click on the inner view", 4, 0, UPoint(45, 5), false, true, true},
        {"a right click on the outer row", 4, 0, UPoint(10, 5), true, false, true},
        {"Alt and Control held", 4, IMainLoop::kAlt | IMainLoop::kControl, UPoint(45, 5), false, false,
         false},
        {"a left click", 1, 0, UPoint(45, 5), false, false, false},
    };
    for (const Case& c : cases) {
        FakePlatformMenus menus;
        // The fake menu picks the entry with this title if one pops up. The point decides which
        // view's menu that should be: x = 10 lies in ItemA and 45 in the holder.
        menus.popupChoice = c.where.x < 40 ? "A" : "C";
        UCustomView* outer = viewOf("Outer");
        ASSERT_EQ(outer->countSubViews(), 2) << c.what;
        UView* holder = outer->getSubViewAt(1);
        auto* inner =
            holder->countSubViews() > 0 ? dynamic_cast<UCustomView*>(holder->getSubViewAt(0)) : nullptr;
        ASSERT_NE(inner, nullptr) << c.what;
        UCustomViewSettings* innerSettings = inner->getSettings();
        // A reference of the test's own, because hiding A lays the outer row out again and the
        // inner view may not outlast that; from here on its settings are read and no longer the
        // view.
        innerSettings->addRef();
        // controller comes from the base fixture and scripts the mouse, while control is the one
        // the views talk to. The press goes to the outer view in each row, so it has to find the
        // inner one under the pointer itself.
        controller.setMouseEvent(c.where, static_cast<uint16>(c.buttons));
        controller.setModifiers(c.modifiers);
        outer->onMouseDown(c.where);
        // The modifiers and the mouse go back to neutral before the checks, so the next row does
        // not inherit them.
        controller.setModifiers(0);
        controller.setMouseEvent(UPoint(0, 0), 0);
        const Names log = menus.takeLog();
        EXPECT_EQ(std::count(log.begin(), log.end(), "popup") > 0, c.popped) << c.what;
        EXPECT_EQ(outer->getSettings()->getItem(0)->isHidden(), c.outerHidesA) << c.what;
        EXPECT_EQ(!innerSettings->getItem(1)->isHidden(), c.innerShowsC) << c.what;
        innerSettings->release();
        window->removeSubView(outer);
        outer->release();
        // The removal may have stored A as hidden or C as shown; the next row must start from the
        // skin's setup.
        clearSetups();
    }
}

namespace {

// The pool list the named settings keep their presets in, emptied again by the test.
struct SetupPresets {
    // The list belongs to the pool, not to this struct, and outlives the test. It is emptied at
    // both ends, since presets left by another test would shift the tags and counts expected here.
    explicit SetupPresets(const char16* name) : list(FPresetPool::instance()->getPresetList(name, 0)) {
        clear();
    }
    ~SetupPresets() { clear(); }
    SetupPresets(const SetupPresets&) = delete;
    SetupPresets& operator=(const SetupPresets&) = delete;
    void clear() {
        while (list->countPresets(false) > 0) list->removePreset(0);
    }
    FPresetList* list;
};

} // namespace

TEST_F(CustomViewTest, theMenuListsTheFirstStoredPresetsAndAppliesTheOneChosen) {
    SetupPresets presets(u"Bar");
    UCustomView* view = viewOf("Bar");
    UCustomViewSettings& settings = *view->getSettings();
    // A preset with C shown, then 29 more of the same setup, and one that is no attribute set.
    choose(settings, 3);
    ASSERT_FALSE(settings.getItem(2)->isHidden());
    // The names run on from "Setup A", one character per preset, so no two are alike. The -1 adds
    // at the end, while the 0 given for "Odd" further down puts that one at the front, which makes
    // it the first preset in the menu.
    for (int32 k = 0; k < 30; k++) {
        const std::u16string name = u"Setup " + std::u16string(1, static_cast<char16>(u'A' + k));
        presets.list->addPreset(settings.createAttributes(), name.c_str(), true, -1);
    }
    presets.list->addPreset(new CmString(u"not a setup"), u"Odd", true, 0);
    choose(settings, 3);
    ASSERT_TRUE(settings.getItem(2)->isHidden());

    UMenu* menu = settings.buildMenu();
    const Names entries = entriesOf(*menu);
    menu->release();
    std::vector<int32> presetTags;
    // Separators have no colon and are passed over. stoi stops at the first character that is no
    // digit, so a ":checked" behind the tag does not disturb it.
    for (const std::string& entry : entries)
        if (const size_t colon = entry.find(':'); colon != std::string::npos) {
            const int32 tag = std::stoi(entry.substr(colon + 1));
            if (tag >= UCustomViewSettings::kFirstPresetTag && tag < UCustomViewSettings::kSetupTag)
                presetTags.push_back(tag);
        }
    // 31 presets are stored and 21 offered: 2002 to 2022 are the tags free between "Default",
    // 2001, and "Setup...", 2023.
    ASSERT_EQ(presetTags.size(), static_cast<size_t>(UCustomViewSettings::kMaxPresets)) << "the first 21";
    EXPECT_EQ(presetTags.front(), UCustomViewSettings::kFirstPresetTag);
    EXPECT_EQ(presetTags.back(), UCustomViewSettings::kFirstPresetTag + 20);
    // Counted from the end: two entries for the separator and "Setup...", then the 21 presets, and
    // one more step back is the separator in front of them.
    EXPECT_EQ(entries[entries.size() - 2 - presetTags.size() - 1], "-") << "after a separator, before Setup";
    EXPECT_EQ(entries[entries.size() - 2 - presetTags.size()], "Odd:2002");

    choose(settings, UCustomViewSettings::kFirstPresetTag);
    EXPECT_TRUE(settings.getItem(2)->isHidden()) << "a preset that is no attribute set is not applied";
    choose(settings, UCustomViewSettings::kFirstPresetTag + 1);
    EXPECT_FALSE(settings.getItem(2)->isHidden()) << "the chosen setup is applied";
    EXPECT_EQ(layoutOf(view).size(), 5u) << "and the view follows";

    // Settings without a name list no presets.
    auto* unnamed = new UCustomViewSettings;
    EXPECT_EQ(unnamed->presetList(), nullptr);
    unnamed->release();
}

TEST_F(CustomViewTest, theSetupDialogStoresAndRecallsPresetsOfTheSettings) {
    SetupPresets presets(u"Bar");
    UCustomView* view = viewOf("Bar");
    UCustomViewSettings& settings = *view->getSettings();
    SetupDialog dialog(&settings);
    FUnknown* object = dialog.controller->getObject(UCustomViewSetupController::kPresetName);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(dialog.controller->getObject(UCustomViewSetupController::kPresetName), object) << "made once";
    UPresetController* presetController = dialog.controller->getPresetController();
    ASSERT_NE(presetController, nullptr);
    UPresetListValue* value = presetController->getValue();
    EXPECT_EQ(value->getList(), presets.list) << "the pool list of the settings' name";

    choose(settings, 3); // C shown
    {
        // Answers the question for the preset's name and must therefore exist while the next line
        // sets off the storing.
        ScriptedNames names({u"With C"});
        presetController->findValue(UPresetController::kStorePresetName)->plugSetValueEdited(1);
    }
    ASSERT_EQ(presets.list->countPresets(false), 1);
    EXPECT_EQ(utf8(String(presets.list->getPresetName(0))), "With C");
    EXPECT_TRUE(presets.list->getPresetObject(0)->isTypeOf("FAttributes"));

    choose(settings, 3); // C hidden again
    ASSERT_TRUE(settings.getItem(2)->isHidden());
    // Going over -1 makes the 0 a change in any case; storing may have left the value at 0
    // already, and then nothing might be recalled.
    value->setValue(-1);
    value->setValue(0);
    EXPECT_FALSE(settings.getItem(2)->isHidden()) << "the stored setup is back";
    EXPECT_EQ(dialog.hiddenTitles(), Names{}) << "and the dialog's lists follow";
}
