/*
 * Fills the fields of text-like skin elements from their tag's attributes. Each readAttributes
 * calls its base class first and then reads its own attributes. In the text family one style word
 * is built up along that chain: UITextElement assigns it and the derived classes OR in bits from
 * their own tables. Labels, text views, editors and path selectors start from UIViewElement
 * instead and assign a style of their own. The keyword tables carry no count; a row with a null
 * word ends each of them.
 */
#include "sequencer/ui/skin/uitextelements.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/skin/uiattributelist.h"
#include "sequencer/ui/skin/uiskintext.h"
#include "sequencer/ui/views/utextdisplay.h"

#include <algorithm>
#include <cstdint>

namespace {

// position + extent, kept inside the 32-bit range ("*" sizes are the largest int32).
int32 textRectEdge(int32 position, int32 extent) {
    // The sum is made in 64 bits because a signed 32-bit overflow would be undefined. Position 10
    // with extent 2147483647 gives 2147483657, which is clamped to 2147483647.
    const int64 edge = static_cast<int64>(position) + extent;
    return static_cast<int32>(std::clamp<int64>(edge, INT32_MIN, INT32_MAX));
}

} // namespace

// --- keyword tables ---

// The bits are those of the text display the view builder makes of the element.
const UIKeyword UITextElement::kStyleKeywords[] = {{"border", UTextDisplay::kBorder},
                                                   {"no-title", UTextDisplay::kNoTitle},
                                                   {"title-right", UTextDisplay::kTitleRight},
                                                   {"hide-inactive", UTextDisplay::kHideInactive},
                                                   {"led", UTextDisplay::kLed},
                                                   {"fit-string", UTextDisplay::kFitString},
                                                   {"size-display", UTextDisplay::kSizeDisplay},
                                                   {"transparent", UTextDisplay::kTransparent},
                                                   {"showdefault", UTextDisplay::kShowDefault},
                                                   {"double-click", UTextDisplay::kDoubleClick},
                                                   {"no-navigation", UTextDisplay::kNoNavigation},
                                                   {"nodraw", UTextDisplay::kNoDraw},
                                                   {"autotooltip", UTextDisplay::kAutoTooltip},
                                                   {"fit-path", UTextDisplay::kFitPath},
                                                   {"right-click", UTextDisplay::kRightClick},
                                                   {"autowidth", UTextDisplay::kAutoWidth},
                                                   {"autotextcolor", UTextDisplay::kAutoTextColor},
                                                   {"allcaps", UTextDisplay::kAllCaps},
                                                   {nullptr, 0}};

// These bits join the UITextElement bits in the same style word, and value boxes inherit them, so
// a new bit must be free in all three tables.
const UIKeyword UIEditElement::kStyleKeywords[] = {
    {"immediate", 0x80000}, {"always-notify", 0x100000}, {"no-focus-rightclick", 0x800000}, {nullptr, 0}};

// Together with the three edit bits these occupy bits 19 to 31 except bit 22 (0x400000). A value
// box with "immediate" and "horiz-valuebar" gets 0x80000 from the edit table and 0x10000000 from
// this one, 0x10080000 together.
const UIKeyword UIValueBoxElement::kStyleKeywords[] = {{"no-updown", 0x1000000},
                                                       {"popup-slider", 0x2000000},
                                                       {"popup-verti-slider", 0x4000000},
                                                       {"horiz-valuebar", 0x10000000},
                                                       {"bilinear", 0x20000000},
                                                       {"no-slider", 0x8000000},
                                                       {"close-on-return-escape", 0x200000},
                                                       {"close-after-change", 0x40000000},
                                                       {"alt-popup-horiz-slider", 0x80000000},
                                                       {nullptr, 0}};

// Reuses values of the edit table with other meanings: 0x80000 is "nodropdown" here and
// "immediate" there. That works because option menus do not pass through UIEditElement, but it
// means a style bit can be interpreted only when the element's class is known.
const UIKeyword UIOptMenuElement::kStyleKeywords[] = {
    {"transparent", 0x200},      {"nodropdown", 0x80000},
    {"commandmenu", 0x100000},   {"testselectable", 0x200000},
    {"menubreak", 0x400000},     {"popupselect", 0x800000},
    {"popuptree", 0x40000000},   {"rollover", 0x1000000},
    {"invisible", 0x2000000},    {"hidefirst", 0x4000000},
    {"alwaysnotify", 0x8000000}, {"usemousecoords", 0x10000000},
    {"nowheel", 0x20000000},     {nullptr, 0}};

const UIKeyword UIOptToggleElement::kStyleKeywords[] = {{"decrement", 0x80000}, {nullptr, 0}};

const UIKeyword UIBitmapTextElement::kRotationKeywords[] = {{"rotate-90", 0x80000},
                                                            {"rotate-180", 0x100000},
                                                            {"rotate-270", 0x200000},
                                                            {"rotate-360", 0x400000},
                                                            {nullptr, 0}};

// Labels do not take the UITextElement bits, so numbering starts again at 0x1. The editor and path
// selector tables do the same, and 0x1 means something different in each of the three.
const UIKeyword UILabelElement::kStyleKeywords[] = {{"autowidth", 0x1}, {"autoheight", 0x2}, {nullptr, 0}};

// Starts at 0x1000 because readAttributes ORs the justification into the same word; the twelve
// bits below are left for it.
const UIKeyword UITextViewElement::kStyleKeywords[] = {
    {"edit", 0x1000}, {"fit-string", 0x2000}, {"auto-size", 0x4000}, {nullptr, 0}};

const UIKeyword UITextEditorElement::kStyleKeywords[] = {
    {"border", 0x1}, {"wordwrap", 0x2}, {"sync-on-detach", 0x4}, {"sync-on-focus", 0x8}, {nullptr, 0}};

const UIKeyword UIPathSelectorElement::kStyleKeywords[] = {{"lable-top", 0x1},
                                                           {"allow-open-packages", 0x8},
                                                           {"hide-inactive", 0x2},
                                                           {"path-must-exists", 0x4},
                                                           {"files-only", 0x10},
                                                           {"dirs-only", 0x20},
                                                           {nullptr, 0}};

// --- the text family ---

void UITextElement::readAttributes(const UIAttributeList& attributes) {
    UIViewElement::readAttributes(attributes);
    // Assigns rather than ORs, which drops bits from an earlier read. Derived classes must
    // therefore add their words after this call; bits set before it would be lost.
    style = attributes.getFlags32("style", kStyleKeywords);
    justification = parseJustification(attributes.getValue("just"), getDefaultJustification());
    bgColor = attributes.getText("bgcolor");
    titleColor = attributes.getText("titlecolor");
    attributes.readDecimal("displaywidth", displayWidth);
    units = attributes.getText("units");
    attributes.getPoint("offset", offset);
    popupTemplate = attributes.getText("template");
    controllerId = attributes.getText("controller-id");
}

// Reads the same "style" attribute again with another table. The table is a parameter because
// every class names its own kStyleKeywords, and the unqualified name inside a class means that
// class's table. A word listed in two tables, such as "transparent" for option menus, contributes
// the bits of both.
void UITextElement::addStyleWords(const UIAttributeList& attributes, const UIKeyword* table) {
    style |= attributes.getFlags32("style", table);
}

void UIEditElement::readAttributes(const UIAttributeList& attributes) {
    UITextElement::readAttributes(attributes);
    addStyleWords(attributes, kStyleKeywords);
}

// Three passes over "style" happen for a value box: text, edit, then its own table.
void UIValueBoxElement::readAttributes(const UIAttributeList& attributes) {
    UIEditElement::readAttributes(attributes);
    addStyleWords(attributes, kStyleKeywords);
}

void UIOptMenuElement::readAttributes(const UIAttributeList& attributes) {
    UITextElement::readAttributes(attributes);
    addStyleWords(attributes, kStyleKeywords);
    FPoint position;
    int32 width = 0;
    int32 height = 0;
    // Reset first, so that reading a tag without "popup-size" does not keep the rectangle of an
    // earlier read.
    popupRect = FRect();
    // The attribute gives position and size while FRect takes edges: position 10, 20 with size 100
    // by 50 becomes 10, 20, 110, 70.
    if (attributes.getPosSize("popup-size", position, width, height))
        popupRect =
            FRect(position.x, position.y, textRectEdge(position.x, width), textRectEdge(position.y, height));
}

void UIOptToggleElement::readAttributes(const UIAttributeList& attributes) {
    UITextElement::readAttributes(attributes);
    addStyleWords(attributes, kStyleKeywords);
}

void UIBitmapTextElement::readAttributes(const UIAttributeList& attributes) {
    UITextElement::readAttributes(attributes);
    // Looks the attribute up as a single word of the rotation table, unlike the flag reading in
    // the sibling classes, and ORs the result onto the bits the base class has just assigned.
    style |= parseEnumWord(attributes.getValue("style"), kRotationKeywords);
    bitmapFont = attributes.getText("bitmapfont");
}

// --- labels, text views, editors ---

void UILabelElement::readAttributes(const UIAttributeList& attributes) {
    UIViewElement::readAttributes(attributes);
    justification = parseJustification(attributes.getValue("just"), 1);
    style = attributes.getFlags32("style", kStyleKeywords);
}

void UITextViewElement::readAttributes(const UIAttributeList& attributes) {
    UIViewElement::readAttributes(attributes);
    justification = parseJustification(attributes.getValue("just"), 1);
    // Both values share one word here, whereas UILabelElement keeps them apart. Justification 1
    // with "edit" gives 0x1001, so code testing style for a flag has to mask it.
    style = justification | attributes.getFlags32("style", kStyleKeywords);
    attributes.readDecimal("maxwidth", maxWidth);
}

void UITextEditorElement::readAttributes(const UIAttributeList& attributes) {
    UIViewElement::readAttributes(attributes);
    style = attributes.getFlags32("style", kStyleKeywords);
    bgColor = attributes.getText("bgcolor");
}

void UIPathSelectorElement::readAttributes(const UIAttributeList& attributes) {
    UIViewElement::readAttributes(attributes);
    style = attributes.getFlags32("style", kStyleKeywords);
}

// --- links and graphics ---

void UIAnchorElement::readAttributes(const UIAttributeList& attributes) {
    UIViewElement::readAttributes(attributes);
    const char8* text = attributes.getValue("href");
    // Judged on the raw attribute, before translation, so a link whose text translates or converts
    // to nothing still counts as having one.
    hasHref = text && *text;
    // Null comes back only for a missing attribute. The result may lie in the shared buffer, so it
    // goes into href before anything else can call translateSkinText.
    const char16* translated = translateSkinText(text);
    href = translated ? translated : u"";
}

// Unlike readAttributes, this does not send the text through the translator. Null and "" both
// clear the link.
void UIAnchorElement::setHref(const char8* text) {
    hasHref = text && *text;
    // The temporary String ends with this statement, so href has to hold its own copy of the
    // characters.
    href = hasHref ? String(text).text16() : u"";
}

// An anchor needs a link or a name; one with only a name is accepted.
bool UIAnchorElement::isValid() const {
    return hasHref || !getName().isEmpty();
}

void UIGraphicsElement::readAttributes(const UIAttributeList& attributes) {
    UIViewElement::readAttributes(attributes);
    script = attributes.getText("script");
}

// A graphics element is accepted only with a non-empty script text.
bool UIGraphicsElement::isValid() const {
    return !script.empty();
}
