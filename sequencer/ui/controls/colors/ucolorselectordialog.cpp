/*
 * Lets the user edit one colour through a palette, sliders with number boxes and a text field, and
 * keeps them in step. Their values report to `notify`, which routes by sender: `showColor` sets
 * everything from a whole colour, `channelsChanged` follows a single channel, and
 * `scaleToBrightness` derives the channels from `baseColor`. `reacting` stops the dialog's own
 * writes from coming back as edits, and `scaling` holds `baseColor` still while the brightness
 * moves. The selector gets the colour through `store`, on OK or Apply. A set `paletteValue` is the
 * sign that `build` has run.
 */
#include "sequencer/ui/controls/colors/ucolorselectordialog.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/translatedliteral.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/controls/colors/ucolorcell.h"
#include "sequencer/ui/controls/colors/ucolorselector.h"
#include "sequencer/ui/controls/sliders/uslider.h"
#include "sequencer/ui/dialogs/uframe.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/values/graphic/ucolorvalue.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/views/ulabel.h"
#include "sequencer/ui/views/utextedit.h"
#include "sequencer/ui/views/uvaluebox.h"
#include "sequencer/win/urect.h"

#include <algorithm>

CMOBJECT_REGISTER(UColorSelectorDialog, UModalDialog, 0)

static_assert(UColorSelectorDialog::kRowSliderStyle == USlider::kBorder);
static_assert(UColorSelectorDialog::kRowSliderAttach == UView::kAttachRight);

TRANSLATED(UColorSelectorDialog::kColorSelectorText, "Color Selector");
TRANSLATED(UColorSelectorDialog::kStandardColorsText, "Standard Colors");
TRANSLATED(UColorSelectorDialog::kValueText, "Value");
TRANSLATED(UColorSelectorDialog::kRedText, "Red");
TRANSLATED(UColorSelectorDialog::kGreenText, "Green");
TRANSLATED(UColorSelectorDialog::kBlueText, "Blue");

namespace {

constexpr int32 kWhite = 1;
constexpr uint32 kMetricFallback = 0;

// The channel value of white: the reference of the 8-bit numbers.
uint16 referenceChannel() {
    return UColor(kWhite).red;
}

uint16 largestChannel(const UColor& colour) {
    return std::max({colour.red, colour.green, colour.blue});
}

bool isBlack(const UColor& colour) {
    return colour.red == 0 && colour.green == 0 && colour.blue == 0;
}

// A missing scheme, an unknown name and a stored size of 0 or less all end at the fallback, so
// with the fallbacks used in `build` no measure is zero or negative.
int32 metric(UScheme* scheme, const char8* name, int32 fallback) {
    const int32 index = UScheme::getMetricIndex(name);
    const int32 value = scheme && index >= 0 ? scheme->getMetric(index) : int32(kMetricFallback);
    return value > 0 ? value : fallback;
}

// The text translated; its key while it has no translation.
const char16* translated(FTranslatedString& text) {
    const char16* shown = FTranslatedString::get(text);
    return shown && shown[0] ? shown : text.key;
}

} // namespace

UColorSelectorDialog::UColorSelectorDialog() = default;

UColorSelectorDialog::UColorSelectorDialog(const URect& frame, UColorSelector* selector)
    : UModalDialog(frame, kDialogStyle, translated(kColorSelectorText)), selector(selector),
      baseColor(kWhite) {
    if (selector) selector->addRef();
    build();
}

UColorSelectorDialog::UColorSelectorDialog(const UColorSelectorDialog& other)
    : UModalDialog(other), selector(other.selector), baseColor(other.baseColor) {
    if (selector) selector->addRef();
}

UColorSelectorDialog::~UColorSelectorDialog() {
    // Gives back the references that `build` got from `new`; the null tests cover a dialog that
    // was never built. The views belong to the view tree and are not released here.
    for (UIntValue* value :
         {paletteValue, brightnessValue, channelValues[0], channelValues[1], channelValues[2]})
        if (value) value->release();
    if (textValue) textValue->release();
    if (selector) selector->release();
}

int32 UColorSelectorDialog::numberOfChannel(uint16 channel, bool rounded) {
    const int32 reference = referenceChannel();
    if (reference <= 0) return 0;
    // Adding half the reference turns truncation into rounding. With a white channel of 65535, a
    // channel of 32768 gives 8355840 / 65535 = 127 unrounded and 8388607 / 65535 = 128 rounded.
    const int32 scaled = int32(channel) * 255 + (rounded ? reference / 2 : 0);
    return std::min(255, scaled / reference);
}

uint16 UColorSelectorDialog::channelOfNumber(int32 number) {
    const int32 reference = referenceChannel();
    const int32 clamped = std::clamp(number, 0, 255);
    // Adding 127 rounds to the nearest channel. With a reference of 65535 the number 128 becomes
    // 32896, which `numberOfChannel` turns back into 128.
    return uint16((clamped * reference + 127) / 255);
}

UIntValue* UColorSelectorDialog::getChannelValue(int32 channel) const {
    return channel >= 0 && channel < 3 ? channelValues[channel] : nullptr;
}

USlider* UColorSelectorDialog::getChannelSlider(int32 channel) const {
    return channel >= 0 && channel < 3 ? channelSliders[channel] : nullptr;
}

UColor UColorSelectorDialog::getChosenColor() const {
    const auto number = [this](int32 channel) {
        return channelValues[channel] ? channelValues[channel]->getValue() : 0;
    };
    return UColor(channelOfNumber(number(kRed)), channelOfNumber(number(kGreen)),
                  channelOfNumber(number(kBlue)), UColor::kNoAlpha);
}

void UColorSelectorDialog::build() {
    UScheme* scheme = getScheme();
    const int32 m = metric(scheme, "margin", 8);
    const int32 h = metric(scheme, "datafieldheight", 20);
    const int32 bh = metric(scheme, "buttonheight", 20);
    const int32 bw = metric(scheme, "buttonwidth", 80);
    const int32 width = getClientWidth();
    const int32 height = getClientHeight();

    auto* group =
        new UFrame(URect(FRect(m, m, width - m, height - 2 * m - bh)), UScheme::kGroupFrame, nullptr);
    const int32 groupWidth = group->getClientWidth();
    const int32 groupHeight = group->getClientHeight();
    group->addSubView(
        new ULabel(URect(FRect(m, m, groupWidth - m, h)), translated(kStandardColorsText), 0, 0));

    paletteValue = new UIntValue(0, UColor::kStandardColorCount - 1);
    paletteValue->setController(this, kPaletteTag, false);
    palette = new UColorCellArray(URect(FRect(m, m + h, groupWidth - m, m + 3 * h)), paletteValue);
    group->addSubView(palette);

    FTranslatedString* rowNames[] = {&kValueText, &kRedText, &kGreenText, &kBlueText};
    for (int32 row = 0; row < 4; ++row) {
        // Rows sit `m + h` apart: with a margin of 8 and a field height of 20 the labels start at
        // 84, 112, 140 and 168, and each box starts 2 higher.
        const int32 k = row + 3;
        const int32 labelRight = row == 0 ? groupWidth - m : m + 50;
        // Left-aligned: the "Value" label reaches under its slider, which would hide it centred.
        group->addSubView(new ULabel(URect(FRect(m, k * m + k * h, labelRight, k * m + (k + 1) * h)),
                                     translated(*rowNames[row]), ULabel::kLeft, 0));
        auto* value = new UIntValue(0, 255);
        // The three channels share one tag, so `notify` tells these values apart by pointer and
        // not by tag.
        value->setController(this, row == 0 ? kValueBoxTag : kChannelTag, false);
        if (row == 0)
            brightnessValue = value;
        else
            channelValues[row - 1] = value;
        const FRect boxFrame(55, (k - 1) * m + k * h + 6, 110, (k - 1) * m + (k + 1) * h + 6);
        group->addSubView(new UValueBox(URect(boxFrame), 0, value, nullptr));
        // The slider beside the box, on the same value; its tag is the one the value reports.
        auto* slider = new USlider(URect(FRect(110, boxFrame.top, groupWidth - m, boxFrame.bottom)),
                                   kRowSliderStyle, value);
        slider->setAttach(kRowSliderAttach);
        slider->setController(this, row == 0 ? kValueSliderTag : kChannelTag);
        group->addSubView(slider);
        if (row == 0)
            brightnessSlider = slider;
        else
            channelSliders[row - 1] = slider;
    }

    auto* previewFrame = new UFrame(URect(FRect(m + (groupWidth - 100) / 2, 7 * m + 7 * h,
                                                m + (groupWidth - 100) / 2 + 100, 7 * m + 7 * h + 50)),
                                    UScheme::kGroupFrame, nullptr);
    preview = new UColorCell(URect(FRect(0, 0, 94, 44)), uint32(0xFF000000u), 0, 0);
    previewFrame->addSubView(preview);
    group->addSubView(previewFrame);
    addSubView(group);

    textValue = new UColorValue;
    textValue->setController(this, kTextTag, false);
    addSubView(new UTextEdit(
        URect(FRect(groupWidth - bw - m, groupHeight - bh - m, groupWidth - m, groupHeight - m)), textValue));

    // Apply, OK and Cancel from left to right, right-aligned along the bottom.
    const int32 top = height - m - bh;
    // Placed from right to left: with a width of 400, a margin of 8 and buttons 80 wide, Cancel
    // spans 312 to 392, OK 224 to 304 and Apply 136 to 216.
    int32 right = width - m;
    const struct {
        int32 tag;
        const char16* title;
    } buttons[] = {{kCancelTag, u"Cancel"}, {kOkTag, u"OK"}, {kApplyTag, u"Apply"}};
    for (const auto& button : buttons) {
        addButton(URect(FRect(right - bw, top, right, top + bh)), button.tag, button.title);
        right -= bw + m;
    }

    // Has to come last, as `showColor` writes to the values and the preview made above. With white
    // as the base, a first brightness move to 100 sets all three channels to 100, whatever the
    // start colour was.
    if (selector) {
        const UColor start = selector->getColor();
        showColor(start);
        // The base colour stays white until the user's first choice.
        baseColor = UColor(kWhite);
    }
}

void UColorSelectorDialog::showColor(const UColor& colour) {
    // Without the flag, a change of the brightness value below could come back through `notify`
    // and start `scaleToBrightness` on the old base colour.
    reacting = true;
    brightnessValue->setValue(numberOfChannel(largestChannel(colour), false));
    channelValues[kRed]->setValue(numberOfChannel(colour.red, true));
    channelValues[kGreen]->setValue(numberOfChannel(colour.green, true));
    channelValues[kBlue]->setValue(numberOfChannel(colour.blue, true));
    preview->setColor(colour.getARGB());
    textValue->setColor(colour, false);
    reacting = false;
    // Black has no proportions to scale: any brightness would give 0 again. White takes its place,
    // so the brightness slider then yields greys.
    baseColor = isBlack(colour) ? UColor(kWhite) : colour;
}

void UColorSelectorDialog::scaleToBrightness(int32 brightness) {
    const int32 largest = largestChannel(baseColor);
    // `reacting` stays off here, so channel changes may still reach `channelsChanged`, which
    // leaves the base alone while `scaling` is set. Taking the scaled result as the new base would
    // lose the hue: brightness 0 gives black, which would turn the base white.
    scaling = true;
    const uint16 channels[] = {baseColor.red, baseColor.green, baseColor.blue};
    for (int32 c = 0; c < 3; ++c) {
        // Scales so that the largest channel ends at `brightness`, with half the divisor added for
        // rounding. Base channels 200, 100 and 0 at brightness 100 give 20100 / 200 = 100, 10100 /
        // 200 = 50 and 100 / 200 = 0.
        const int32 number = largest > 0 ? (int32(channels[c]) * brightness + largest / 2) / largest : 0;
        channelValues[c]->setValue(std::clamp(number, 0, 255));
    }
    channelsChanged();
    scaling = false;
}

void UColorSelectorDialog::channelsChanged() {
    const UColor colour = getChosenColor();
    reacting = true;
    preview->setColor(colour.getARGB());
    textValue->setColor(colour, false);
    if (!scaling) {
        baseColor = isBlack(colour) ? UColor(kWhite) : colour;
        // Done while `reacting` is set, so this write does not start `scaleToBrightness`, which
        // would rewrite the channel the user is moving.
        brightnessValue->setValue(numberOfChannel(largestChannel(colour), true));
    }
    reacting = false;
}

void UColorSelectorDialog::store() {
    // The colour is rebuilt from the three numbers, so a start colour that falls between two
    // numbers is stored rounded, even if nothing was edited.
    if (selector) selector->setColor(getChosenColor());
}

void UColorSelectorDialog::notify(CmObject* sender, int32 message) {
    if (!sender || !paletteValue) return UModalDialog::notify(sender, message);
    if (reacting) return;
    if (sender == paletteValue) {
        showColor(UColor(paletteValue->getValue()));
        return;
    }
    if (sender == brightnessValue) {
        scaleToBrightness(brightnessValue->getValue());
        return;
    }
    for (UIntValue* channel : channelValues) {
        if (sender != channel) continue;
        channelsChanged();
        return;
    }
    if (sender == textValue) {
        UColor colour;
        textValue->getColor(colour);
        showColor(colour);
        return;
    }
    auto* value = static_cast<UValue*>(sender);
    // `value` is used only after the type test has passed. The comparison with `findButtonValue`
    // turns away a value that carries a button's tag without being that button's value.
    if (!sender->isTypeOf("UValue") || findButtonValue(value->getTag()) != value) return;
    switch (value->getTag()) {
    case kOkTag:
        store();
        endDialog(kOkTag);
        break;
    case kApplyTag:
        store();
        break;
    case kCancelTag:
        endDialog(kCancelTag);
        break;
    default:
        break;
    }
}

bool UColorSelectorDialog::onKeyDown(const UKeyCode& key) {
    if (paletteValue && key.modifiers == 0) {
        if (key.virtualKey == UKeyCode::kReturn || key.virtualKey == UKeyCode::kEnter) {
            if (UValue* ok = findButtonValue(kOkTag)) {
                // Takes the same path as a click on OK, so the colour is stored before the dialog
                // ends. The button branch does not look at the message number.
                notify(ok, 0);
                return true;
            }
        }
        if (key.virtualKey == UKeyCode::kEscape) {
            // Ends without `store`, so the selector keeps what it has, including a colour applied
            // earlier.
            endDialog(kCancelTag);
            return true;
        }
    }
    return UModalDialog::onKeyDown(key);
}
