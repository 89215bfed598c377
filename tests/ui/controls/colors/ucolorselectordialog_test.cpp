// The colour selector dialog's controls and reactions, and the palette array and click message
// of colour cells they stand on.
#include "sequencer/ui/controls/colors/ucolorselectordialog.h"

#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/controls/colors/ucolorcell.h"
#include "sequencer/ui/controls/colors/ucolorselector.h"
#include "sequencer/ui/controls/sliders/uslider.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/skin/uiattributelist.h"
#include "sequencer/ui/skin/uicontrolelements.h"
#include "sequencer/ui/skin/uschemeclass.h"
#include "sequencer/ui/values/controllers/uvaluecontainer.h"
#include "sequencer/ui/values/graphic/ucolorvalue.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/views/uvaluebox.h"
#include "tests/support/ui/scopeddefaultscheme.h"
#include "tests/support/ui/uwindowfixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The 8-bit red, green and blue numbers of the dialog.
std::vector<int32> numbersOf(const UColorSelectorDialog& dialog) {
    return {dialog.getChannelValue(UColorSelectorDialog::kRed)->getValue(),
            dialog.getChannelValue(UColorSelectorDialog::kGreen)->getValue(),
            dialog.getChannelValue(UColorSelectorDialog::kBlue)->getValue()};
}

// What a user's edit of the value does: a new number reported to the dialog.
void edit(UValue* value, int32 number) {
    value->setValueWith(number, true);
}

class ColorSelectorDialogs : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // Three different channels, so a swapped pair would show. The largest, red, gives the
        // dialog's brightness of 0x80.
        selector = new UColorSelector(UColor(0xFF804020u), UColorSelector::kOwnDialog);
        dialog = new UColorSelectorDialog(URect(FRect(0, 0, 400, 310)), selector);
    }
    void TearDown() override {
        // The dialog holds a reference to the selector, so it is let go first.
        dialog->release();
        selector->release();
        WindowTest::TearDown();
    }

    uint32 previewColor() const { return dialog->getPreview()->getColor().getARGB(); }
    uint32 textColor() const { return dialog->getTextValue()->getPackedColor(); }

    UColorSelector* selector = nullptr;
    UColorSelectorDialog* dialog = nullptr;
};

} // namespace

TEST_F(ColorSelectorDialogs, opensOnTheSelectorsColourWithAWhiteBase) {
    EXPECT_EQ(numbersOf(*dialog), (std::vector<int32>{0x80, 0x40, 0x20}));
    // The brightness is the largest of the three channels, here red.
    EXPECT_EQ(dialog->getBrightnessValue()->getValue(), 0x80);
    EXPECT_EQ(previewColor(), 0xFF804020u);
    EXPECT_EQ(textColor(), 0xFF804020u);
    // Opening does not take the selector's colour as the base. The base changes with a palette,
    // channel or text edit.
    EXPECT_EQ(dialog->getBaseColor().getARGB(), 0xFFFFFFFFu);
    EXPECT_EQ(dialog->getName(), String(u"Color Selector"));
    for (int32 tag :
         {UColorSelectorDialog::kApplyTag, UColorSelectorDialog::kOkTag, UColorSelectorDialog::kCancelTag})
        EXPECT_NE(dialog->findButtonValue(tag), nullptr) << tag;
}

TEST_F(ColorSelectorDialogs, thePaletteShowsItsColourAndBecomesTheBase) {
    for (int32 index = 0; index < UColor::kStandardColorCount; ++index) {
        const UColor colour(index);
        edit(dialog->getPaletteValue(), index);
        // Channels have 16 bits. The three numbers are rounded, while the brightness below is cut
        // off, so the two may differ by one for the same channel.
        const std::vector<int32> expected = {UColorSelectorDialog::numberOfChannel(colour.red, true),
                                             UColorSelectorDialog::numberOfChannel(colour.green, true),
                                             UColorSelectorDialog::numberOfChannel(colour.blue, true)};
        EXPECT_EQ(numbersOf(*dialog), expected) << index;
        EXPECT_EQ(
            dialog->getBrightnessValue()->getValue(),
            UColorSelectorDialog::numberOfChannel(std::max({colour.red, colour.green, colour.blue}), false))
            << index;
        EXPECT_EQ(previewColor(), colour.getARGB()) << index;
        EXPECT_EQ(textColor(), colour.getARGB()) << index;
        // A black base would keep every channel at 0 whatever the brightness, so the dialog puts
        // white in its place.
        const bool black = colour.red == 0 && colour.green == 0 && colour.blue == 0;
        EXPECT_EQ(dialog->getBaseColor().getARGB(), black ? 0xFFFFFFFFu : colour.getARGB()) << index;
    }
}

TEST_F(ColorSelectorDialogs, theValueScalesTheBaseColour) {
    // Black as the base gives white: raising the value gives a grey, not black.
    edit(dialog->getPaletteValue(), 0);
    EXPECT_EQ(dialog->getBrightnessValue()->getValue(), 0);
    // The base is white, so 128 of 255 gives 128 in each channel.
    edit(dialog->getBrightnessValue(), 128);
    EXPECT_EQ(numbersOf(*dialog), (std::vector<int32>{128, 128, 128}));
    EXPECT_EQ(previewColor(), 0xFF808080u);

    // Down to 0 and back keeps the proportions of the base.
    edit(dialog->getChannelValue(UColorSelectorDialog::kRed), 200);
    // Each channel edit makes the current colour the new base. After the third it is 200, 100, 50,
    // and its largest channel sets the brightness to 200.
    edit(dialog->getChannelValue(UColorSelectorDialog::kGreen), 100);
    edit(dialog->getChannelValue(UColorSelectorDialog::kBlue), 50);
    EXPECT_EQ(dialog->getBrightnessValue()->getValue(), 200);
    const uint32 base = dialog->getBaseColor().getARGB();
    // All three numbers become 0 here, so the proportions survive only in the base.
    edit(dialog->getBrightnessValue(), 0);
    EXPECT_EQ(numbersOf(*dialog), (std::vector<int32>{0, 0, 0}));
    EXPECT_EQ(dialog->getBaseColor().getARGB(), base) << "the value's own reaction keeps the base";
    // The base is scaled by 100 / 200, its largest channel being 200: 200, 100, 50 becomes 100,
    // 50, 25.
    edit(dialog->getBrightnessValue(), 100);
    EXPECT_EQ(numbersOf(*dialog), (std::vector<int32>{100, 50, 25}));
    // Scaling starts from the base again and not from the numbers shown, so going down and up adds
    // no rounding error.
    edit(dialog->getBrightnessValue(), 200);
    EXPECT_EQ(numbersOf(*dialog), (std::vector<int32>{200, 100, 50}));
    EXPECT_EQ(dialog->getBrightnessValue()->getValue(), 200);
}

TEST_F(ColorSelectorDialogs, channelsAndTextShowTheColour) {
    // Green replaces 0x40 and is now the largest channel, so the brightness rises from 0x80 to 255
    // with it.
    edit(dialog->getChannelValue(UColorSelectorDialog::kGreen), 255);
    EXPECT_EQ(previewColor(), 0xFF80FF20u);
    EXPECT_EQ(textColor(), 0xFF80FF20u);
    EXPECT_EQ(dialog->getBaseColor().getARGB(), 0xFF80FF20u);
    EXPECT_EQ(dialog->getBrightnessValue()->getValue(), 255);

    // The text value holds a whole colour, so one edit replaces all three channels and the base at
    // once. Blue, 0x99, is the largest and becomes the brightness.
    dialog->getTextValue()->setColor(UColor(0xFF336699u), true);
    EXPECT_EQ(numbersOf(*dialog), (std::vector<int32>{0x33, 0x66, 0x99}));
    EXPECT_EQ(previewColor(), 0xFF336699u);
    EXPECT_EQ(dialog->getBaseColor().getARGB(), 0xFF336699u);
    EXPECT_EQ(dialog->getBrightnessValue()->getValue(), 0x99);
}

TEST_F(ColorSelectorDialogs, okAndApplyStoreTheColourCancelLeavesIt) {
    struct Case {
        const char* label;
        int32 tag;
        bool stored;
        bool ended;
    };
    // Apply differs from OK only in leaving the dialog open, and Cancel ends it without storing.
    const Case cases[] = {
        {"Apply", UColorSelectorDialog::kApplyTag, true, false},
        {"OK", UColorSelectorDialog::kOkTag, true, true},
        {"Cancel", UColorSelectorDialog::kCancelTag, false, true},
    };
    for (const Case& c : cases) {
        auto* chooser = new UColorSelector(UColor(0xFF000000u), UColorSelector::kOwnDialog);
        // OK and Cancel end a dialog, so each case gets a fresh one with its own selector.
        auto* own = new UColorSelectorDialog(URect(FRect(0, 0, 400, 310)), chooser);
        edit(own->getPaletteValue(), 0);
        // Black with blue at 0x40 is 0xFF000040, which differs from the selector's black; an
        // unwanted store on Cancel would show.
        edit(own->getChannelValue(UColorSelectorDialog::kBlue), 0x40);
        // Setting a button's value to 1 stands for pressing it.
        edit(own->findButtonValue(c.tag), 1);
        EXPECT_EQ(chooser->getColor().getARGB(), c.stored ? 0xFF000040u : 0xFF000000u) << c.label;
        EXPECT_EQ(own->hasEnded(), c.ended) << c.label;
        own->release();
        chooser->release();
    }
}

TEST_F(ColorSelectorDialogs, returnPressesOkAndEscapeCancels) {
    edit(dialog->getChannelValue(UColorSelectorDialog::kRed), 0x10);
    // Return does what OK does: red 0x10 replaces 0x80, and the selector receives 0xFF104020.
    EXPECT_TRUE(dialog->onKeyDown(UKeyCode(0, UKeyCode::kReturn, 0)));
    EXPECT_TRUE(dialog->hasEnded());
    EXPECT_EQ(selector->getColor().getARGB(), 0xFF104020u);

    // The first dialog has ended, so Escape needs another one. It works on the same selector,
    // which has to keep the colour stored by Return.
    auto* other = new UColorSelectorDialog(URect(FRect(0, 0, 400, 310)), selector);
    edit(other->getChannelValue(UColorSelectorDialog::kRed), 0xEE);
    EXPECT_TRUE(other->onKeyDown(UKeyCode(0, UKeyCode::kEscape, 0)));
    EXPECT_TRUE(other->hasEnded());
    EXPECT_EQ(selector->getColor().getARGB(), 0xFF104020u);
    other->release();
}

TEST_F(ColorSelectorDialogs, eachRowHasASliderBesideItsBoxOnTheSameValue) {
    // The rows follow the scheme's margin and field height.
    ScopedDefaultScheme scheme;
    constexpr int32 m = 6;
    constexpr int32 h = 18;
    scheme.get().setMetric(UScheme::getMetricIndex("margin"), m);
    scheme.get().setMetric(UScheme::getMetricIndex("datafieldheight"), h);
    // Made after the metrics are set; the fixture's dialog was laid out in SetUp, before they
    // changed.
    auto* own = new UColorSelectorDialog(URect(FRect(0, 0, 400, 310)), selector);
    struct Case {
        const char* label;
        USlider* slider;
        UIntValue* value;
        int32 tag;
    };
    const Case cases[] = {
        {"Value", own->getBrightnessSlider(), own->getBrightnessValue(),
         UColorSelectorDialog::kValueSliderTag},
        {"Red", own->getChannelSlider(UColorSelectorDialog::kRed),
         own->getChannelValue(UColorSelectorDialog::kRed), UColorSelectorDialog::kChannelTag},
        {"Green", own->getChannelSlider(UColorSelectorDialog::kGreen),
         own->getChannelValue(UColorSelectorDialog::kGreen), UColorSelectorDialog::kChannelTag},
        {"Blue", own->getChannelSlider(UColorSelectorDialog::kBlue),
         own->getChannelValue(UColorSelectorDialog::kBlue), UColorSelectorDialog::kChannelTag},
    };
    for (int32 row = 0; row < 4; ++row) {
        const Case& c = cases[row];
        SCOPED_TRACE(c.label);
        ASSERT_NE(c.slider, nullptr);
        // The slider and the box share the value object itself, so no copying between them is
        // needed.
        EXPECT_EQ(c.slider->getValue(), c.value);
        EXPECT_EQ(c.slider->getTag(), c.tag);
        EXPECT_EQ(c.slider->getStyle(), USlider::kBorder);
        // The whole value is compared, so no other attachment may be set beside the right one.
        EXPECT_EQ(c.slider->getAttach(), uint32(UView::kAttachRight));
        UView* group = c.slider->getParent();
        ASSERT_NE(group, nullptr);
        // The rows are counted from 3 here. With m = 6 and h = 18 the first slider runs from 2 * 6
        // + 3 * 18 + 6 = 72 to 90 and the next starts at 96: one field height plus one margin
        // further down.
        const int32 k = row + 3;
        const FRect expected(110, (k - 1) * m + k * h + 6, group->getClientWidth() - m,
                             (k - 1) * m + (k + 1) * h + 6);
        EXPECT_EQ(c.slider->getFrameRect().rect, expected);
        // The row's value box ends where the slider starts, on the same value.
        const UView* box = nullptr;
        // The box is known by the value it shows, not by its place among the subviews. The type is
        // checked first because the cast depends on it.
        for (UView* sub = group->getFirstSubView(); sub; sub = group->getNextSubView(sub))
            if (sub->isTypeOf("UValueBox") && static_cast<UValueBox*>(sub)->getValue() == c.value) box = sub;
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->getFrameRect().rect, FRect(55, expected.top, 110, expected.bottom));
    }
    own->release();
}

TEST_F(ColorSelectorDialogs, theSlidersEditTheirRowsAsTheBoxesDo) {
    // Palette black, then the "Value" slider raised by keys (which a slider takes once it has
    // the focus): a grey, not black.
    for (USlider* slider :
         {dialog->getBrightnessSlider(), dialog->getChannelSlider(UColorSelectorDialog::kBlue)})
        slider->setFocusable(true);
    // Leaves the brightness at 0 on a white base, from which the key press below starts.
    edit(dialog->getPaletteValue(), 0);
    UKeyCode pageUp(0, UKeyCode::kPageUp, 0);
    ASSERT_TRUE(dialog->getBrightnessSlider()->onKeyDown(pageUp));
    // One Page Up raises the slider by 10. Scaled from white this gives 10 in each channel, or
    // 0x0A.
    EXPECT_EQ(dialog->getBrightnessValue()->getValue(), 10);
    EXPECT_EQ(numbersOf(*dialog), (std::vector<int32>{10, 10, 10}));
    EXPECT_EQ(previewColor(), 0xFF0A0A0Au);
    // A channel slider at its maximum makes a new base and its "Value".
    ASSERT_TRUE(
        dialog->getChannelSlider(UColorSelectorDialog::kBlue)->onKeyDown(UKeyCode(0, UKeyCode::kHome, 0)));
    // Home takes the slider to its maximum, 255. Red and green stay at 10, so the new base is
    // 0xFF0A0AFF and blue sets the brightness.
    EXPECT_EQ(numbersOf(*dialog), (std::vector<int32>{10, 10, 255}));
    EXPECT_EQ(dialog->getBrightnessValue()->getValue(), 255);
    EXPECT_EQ(dialog->getBaseColor().getARGB(), 0xFF0A0AFFu);
}

TEST(ColorSelectorNumbers, convertWithWhitesChannelAsReference) {
    struct Case {
        uint16 channel;
        int32 truncated;
        int32 rounded;
    };
    // White's channel counts as 0xFF00, so one number is 256 steps. 0x7F80 is 127.5 numbers: 127
    // cut off, 128 rounded. 0xFFFF would round to 256 and is held at 255.
    const Case cases[] = {{0, 0, 0},          {0xFF00, 255, 255}, {0xFFFF, 255, 255},
                          {0x8000, 128, 128}, {0x7F80, 127, 128}, {0x0080, 0, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(UColorSelectorDialog::numberOfChannel(c.channel, false), c.truncated) << c.channel;
        EXPECT_EQ(UColorSelectorDialog::numberOfChannel(c.channel, true), c.rounded) << c.channel;
    }
    // Every 8-bit number has to survive the way to a channel and back, or a colour would shift
    // just by being shown and stored.
    for (int32 number = 0; number <= 255; ++number)
        EXPECT_EQ(UColorSelectorDialog::numberOfChannel(UColorSelectorDialog::channelOfNumber(number), true),
                  number);
}

namespace {

// Keeps the click messages a colour cell sends.
class CellClicks : public FController {
public:
    int32 handleMessage(FMessage* message) override {
        // Returns 0 for messages it does not know and 1 for a click it has recorded.
        if (!message->isMessage(UColorCell::kSelectedMessage)) return 0;
        // Kept as a plain pointer for comparing only; no reference is taken here.
        cell = message->getObject(UColorCell::kCellAttribute);
        // The point is copied, so the test can read it once the message is gone. Without one,
        // where keeps its old value.
        if (CmObject* point = message->getObject(UColorCell::kWhereAttribute))
            where = *static_cast<UPoint*>(point);
        // The presence of the attribute is the signal; its content is not read.
        hasDoubleClick = message->hasAttribute(UColorCell::kDoubleClickAttribute);
        ++count;
        return 1;
    }
    int32 count = 0;
    CmObject* cell = nullptr;
    UPoint where;
    bool hasDoubleClick = false;
};

class ColorCellClicks : public WindowTest {};

} // namespace

TEST_F(ColorCellClicks, aClickTellsTheValuesControllerWhereAPickerCanOpen) {
    struct Case {
        const char* label;
        uint32 style;
        bool withController;
        bool handled;
        bool sent;
    };
    // Handled and sent are separate results: with no controller the cell still takes the click but
    // has nobody to tell, while a click-through cell refuses it.
    const Case cases[] = {
        {"plain", 0, true, true, true},
        {"double click style", UColorCell::kDoubleClick, true, true, true},
        {"no controller", 0, false, true, false},
        {"click-through", UColorCell::kClickThrough, true, false, false},
    };
    JournalWindow* window = openWindow("w");
    for (const Case& c : cases) {
        auto* controller = new CellClicks;
        auto* value = new UColorValue(UColor(0xFF00FF00u));
        // The controller is made in every case but attached only when asked, so in the other case
        // its count must stay 0.
        if (c.withController) value->setController(controller, 1, false);
        auto* cell = new UColorCell(URect(FRect(10, 20, 40, 35)), value, c.style, 0);
        // The cell holds the value from here on, so the test needs no reference of its own.
        value->release();
        ASSERT_TRUE(window->addSubView(cell));
        EXPECT_EQ(cell->onMouseDown(UPoint(5, 5)), c.handled) << c.label;
        EXPECT_EQ(controller->count, c.sent ? 1 : 0) << c.label;
        if (c.sent) {
            // The frame is 30 x 15, so (0, 15) is the cell's lower left corner, the place where a
            // picker can open below it. The next call turns it into screen coordinates in place.
            UPoint corner(0, 15);
            cell->clientToScreen(corner);
            EXPECT_EQ(controller->cell, cell) << c.label;
            EXPECT_EQ(controller->where.x, corner.x) << c.label;
            EXPECT_EQ(controller->where.y, corner.y) << c.label;
            EXPECT_EQ(controller->hasDoubleClick, (c.style & UColorCell::kDoubleClick) != 0) << c.label;
        }
        // A message the cell does not know is answered with -1, whatever its style.
        FMessage wheel("Wheel");
        EXPECT_EQ(cell->handleMessage(&wheel), -1) << c.label;
        // Taking the cell out of the window leaves the test to release it. The cell and its value
        // go before the controller the value refers to.
        window->removeSubView(cell);
        cell->release();
        controller->release();
    }
}

TEST_F(ColorCellClicks, thePaletteArrayMapsAClickToItsCell) {
    auto* value = new UIntValue(0, 32);
    auto* controller = new RecordingController("palette");
    value->setController(controller, 3, false);
    auto* array = new UColorCellArray(URect(FRect(0, 0, 330, 40)), value);
    EXPECT_EQ(array->getCellWidth(), 20);
    EXPECT_EQ(array->countSubViews(), UColor::kStandardColorCount);
    struct Case {
        UPoint where;
        int32 index;
    };
    // There are 16 columns of 20 pixels: (25, 30) is column 1 of row 1, so 16 + 1 = 17. The point
    // (339, 39) gives 16 + 16 = 32, the last index, and x = 1000 lies far past it and is held at
    // 32.
    const Case cases[] = {{{0, 0}, 0},   {{19, 19}, 0},  {{20, 0}, 1},    {{25, 30}, 17},
                          {{5, 20}, 16}, {{319, 5}, 15}, {{339, 39}, 32}, {{1000, 39}, 32}};
    for (const Case& c : cases) {
        EXPECT_EQ(array->indexAt(c.where), c.index) << c.where.x << "," << c.where.y;
        windowJournal.clear();
        EXPECT_TRUE(array->onMouseDown(c.where));
        // The click has to reach the shared value, not just be mapped to an index.
        EXPECT_EQ(value->getValue(), c.index);
    }
    array->release();
    value->release();
    controller->release();
}

TEST(ColorCellSkinControl, aColorcellControlBindsAColourValueWithItsStyleAndRadius) {
    // Comes before the controls are made, so that the skin class can be found by its name.
    ASSERT_TRUE(UColorCell::startUp());
    auto* controller = new UValueContainer;
    controller->addNamedValue(new UColorValue(UColor(0xFF102030u)), "tint");
    // A value of another type under a known name, to show that a cell is made only for a colour
    // value.
    controller->addNamedValue(new UIntValue(0, 10), "level");
    ScopedDefaultScheme scheme;
    scheme.get().setNamedColor("accent", UColor(0xFFC08040u));
    UColor schemeColour;
    // The colour is read back from the scheme, so the cells are compared with what the scheme
    // itself answers.
    ASSERT_TRUE(scheme.get().findColor("accent", schemeColour));
    struct Case {
        const char* name;
        const char* style;
        bool made;
        uint32 style_bits;
    };
    // Style words count only as a whole: "borderless" sets no border bit. With "schemelookup" the
    // name is sought among the scheme's colours, and an unknown name gives no control, just like a
    // missing value.
    const Case cases[] = {
        {"tint", "border dblclick", true, UColorCell::kBorder | UColorCell::kDoubleClick},
        {"tint", "outline selection clickthrough hide-inactive", true,
         UColorCell::kOutline | UColorCell::kSelection | UColorCell::kClickThrough |
             UColorCell::kHideInactive},
        {"tint", "borderless", true, 0},
        {"level", "border", false, 0},
        {"missing", "", false, 0},
        {"accent", "schemelookup", true, 0},
        {"noSuchSchemeColour", "schemelookup", false, 0},
    };
    for (const Case& c : cases) {
        UIControlElement element;
        UIAttributeList attributes;
        attributes.setValue("class", UColorCell::kSkinClass);
        attributes.setValue("name", c.name);
        attributes.setValue("size", "0,0,30,20");
        attributes.setValue("style", c.style);
        attributes.setValue("radius", "3");
        element.readAttributes(attributes);
        UView* view =
            UControlClass::createControl(UColorCell::kSkinClass, element, controller->getController());
        EXPECT_EQ(view != nullptr, c.made) << c.name << " " << c.style;
        // The refused cases end here, as there is no view to examine or release.
        if (!view) continue;
        ASSERT_TRUE(view->isTypeOf("UColorCell"));
        auto* cell = static_cast<UColorCell*>(view);
        EXPECT_EQ(cell->getStyle(), c.style_bits) << c.style;
        EXPECT_EQ(cell->getCornerRadius(), 3);
        EXPECT_EQ(cell->getClientWidth(), 30);
        // The names are compared by content through std::string. The "tint" cells must use the
        // controller's own value, while the scheme cell is checked by its colour alone.
        if (std::string(c.name) == "tint")
            EXPECT_EQ(cell->getValue(), controller->findValue("tint")) << "the controller's value itself";
        else
            EXPECT_EQ(cell->getColor().getARGB(), schemeColour.getARGB());
        view->release();
    }
    controller->release();
}
