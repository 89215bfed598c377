// Colour set popups: the colour they answer for an index, the swatch strip's entries, geometry and
// choice, and when the popup opens its strip.
#include "sequencer/ui/controls/colors/ucolorsetpopup.h"

#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/graphics/colors/ucolorset.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/window/popups/upopupwindow.h"
#include "tests/support/ui/fakeeventhandler.h"
#include "tests/support/ui/uwindowfixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace {

// The caller owns the returned set and has to release it. The order matters to the tests below:
// index 0 is red, 1 is green and 2 is blue.
UColorSet* threeColours() {
    auto* set = new UColorSet(u"Events");
    set->addColor(u"Red", UColor(0xFFFF0000u));
    set->addColor(u"Green", UColor(0xFF00FF00u));
    set->addColor(u"Blue", UColor(0xFF0000FFu));
    return set;
}

// The platform's dispatch step, in which the test plays the user of a running popup.
class StripUser : public FakeEventHandler {
public:
    // The callback runs before the count is checked, so the 1001st step still does its work and
    // then aborts. The count is not reset between popups, so it covers all those run within one
    // test.
    void waitAndDispatch() override {
        if (onDispatch) onDispatch();
        // Guards a loop that would never end.
        if (++dispatched > 1000) std::abort();
    }
    std::function<void()> onDispatch;
    int dispatched = 0;
};

class ColorSetPopups : public WindowTest {
protected:
    // Closes a running popup at once unless a test says otherwise.
    void SetUp() override {
        WindowTest::SetUp();
        // A step that finds no running popup does nothing, because there is nothing to close.
        user.onDispatch = [] {
            if (UPopupWindow* running = UPopupWindow::getRunningPopup()) running->close();
        };
    }
    StripUser user;
};

} // namespace

TEST_F(ColorSetPopups, thePopupAnswersTheSetsColourOrItsOwn) {
    UColorSet* set = threeColours();
    // The range -1 to 2 matches the set: 0 to 2 are its three colours, and -1 means the popup's
    // own colour.
    auto* value = new UIntValue(-1, 2);
    auto* popup = new UColorSetPopup(set, URect(FRect(0, 0, 30, 20)), 0, value);
    // The style passed in is 0, so the popup adds these bits itself. Masking and comparing with
    // the whole mask requires all of them, not just one.
    EXPECT_EQ((popup->getStyle() & UColorSetPopup::kPopupBits), UColorSetPopup::kPopupBits);
    EXPECT_EQ(popup->getIndex(), -1);
    EXPECT_EQ(popup->getColor().getARGB(), UColor(7).getARGB()) << "palette colour 7 at first";
    popup->setIndex(1);
    EXPECT_EQ(popup->getColor().getARGB(), 0xFF00FF00u);
    // Setting an own colour also drops the index to -1. Otherwise green, at index 1, would still
    // be the answer.
    popup->setOwnColor(UColor(0xFF123456u));
    EXPECT_EQ(popup->getIndex(), -1);
    EXPECT_EQ(popup->getColor().getARGB(), 0xFF123456u);
    // The detour through 2 makes the step back to -1 a real change. The own colour 0xFF123456 set
    // above must not come back with it.
    popup->setIndex(2);
    popup->setIndex(-1);
    EXPECT_EQ(popup->getColor().getARGB(), UColor(7).getARGB()) << "setIndex resets the own colour";
    EXPECT_EQ(popup->colorOfValue(0).getARGB(), 0xFFFF0000u);
    popup->release();
    value->release();
    set->release();
}

TEST_F(ColorSetPopups, theStripHasADefaultEntryAndOneCellPerColour) {
    UColorSet* set = threeColours();
    // Entry 0 is the default colour and entry n is the set's colour n - 1, so three colours make
    // four entries. The strip starts on entry 2, which is green.
    auto* strip = new UColorSwatchStrip(set, UColor(0xFF808080u), 2, 20, 20);
    EXPECT_EQ(strip->countEntries(), 4);
    EXPECT_GE(strip->getClientWidth(), 4 * 20 + 4);
    EXPECT_GE(strip->getClientHeight(), 20 + 4);
    EXPECT_EQ(strip->nameOfEntry(0), String(u"Default Color"));
    EXPECT_EQ(strip->nameOfEntry(3), String(u"Blue"));
    EXPECT_EQ(strip->colorOfEntry(0).getARGB(), 0xFF808080u);
    EXPECT_EQ(strip->colorOfEntry(1).getARGB(), 0xFFFF0000u);
    EXPECT_EQ(strip->getCurrentEntry(), 2);
    // The cell width is taken from the strip itself, so the positions below hold whatever spacing
    // it adds to the 20 pixels asked for.
    const int32 step = strip->getClientWidth() / 4;
    struct Case {
        int32 x;
        int32 entry;
    };
    // step - 1 and step lie on either side of the first cell boundary. Positions outside the strip
    // are clamped to the nearest end: 10000 gives entry 3 and -5 gives entry 0.
    const Case cases[] = {{0, 0}, {step - 1, 0}, {step, 1}, {3 * step + 1, 3}, {10000, 3}, {-5, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(strip->entryAt(c.x), c.entry) << c.x;
        // Moving the mouse changes only the current entry. After all these moves the chosen entry
        // is still -1, until a press sets it.
        strip->onMouseMove(UPoint(c.x, 5));
        EXPECT_EQ(strip->getCurrentEntry(), c.entry) << c.x;
    }
    EXPECT_EQ(strip->getChosenEntry(), -1);
    strip->onMouseDown(UPoint(step + 1, 5));
    EXPECT_EQ(strip->getChosenEntry(), 1);
    strip->release();
    set->release();
}

TEST_F(ColorSetPopups, nothingChosenLeavesTheIndexAndTheStylesCanKeepTheStripShut) {
    UColorSet* set = threeColours();
    // The user closes the strip without choosing, or presses on a cell.
    int32 pressAt = -1;
    // pressAt is captured by reference, so each assignment below changes what the user does in the
    // next run.
    user.onDispatch = [&] {
        UPopupWindow* running = UPopupWindow::getRunningPopup();
        if (!running) return;
        if (pressAt >= 0 && running->countSubViews() == 1) {
            auto* strip = static_cast<UColorSwatchStrip*>(running->getSubViewAt(0));
            strip->onMouseDown(UPoint(pressAt, 5));
        } else {
            running->close();
        }
    };
    // The third-last number is an entry while the result is an index, one lower: leaving entry 2
    // unchanged answers 1, and leaving entry 0 answers -1.
    EXPECT_EQ(runColorSetPopup(set, UColor(0), UPoint(100, 100), 2, 21, 20), 1) << "the index unchanged";
    EXPECT_EQ(runColorSetPopup(set, UColor(0), UPoint(100, 100), 0, 21, 20), -1);
    // This is 66, just past three cells of 21 pixels, so the press falls on entry 3.
    pressAt = 21 * 3 + 3;
    EXPECT_EQ(runColorSetPopup(set, UColor(0), UPoint(100, 100), 0, 21, 20), 2)
        << "the fourth entry: index 2";
    pressAt = 1;
    EXPECT_EQ(runColorSetPopup(set, UColor(0), UPoint(100, 100), 2, 21, 20), -1) << "entry 0: the own colour";
    pressAt = -1;

    auto* value = new UIntValue(-1, 2);
    value->setValue(1);
    struct Case {
        const char* label;
        uint32 style;
        bool handled;
        bool opens;
    };
    const Case cases[] = {
        {"plain", 0, true, true},
        {"no popup", UColorSetPopup::kNoPopup, true, false},
        {"press only with a modifier", UColorSetPopup::kPressWithModifier, false, false},
    };
    for (const Case& c : cases) {
        auto* popup = new UColorSetPopup(set, URect(FRect(0, 0, 30, 20)), c.style, value);
        // The popup is closed again before onMouseDown returns, so an opening is recognised by the
        // additional window the factory has made. With kNoPopup the press counts as handled
        // although no window appears.
        const size_t before = factory.made.size();
        EXPECT_EQ(popup->onMouseDown(UPoint(5, 5)), c.handled) << c.label;
        EXPECT_EQ(factory.made.size() > before, c.opens) << c.label;
        EXPECT_EQ(value->getValue(), 1) << c.label;
        popup->release();
    }
    value->release();
    set->release();
}
