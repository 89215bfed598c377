#include "sequencer/ui/skin/uischemeelement.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/fonts/ufont.h"

#include <vector>

UIColorElement::UIColorElement(const char16* name) : UIElement(name), colour(new UColor(0)) {}

UIColorElement::~UIColorElement() {
    delete colour;
}

void UIColorElement::setColor(const UColor& value) {
    *colour = value;
}

UIFontElement::UIFontElement(const char16* name)
    : UIElement(name), face(new String), colourText(new String(u"black")) {}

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
    const bool withColour = UColor::fromString(String(*colourText).text8(), colour);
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
}

void UIColorElement::writeAttributes(UIAttributeList& attributes) const {
    UIElement::writeAttributes(attributes);
}

UIElement* UIColorElement::createInstance() const {
    return new UIColorElement;
}

void UISizeElement::readAttributes(const UIAttributeList& attributes) {
    UIElement::readAttributes(attributes);
}

void UISizeElement::writeAttributes(UIAttributeList& attributes) const {
    UIElement::writeAttributes(attributes);
}

UIElement* UISizeElement::createInstance() const {
    return new UISizeElement;
}

void UIFontElement::readAttributes(const UIAttributeList& attributes) {
    UIElement::readAttributes(attributes);
}

void UIFontElement::writeAttributes(UIAttributeList& attributes) const {
    UIElement::writeAttributes(attributes);
}

UIElement* UIFontElement::createInstance() const {
    return new UIFontElement;
}

void UISchemeElement::readAttributes(const UIAttributeList& attributes) {
    UIElement::readAttributes(attributes);
}

void UISchemeElement::writeAttributes(UIAttributeList& attributes) const {
    UIElement::writeAttributes(attributes);
}

UIElement* UISchemeElement::createInstance() const {
    return new UISchemeElement;
}

void UIDefineElement::readAttributes(const UIAttributeList& attributes) {
    UIElement::readAttributes(attributes);
}

void UIDefineElement::writeAttributes(UIAttributeList& attributes) const {
    UIElement::writeAttributes(attributes);
}

UIElement* UIDefineElement::createInstance() const {
    return new UIDefineElement;
}
