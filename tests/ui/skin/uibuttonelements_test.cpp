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
    explicit KnobModeScope(int16 mode) : saved(GApplication::knobMode) { GApplication::knobMode = mode; }
    ~KnobModeScope() { GApplication::knobMode = saved; }

private:
    int16 saved;
};

} // namespace

TEST(UIButtonElements, readEveryKeywordOfTheirTables) {
    using Field = int64 (*)(const UIElement&);
    const Field buttonDefault = [](const UIElement& e) -> int64 {
        return static_cast<const UIButtonElement&>(e).isDefault();
    };
    const Field checkStyle = [](const UIElement& e) -> int64 {
        return static_cast<const UICheckBoxElement&>(e).getStyle();
    };
    const Field switchStyle = [](const UIElement& e) -> int64 {
        return static_cast<const UISwitchElement&>(e).getStyle();
    };
    const Field barOrientation = [](const UIElement& e) -> int64 {
        return static_cast<const UIScrollBarElement&>(e).getOrientation();
    };
    const Field sliderStyle = [](const UIElement& e) -> int64 {
        return static_cast<uint32>(static_cast<const UISliderElement&>(e).getStyle());
    };
    const Field knobStyle = [](const UIElement& e) -> int64 {
        return static_cast<const UIKnobElement&>(e).getStyle();
    };
    const Field knobMode = [](const UIElement&) -> int64 { return GApplication::knobMode; };
    const Field upDownStyle = [](const UIElement& e) -> int64 {
        return static_cast<const UIUpDownBoxElement&>(e).getStyle();
    };
    const Field progressStyle = [](const UIElement& e) -> int64 {
        return static_cast<const UIProgressBarElement&>(e).getStyle();
    };
    const Field scaleStyle = [](const UIElement& e) -> int64 {
        return static_cast<const UIBitmapScaleElement&>(e).getStyle();
    };
    const Field displayStyle = [](const UIElement& e) -> int64 {
        return static_cast<const UIBitmapDisplayElement&>(e).getStyle();
    };
    const Field scrollerStyle = [](const UIElement& e) -> int64 {
        return static_cast<const UIScrollDisplayElement&>(e).getStyle();
    };
    struct Case {
        int32 kind;
        const char8* attribute;
        const char8* text;
        int64 expected;
        Field field;
    };
    const Case cases[] = {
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
    const KnobModeScope scope(0);
    for (const Case& c : cases) {
        GApplication::knobMode = 7;
        UIAttributeList attributes;
        attributes.setValue(c.attribute, c.text);
        const ReadElement element = readElement(c.kind, attributes);
        ASSERT_TRUE(element) << UISkinTags::getTag(c.kind);
        EXPECT_EQ(c.field(*element), c.expected)
            << UISkinTags::getTag(c.kind) << " " << c.attribute << "=" << c.text;
    }
}

TEST(UIButtonElements, controlStylesUseTheSwitchTables) {
    struct Case {
        const char8* text;
        int32 style;
    };
    const Case cases[] = {{"", 0}, {"multiple rollover", 0x409}, {"onoff|immediate", 0x101}, {"menus", 0}};
    for (const Case& c : cases) EXPECT_EQ(UISwitchElement::parseSwitchStyle(c.text), c.style) << c.text;
    EXPECT_EQ(UISwitchElement::parseSwitchStyle(nullptr), 0);
}
