/*
 * Reads the attributes of item, surface, control and view list elements, and answers later queries
 * for them by name. Reading runs the base class first, then stores a private copy of the attribute
 * list, which the getters parse on demand instead of filling a field per attribute. Until
 * readAttributes has run there is no copy, and the getters report the attribute as missing. The
 * typed getters return a bool for "present and not empty", but differ in what they leave in the
 * output when it is false.
 */
#include "sequencer/ui/skin/uicontrolelements.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/skin/uiattributelist.h"
#include "sequencer/ui/skin/uibuttonelements.h"
#include "sequencer/ui/skin/uiskintext.h"
#include "sequencer/ui/skin/uitextelements.h"

namespace {

// Replaces the kept copy by a copy of the whole list.
void keepAttributeCopy(UIAttributeList*& kept, const UIAttributeList& attributes) {
    // The earlier list is replaced, not merged, so attributes from a previous read don't survive a
    // second one.
    if (kept) kept->release();
    kept = new UIAttributeList(attributes);
}

void dropAttributeCopy(UIAttributeList*& kept) {
    if (kept) kept->release();
    // Cleared so that later lookups see "no list" instead of a released pointer.
    kept = nullptr;
}

const char8* keptValue(const UIAttributeList* kept, const char8* name) {
    return kept ? kept->getValue(name) : nullptr;
}

bool isSetText(const char8* text) {
    return text && *text;
}

// Leaves out untouched when the attribute is absent or empty, so a caller can preset its default:
// with out at 20, a missing attribute keeps 20 and "12" gives 12.
bool keptDecimal(const UIAttributeList* kept, const char8* name, int32& out) {
    const char8* text = keptValue(kept, name);
    if (!isSetText(text)) return false;
    out = static_cast<int32>(parseDecimalText(text));
    return true;
}

// A keyword lookup of an attribute: out := 0 and false for an absent or empty value.
bool keptKeywords(const UIAttributeList* kept, const char8* name, const UIKeyword* table, bool flags,
                  int32& out) {
    // With no list kept, out keeps its old value; only an absent or empty attribute in an existing
    // list sets it to 0.
    if (!kept) return false;
    const char8* text = kept->getValue(name);
    if (!isSetText(text)) {
        out = 0;
        return false;
    }
    // Flags combine several words of the text into one mask, while an enumeration yields a single
    // value.
    out = flags ? static_cast<int32>(parseFlagWords(text, table)) : parseEnumWord(text, table);
    return true;
}

} // namespace

UIItemElement::UIItemElement() : title(new String) {}

UIItemElement::~UIItemElement() {
    dropAttributeCopy(keptAttributes);
    delete title;
}

void UIItemElement::readAttributes(const UIAttributeList& attributes) {
    UIElement::readAttributes(attributes);
    // A tag list of templates may name its items by "template" alone.
    if (getName().isEmpty()) setName(attributes.getValue("template"));
    // The title lives in a String this element owns from construction to destruction, so it is
    // filled in place.
    readTitleAttribute(*title, attributes);
    keepAttributeCopy(keptAttributes, attributes);
}

// Null never reaches the caller. The pointer can belong to the kept list, which the next
// readAttributes releases, so copy the text to hold it longer.
const char8* UIItemElement::getAttributeText(const char8* name) const {
    const char8* text = keptValue(keptAttributes, name);
    return text ? text : "";
}

bool UIItemElement::getAttributeInt(const char8* name, int32& out) const {
    return keptDecimal(keptAttributes, name, out);
}

bool UIItemElement::getAttributeFloat(const char8* name, double& out) const {
    const char8* text = keptValue(keptAttributes, name);
    if (!isSetText(text)) return false;
    // Scanned into a local first, so text that isn't a number leaves out as it was.
    double value = 0;
    if (!String(text).scanFloat(value)) return false;
    out = value;
    return true;
}

bool UIItemElement::getAttributeFlags(const char8* name, const UIKeyword* table, int32& out) const {
    return keptKeywords(keptAttributes, name, table, true, out);
}

bool UIItemElement::getAttributeEnum(const char8* name, const UIKeyword* table, int32& out) const {
    return keptKeywords(keptAttributes, name, table, false, out);
}

UISurfaceElement::UISurfaceElement() : type(new String) {}

UISurfaceElement::~UISurfaceElement() {
    delete type;
}

void UISurfaceElement::readAttributes(const UIAttributeList& attributes) {
    UIItemElement::readAttributes(attributes);
    const char8* text = attributes.getValue("type");
    *type = text ? text : "";
}

UIControlElement::~UIControlElement() {
    dropAttributeCopy(keptAttributes);
}

void UIControlElement::readAttributes(const UIAttributeList& attributes) {
    UIViewElement::readAttributes(attributes);
    keepAttributeCopy(keptAttributes, attributes);
}

// Needs only the presence of "class": an empty value passes here, although getClassName returns
// false for it.
bool UIControlElement::isValid() const {
    return keptAttributes && keptAttributes->getValue("class");
}

bool UIControlElement::getClassName(String& out) const {
    return getAttribute("class", out);
}

// Unlike the integer getter, this overwrites out even on failure, with an empty string.
bool UIControlElement::getAttribute(const char8* name, String& out) const {
    const char8* text = keptValue(keptAttributes, name);
    out = text ? text : "";
    return isSetText(text);
}

const char8* UIControlElement::getXmlAttribute(const char8* name) const {
    const char8* text = keptValue(keptAttributes, name);
    return text ? text : "";
}

bool UIControlElement::getAttributeInt(const char8* name, int32& out) const {
    return keptDecimal(keptAttributes, name, out);
}

// On false, out is unchanged, so a caller's preset justification stays.
bool UIControlElement::getJustification(int32& out) const {
    const char8* text = keptValue(keptAttributes, "just");
    if (!isSetText(text)) return false;
    out = parseJustification(text, 0);
    return true;
}

bool UIControlElement::getTextStyle(int32& out) const {
    return keptKeywords(keptAttributes, "style", UITextElement::kStyleKeywords, true, out);
}

bool UIControlElement::getEditStyle(int32& out) const {
    const char8* text = keptValue(keptAttributes, "style");
    // Zeroed before the test, so out is 0 on failure even when no list is kept, which getTextStyle
    // doesn't guarantee.
    out = 0;
    if (!isSetText(text)) return false;
    // The same text is looked up in both the text and the edit table, and the two masks share one
    // integer.
    out = static_cast<int32>(parseFlagWords(text, UITextElement::kStyleKeywords) |
                             parseFlagWords(text, UIEditElement::kStyleKeywords));
    return true;
}

bool UIControlElement::getSwitchStyle(int32& out) const {
    const char8* text = keptValue(keptAttributes, "style");
    out = 0;
    if (!isSetText(text)) return false;
    // One mode value from the enumeration is joined with any flags found in the same text, so a
    // style can name both.
    out = parseEnumWord(text, UISwitchElement::kModeKeywords) |
          static_cast<int32>(parseFlagWords(text, UISwitchElement::kFlagKeywords));
    return true;
}

bool UIControlElement::getStyleFlags(const UIKeyword* table, int32& out) const {
    return keptKeywords(keptAttributes, "style", table, true, out);
}

bool UIControlElement::getStyleEnum(const UIKeyword* table, int32& out) const {
    return keptKeywords(keptAttributes, "style", table, false, out);
}

bool UIControlElement::isDefaultButton() const {
    const char8* text = keptValue(keptAttributes, "style");
    return isSetText(text) && containsKeywordWord(text, "default");
}

// Accepts the element without looking at its attributes, so a missing "class" doesn't reject it.
bool UIKeyCommandMemoElement::isValid() const {
    return true;
}

UIViewListElement::~UIViewListElement() {
    dropAttributeCopy(keptAttributes);
}

void UIViewListElement::readAttributes(const UIAttributeList& attributes) {
    UIViewElement::readAttributes(attributes);
    keepAttributeCopy(keptAttributes, attributes);
}
