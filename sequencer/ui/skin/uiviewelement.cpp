#include "sequencer/ui/skin/uiviewelement.h"

#include "sequencer/base/strings/fstring.h"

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
