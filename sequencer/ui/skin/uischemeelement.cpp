#include "sequencer/ui/skin/uischemeelement.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/skin/uiattributelist.h"

#include <cstring>
#include <vector>

const UIKeyword kColorGroupFlags[] = {{"hue", 0x1},     {"sat", 0x2},    {"lum", 0x4},    {"sat25", 0x8},
                                      {"lum25", 0x10},  {"sat50", 0x20}, {"lum50", 0x40}, {"sat75", 0x80},
                                      {"lum75", 0x100}, {nullptr, 0}};
const UIKeyword kColorGroupValues[] = {{"chassis", 0x10000}, {"display", 0x20000}, {nullptr, 0}};
const UIKeyword UIFontElement::kStyleWords[] = {{"bold", kBold},
                                                {"italic", kItalic},
                                                {"underline", kUnderline},
                                                {"strikeout", kStrikeout},
                                                {"anti-aliased", kAntiAliased},
                                                {"mono-spacing", kMonoSpacing},
                                                {nullptr, 0}};

int32 readColorGroup(const char8* text) {
    return int32(parseFlagWords(text, kColorGroupFlags)) | parseColorGroup(text);
}

int32 parseColorGroup(const char8* text) {
    return parseEnumWord(text, kColorGroupValues);
}

void colorGroupName(int32 value, String& out) {
    out = "";
    for (const UIKeyword* entry = kColorGroupValues; entry->keyword; ++entry)
        if (entry->value == value) {
            out = entry->keyword;
            return;
        }
}

UIColorElement::UIColorElement(const char16* name) : UIKindElement(name), colour(new UColor(0)) {}

UIColorElement::~UIColorElement() {
    delete colour;
}

void UIColorElement::setColor(const UColor& value) {
    *colour = value;
}

UIFontElement::UIFontElement(const char16* name)
    : UIKindElement(name), face(new String), colourText(new String(u"black")) {}

UIFontElement::~UIFontElement() {
    delete face;
    delete colourText;
}

bool UIFontElement::isValid() const {
    return !face->isEmpty() || !getName().isEmpty();
}

void UIFontElement::setFace(const char16* text) {
    *face = text ? text : u"";
}

void UIFontElement::setColorText(const char16* text) {
    *colourText = text ? text : u"";
}

namespace {

// The face names of a list separated by ",", trimmed, empty ones left out.
std::vector<String> faceNames(const String& list) {
    std::vector<String> names;
    String current;
    const int32 count = list.length();
    for (int32 i = 0; i <= count; ++i) {
        const char16 c = i < count ? list.getChar16(static_cast<uint32>(i)) : u',';
        if (c != u',') {
            current.append(c);
            continue;
        }
        current.trim();
        if (!current.isEmpty()) names.push_back(current);
        current = u"";
    }
    return names;
}

} // namespace

bool UIFontElement::resolveFont(UFont& out) const {
    UColor colour;
    const bool withColour = parseColorText(String(*colourText).text8(), colour);
    const auto finish = [&](UFont& font) {
        if (withColour) font.setColor(colour);
        out = font;
        return true;
    };
    const std::vector<String> names = faceNames(*face);
    for (const String& name : names) {
        UFont font;
        if (font.setFont(name.text16(), size, static_cast<int16>(style))) {
            font.setMode(static_cast<int16>(mode));
            return finish(font);
        }
    }
    for (const String& name : names) {
        const int32 index = UFont::findStandardFont(String(name).text8());
        if (index < 0) continue;
        UFont font(index, size, static_cast<int16>(style), static_cast<int16>(mode), 1.0f);
        return finish(font);
    }
    UScheme* scheme = UScheme::getDefaultScheme();
    const int32 index = UScheme::getFontIndex(String(getName()).text8());
    if (!scheme || index < 0) return false;
    UFont font(scheme->getFont(index));
    if (withColour) font.setColor(colour);
    if (style != 0) font.setStyle(static_cast<int16>(style));
    font.setMode(static_cast<int16>(mode));
    out = font;
    return true;
}

UIElement* UISchemeElement::createEntry(int32 kind, const char16* name) {
    UIElement* entry = nullptr;
    switch (kind) {
    case kColor:
        entry = new UIColorElement(name);
        break;
    case kSize:
        entry = new UISizeElement(name);
        break;
    case kFont:
        entry = new UIFontElement(name);
        break;
    default:
        return nullptr;
    }
    addChild(entry);
    return entry;
}

UIElement* UISchemeElement::findEntry(int32 kind, const char16* name) const {
    if (!name) return nullptr;
    for (int32 i = 0; i < countChildren(); ++i) {
        UIElement* child = getChild(i);
        if (child->getKind() == kind && child->getName() == name) return child;
    }
    return nullptr;
}

int32 UISchemeElement::removeEntries(int32 kind) {
    int32 removed = 0;
    for (int32 i = countChildren() - 1; i >= 0; --i) {
        UIElement* child = getChild(i);
        if (child->getKind() != kind) continue;
        removeChild(child);
        delete child;
        removed++;
    }
    return removed;
}

void UIColorElement::readAttributes(const UIAttributeList& attributes) {
    UIElement::readAttributes(attributes);
    if (const char8* value = attributes.getValue("value")) parseColorText(value, *colour);
    group = readColorGroup(attributes.getValue("group"));
}

void UISizeElement::readAttributes(const UIAttributeList& attributes) {
    UIElement::readAttributes(attributes);
    const char8* text = attributes.getValue("value");
    if (text && *text) {
        value = int32(parseDecimalText(text));
        return;
    }
    const int32 metric = UScheme::getMetricIndex(String(getName()).text8());
    if (UScheme* scheme = UScheme::getDefaultScheme(); scheme && metric >= 0)
        value = scheme->getMetric(metric);
}

void UIFontElement::readAttributes(const UIAttributeList& attributes) {
    UIElement::readAttributes(attributes);
    const char8* text = attributes.getValue("face");
    *face = text ? text : "";
    text = attributes.getValue("size");
    if (text && *text) size = int32(parseDecimalText(text));
    style = int32(parseFlagWords(attributes.getValue("style"), kStyleWords));
    text = attributes.getValue("mode");
    if (text && std::strcmp(text, "opaque") == 0) mode = 1;
    if ((text = attributes.getValue("color"))) *colourText = text;
}

void UIDefineElement::readAttributes(const UIAttributeList& attributes) {
    UIElement::readAttributes(attributes);
    value = attributes.getInt("value", 0);
}
