/*
 * Drives a menu value, an integer whose choices are the leaves of a menu, through its two ways of
 * counting: by position in the menu or by the tag of each entry. The tests build small menus, hand
 * them to a value and then step it, set its text or open its popup, comparing the resulting
 * number, range and shown text. Most of them release their own reference to a menu right after
 * handing it over, so the value has to keep it alive. Recording controllers and dependents show
 * which actions count as edits or changes. The last tests repeat the checks on nested submenus,
 * where duplicate and zero tags make the lookup ambiguous.
 */
#include "sequencer/ui/values/menus/umenuvalue.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/values/uvalueproxy.h"
#include "tests/support/text.h"
#include "tests/support/ui/valuetest.h"
#include "tests/support/ui/valuetext.h"

#include <gtest/gtest.h>

#include <climits>
#include <tuple>

namespace {

// A menu "A", separator, "B" with tags 10, 0, 20.
UMenu* makeSeparatedMenu() {
    // The caller owns the returned reference and releases it once a value holds the menu. By
    // position the leaves are A 0, separator 1 and B 2, so index and tag differ for every entry.
    auto* menu = new UMenu;
    menu->addItem(String("A"), 10, nullptr);
    menu->addItem(String(UMenuItem::kSeparatorTitle), 0, nullptr);
    menu->addItem(String("B"), 20, nullptr);
    return menu;
}

// Answers "MenuCanSelect" with 1 for the tags it allows.
class SelectTarget : public CmObject {
public:
    // Answers 0 to other messages as well, so an entry is selectable only if its tag equals the
    // one allowed number.
    int32 handleMessage(FMessage* message) override {
        if (!message->isMessage(UMenuItem::kCanSelectMessage)) return 0;
        return message->getInt(UMenuItem::kTagAttribute) == allowed ? 1 : 0;
    }
    int32 allowed = 0;
};

// Adds an entry to the value's menu at each popup message, as a controller filling the menu on
// demand does.
class FillingController : public EditRecorder {
public:
    int32 handleMessage(FMessage* message) override {
        // The base class records the message first, so the journal keeps the order in which the
        // popup messages arrive.
        EditRecorder::handleMessage(message);
        // The value to fill is taken from the message itself. Both messages add an entry, so one
        // complete popup leaves two entries "Late" behind.
        if (message->isMessage("MenuValueBeforePopup") || message->isMessage("MenuValueAfterPopup"))
            static_cast<UMenuValue*>(message->getObject(UValue::kValueAttribute))
                ->getMenu()
                ->addItem(String("Late"), 7, nullptr);
        return 1;
    }
};

} // namespace

using UMenuValueTest = ValueTest;

// Submenus are entered where they stand, which gives the order A 0, separator 1, C 2, D 3, B 4.
TEST_F(UMenuValueTest, leavesAreNumberedDepthFirstThroughSubmenus) {
    UMenu menu;
    menu.addItem(String("A"), 1, nullptr);
    menu.addItem(String(UMenuItem::kSeparatorTitle), 0, nullptr);
    // The submenu gets no release here, unlike a menu that is handed to a UMenuValue.
    auto* sub = new UMenu(String("Sub"));
    sub->addItem(String("C"), 3, nullptr);
    sub->addItem(String("D"), 4, nullptr);
    menu.addItem(sub);
    UMenuItem* last = menu.addItem(String("B"), 2, nullptr);

    EXPECT_EQ(menu.countLeaves(), 5) << "separators count, the submenu's holder does not";
    const char* titles[] = {"A", "~-~", "C", "D", "B"};
    for (int32 i = 0; i < 5; i++) EXPECT_EQ(utf8(menu.getLeaf(i)->getTitle()), titles[i]) << i;
    // An index past either end gives null, so callers have to check the result before they use it.
    EXPECT_EQ(menu.getLeaf(5), nullptr);
    EXPECT_EQ(menu.getLeaf(-1), nullptr);
    EXPECT_EQ(menu.getLeafIndex(last), 4);
    EXPECT_EQ(menu.getLeafIndex(sub->getItem(1)), 3);
    // A menu is a holder and no leaf, so asking for its own index gives -1 and not 0.
    EXPECT_EQ(menu.getLeafIndex(&menu), -1);

    menu.removeAllItems();
    EXPECT_EQ(menu.countItems(), 0);
    EXPECT_EQ(menu.countLeaves(), 0);
}

TEST_F(UMenuValueTest, indexModeShowsStepsAndParsesTheLeaves) {
    UMenu* menu = makeSeparatedMenu();
    UMenuValue value(menu, 0);
    // From here on the menu lives through the value's reference, which the later getMenu() calls
    // depend on.
    menu->release();
    EditRecorder edits;
    value.setController(&edits, 5, false);
    EXPECT_EQ(value.getMin(), 0);
    EXPECT_EQ(value.getMax(), 2);
    EXPECT_TRUE(value.getMenu()->getFlags() & UMenuItem::kItemNoMnemonic) << "option menus show no mnemonics";

    struct Case {
        // The text names the case in the failure trace.
        const char* what;
        int32 start;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*act)(UMenuValue&);
        int32 expected;
        // True if the action must leave exactly one entry in the controller's journal; an action
        // that changes nothing must leave none.
        bool edited;
    };
    const Case cases[] = {
        {"increment skips the separator", 0, [](UMenuValue& v) { v.increment(); }, 2, true},
        {"increment at the last entry", 2, [](UMenuValue& v) { v.increment(); }, 2, false},
        {"decrement skips the separator", 2, [](UMenuValue& v) { v.decrement(); }, 0, true},
        {"decrement at the first entry", 0, [](UMenuValue& v) { v.decrement(); }, 0, false},
        {"a matching text", 0, [](UMenuValue& v) { v.getPlug()->setText(u"B"); }, 2, true},
        {"text is case-sensitive", 0, [](UMenuValue& v) { v.getPlug()->setText(u"b"); }, 0, false},
        {"a text of no entry", 2, [](UMenuValue& v) { v.getPlug()->setText(u"Z"); }, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        value.setValue(c.start);
        // Cleared after the start value is set, so that the journal holds what the action alone
        // causes.
        edits.journal.clear();
        c.act(value);
        EXPECT_EQ(value.getValue(), c.expected);
        EXPECT_EQ(edits.journal.size(), c.edited ? 1u : 0u);
    }

    value.setValue(0);
    EXPECT_EQ(valueUtf8(value), "A");
    // Stepping passes over index 1, but setValue accepts it. The number stays on the separator and
    // the text falls back to " - ".
    value.setValue(1);
    EXPECT_EQ(valueUtf8(value), " - ") << "a separator is no choice";

    // The range follows a new menu; a value above the new maximum stays.
    value.setValue(2);
    // One leaf gives the range 0 to 0. The old value 2 is neither lowered nor matched to a leaf,
    // so its text becomes " - ".
    auto* shorter = new UMenu;
    shorter->addItem(String("Only"), 0, nullptr);
    value.setMenu(shorter);
    shorter->release();
    EXPECT_EQ(value.getMax(), 0);
    EXPECT_EQ(value.getValue(), 2);
    EXPECT_EQ(valueUtf8(value), " - ");

    value.setMenu(nullptr);
    ASSERT_NE(value.getMenu(), nullptr) << "null makes an empty menu";
    EXPECT_EQ(value.getMin(), 0);
    // The maximum is the number of leaves less one, so an empty menu gives 0 - 1 = -1, a maximum
    // below the minimum.
    EXPECT_EQ(value.getMax(), -1);
    EXPECT_EQ(valueUtf8(value), " - ");
    edits.journal.clear();
    // The title existed in the previous menu. With no leaves left nothing matches, and the
    // controller hears of no edit.
    value.getPlug()->setText(u"Only");
    EXPECT_TRUE(edits.journal.empty());
}

// In tag mode the leaves in menu order carry 10, 15, 30 and 20, deliberately not sorted, so that
// steps by menu order differ from steps by size.
TEST_F(UMenuValueTest, tagModeTakesAnyTagAndStepsByTheEntries) {
    auto* menu = new UMenu;
    menu->addItem(String("Ten"), 10, nullptr);
    menu->addItem(String(UMenuItem::kSeparatorTitle), 15, nullptr);
    auto* sub = new UMenu(String("More"));
    sub->addItem(String("Thirty"), 30, nullptr);
    menu->addItem(sub);
    menu->addItem(String("Twenty"), 20, nullptr);
    UMenuValue value(menu, UMenuValue::kTagMode);
    menu->release();
    EXPECT_TRUE(value.isTagMode());
    EXPECT_EQ(value.getMin(), 10) << "the submenu's holder tag 99 is no leaf";
    // The highest tag belongs to a leaf inside the submenu, so the range has to be taken over
    // nested leaves too and not from the last entry.
    EXPECT_EQ(value.getMax(), 30);

    value.setValue(25);
    EXPECT_EQ(value.getValue(), 25) << "no limiting in tag mode";
    EXPECT_EQ(valueUtf8(value), " - ");
    // A step starts from the leaf that has the current tag. 25 lies between 10 and 30 but belongs
    // to no leaf, so there is nowhere to step from.
    value.increment();
    EXPECT_EQ(value.getValue(), 25) << "a value of no entry does not step";

    value.setValue(30);
    EXPECT_EQ(valueUtf8(value), "Thirty") << "entries of submenus are found by tag";
    // The leaf after "Thirty" is "Twenty", so an increment takes the value from 30 down to 20. The
    // next one finds no further leaf and leaves it there.
    value.increment();
    EXPECT_EQ(value.getValue(), 20);
    value.increment();
    EXPECT_EQ(value.getValue(), 20);
    value.setValue(10);
    value.increment();
    EXPECT_EQ(value.getValue(), 30) << "the separator tagged 15 is skipped";
    value.getPlug()->setText(u"Ten");
    EXPECT_EQ(value.getValue(), 10);

    // Without leaves tag mode gives 0 to 0, where index mode gives 0 to -1.
    UMenuValue empty(nullptr, UMenuValue::kTagMode);
    EXPECT_EQ(empty.getMin(), 0);
    EXPECT_EQ(empty.getMax(), 0);

    // The interface part and the copy, which shares the menu.
    void* part = nullptr;
    // A successful query adds a reference, which the release of menuValue below gives back.
    ASSERT_EQ(value.queryInterface(IMenuValue::iid, &part), kResultOk);
    auto* menuValue = static_cast<IMenuValue*>(part);
    EXPECT_TRUE(menuValue->isTagMode());
    EXPECT_EQ(castToCmObject(menuValue->getMenu()), value.getMenu());
    // The interface works on the same object, so the switch shows on the value at once. Tag mode
    // is set again before the clone, which has to copy it.
    menuValue->setTagMode(false);
    EXPECT_FALSE(value.isTagMode());
    menuValue->setTagMode(true);
    menuValue->release();
    auto* copy = static_cast<UMenuValue*>(value.clone());
    EXPECT_EQ(copy->getMenu(), value.getMenu());
    EXPECT_EQ(copy->getValue(), 10);
    EXPECT_TRUE(copy->isTagMode());
    copy->release();
    EXPECT_EQ(valueUtf8(value), "Ten") << "the copy's release leaves the shared menu";

    // Counted by index again: a value below the first leaf is raised to it when the range is
    // taken again, one above the last stays (the menu may be filled before it pops up).
    auto* signedMenu = new UMenu;
    // Tag -5 lies below every possible index, which makes it the case that updateRange has to
    // raise.
    signedMenu->addItem(String("Minus"), -5, nullptr);
    signedMenu->addItem(String("Zero"), 0, nullptr);
    UMenuValue switched(signedMenu, UMenuValue::kTagMode);
    signedMenu->release();
    // By index the two leaves span 0 to 1. So -5 is raised to 0, which is "Minus", while 40 stays
    // above the range and shows " - ".
    for (const auto& [tag, afterRange, text] : {std::tuple{-5, 0, "Minus"}, std::tuple{40, 40, " - "}}) {
        SCOPED_TRACE(tag);
        // The second round starts in index mode, left over from the first, so tag mode is set
        // again before the tag.
        switched.setTagMode(true);
        switched.setValue(tag);
        switched.setTagMode(false);
        EXPECT_EQ(switched.getValue(), tag) << "the switch itself recomputes nothing";
        switched.updateRange();
        EXPECT_EQ(switched.getValue(), afterRange);
        EXPECT_EQ(valueUtf8(switched), text);
    }

    FUnknown* made = ClassFactory::instance()->createInstance("UMenuValue");
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(castToCmObject(made)->isTypeOf("UIntValue"));
    made->release();
}

TEST_F(UMenuValueTest, thePopupAsksTheControllerAndRefreshesTheEntries) {
    FillingController filler;
    // The null menu becomes an empty one, which the controller then fills through getMenu().
    UMenuValue value(nullptr, UMenuValue::kPopupMessages);
    value.setController(&filler, 1, false);
    {
        // The scope sends the first message when it is made and the second when it ends, which is
        // why the inner block is needed.
        UMenuValue::PopupScope scope(&value);
        EXPECT_EQ(filler.journal, (std::vector<std::string>{"MenuValueBeforePopup"}));
        EXPECT_EQ(filler.messageValue, &value);
        EXPECT_EQ(value.getMax(), 0) << "the range follows what the controller added";
    }
    EXPECT_EQ(filler.journal.back(), "MenuValueAfterPopup");
    // The second message added another entry, and the range was taken again: two leaves, so the
    // maximum is 1.
    EXPECT_EQ(value.getMax(), 1);
    // A scope over no value has to do nothing, both here and when it ends with the test.
    UMenuValue::PopupScope nothing(nullptr);

    // Without the flag the controller hears nothing.
    EditRecorder quiet;
    UMenuValue silent;
    silent.setController(&quiet, 1, false);
    silent.beforePopup();
    silent.afterPopup();
    EXPECT_TRUE(quiet.journal.empty());

    SelectTarget target;
    target.allowed = 2;
    auto* menu = new UMenu;
    menu->addItem(String("One"), 1, &target);
    // The entries start out opposite to what the target answers: "One" enabled and "Two" disabled.
    // The refresh therefore has to change both of them.
    menu->addItem(String("Two"), 2, &target)->setEnabled(false);
    UMenuValue refreshing(menu, UMenuValue::kRefreshBeforePopup);
    menu->release();
    refreshing.beforePopup();
    // The menu pointer is still valid after its release because the value holds a reference.
    EXPECT_FALSE(menu->getItem(0)->isEnabled());
    EXPECT_TRUE(menu->getItem(1)->isEnabled());
    EXPECT_TRUE(menu->isEnabled());
}

TEST_F(UMenuValueTest, makeMenuBuildsOneEntryPerIntegerOrHandsOutTheMenuValuesMenu) {
    EXPECT_EQ(UMenuValue::makeMenu(nullptr, nullptr, 0, false), nullptr);

    UIntValue plain(0, 3);
    plain.setValue(1);
    ChangeRecorder changes;
    plain.addDependent(&changes);
    deliver();
    // The change made by setValue(1) is delivered and dropped first, so that later messages could
    // only come from building the menu.
    changes.messages.clear();
    CmObject target;
    // The range 0 to 3 gives four entries whose title and tag are both the integer. The entry of
    // the current value 1 gets the check mark, and the 2 passed here puts the column break before
    // entry 2.
    UMenu* built = UMenuValue::makeMenu(&plain, &target, 2, false);
    ASSERT_NE(built, nullptr);
    ASSERT_EQ(built->countItems(), 4);
    for (int32 i = 0; i < 4; i++) {
        SCOPED_TRACE(i);
        UMenuItem* item = built->getItem(i);
        EXPECT_EQ(utf8(item->getTitle()), std::to_string(i));
        EXPECT_EQ(item->getTag(), i);
        EXPECT_EQ(item->getTarget(), &target);
        EXPECT_EQ((item->getFlags() & UMenuItem::kItemChecked) != 0, i == 1);
        EXPECT_EQ((item->getFlags() & UMenuItem::kItemColumnBreak) != 0, i == 2);
    }
    EXPECT_TRUE(built->getFlags() & UMenuItem::kItemNoMnemonic);
    EXPECT_FALSE(built->getFlags() & UMenuItem::kItemColumnBreak);
    built->release();
    // Delivered again before the check, so that a change message still waiting would be seen.
    deliver();
    EXPECT_EQ(plain.getValue(), 1);
    EXPECT_TRUE(changes.messages.empty()) << "building the menu is not a change of the value";
    // Building must not leave notification switched off, or later changes of the value would go
    // unheard.
    EXPECT_FALSE(plain.hasFlag(UValue::kNotifyOff));
    // The recorder is destroyed before the value, so it is taken off the list of dependents first.
    plain.removeDependent(&changes);

    // With the last argument true the column break sits on the menu itself, and the entries carry
    // neither a break nor a check mark.
    UMenu* native = UMenuValue::makeMenu(&plain, nullptr, 1, true);
    EXPECT_TRUE(native->getFlags() & UMenuItem::kItemColumnBreak) << "one column: the native menu breaks it";
    for (int32 i = 0; i < native->countItems(); i++)
        EXPECT_FALSE(native->getItem(i)->getFlags() &
                     (UMenuItem::kItemChecked | UMenuItem::kItemColumnBreak));
    native->release();

    // A range that ends at the int32 limit ends too.
    UIntValue top(INT32_MAX - 1, INT32_MAX);
    // An int32 counter cannot go past the maximum, so a loop that ran until it exceeded INT32_MAX
    // would not end. Exactly two entries are expected.
    UMenu* topMenu = UMenuValue::makeMenu(&top, nullptr, 0, false);
    EXPECT_EQ(topMenu->countItems(), 2);
    topMenu->release();

    // A proxy of a menu value hands out the target's menu, with one check mark.
    UMenu* menu = makeSeparatedMenu();
    auto* chooser = new UMenuValue(menu, UMenuValue::kTagMode);
    menu->release();
    chooser->setValue(10);
    UValueProxy proxy(chooser);
    UMenu* first = UMenuValue::makeMenu(&proxy, nullptr, 0, false);
    // No new menu is built here, but the result still carries a reference for the caller, released
    // below as for a built menu.
    EXPECT_EQ(first, chooser->getMenu());
    EXPECT_TRUE(first->getItem(0)->getFlags() & UMenuItem::kItemChecked);
    first->release();
    chooser->setValue(20);
    // The same menu is handed out again, so its check mark has to move from entry 0 to entry 2.
    // Entry 1 is the separator.
    UMenu* second = UMenuValue::makeMenu(chooser, nullptr, 0, false);
    EXPECT_FALSE(second->getItem(0)->getFlags() & UMenuItem::kItemChecked) << "no check left from before";
    EXPECT_TRUE(second->getItem(2)->getFlags() & UMenuItem::kItemChecked);
    second->release();
    // The lookup goes through the proxy to its target; a plain integer value gives null.
    EXPECT_EQ(UMenuValue::asMenuValue(&proxy), chooser);
    EXPECT_EQ(UMenuValue::asMenuValue(&plain), nullptr);
    // The proxy lets go of its target before the test gives up its own reference to it.
    proxy.setTarget(nullptr);
    chooser->release();
}

namespace {

// "A" 1, "Sub" [ "C" 3, "Inner" [ "D" 4 ], separator 9, "Empty" [ ] ], "B" 2, "Dup" [ "Z" 2 ]:
// the leaves are A 0, C 1, D 2, separator 3, B 4, Z 5; the menus themselves carry tag 0.
UMenu* makeNestedMenu() {
    auto* menu = new UMenu;
    menu->addItem(String("A"), 1, nullptr);
    auto* sub = new UMenu(String("Sub"));
    sub->addItem(String("C"), 3, nullptr);
    auto* inner = new UMenu(String("Inner"));
    inner->addItem(String("D"), 4, nullptr);
    // Inserting at -1 appends, which the leaf order listed above relies on.
    sub->insertItem(inner, -1);
    sub->addItem(String(UMenuItem::kSeparatorTitle), 9, nullptr);
    sub->insertItem(new UMenu(String("Empty")), -1);
    menu->insertItem(sub, -1);
    menu->addItem(String("B"), 2, nullptr);
    // "Z" repeats the tag of "B", so a lookup by tag has to choose between a leaf of the menu
    // itself and one in a submenu.
    auto* dup = new UMenu(String("Dup"));
    dup->addItem(String("Z"), 2, nullptr);
    menu->insertItem(dup, -1);
    return menu;
}

} // namespace

TEST_F(UMenuValueTest, nestedSubmenusInBothCountingModes) {
    struct Case {
        const char* what;
        bool tagMode;
        int32 start;
        const char* text;
        int32 afterIncrement; // the value after one increment from start
        int32 afterDecrement;
    };
    // In tag mode the leaves read 1, 3, 4, 9, 2, 2. From 4 an increment skips the separator 9 and
    // reaches 2. From 2 the next leaf is "Z" with the same tag, so the number stays 2, while a
    // decrement skips 9 again and gives 4. A step may start on the separator, but not on 7 or 0,
    // which no leaf has.
    const Case cases[] = {
        {"index: first leaf", false, 0, "A", 1, 0},
        {"index: into the nested submenu", false, 1, "C", 2, 0},
        {"index: the innermost leaf", false, 2, "D", 4, 1},
        {"index: a separator shows no choice", false, 3, " - ", 4, 2},
        {"index: the last leaf", false, 5, "Z", 5, 4},
        {"tag: a top-level entry", true, 1, "A", 3, 1},
        {"tag: a nested entry", true, 4, "D", 2, 3},
        {"tag: the menu's own entry wins over the submenu's", true, 2, "B", 2, 4},
        {"tag: a separator's tag is no choice", true, 9, " - ", 2, 4},
        {"tag: no entry has the tag", true, 7, " - ", 7, 7},
        {"tag: the submenus' tag 0 is no choice", true, 0, " - ", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UMenu* menu = makeNestedMenu();
        UMenuValue value(menu, c.tagMode ? UMenuValue::kTagMode : 0);
        menu->release();
        value.setValue(c.start);
        EXPECT_EQ(valueUtf8(value), c.text);
        value.increment();
        EXPECT_EQ(value.getValue(), c.afterIncrement);
        // Set back to the start, since the increment may have moved the value.
        value.setValue(c.start);
        value.decrement();
        EXPECT_EQ(value.getValue(), c.afterDecrement);
    }

    UMenu* menu = makeNestedMenu();
    // Both values share one menu and differ only in how they count its leaves.
    UMenuValue byIndex(menu, 0);
    UMenuValue byTag(menu, UMenuValue::kTagMode);
    menu->release();
    EXPECT_EQ(byIndex.getMin(), 0);
    EXPECT_EQ(byIndex.getMax(), 5) << "the submenus count their leaves, not themselves";
    // The empty submenu met during the scan adds nothing: it does not pull the range to 0.
    EXPECT_EQ(byTag.getMin(), 1);
    // The highest tag is the separator's: separators take part in the range although they cannot
    // be chosen.
    EXPECT_EQ(byTag.getMax(), 9);
    byTag.getPlug()->setText(u"Z");
    EXPECT_EQ(byTag.getValue(), 2) << "setText takes the first leaf with the title, by its tag";
    // By index "Z" has a number of its own, 5, whereas by tag it shares 2 with "B".
    byIndex.getPlug()->setText(u"Z");
    EXPECT_EQ(byIndex.getValue(), 5);
}

TEST_F(UMenuValueTest, aSubmenuWithTagZeroIsNoChoiceWhileALeafHasTheTag) {
    // "Sub" [ "Zero" 0 ], as an option menu of groups whose first choice is tagged 0.
    auto* menu = new UMenu;
    auto* sub = new UMenu(String("Sub"));
    // The holder "Sub" has the same tag 0 as this leaf and comes first in the menu, so a lookup
    // that took the first entry with the tag would show "Sub".
    sub->addItem(String("Zero"), 0, nullptr);
    sub->addItem(String("One"), 1, nullptr);
    menu->insertItem(sub, -1);
    UMenuValue value(menu, UMenuValue::kTagMode);
    menu->release();
    value.setValue(0);
    EXPECT_EQ(valueUtf8(value), "Zero") << "not the title of the submenu";
    value.increment();
    EXPECT_EQ(value.getValue(), 1);
    // Stepping back has to find tag 0 at the leaf again and not stop at the holder.
    value.decrement();
    EXPECT_EQ(value.getValue(), 0);
}
