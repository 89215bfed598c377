#include "sequencer/ui/skin/uiviewelement.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/graphics/fonts/ufont.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

UIPropertyElement::UIPropertyElement(const char16* name, const char16* text)
    : UIElement(name), value(new String(text ? text : u"")) {}

UIPropertyElement::~UIPropertyElement() {
    delete value;
}

void UIPropertyElement::setValue(const char16* text) {
    *value = text ? text : u"";
}

UIViewElement::UIViewElement(const char8* viewClass, const char8* name, const FRect& size, uint32 attach)
    : UIElement(name ? String(name).text16() : nullptr), viewClass(viewClass ? viewClass : ""),
      sizeRect(size), attach(attach) {}

UIViewElement::~UIViewElement() {
    if (font) font->release();
}

void UIViewElement::setFont(const UFont* value) {
    UFont* copy = value ? new UFont(*value) : nullptr;
    if (font) font->release();
    font = copy;
}

UIViewElement* UIViewElement::addView(UIViewElement* child) {
    return addChild(child) ? child : nullptr;
}

int32 UIViewElement::countViews() const {
    int32 count = 0;
    for (int32 i = 0; i < countChildren(); ++i)
        if (getChild(i)->isKindOf(kView)) count++;
    return count;
}

UIViewElement* UIViewElement::getView(int32 index) const {
    if (index < 0) return nullptr;
    for (int32 i = 0; i < countChildren(); ++i) {
        UIElement* child = getChild(i);
        if (!child->isKindOf(kView)) continue;
        if (index-- == 0) return static_cast<UIViewElement*>(child);
    }
    return nullptr;
}

void UIViewElement::setProperty(const char8* name, const char8* value) {
    if (!name) return;
    const String key(name);
    const String text(value ? value : "");
    if (auto* found = const_cast<UIPropertyElement*>(findProperty(key.text16())))
        found->setValue(text.text16());
    else
        addChild(new UIPropertyElement(key.text16(), text.text16()));
}

void UIViewElement::setProperty(const char8* name, int32 value) {
    setProperty(name, std::to_string(value).c_str());
}

const String* UIViewElement::findPropertyValue(const char8* name) const {
    if (!name) return nullptr;
    const String key(name);
    const UIPropertyElement* property = findProperty(key.text16());
    return property ? &property->getValue() : nullptr;
}

int32 UIViewElement::getPropertyInt(const char8* name, int32 fallback) const {
    if (!name) return fallback;
    const String key(name);
    return getPropertyInt(key.text16(), fallback);
}

bool UIViewElement::getPropertyBool(const char8* name, bool fallback) const {
    const String* value = findPropertyValue(name);
    if (!value) return fallback;
    std::string text = value->text8();
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (text == "1" || text == "true") return true;
    if (text == "0" || text == "false") return false;
    return fallback;
}

std::string UIViewElement::getPropertyText(const char8* name) const {
    const String* value = findPropertyValue(name);
    return value ? std::string(value->text8()) : std::string();
}

int32 UIViewElement::countProperties() const {
    int32 count = 0;
    for (int32 i = 0; i < countChildren(); ++i)
        if (getChild(i)->getKind() == kProperty) count++;
    return count;
}

const String* UIViewElement::getPropertyName(int32 index) const {
    if (index < 0) return nullptr;
    for (int32 i = 0; i < countChildren(); ++i) {
        const UIElement* child = getChild(i);
        if (child->getKind() != kProperty) continue;
        if (index-- == 0) return &child->getName();
    }
    return nullptr;
}

const UIPropertyElement* UIViewElement::findProperty(const char16* name) const {
    if (!name) return nullptr;
    for (int32 i = 0; i < countChildren(); ++i) {
        const UIElement* child = getChild(i);
        if (child->getKind() == kProperty && child->getName() == name)
            return static_cast<const UIPropertyElement*>(child);
    }
    return nullptr;
}

int32 UIViewElement::getPropertyInt(const char16* name, int32 fallback) const {
    const UIPropertyElement* property = findProperty(name);
    if (!property) return fallback;
    const std::string text = property->getValue().text8();
    const char8* start = text.c_str();
    int base = 10;
    if (start[0] == '0' && (start[1] == 'x' || start[1] == 'X')) {
        start += 2;
        base = 16;
    }
    if (*start == '\0') return fallback;
    errno = 0;
    char* end = nullptr;
    const long long number = std::strtoll(start, &end, base);
    if (errno != 0 || end == start || *end != '\0' || number < INT32_MIN || number > INT32_MAX)
        return fallback;
    return static_cast<int32>(number);
}
