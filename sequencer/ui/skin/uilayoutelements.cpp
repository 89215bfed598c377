/*
 * Turns the attributes of layout and structure tags into typed fields. Frame and mutable elements
 * first read name and data through UIElement, while variant, for and set elements skip that and
 * keep another attribute in the name. Style and attach words become bits through parseFlagWords,
 * using tables closed by a null word. The strings created in a constructor belong to the element
 * and go in its destructor.
 */
#include "sequencer/ui/skin/uilayoutelements.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/skin/uiattributelist.h"
#include "sequencer/ui/skin/uiskintext.h"

#include <cstring>

namespace {

// A decimal attribute when it is not empty, else the default scheme's margin (0 without one).
int32 decimalOrMargin(const UIAttributeList& attributes, const char8* name) {
    const char8* text = attributes.getValue(name);
    // A written "0" counts as a value and gives 0; the scheme is asked only when the attribute is
    // absent or empty.
    if (text && *text) return int32(parseDecimalText(text));
    UScheme* scheme = UScheme::getDefaultScheme();
    return scheme ? scheme->getMetric(UScheme::getMetricIndex("margin")) : 0;
}

} // namespace

const UIKeyword UIFrameElement::kAttachWords[] = {
    {"left", 0x100}, {"top", 0x200}, {"right", 0x400}, {"bottom", 0x800}, {nullptr, 0}};
const UIKeyword UIFrameElement::kStyleWords[] = {{"horizontal", 1},
                                                 {"vertical", 2},
                                                 {"sizewindow", 4},
                                                 {"wordwrap", 16},
                                                 {"clip", 32},
                                                 {"clipfirst", 64},
                                                 {"equalsize", 256},
                                                 {"equalsizeattached", 512},
                                                 {"table", 1024},
                                                 {"wrapkeepsaspect", 2048},
                                                 {"stretchmargin", 4096},
                                                 {"stretchspacing", 8192},
                                                 {"stretchviews", 16384},
                                                 {"fitinparent", 32768},
                                                 {"fitinparentattached", 65536},
                                                 {"resizeParents", 131072},
                                                 {nullptr, 0}};
const UIKeyword UIForElement::kStyleWords[] = {{"failskip", 1}, {"failspace", 2}, {nullptr, 0}};

UIFrameElement::UIFrameElement() : title(new String) {}

UIFrameElement::~UIFrameElement() {
    delete title;
}

// The two lowest style bits are masked out, so "horizontal clip" reads as 1 | 32 = 33 and is
// stored as 32.
void UIFrameElement::readAttributes(const UIAttributeList& attributes) {
    UIElement::readAttributes(attributes);
    width = int32(attributes.getDecimal("width", width));
    height = int32(attributes.getDecimal("height", height));
    margin = decimalOrMargin(attributes, "margin");
    spacing = decimalOrMargin(attributes, "spacing");
    // "all" is recognised only as the whole text; otherwise the words combine, so "left top" gives
    // 0x100 | 0x200 = 0x300. Without the attribute the earlier value stays.
    if (const char8* text = attributes.getValue("attach"))
        attach = std::strcmp(text, "all") == 0 ? kAttachAll : int32(parseFlagWords(text, kAttachWords));
    // The direction is the kind's: "row" and "col" stand for it.
    style = int32(parseFlagWords(attributes.getValue("style"), kStyleWords)) & ~3;
    readTitleAttribute(*title, attributes);
}

void UIVariantElement::readAttributes(const UIAttributeList& attributes) {
    // Whoever needs the condition reads it with getName; a "name" attribute on this tag is not
    // looked at.
    setName(attributes.getText("condition"));
}

UIForElement::UIForElement() : condition(new String) {}

UIForElement::~UIForElement() {
    delete condition;
}

void UIForElement::readAttributes(const UIAttributeList& attributes) {
    setName(attributes.getText("variable"));
    setData(attributes.getText("data"));
    // A point that does not read in full leaves the field as it was, whereas the step goes back to
    // 1 when its attribute is absent.
    attributes.getPoint("range", range);
    attributes.getPoint("offset", offset);
    step = attributes.getInt("step", 1);
    *condition = attributes.getText("condition");
    style = int32(parseFlagWords(attributes.getValue("style"), kStyleWords));
}

void UISetElement::readAttributes(const UIAttributeList& attributes) {
    setName(attributes.getText("condition"));
}

UIMutableElement::UIMutableElement() {
    // The loop variable is a reference so that each new string lands in the array itself.
    for (String*& text : texts) text = new String;
}

UIMutableElement::~UIMutableElement() {
    for (String* text : texts) delete text;
}

void UIMutableElement::readAttributes(const UIAttributeList& attributes) {
    UIElement::readAttributes(attributes);
    // The order must match the Text enum, because the index alone links a name to its slot: entry
    // 2, "impose", fills texts[kImpose]. A new text needs an entry in both places.
    static constexpr const char8* kNames[kTextCount] = {"variable", "setting", "impose", "condition",
                                                        "child"};
    for (int32 i = 0; i < kTextCount; ++i) *texts[i] = attributes.getText(kNames[i]);
}
