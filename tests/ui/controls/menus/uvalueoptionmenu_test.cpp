// The option menu of a value's choices: one entry per state of the range with the value's text
// for it (bounded), a menu value's leaves with their separators, the current state marked, and a
// choice made the value's state as a user edit.
#include "sequencer/ui/controls/menus/uvalueoptionmenu.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/values/controllers/fcontroller.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/values/menus/umenuvalue.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/values/ustringlistvalue.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

// Records the states its value reports as edits.
class OptionMenuEditListener : public FController {
public:
    // The state is read from the sender while the message is being handled. The cast needs the
    // sender of a kChanged message to be a value, so attach this listener to values only.
    void notify(CmObject* sender, int32 message) override {
        if (message == UValue::kChanged) edits.push_back(static_cast<UValue*>(sender)->getValue());
    }
    std::vector<int32> edits;
};

// Writes a separator as "-", so that one comparison covers titles, order and the places of the
// separators.
std::vector<std::string> titlesOf(const UMenu& menu) {
    std::vector<std::string> titles;
    for (int32 i = 0; i < menu.countItems(); ++i)
        titles.push_back(menu.getItem(i)->isSeparator() ? "-" : utf8(menu.getItem(i)->getTitle()));
    return titles;
}

// The caller releases the control, and after it the value it was made for.
UValueOptionMenu* optionMenuOf(UValue* value) {
    return new UValueOptionMenu(URect(FRect(0, 0, 120, 20)), 0, value, u"samplerate", 0);
}

} // namespace

TEST(ValueOptionMenu, offersEveryStateOfAStringListWithItsTextAndTheCurrentOneMarked) {
    // The null ends the list, so there are three states, 0 to 2.
    const char16* texts[] = {u"44.1 kHz", u"48 kHz", u"96 kHz", nullptr};
    auto* rate = new UStringListValue(texts);
    rate->setValue(1);
    UValueOptionMenu* control = optionMenuOf(rate);
    UMenuItem* current = nullptr;
    // The returned menu belongs to the caller. The current entry is handed back through the
    // argument and is one of that menu's own, so it may be used only until the menu is released.
    UMenu* choices = control->makeChoices(current);
    EXPECT_EQ(titlesOf(*choices), (std::vector<std::string>{"44.1 kHz", "48 kHz", "96 kHz"}));
    for (int32 i = 0; i < choices->countItems(); ++i) EXPECT_EQ(choices->getItem(i)->getTag(), i);
    EXPECT_EQ(current, choices->getItem(1));
    EXPECT_EQ(rate->getValue(), 1) << "asking the texts leaves the value as it was";
    choices->release();
    control->release();
    rate->release();
}

TEST(ValueOptionMenu, boundsTheEntriesOfAWideRangeAndNumbersThemByTheirStates) {
    struct Case {
        const char* name;
        int32 min;
        int32 max;
        int32 count;
        int32 firstTag;
    };
    // A range has max - min + 1 states: -2 to 2 gives 5. For the whole int32 range that number
    // does not fit an int32, so the entries stop at kMaxChoices, counted from the minimum. The
    // last case has to stop at INT_MAX without stepping past it.
    const Case cases[] = {
        {"a small range", -2, 2, 5, -2},
        {"one state", 3, 3, 1, 3},
        {"the whole int32 range", INT_MIN, INT_MAX, UValueOptionMenu::kMaxChoices, INT_MIN},
        {"a range ending at the top", INT_MAX - 1, INT_MAX, 2, INT_MAX - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* value = new UIntValue(c.min, c.max);
        UValueOptionMenu* control = optionMenuOf(value);
        UMenuItem* current = nullptr;
        UMenu* choices = control->makeChoices(current);
        ASSERT_EQ(choices->countItems(), c.count);
        EXPECT_EQ(choices->getItem(0)->getTag(), c.firstTag);
        // Added in 64 bits because the sum passes the int32 limit on the way: INT_MAX - 1 plus 2
        // is too large before the 1 is taken off again.
        EXPECT_EQ(choices->getItem(c.count - 1)->getTag(), int32(int64(c.firstTag) + c.count - 1));
        choices->release();
        control->release();
        value->release();
    }
}

TEST(ValueOptionMenu, aMenuValueOffersItsLeavesWithTheirSeparators) {
    auto* menu = new UMenu;
    menu->addItem(String("Linear"), 10, nullptr);
    menu->addItem(String(UMenuItem::kSeparatorTitle), 0, nullptr);
    menu->addItem(String("-3 dB"), 30, nullptr);
    auto* law = new UMenuValue(menu, UMenuValue::kTagMode);
    menu->release();
    // In tag mode the state is the tag 30, not the entry's position 2.
    law->setValue(30);
    UValueOptionMenu* control = optionMenuOf(law);
    UMenuItem* current = nullptr;
    UMenu* choices = control->makeChoices(current);
    EXPECT_EQ(titlesOf(*choices), (std::vector<std::string>{"Linear", "-", "-3 dB"}));
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->getTag(), 30) << "tag mode: the entries are the leaves' tags";
    EXPECT_FALSE(control->applyChoice(choices->getItem(1))) << "a separator is no choice";
    // The refused separator must not have changed anything, and the next choice moves the value
    // from 30 to Linear's tag, 10.
    EXPECT_TRUE(control->applyChoice(choices->getItem(0)));
    EXPECT_EQ(law->getValue(), 10);
    choices->release();
    control->release();
    law->release();
}

TEST(ValueOptionMenu, aChoiceBecomesTheValuesStateAsAUserEdit) {
    const char16* texts[] = {u"WAV", u"AIFF", u"Broadcast Wave", nullptr};
    auto* type = new UStringListValue(texts);
    // Attached before the choice is made, since it records edits only as they are reported.
    auto* listener = new OptionMenuEditListener;
    type->setController(listener, 3, false);
    UValueOptionMenu* control = optionMenuOf(type);
    UMenuItem* current = nullptr;
    UMenu* choices = control->makeChoices(current);
    EXPECT_TRUE(control->applyChoice(choices->getItem(2)));
    EXPECT_EQ(type->getValue(), 2);
    // Exactly one element: the choice is reported once, and building the entries beforehand
    // reported nothing.
    EXPECT_EQ(listener->edits, (std::vector<int32>{2})) << "the value's controller hears of the edit";
    EXPECT_FALSE(control->applyChoice(nullptr)) << "a cancel changes nothing";
    EXPECT_EQ(type->getValue(), 2);
    choices->release();
    control->release();
    // Takes the listener off the value before either is released, so the value does not go away
    // with a controller still set.
    type->setController(nullptr, 0, false);
    type->release();
    listener->release();
}
