/*
 * Checks how button, switch, scroll bar, slider, knob, progress, scale and display elements read
 * their attributes. The first five tests read one shared fixture and look elements up by name and
 * kind, stopping at a null result before a getter is called. The keyword test then runs single
 * words through a table, and the numbers in that table explain the combined styles expected in the
 * fixture tests. Reading knobs also writes the process-wide GApplication::knobMode, so the tests
 * that check it hold a KnobModeScope while they run.
 */
#include "sequencer/ui/skin/uibuttonelements.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/skin/uiattributelist.h"
#include "sequencer/ui/window/application/gapplication.h"
#include "tests/support/ui/skinelements.h"

#include <gtest/gtest.h>

namespace {

// Puts the process-wide knob mode back after a test that reads knobs.
class KnobModeScope {
public:
    // The initializer saves the old mode before the body overwrites it. The object must be made
    // before any knob is read, or it would save the mode that reading left behind.
    explicit KnobModeScope(int16 mode) : saved(GApplication::knobMode) { GApplication::knobMode = mode; }
    // Runs on each way out of the test, including a failed ASSERT, which returns early.
    ~KnobModeScope() { GApplication::knobMode = saved; }

private:
    int16 saved;
};

} // namespace

TEST(UIButtonElements, readButtonsAndCheckBoxesFromTheFixture) {
    const SkinElementFixture fixture("buttons.xml", "buttons");
    ASSERT_TRUE(fixture.isRead()) << fixture.getError();

    const auto* button = fixture.find<UIButtonElement>("defaultButton", UIElement::kButton);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isDefault());
    EXPECT_EQ(button->getSizeRect(), FRect(1, 2, 81, 22)) << "the common view attributes come first";
    const auto* plain = fixture.find<UIButtonElement>("plainButton", UIElement::kButton);
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->isDefault()) << "\"defaults\" is not the keyword";

    const auto* help = fixture.find<UIHelpButtonElement>("help", UIElement::kHelpButton);
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->getLocator(), "mixer.channel");
    EXPECT_NE(fixture.find<UIRadioButtonElement>("radio", UIElement::kRadioButton), nullptr);
    EXPECT_NE(fixture.find<UIBitmapRadioButtonElement>("bitmapRadio", UIElement::kBitmapRadioButton),
              nullptr);

    const auto* cross = fixture.find<UICheckBoxElement>("crossCheck", UIElement::kCheckBox);
    ASSERT_NE(cross, nullptr);
    // cross is 0x1 and usefont 0x4 in the keyword table below.
    EXPECT_EQ(cross->getStyle(), 0x1 | 0x4);
    EXPECT_EQ(cross->getBitmap(), "check.png");
    EXPECT_EQ(cross->getTitleValue(), "checkTitle");
    const auto* push = fixture.find<UICheckBoxElement>("pushCheck", UIElement::kCheckBox);
    ASSERT_NE(push, nullptr);
    EXPECT_EQ(push->getStyle(), 0x8) << "mode 0, no cross";
    const auto* bare = fixture.find<UICheckBoxElement>("plainCheck", UIElement::kCheckBox);
    ASSERT_NE(bare, nullptr);
    // Nothing is set here, whereas plainSwitch in the next test ends up with 1, its onoff default.
    EXPECT_EQ(bare->getStyle(), 0);
    EXPECT_TRUE(bare->getBitmap().empty());
}

TEST(UIButtonElements, readSwitchesAndTheirVariantsFromTheFixture) {
    const SkinElementFixture fixture("buttons.xml", "buttons");
    ASSERT_TRUE(fixture.isRead()) << fixture.getError();

    const auto* full = fixture.find<UISwitchElement>("fullSwitch", UIElement::kSwitch);
    ASSERT_NE(full, nullptr);
    // multiple is the mode 0x9 in the low four bits and rollover the flag 0x400, so the two add up
    // to 0x409.
    EXPECT_EQ(full->getStyle(), 0x409) << "multiple | rollover";
    EXPECT_EQ(full->getJustification(), 0x2 | 0x20);
    EXPECT_EQ(full->getBitmap(), "sw");
    EXPECT_EQ(full->getIcon(), "i1");
    EXPECT_EQ(full->getIcon2(), "i2");
    EXPECT_EQ(full->getBlink(), "blinkValue");
    EXPECT_EQ(full->getRate(), "fast");
    // Listed in the order of the event numbers; the loop indexes it by event, so it needs
    // kEventCount entries.
    const char8* handlers[] = {"over", "out", "down", "up", "on", "off"};
    for (int32 event = 0; event < UISwitchElement::kEventCount; ++event)
        EXPECT_EQ(full->getEventHandler(event), handlers[event]) << "event " << event;
    // One past the last event is answered with an empty name, not with a failure.
    EXPECT_TRUE(full->getEventHandler(UISwitchElement::kEventCount).empty());
    EXPECT_TRUE(full->hasEventHandlers());
    EXPECT_EQ(full->getOffset(), FPoint(3, -4));
    // Together with looseSwitch and wideOpacitySwitch below, this pins three readings: hexadecimal
    // cut to 8 bits, here 128; decimal 200 as it stands; and decimal 70000 cut to 16 bits, which
    // leaves 4464.
    EXPECT_EQ(full->getOpacity(), 0x80) << "hexadecimal keeps the low 8 bits";
    EXPECT_EQ(full->getPopupTemplate(), "SwitchPopup");
    EXPECT_EQ(full->getControllerId(), "ctl");

    struct Case {
        const char8* name;
        int32 style;
    };
    // Only an absent "style" keeps onoff; a present one without a mode keyword gives push.
    const Case styles[] = {{"plainSwitch", 1},
                           {"immediateSwitch", 0x100},
                           {"clickthroughSwitch", 0x2000},
                           {"editSwitch", 0x2000}};
    for (const Case& c : styles) {
        const auto* element = fixture.find<UISwitchElement>(c.name, UIElement::kSwitch);
        ASSERT_NE(element, nullptr) << c.name;
        // push is 0, so immediateSwitch shows the bare flag 0x100. clickthrough and edit set the
        // same bit, 0x2000, and cannot be told apart afterwards.
        EXPECT_EQ(element->getStyle(), c.style) << c.name;
        EXPECT_FALSE(element->hasEventHandlers()) << c.name;
        // -1 stands for an opacity that was not given, which keeps it apart from an opacity of 0.
        EXPECT_EQ(element->getOpacity(), -1) << c.name;
    }
    const auto* loose = fixture.find<UISwitchElement>("looseSwitch", UIElement::kSwitch);
    ASSERT_NE(loose, nullptr);
    // An offset that does not hold two numbers leaves the default point; the element itself is
    // still read.
    EXPECT_EQ(loose->getOffset(), FPoint()) << "one number is no point";
    EXPECT_EQ(loose->getOpacity(), 200);
    // hasEventHandlers has to look through to the last slot, since here the earlier ones are
    // empty.
    EXPECT_TRUE(loose->hasEventHandlers()) << "the last event alone counts";
    const auto* wide = fixture.find<UISwitchElement>("wideOpacitySwitch", UIElement::kSwitch);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->getOpacity(), 70000 - 65536) << "opacity keeps 16 bits";

    const auto* text = fixture.find<UIBitmapTextSwitchElement>("textSwitch", UIElement::kBitmapTextSwitch);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getStyle(), 1);
    // This getter gives the list as one text, while getLookFont picks the entry for a look by its
    // position.
    EXPECT_EQ(text->getFontNames(), "small,large");
    EXPECT_EQ(text->getMargin(), 4);
    // The list names the looks' fonts in order: normal, pressed, then none of its own.
    EXPECT_EQ(text->getLookFont(0), "small");
    EXPECT_EQ(text->getLookFont(1), "large");
    // Two names cover looks 0 and 1; a look past the end of the list gets an empty name and not
    // the last one again.
    EXPECT_EQ(text->getLookFont(2), "");
    EXPECT_EQ(text->getLookFont(3), "");
    // Without its fonts the element is left out of the result altogether, so the lookup by name
    // finds nothing. The same goes for an overlay without a template and a display without a
    // bitmap.
    EXPECT_EQ(fixture.find<UIElement>("textSwitchWithoutFonts", UIElement::kUnknown), nullptr);

    const auto* overlay =
        fixture.find<UIPopupOverlayGadgetElement>("overlay", UIElement::kPopupOverlayGadget);
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->getOverlayTemplate(), "Overlay");
    EXPECT_EQ(overlay->getPopupTemplate(), "Overlay") << "one attribute, two fields";
    EXPECT_EQ(overlay->getMaskColor(), "#000000");
    // The kind test follows the class chain, so code that asks for a switch accepts the overlay
    // too.
    EXPECT_TRUE(overlay->isKindOf(UIElement::kSwitch));
    EXPECT_EQ(fixture.find<UIElement>("overlayWithoutTemplate", UIElement::kUnknown), nullptr);
}

TEST(UIButtonElements, readScrollBarsAndSlidersFromTheFixture) {
    const SkinElementFixture fixture("buttons.xml", "buttons");
    ASSERT_TRUE(fixture.isRead()) << fixture.getError();

    const auto* bar = fixture.find<UIScrollBarElement>("verticalBar", UIElement::kScrollBar);
    ASSERT_NE(bar, nullptr);
    // 1 is vertical and 0 horizontal; plainBar below ends at 0.
    EXPECT_EQ(bar->getOrientation(), 1);
    EXPECT_EQ(bar->getBitmaps(), "bar");
    const auto* plainBar = fixture.find<UIScrollBarElement>("plainBar", UIElement::kScrollBar);
    ASSERT_NE(plainBar, nullptr);
    EXPECT_EQ(plainBar->getOrientation(), 0);

    const auto* slider = fixture.find<UISliderElement>("fullSlider", UIElement::kSlider);
    ASSERT_NE(slider, nullptr);
    // The bits are vertical-small 0x2, jump 0x80, lightstripbilinear 0x80000 and multi-handle
    // 0x80000000. Matching "vertical" as part of a word would add 0x1. The comparison is unsigned
    // because multi-handle is the top bit, which would make a signed 32-bit value negative.
    EXPECT_EQ(static_cast<uint32>(slider->getStyle()), 0x2u | 0x80u | 0x80000u | 0x80000000u)
        << "\"vertical\" inside \"vertical-small\" does not count";
    EXPECT_EQ(slider->getHandleSize(), 16);
    EXPECT_EQ(slider->getHandle(), "h");
    EXPECT_EQ(slider->getBackground(), "bg");
    EXPECT_EQ(slider->getBitmap(), "bm");
    EXPECT_EQ(slider->getRotaryMultiplier(), 3);
    EXPECT_EQ(slider->getOffset(), FPoint(1, 2));
    // Colors stay as the text of the attribute, whatever notation it uses; nothing is resolved to
    // a color value at this point.
    EXPECT_EQ(slider->getStripColor(), "red");
    EXPECT_EQ(slider->getFgColor(), "#112233");
    EXPECT_EQ(slider->getBgColor(), "$0,0,50");
    EXPECT_EQ(slider->getHandleColor(), "white");
    EXPECT_EQ(slider->getColorValue(), "colorValue");

    const auto* plainSlider = fixture.find<UISliderElement>("plainSlider", UIElement::kSlider);
    ASSERT_NE(plainSlider, nullptr);
    EXPECT_EQ(plainSlider->getStyle(), 0);
    // -1 marks a handle size that was not given, while the multiplier falls back to 0.
    EXPECT_EQ(plainSlider->getHandleSize(), -1);
    EXPECT_EQ(plainSlider->getRotaryMultiplier(), 0);
    const auto* decimal = fixture.find<UISliderElement>("decimalHandleSlider", UIElement::kSlider);
    ASSERT_NE(decimal, nullptr);
    EXPECT_EQ(decimal->getHandleSize(), 12);

    const auto* range = fixture.find<UIRangeSliderElement>("range", UIElement::kRangeSlider);
    ASSERT_NE(range, nullptr);
    // In the range slider's own table 0xA is horizontal 0x2 plus jump 0x8. The slider table gives
    // the same two words 0x8 and 0x80, so using it would end in 0x88.
    EXPECT_EQ(range->getStyle(), 0xA) << "the slider keywords of the same text are ignored";
    EXPECT_EQ(range->getName2(), "high");
    EXPECT_EQ(range->getHandle2(), "h2");
    EXPECT_EQ(range->getHandle(), "h1") << "the slider attributes are read too";
}

TEST(UIButtonElements, readKnobsAndTheLastKnobModeWins) {
    // 1 is neither of the modes the fixture's knobs set, linear 2 and circular 0, so the 0 below
    // must have been written by reading. The scope has to come before the fixture, because making
    // the fixture does the reading.
    const KnobModeScope scope(1);
    const SkinElementFixture fixture("buttons.xml", "buttons");
    ASSERT_TRUE(fixture.isRead()) << fixture.getError();
    EXPECT_EQ(GApplication::knobMode, 0) << "linear, then circular: the later knob wins";

    const auto* linear = fixture.find<UIKnobElement>("linearKnob", UIElement::kKnob);
    ASSERT_NE(linear, nullptr);
    // A bitmap shuts out the handle, the background and the offset: these three stay empty here,
    // while circularKnob below has all of them.
    EXPECT_EQ(linear->getBitmap(), "knob");
    EXPECT_TRUE(linear->getHandle().empty()) << "a knob with a bitmap reads no handle";
    EXPECT_TRUE(linear->getBackground().empty());
    EXPECT_EQ(linear->getOffset(), FPoint());
    // popup-slider 0x2 and showvalue 0x200; the style is read even though the knob has a bitmap.
    EXPECT_EQ(linear->getStyle(), 0x2 | 0x200);

    const auto* circular = fixture.find<UIKnobElement>("circularKnob", UIElement::kKnob);
    ASSERT_NE(circular, nullptr);
    EXPECT_EQ(circular->getHandle(), "kh");
    EXPECT_EQ(circular->getBackground(), "kb");
    EXPECT_EQ(circular->getOffset(), FPoint(2, 3));
    // 0x80 comes from shaped as well as from no-background, so the number does not say which word
    // was used.
    EXPECT_EQ(circular->getStyle(), 0x80);

    const auto* ring = fixture.find<UIRingKnobElement>("ring", UIElement::kRingKnob);
    ASSERT_NE(ring, nullptr);
    // alphaDial 0x4 comes from the knob table, centered 0x800 and rollover 0x400 from the ring's
    // additions. The ring bits start above the highest knob bit, 0x200, so the two sets can share
    // the word. A range slider, by contrast, replaces the table of its base.
    EXPECT_EQ(ring->getStyle(), 0x4 | 0x800 | 0x400) << "knob flags and ring flags in one word";
    EXPECT_EQ(ring->getInnerSize(), 18);
    EXPECT_EQ(ring->getNameLeft(), "left");
    EXPECT_EQ(ring->getNameRight(), "right");
    EXPECT_EQ(ring->getNameAlt(), "alt");
    EXPECT_EQ(ring->getOverlay(), "ringOverlay");
    EXPECT_EQ(ring->getBackColor(), "black");
    EXPECT_EQ(ring->getRingColor(), "#FF0000");
    EXPECT_EQ(ring->getReverseColor(), "blue");
    const auto* plainRing = fixture.find<UIRingKnobElement>("plainRing", UIElement::kRingKnob);
    ASSERT_NE(plainRing, nullptr);
    EXPECT_EQ(plainRing->getInnerSize(), 0);
    EXPECT_EQ(plainRing->getStyle(), 0);
}

TEST(UIButtonElements, readBoxesBarsAndBitmapDisplaysFromTheFixture) {
    const SkinElementFixture fixture("buttons.xml", "buttons");
    ASSERT_TRUE(fixture.isRead()) << fixture.getError();

    const auto* upDown = fixture.find<UIUpDownBoxElement>("upDown", UIElement::kUpDownBox);
    ASSERT_NE(upDown, nullptr);
    // leftright 0x2, repeat 0x80 and transparent 0x40.
    EXPECT_EQ(upDown->getStyle(), 0x2 | 0x80 | 0x40);
    const auto* progress = fixture.find<UIProgressBarElement>("progress", UIElement::kProgressBar);
    ASSERT_NE(progress, nullptr);
    // border 0x1 and animated 0x4.
    EXPECT_EQ(progress->getStyle(), 0x1 | 0x4);

    const auto* scale = fixture.find<UIBitmapScaleElement>("scale", UIElement::kBitmapScale);
    ASSERT_NE(scale, nullptr);
    EXPECT_EQ(scale->getMaximum(), "maxValue");
    // vertical 0x1 and sizable 0x4; horizontal is 0 on this element and would leave no trace.
    EXPECT_EQ(scale->getStyle(), 0x1 | 0x4);
    EXPECT_EQ(scale->getBitmap(), "scaleBitmap");
    EXPECT_EQ(scale->getSegmentSize(), 3);
    EXPECT_EQ(scale->getBackground(), "scaleBackground");
    EXPECT_EQ(scale->getOffset(), FPoint(4, 6));
    const auto* plainScale = fixture.find<UIBitmapScaleElement>("plainScale", UIElement::kBitmapScale);
    ASSERT_NE(plainScale, nullptr);
    EXPECT_EQ(plainScale->getSegmentSize(), 1);

    const auto* display = fixture.find<UIBitmapDisplayElement>("display", UIElement::kBitmapDisplay);
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->getBitmap(), "displayBitmap");
    EXPECT_EQ(display->getIcon(), "di");
    EXPECT_EQ(display->getIcon2(), "di2");
    // inactive-nodraw 0x2 and blink 0x8.
    EXPECT_EQ(display->getStyle(), 0x2 | 0x8);
    EXPECT_EQ(display->getOffset(), FPoint(9, 8));
    EXPECT_EQ(fixture.find<UIElement>("displayWithoutBitmap", UIElement::kUnknown), nullptr);

    const auto* scroller = fixture.find<UIScrollDisplayElement>("scroller", UIElement::kScrollDisplay);
    ASSERT_NE(scroller, nullptr);
    EXPECT_EQ(scroller->getBitmapFont(), "tickerFont");
    EXPECT_EQ(scroller->getStep(), 2);
    EXPECT_EQ(scroller->getDistance(), 40);
    EXPECT_EQ(scroller->getModeValue(), "scrollMode");
    EXPECT_EQ(scroller->getRate(), 255);
    // nodrag 0x2 and only-if-hidden 0x10.
    EXPECT_EQ(scroller->getStyle(), 0x2 | 0x10);
    const auto* plainScroller =
        fixture.find<UIScrollDisplayElement>("plainScroller", UIElement::kScrollDisplay);
    ASSERT_NE(plainScroller, nullptr);
    // The step is 1 when it is not given, but the rate does not keep its starting 150: reading
    // overwrites it with 0.
    EXPECT_EQ(plainScroller->getStep(), 1);
    EXPECT_EQ(plainScroller->getRate(), 0) << "reading sets the rate even without the attribute";
    EXPECT_EQ(UIScrollDisplayElement().getRate(), 150) << "the rate before reading";
}

TEST(UIButtonElements, readEveryKeywordOfTheirTables) {
    // The readers cast without a check, so a row must pair a kind with the reader for its class or
    // for a base of it. That is how switchStyle also serves kBitmapTextSwitch, sliderStyle
    // kRangeSlider and knobStyle kRingKnob.
    const SkinElementField buttonDefault = [](const UIElement& e) -> int64 {
        return static_cast<const UIButtonElement&>(e).isDefault();
    };
    const SkinElementField checkStyle = skinStyleBits<UICheckBoxElement>;
    // The switch modes are numbers from 0x0 to 0xB in the low four bits, not flags: onoff 0x1 and
    // repeat 0x8 put together would look like multiple, 0x9. The flags start at 0x100. push is
    // worth a row although it is 0, because a switch without a style has 1.
    const SkinElementField switchStyle = skinStyleBits<UISwitchElement>;
    // The orientation is a plain 0 or 1 and not a set of style bits, hence a reader of its own.
    const SkinElementField barOrientation = [](const UIElement& e) -> int64 {
        return static_cast<const UIScrollBarElement&>(e).getOrientation();
    };
    // Some words share a bit: verticalsmallreverse and vertical-small-reversed both give 0x4,
    // horizontalsmallreverse and horizontal-small-reversed both 0x20, and scale and no-background
    // both 0x800000. horizontal has a bit of its own here, 0x8, where the scroll bar and the
    // bitmap scale use 0.
    const SkinElementField sliderStyle = skinStyleBits<UISliderElement>;
    const SkinElementField knobStyle = skinStyleBits<UIKnobElement>;
    // Leaves the element aside, since a knob writes its mode to the process-wide setting.
    const SkinElementField knobMode = [](const UIElement&) -> int64 { return GApplication::knobMode; };
    // Each word has a bit of its own: updown is 0x1 and not up 0x4 plus down 0x8.
    const SkinElementField upDownStyle = skinStyleBits<UIUpDownBoxElement>;
    const SkinElementField progressStyle = skinStyleBits<UIProgressBarElement>;
    const SkinElementField scaleStyle = skinStyleBits<UIBitmapScaleElement>;
    const SkinElementField displayStyle = skinStyleBits<UIBitmapDisplayElement>;
    const SkinElementField scrollerStyle = skinStyleBits<UIScrollDisplayElement>;
    // A row holds the kind, the attribute, its text, the expected value and the reader. The text
    // is a single keyword except in "notify rollover", where 0xA | 0x400 = 0x40A shows that the
    // bitmap text switch understands the switch words, modes and flags alike.
    const SkinKeywordCase cases[] = {
        {UIElement::kButton, "style", "default", 1, buttonDefault},
        {UIElement::kCheckBox, "style", "cross", 0x1, checkStyle},
        {UIElement::kCheckBox, "style", "radio", 0x2, checkStyle},
        {UIElement::kCheckBox, "style", "usefont", 0x4, checkStyle},
        {UIElement::kCheckBox, "style", "push", 0x8, checkStyle},
        {UIElement::kSwitch, "style", "push", 0x0, switchStyle},
        {UIElement::kSwitch, "style", "onoff", 0x1, switchStyle},
        {UIElement::kSwitch, "style", "on", 0x2, switchStyle},
        {UIElement::kSwitch, "style", "off", 0x3, switchStyle},
        {UIElement::kSwitch, "style", "multiple", 0x9, switchStyle},
        {UIElement::kSwitch, "style", "menu", 0x6, switchStyle},
        {UIElement::kSwitch, "style", "commandmenu", 0x7, switchStyle},
        {UIElement::kSwitch, "style", "repeat", 0x8, switchStyle},
        {UIElement::kSwitch, "style", "button", 0x4, switchStyle},
        {UIElement::kSwitch, "style", "increment", 0x5, switchStyle},
        {UIElement::kSwitch, "style", "notify", 0xA, switchStyle},
        {UIElement::kSwitch, "style", "postmessage", 0xB, switchStyle},
        {UIElement::kSwitch, "style", "immediate", 0x100, switchStyle},
        {UIElement::kSwitch, "style", "rollover", 0x400, switchStyle},
        {UIElement::kSwitch, "style", "nodraw", 0x800, switchStyle},
        {UIElement::kSwitch, "style", "modifiedclick", 0x1000, switchStyle},
        {UIElement::kSwitch, "style", "clickthrough", 0x2000, switchStyle},
        {UIElement::kSwitch, "style", "dragtransparent", 0x4000, switchStyle},
        {UIElement::kSwitch, "style", "shaped", 0x8000, switchStyle},
        {UIElement::kSwitch, "style", "scheme", 0x10000, switchStyle},
        {UIElement::kSwitch, "style", "firecommand", 0x20000, switchStyle},
        {UIElement::kSwitch, "style", "edit", 0x2000, switchStyle},
        {UIElement::kSwitch, "style", "autowidth", 0x1000000, switchStyle},
        {UIElement::kSwitch, "style", "autotextcolor", 0x2000000, switchStyle},
        {UIElement::kSwitch, "style", "allcaps", 0x4000000, switchStyle},
        {UIElement::kSwitch, "style", "hide-inactive", 0x200, switchStyle},
        {UIElement::kSwitch, "style", "respectwidth", 0x80000, switchStyle},
        {UIElement::kSwitch, "style", "respectheight", 0x100000, switchStyle},
        {UIElement::kSwitch, "style", "invert", 0x200000, switchStyle},
        {UIElement::kSwitch, "style", "off-on-remove", 0x400000, switchStyle},
        {UIElement::kSwitch, "style", "blend", 0x800000, switchStyle},
        {UIElement::kBitmapTextSwitch, "style", "notify rollover", 0x40A, switchStyle},
        {UIElement::kScrollBar, "style", "horizontal", 0x0, barOrientation},
        {UIElement::kScrollBar, "style", "vertical", 0x1, barOrientation},
        {UIElement::kSlider, "style", "horizontal", 0x8, sliderStyle},
        {UIElement::kSlider, "style", "vertical", 0x1, sliderStyle},
        {UIElement::kSlider, "style", "vertical-small", 0x2, sliderStyle},
        {UIElement::kSlider, "style", "horizontal-small", 0x10, sliderStyle},
        {UIElement::kSlider, "style", "vertical-small-reversed", 0x4, sliderStyle},
        {UIElement::kSlider, "style", "horizontal-small-reversed", 0x20, sliderStyle},
        {UIElement::kSlider, "style", "no-reverse", 0x40, sliderStyle},
        {UIElement::kSlider, "style", "jump", 0x80, sliderStyle},
        {UIElement::kSlider, "style", "touch", 0x100, sliderStyle},
        {UIElement::kSlider, "style", "ramp", 0x200, sliderStyle},
        {UIElement::kSlider, "style", "relative", 0x4000, sliderStyle},
        {UIElement::kSlider, "style", "border", 0x400, sliderStyle},
        {UIElement::kSlider, "style", "popup", 0x800, sliderStyle},
        {UIElement::kSlider, "style", "volume", 0x1000, sliderStyle},
        {UIElement::kSlider, "style", "mousetransparent", 0x2000, sliderStyle},
        {UIElement::kSlider, "style", "verticalsmallreverse", 0x4, sliderStyle},
        {UIElement::kSlider, "style", "message-loop", 0x8000, sliderStyle},
        {UIElement::kSlider, "style", "horizontalsmallreverse", 0x20, sliderStyle},
        {UIElement::kSlider, "style", "lightstriplinear", 0x20000, sliderStyle},
        {UIElement::kSlider, "style", "lightstriplinearmax", 0x40000, sliderStyle},
        {UIElement::kSlider, "style", "lightstripbilinear", 0x80000, sliderStyle},
        {UIElement::kSlider, "style", "lightstripauto", 0x100000, sliderStyle},
        {UIElement::kSlider, "style", "show-automated-state", 0x200000, sliderStyle},
        {UIElement::kSlider, "style", "no-background", 0x800000, sliderStyle},
        {UIElement::kSlider, "style", "invert", 0x400000, sliderStyle},
        {UIElement::kSlider, "style", "lightstriphandle", 0x40000000, sliderStyle},
        {UIElement::kSlider, "style", "scale", 0x800000, sliderStyle},
        {UIElement::kSlider, "style", "tiled", 0x1000000, sliderStyle},
        {UIElement::kSlider, "style", "segments", 0x2000000, sliderStyle},
        {UIElement::kSlider, "style", "showvalue", 0x4000000, sliderStyle},
        {UIElement::kSlider, "style", "split", 0x8000000, sliderStyle},
        {UIElement::kSlider, "style", "split-centered", 0x10000000, sliderStyle},
        {UIElement::kSlider, "style", "split-reversed", 0x20000000, sliderStyle},
        {UIElement::kSlider, "style", "multi-handle", 0x80000000, sliderStyle},
        {UIElement::kSlider, "style", "stretch-split-top", 0x10000, sliderStyle},
        {UIElement::kRangeSlider, "style", "vertical", 0x1, sliderStyle},
        {UIElement::kRangeSlider, "style", "horizontal", 0x2, sliderStyle},
        {UIElement::kRangeSlider, "style", "no-reverse", 0x4, sliderStyle},
        {UIElement::kRangeSlider, "style", "jump", 0x8, sliderStyle},
        {UIElement::kRangeSlider, "style", "relative", 0x10, sliderStyle},
        {UIElement::kRangeSlider, "style", "respectwidth", 0x40, sliderStyle},
        {UIElement::kRangeSlider, "style", "respectheight", 0x20, sliderStyle},
        {UIElement::kKnob, "knobmode", "circular", 0x0, knobMode},
        {UIElement::kKnob, "knobmode", "relativ-circular", 0x1, knobMode},
        {UIElement::kKnob, "knobmode", "linear", 0x2, knobMode},
        {UIElement::kKnob, "style", "popup-slider", 0x2, knobStyle},
        {UIElement::kKnob, "style", "rotate-handle", 0x100, knobStyle},
        {UIElement::kKnob, "style", "alphaDial", 0x4, knobStyle},
        {UIElement::kKnob, "style", "showvalue", 0x200, knobStyle},
        {UIElement::kKnob, "style", "invert", 0x8, knobStyle},
        {UIElement::kKnob, "style", "linear", 0x10, knobStyle},
        {UIElement::kKnob, "style", "nodraw", 0x20, knobStyle},
        {UIElement::kKnob, "style", "sizable", 0x40, knobStyle},
        {UIElement::kKnob, "style", "shaped", 0x80, knobStyle},
        {UIElement::kKnob, "style", "no-background", 0x80, knobStyle},
        {UIElement::kRingKnob, "style", "sizable", 0x40, knobStyle},
        {UIElement::kRingKnob, "style", "rollover", 0x400, knobStyle},
        {UIElement::kRingKnob, "style", "centered", 0x800, knobStyle},
        {UIElement::kUpDownBox, "style", "updown", 0x1, upDownStyle},
        {UIElement::kUpDownBox, "style", "leftright", 0x2, upDownStyle},
        {UIElement::kUpDownBox, "style", "up", 0x4, upDownStyle},
        {UIElement::kUpDownBox, "style", "down", 0x8, upDownStyle},
        {UIElement::kUpDownBox, "style", "left", 0x10, upDownStyle},
        {UIElement::kUpDownBox, "style", "right", 0x20, upDownStyle},
        {UIElement::kUpDownBox, "style", "transparent", 0x40, upDownStyle},
        {UIElement::kUpDownBox, "style", "repeat", 0x80, upDownStyle},
        {UIElement::kProgressBar, "style", "border", 0x1, progressStyle},
        {UIElement::kProgressBar, "style", "nodigits", 0x2, progressStyle},
        {UIElement::kProgressBar, "style", "animated", 0x4, progressStyle},
        {UIElement::kBitmapScale, "style", "horizontal", 0x0, scaleStyle},
        {UIElement::kBitmapScale, "style", "vertical", 0x1, scaleStyle},
        {UIElement::kBitmapScale, "style", "manipulate", 0x2, scaleStyle},
        {UIElement::kBitmapScale, "style", "sizable", 0x4, scaleStyle},
        {UIElement::kBitmapDisplay, "style", "inactive-dimmed", 0x1, displayStyle},
        {UIElement::kBitmapDisplay, "style", "inactive-nodraw", 0x2, displayStyle},
        {UIElement::kBitmapDisplay, "style", "horizontal", 0x4, displayStyle},
        {UIElement::kBitmapDisplay, "style", "blink", 0x8, displayStyle},
        {UIElement::kScrollDisplay, "style", "clickthrough", 0x1, scrollerStyle},
        {UIElement::kScrollDisplay, "style", "nodrag", 0x2, scrollerStyle},
        {UIElement::kScrollDisplay, "style", "scroll-via-modeval", 0x4, scrollerStyle},
        {UIElement::kScrollDisplay, "style", "scroll-on-hover", 0x8, scrollerStyle},
        {UIElement::kScrollDisplay, "style", "only-if-hidden", 0x10, scrollerStyle},
    };
    // The callback below overwrites the mode for the whole process, so the old value has to be put
    // back when the test ends. The 0 given here does not matter to the rows, as the callback
    // replaces it.
    const KnobModeScope scope(0);
    // A mode no keyword stands for, so that each "knobmode" case shows what it wrote.
    expectSkinKeywords(cases, [] { GApplication::knobMode = 7; });
}

TEST(UIButtonElements, controlStylesUseTheSwitchTables) {
    struct Case {
        const char8* text;
        int32 style;
    };
    // Empty text gives push, 0, and not the 1 a switch element keeps when the attribute is absent.
    // Words may be parted by a space or a bar: 0x1 | 0x100 = 0x101. "menus" must not match menu,
    // 0x6, since whole words count.
    const Case cases[] = {{"", 0}, {"multiple rollover", 0x409}, {"onoff|immediate", 0x101}, {"menus", 0}};
    for (const Case& c : cases) EXPECT_EQ(UISwitchElement::parseSwitchStyle(c.text), c.style) << c.text;
    // A null text is allowed and reads like an empty one.
    EXPECT_EQ(UISwitchElement::parseSwitchStyle(nullptr), 0);
}
