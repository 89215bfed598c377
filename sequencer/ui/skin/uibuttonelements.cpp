/*
 * Turns the attributes of a skin's buttons, switches, sliders, knobs and bitmap displays into
 * fields of their elements. The keyword tables translate style words into a mode number or into
 * bits, and the readAttributes methods look their words up there. Each of these methods runs its
 * base class first, so a derived element can replace or extend what the base has stored, as the
 * range slider and the ring knob do with the style. Numbers read with the current field as default
 * survive a missing attribute, while texts are assigned on each read. The knob mode is the
 * exception to per-element state: it is written to the application.
 */
#include "sequencer/ui/skin/uibuttonelements.h"

#include "sequencer/foundation/xml/fxmlreader.h"
#include "sequencer/ui/controls/buttons/ubitmaptextswitch.h"
#include "sequencer/ui/skin/uiattributelist.h"
#include "sequencer/ui/window/application/gapplication.h"

// --- keyword tables ---

const UIKeyword UIButtonElement::kStyleKeywords[] = {{"default", 0x1}, {nullptr, 0}};

// Both tables are applied to the one "style" text: this one picks a single mode, the next one
// collects flags, and the two results are joined with OR.
const UIKeyword UICheckBoxElement::kModeKeywords[] = {{"cross", kCross}, {nullptr, 0}};
const UIKeyword UICheckBoxElement::kFlagKeywords[] = {
    {"radio", kRadio}, {"usefont", kUseFont}, {"push", kPush}, {nullptr, 0}};

// These are numbers and not bits: "increment" is 0x5, which is not "push" plus something else.
// They stay below 0x100, where the flags start, so mode and flags share one style value. "onoff"
// with "rollover" gives 0x1 | 0x400 = 0x401. A new mode has to stay below 0x100, and "push" has to
// stay first.
const UIKeyword UISwitchElement::kModeKeywords[] = {
    {"push", 0x0},   {"onoff", 0x1},       {"on", 0x2},     {"off", 0x3},    {"multiple", 0x9},
    {"menu", 0x6},   {"commandmenu", 0x7}, {"repeat", 0x8}, {"button", 0x4}, {"increment", 0x5},
    {"notify", 0xA}, {"postmessage", 0xB}, {nullptr, 0}};
// "clickthrough" and "edit" set the same bit.
const UIKeyword UISwitchElement::kFlagKeywords[] = {{"immediate", 0x100},      {"rollover", 0x400},
                                                    {"nodraw", 0x800},         {"modifiedclick", 0x1000},
                                                    {"clickthrough", 0x2000},  {"dragtransparent", 0x4000},
                                                    {"shaped", 0x8000},        {"scheme", 0x10000},
                                                    {"firecommand", 0x20000},  {"edit", 0x2000},
                                                    {"autowidth", 0x1000000},  {"autotextcolor", 0x2000000},
                                                    {"allcaps", 0x4000000},    {"hide-inactive", 0x200},
                                                    {"respectwidth", 0x80000}, {"respectheight", 0x100000},
                                                    {"invert", 0x200000},      {"off-on-remove", 0x400000},
                                                    {"blend", 0x800000},       {nullptr, 0}};
// The position in this list is the event number that getEventHandler takes, so a changed order
// changes which handler a caller gets.
const char8* const UISwitchElement::kEventAttributes[kEventCount] = {
    "onMouseover", "onMouseout", "onMousedown", "onMouseup", "onSwitchon", "onSwitchoff"};

// One value is chosen here, not a set of bits, unlike the slider's orientation below.
const UIKeyword UIScrollBarElement::kOrientationKeywords[] = {
    {"horizontal", 0x0}, {"vertical", 0x1}, {nullptr, 0}};

// Each orientation has a bit of its own and is read as a flag, so a style without any of these
// words has no orientation bit at all. The options below start at 0x40 and are joined into the
// same value; a new option must avoid the bits of both tables.
const UIKeyword UISliderElement::kOrientationKeywords[] = {{"horizontal", 0x8},
                                                           {"vertical", 0x1},
                                                           {"vertical-small", 0x2},
                                                           {"horizontal-small", 0x10},
                                                           {"vertical-small-reversed", 0x4},
                                                           {"horizontal-small-reversed", 0x20},
                                                           {nullptr, 0}};
// "verticalsmallreverse" and "horizontalsmallreverse" repeat two orientation bits; "no-background"
// and "scale" set the same bit.
const UIKeyword UISliderElement::kOptionKeywords[] = {{"no-reverse", 0x40},
                                                      {"jump", 0x80},
                                                      {"touch", 0x100},
                                                      {"ramp", 0x200},
                                                      {"relative", 0x4000},
                                                      {"border", 0x400},
                                                      {"popup", 0x800},
                                                      {"volume", 0x1000},
                                                      {"mousetransparent", 0x2000},
                                                      {"verticalsmallreverse", 0x4},
                                                      {"message-loop", 0x8000},
                                                      {"horizontalsmallreverse", 0x20},
                                                      {"lightstriplinear", 0x20000},
                                                      {"lightstriplinearmax", 0x40000},
                                                      {"lightstripbilinear", 0x80000},
                                                      {"lightstripauto", 0x100000},
                                                      {"show-automated-state", 0x200000},
                                                      {"no-background", 0x800000},
                                                      {"invert", 0x400000},
                                                      {"lightstriphandle", 0x40000000},
                                                      {"scale", 0x800000},
                                                      {"tiled", 0x1000000},
                                                      {"segments", 0x2000000},
                                                      {"showvalue", 0x4000000},
                                                      {"split", 0x8000000},
                                                      {"split-centered", 0x10000000},
                                                      {"split-reversed", 0x20000000},
                                                      {"multi-handle", 0x80000000},
                                                      {"stretch-split-top", 0x10000},
                                                      {nullptr, 0}};

// The same words have other bits here than in the slider tables: "horizontal" is 0x2 and not 0x8,
// "jump" is 0x8 and not 0x80. A range slider's style must therefore be tested against these values
// only.
const UIKeyword UIRangeSliderElement::kStyleKeywords[] = {
    {"vertical", 0x1},  {"horizontal", 0x2},    {"no-reverse", 0x4},     {"jump", 0x8},
    {"relative", 0x10}, {"respectwidth", 0x40}, {"respectheight", 0x20}, {nullptr, 0}};

// Words of "knobmode", which is separate from "style": "linear" is 0x2 here but the bit 0x10 in
// the style table below. The spelling "relativ-circular" is what the skin text has to match. The
// chosen mode is shared by the whole process, so the last element read with "knobmode" decides it.
const UIKeyword UIKnobElement::kModeKeywords[] = {
    {"circular", 0x0}, {"relativ-circular", 0x1}, {"linear", 0x2}, {nullptr, 0}};
// "shaped" and "no-background" set the same bit.
const UIKeyword UIKnobElement::kStyleKeywords[] = {
    {"popup-slider", 0x2}, {"rotate-handle", 0x100}, {"alphaDial", 0x4}, {"showvalue", 0x200},
    {"invert", 0x8},       {"linear", 0x10},         {"nodraw", 0x20},   {"sizable", 0x40},
    {"shaped", 0x80},      {"no-background", 0x80},  {nullptr, 0}};

// These bits are added to those of UIKnobElement's table. "sizable" has the same value in both,
// and 0x400 and 0x800 are unused there, so the two sets do not collide.
const UIKeyword UIRingKnobElement::kStyleKeywords[] = {
    {"sizable", 0x40}, {"rollover", 0x400}, {"centered", 0x800}, {nullptr, 0}};

// "updown" is a bit of its own, 0x1; the words "up" and "down" together give 0x4 | 0x8 = 0xC
// instead. The same holds for "leftright" against "left" and "right".
const UIKeyword UIUpDownBoxElement::kStyleKeywords[] = {
    {"updown", 0x1}, {"leftright", 0x2},    {"up", 0x4},      {"down", 0x8}, {"left", 0x10},
    {"right", 0x20}, {"transparent", 0x40}, {"repeat", 0x80}, {nullptr, 0}};

// The words combine: "border" with "animated" gives 0x1 | 0x4 = 0x5.
const UIKeyword UIProgressBarElement::kStyleKeywords[] = {
    {"border", 0x1}, {"nodigits", 0x2}, {"animated", 0x4}, {nullptr, 0}};

// "horizontal" adds no bit and is simply the absence of 0x1, so together with "vertical" it has no
// effect.
const UIKeyword UIBitmapScaleElement::kStyleKeywords[] = {
    {"horizontal", 0x0}, {"vertical", 0x1}, {"manipulate", 0x2}, {"sizable", 0x4}, {nullptr, 0}};

// Here "horizontal" is a real bit, 0x4, unlike in the bitmap scale's table, where it is 0.
const UIKeyword UIBitmapDisplayElement::kStyleKeywords[] = {
    {"inactive-dimmed", 0x1}, {"inactive-nodraw", 0x2}, {"horizontal", 0x4}, {"blink", 0x8}, {nullptr, 0}};

// Independent bits: "nodrag" with "scroll-on-hover" gives 0x2 | 0x8 = 0xA.
const UIKeyword UIScrollDisplayElement::kStyleKeywords[] = {
    {"clickthrough", 0x1},    {"nodrag", 0x2},          {"scroll-via-modeval", 0x4},
    {"scroll-on-hover", 0x8}, {"only-if-hidden", 0x10}, {nullptr, 0}};

// --- button, help button, check box, radio buttons ---

void UIButtonElement::readAttributes(const UIAttributeList& attributes) {
    UIViewElement::readAttributes(attributes);
    // Assigned on each read, so an element read again without "default" stops being the default
    // button.
    defaultButton = (parseFlagWords(attributes.getValue("style"), kStyleKeywords) & 0x1) != 0;
}

void UIHelpButtonElement::readAttributes(const UIAttributeList& attributes) {
    UIViewElement::readAttributes(attributes);
    locator = attributes.getText("locator");
}

void UICheckBoxElement::readAttributes(const UIAttributeList& attributes) {
    UIViewElement::readAttributes(attributes);
    if (const char8* text = attributes.getValue("style"))
        style = parseEnumWord(text, kModeKeywords) | static_cast<int32>(parseFlagWords(text, kFlagKeywords));
    bitmap = attributes.getText("bitmap");
    titleValue = attributes.getText("title-value");
}

// --- switches ---

int32 UISwitchElement::parseSwitchStyle(const char8* text) {
    // The same text is searched twice, once for its mode and once for its flags, which is possible
    // because the values of the two tables do not overlap.
    return parseEnumWord(text, kModeKeywords) | static_cast<int32>(parseFlagWords(text, kFlagKeywords));
}

void UISwitchElement::readAttributes(const UIAttributeList& attributes) {
    UIViewElement::readAttributes(attributes);
    // Only an absent "style" keeps the mode onoff: a present one without a mode keyword gives
    // push, the table's first mode.
    if (const char8* text = attributes.getValue("style")) style = parseSwitchStyle(text);
    justification = parseJustification(attributes.getValue("just"), 0);
    bitmap = attributes.getText("bitmap");
    icon = attributes.getText("icon");
    icon2 = attributes.getText("icon2");
    blink = attributes.getText("blink");
    rate = attributes.getText("rate");
    // Handlers are stored under their event number. Each slot is overwritten, so none remains from
    // an earlier read.
    for (int32 event = 0; event < kEventCount; ++event)
        eventHandlers[event] = attributes.getText(kEventAttributes[event]);
    attributes.getPoint("offset", offset);
    // The present value is the default, so a missing attribute leaves the opacity as it was.
    opacity = attributes.getInt16("opacity", opacity);
    popupTemplate = attributes.getText("template");
    controllerId = attributes.getText("controller-id");
}

// A number outside 0 to kEventCount - 1 gives an empty text and not an error. That text is static
// because the method returns a reference, which has to stay valid after the call.
const std::string& UISwitchElement::getEventHandler(int32 event) const {
    static const std::string none;
    return event >= 0 && event < kEventCount ? eventHandlers[event] : none;
}

// A handler attribute that is present but empty counts as no handler.
bool UISwitchElement::hasEventHandlers() const {
    for (const std::string& handler : eventHandlers)
        if (!handler.empty()) return true;
    return false;
}

void UIBitmapTextSwitchElement::readAttributes(const UIAttributeList& attributes) {
    UISwitchElement::readAttributes(attributes);
    fontNames = attributes.getText("fontNames");
    attributes.readDecimal("margin", margin);
    // The order normal, pressed, rollover, disabled fixes the look numbers 0 to 3, which
    // getLookFont uses both as the index into lookFonts and as the position in "fontNames".
    const char8* const looks[] = {USkinFontSet::kNormalAttribute, USkinFontSet::kPressedAttribute,
                                  USkinFontSet::kRolloverAttribute, USkinFontSet::kDisabledAttribute};
    for (int32 look = 0; look < 4; ++look) lookFonts[look] = attributes.getText(looks[look]);
}

// A font given for the look itself wins; otherwise the entry at the look's position in the comma
// list is used. With "A, B,,D", look 1 gives "B", look 2 an empty name and look 3 "D". With "A,B",
// look 2 runs out of commas and gives an empty name too. Nothing falls back to the normal look
// here.
std::string UIBitmapTextSwitchElement::getLookFont(int32 look) const {
    if (look < 0 || look > 3) return std::string();
    if (!lookFonts[look].empty()) return lookFonts[look];
    size_t start = 0;
    // Skips one comma for each look before the wanted one, leaving start at the first character of
    // the entry.
    for (int32 entry = 0; entry < look; ++entry) {
        start = fontNames.find(',', start);
        if (start == std::string::npos) return std::string();
        ++start;
    }
    const size_t end = fontNames.find(',', start);
    // The last entry has no comma after it and runs to the end of the text.
    std::string name = fontNames.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const size_t first = name.find_first_not_of(' ');
    const size_t last = name.find_last_not_of(' ');
    // Only spaces are trimmed, and an entry of nothing but spaces becomes empty.
    return first == std::string::npos ? std::string() : name.substr(first, last - first + 1);
}

// Only the list counts: an element that names fonts for its single looks but has no "fontNames" is
// not valid.
bool UIBitmapTextSwitchElement::isValid() const {
    return !fontNames.empty();
}

void UIPopupOverlayGadgetElement::readAttributes(const UIAttributeList& attributes) {
    UISwitchElement::readAttributes(attributes);
    // UISwitchElement has already stored the same attribute as popupTemplate; isValid below tests
    // this copy.
    overlayTemplate = attributes.getText("template");
    maskColor = attributes.getText("maskcolor");
}

bool UIPopupOverlayGadgetElement::isValid() const {
    return !overlayTemplate.empty();
}

// --- scroll bar, sliders ---

void UIScrollBarElement::readAttributes(const UIAttributeList& attributes) {
    UIViewElement::readAttributes(attributes);
    orientation = parseEnumWord(attributes.getValue("style"), kOrientationKeywords);
    bitmaps = attributes.getText("bitmaps");
}

void UISliderElement::readAttributes(const UIAttributeList& attributes) {
    UIViewElement::readAttributes(attributes);
    // Orientation and options stand in one "style" text, so it is read once with each table.
    style = attributes.getFlags32("style", kOrientationKeywords) |
            attributes.getFlags32("style", kOptionKeywords);
    handleSize = attributes.getInt("handlesize", handleSize);
    handle = attributes.getText("handle");
    // The lists are filled by appending, so without clearing them a second read would add to the
    // entries of the first.
    handles.clear();
    selectors.clear();
    // "handle" and "selector" may occur several times in one tag, which a lookup by name cannot
    // return. The attributes are therefore walked by index until null, and the values keep that
    // order: three "handle" attributes give three entries.
    for (int32 i = 0; const FXmlAttribute* attribute = attributes.getAttribute(i); ++i) {
        if (attribute->name == "handle") handles.push_back(attribute->value.text8());
        if (attribute->name == "selector") selectors.push_back(attribute->value.text8());
    }
    background = attributes.getText("background");
    bitmap = attributes.getText("bitmap");
    rotaryMultiplier = attributes.getInt("rotary-multiplier", rotaryMultiplier);
    attributes.getPoint("offset", offset);
    stripColor = attributes.getText("stripcolor");
    fgColor = attributes.getText("fgcolor");
    bgColor = attributes.getText("bgcolor");
    handleColor = attributes.getText("handlecolor");
    colorValue = attributes.getText("color-value");
}

void UIRangeSliderElement::readAttributes(const UIAttributeList& attributes) {
    UISliderElement::readAttributes(attributes);
    // Replaces the style the base call has just computed, because its bits follow the slider's
    // tables: "jump" would stay 0x80 where 0x8 is expected. This line must follow the base call.
    style = attributes.getFlags32("style", kStyleKeywords);
    name2 = attributes.getText("name2");
    handle2 = attributes.getText("handle2");
}

// --- knobs ---

void UIKnobElement::readAttributes(const UIAttributeList& attributes) {
    UIViewElement::readAttributes(attributes);
    // The process-wide mode is set before anything else of the knob.
    if (const char8* mode = attributes.getValue("knobmode"))
        GApplication::knobMode = static_cast<int16>(parseEnumWord(mode, kModeKeywords));
    bitmap = attributes.getText("bitmap");
    // Handle, background and offset are read only for a knob without a bitmap. With one, the three
    // fields keep what they held.
    if (bitmap.empty()) {
        handle = attributes.getText("handle");
        background = attributes.getText("background");
        attributes.getPoint("offset", offset);
    }
    style = attributes.getFlags32("style", kStyleKeywords);
}

void UIRingKnobElement::readAttributes(const UIAttributeList& attributes) {
    UIKnobElement::readAttributes(attributes);
    // Adds to the bits that UIKnobElement has freshly assigned, so nothing piles up over several
    // reads. "sizable", "invert" and "centered" give 0x48 from the base and 0x840 here, together
    // 0x848. A plain assignment would lose "invert".
    style |= attributes.getFlags32("style", kStyleKeywords);
    attributes.readDecimal("innersize", innerSize);
    nameLeft = attributes.getText("nameleft");
    nameRight = attributes.getText("nameright");
    nameAlt = attributes.getText("namealt");
    overlay = attributes.getText("overlay");
    backColor = attributes.getText("backcolor");
    ringColor = attributes.getText("ringcolor");
    reverseColor = attributes.getText("reversecolor");
}

// --- up/down box, progress bar ---

void UIUpDownBoxElement::readAttributes(const UIAttributeList& attributes) {
    UIViewElement::readAttributes(attributes);
    // The whole style is replaced, so bits from an earlier read do not linger.
    style = attributes.getFlags32("style", kStyleKeywords);
}

void UIProgressBarElement::readAttributes(const UIAttributeList& attributes) {
    UIViewElement::readAttributes(attributes);
    style = attributes.getFlags32("style", kStyleKeywords);
}

// --- bitmap displays ---

void UIBitmapScaleElement::readAttributes(const UIAttributeList& attributes) {
    UIViewElement::readAttributes(attributes);
    // Kept as text; no number is parsed from it at this point.
    maximum = attributes.getText("maximum");
    style = attributes.getFlags32("style", kStyleKeywords);
    bitmap = attributes.getText("bitmap");
    attributes.readDecimal("segmentsize", segmentSize);
    background = attributes.getText("background");
    attributes.getPoint("offset", offset);
}

void UIBitmapDisplayElement::readAttributes(const UIAttributeList& attributes) {
    UIViewElement::readAttributes(attributes);
    bitmap = attributes.getText("bitmap");
    icon = attributes.getText("icon");
    icon2 = attributes.getText("icon2");
    style = attributes.getFlags32("style", kStyleKeywords);
    attributes.getPoint("offset", offset);
}

// The bitmap alone decides; an element that has only icons is not valid.
bool UIBitmapDisplayElement::isValid() const {
    return !bitmap.empty();
}

void UIScrollDisplayElement::readAttributes(const UIAttributeList& attributes) {
    UIViewElement::readAttributes(attributes);
    bitmapFont = attributes.getText("bitmapfont");
    // Step and distance keep their present values when the attributes are missing, unlike the rate
    // below.
    step = attributes.getInt("step", step);
    distance = attributes.getInt("distance", distance);
    modeValue = attributes.getText("modeval");
    // Always assigned: 0 without the attribute, whatever the element held before.
    rate = attributes.getInt("rate", 0);
    style = attributes.getFlags32("style", kStyleKeywords);
}
