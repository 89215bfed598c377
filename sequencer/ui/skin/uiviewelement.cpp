#include "sequencer/ui/skin/uiviewelement.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/skin/uiattributelist.h"
#include "sequencer/win/urect.h"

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

void UIPropertyElement::readAttributes(const UIAttributeList& attributes) {
    UIElement::readAttributes(attributes);
}

void UIPropertyElement::writeAttributes(UIAttributeList& attributes) const {
    UIElement::writeAttributes(attributes);
}

UIElement* UIPropertyElement::createInstance() const {
    return new UIPropertyElement;
}

void UIPropertyElement::setValue(const char16* text) {
    *value = text ? text : u"";
}

UIViewElement::UIViewElement(const char16* name) : UIElement(name), sizeText(new String) {}

UIViewElement::UIViewElement(const char8* viewClass, const char8* name, const FRect& size, uint32 attach)
    : UIElement(name ? String(name).text16() : nullptr), viewClass(viewClass ? viewClass : ""),
      sizeRect(size), sizeText(new String), attach(attach) {}

UIViewElement::~UIViewElement() {
    if (font) font->release();
    delete sizeText;
}

void UIViewElement::readAttributes(const UIAttributeList& attributes) {
    UIElement::readAttributes(attributes);
}

void UIViewElement::writeAttributes(UIAttributeList& attributes) const {
    UIElement::writeAttributes(attributes);
}

void UIViewElement::prepare() {
    resolveSize(0);
    UIElement::prepare();
}

UIElement* UIViewElement::createInstance() const {
    return new UIViewElement;
}

UITemplateElement* UIViewElement::getTemplate() const {
    return static_cast<UITemplateElement*>(findAncestorOfKind(kTemplate));
}

bool UIViewElement::resolveSize(int32 depth) {
    if (sizeText->isEmpty()) return true;
    if (depth > kMaxSizeDepth) return false;
    URect result;
    if (evaluateSize(sizeText->text8(), result, depth)) {
        sizeRect = result.rect;
        *sizeText = "";
    }
    return true;
}

void UIViewElement::setSizeText(const char8* text) {
    *sizeText = text ? text : "";
}

bool UIViewElement::evaluateSize(const char8* text, URect& out, int32 depth) {
    return evaluateViewSize(*this, text, out.rect, depth);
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

void UIPropertyCollectionElement::readAttributes(const UIAttributeList& attributes) {
    UIViewElement::readAttributes(attributes);
}

void UIPropertyCollectionElement::writeAttributes(UIAttributeList& attributes) const {
    UIViewElement::writeAttributes(attributes);
}

UIElement* UIPropertyCollectionElement::createInstance() const {
    return new UIPropertyCollectionElement;
}

void UITemplateElement::readAttributes(const UIAttributeList& attributes) {
    UIViewElement::readAttributes(attributes);
}

void UITemplateElement::writeAttributes(UIAttributeList& attributes) const {
    UIViewElement::writeAttributes(attributes);
}

void UITemplateElement::prepare() {
    UIViewElement::prepare();
}

UIElement* UITemplateElement::createInstance() const {
    return new UITemplateElement;
}

UIElement* UPropertyCollection::createInstance() const {
    return new UPropertyCollection;
}
