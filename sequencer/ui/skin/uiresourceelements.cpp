#include "sequencer/ui/skin/uiresourceelements.h"

#include "sequencer/base/strings/fstring.h"

UIResElement::UIResElement(const char16* name, const char16* text)
    : UIElement(name), path(new String(text ? text : u"")) {}

UIResElement::~UIResElement() {
    delete path;
}

void UIResElement::setPath(const char16* text) {
    *path = text ? text : u"";
}

void UIResElement::setPath(const char8* text) {
    *path = text ? text : "";
}

void UIResElement::readAttributes(const UIAttributeList& attributes) {
    UIElement::readAttributes(attributes);
}

void UIResElement::writeAttributes(UIAttributeList& attributes) const {
    UIElement::writeAttributes(attributes);
}

bool UIResElement::isValid() const {
    return !path->isEmpty();
}

UIElement* UIResElement::createInstance() const {
    return new UIResElement;
}

void UISkinElement::readAttributes(const UIAttributeList& attributes) {
    UIElement::readAttributes(attributes);
}

void UISkinElement::writeAttributes(UIAttributeList& attributes) const {
    UIElement::writeAttributes(attributes);
}

UIElement* UISkinElement::createInstance() const {
    return new UISkinElement;
}

UIElement* UISkinElement::getSection(Section section) {
    static constexpr int32 kSectionKinds[kSectionCount] = {kHeader,    kResources, kScheme,
                                                           kTemplates, kScripts,   kDefinitions};
    UIElement*& cached = sections[section];
    // The cached section is trusted only while it is still one of the children (compared as a
    // pointer: a section taken out of the tree may be gone).
    for (int32 i = 0; cached && i < countChildren(); ++i)
        if (getChild(i) == cached) return cached;
    const int32 kind = kSectionKinds[section];
    cached = nullptr;
    for (int32 i = 0; i < countChildren() && !cached; ++i)
        if (getChild(i)->getKind() == kind) cached = getChild(i);
    if (!cached) {
        cached = UIElement::createForKind(kind);
        addChild(cached);
    }
    return cached;
}

void UIScriptElement::readAttributes(const UIAttributeList& attributes) {
    UIElement::readAttributes(attributes);
}

void UIScriptElement::writeAttributes(UIAttributeList& attributes) const {
    UIElement::writeAttributes(attributes);
}

void UIScriptElement::setText(const char8* text) {
    source = text ? text : "";
}

void UIScriptElement::appendText(const char8* text) {
    if (text) source += text;
}

UIElement* UIScriptElement::createInstance() const {
    return new UIScriptElement;
}

void UICommentElement::readAttributes(const UIAttributeList& attributes) {
    UIElement::readAttributes(attributes);
}

void UICommentElement::writeAttributes(UIAttributeList& attributes) const {
    UIElement::writeAttributes(attributes);
}

UIElement* UICommentElement::createInstance() const {
    return new UICommentElement;
}

void UIHeaderElement::readAttributes(const UIAttributeList& attributes) {
    UIElement::readAttributes(attributes);
}

void UIHeaderElement::writeAttributes(UIAttributeList& attributes) const {
    UIElement::writeAttributes(attributes);
}

UIElement* UIHeaderElement::createInstance() const {
    return new UIHeaderElement;
}

void UIInfoElement::readAttributes(const UIAttributeList& attributes) {
    UIElement::readAttributes(attributes);
}

void UIInfoElement::writeAttributes(UIAttributeList& attributes) const {
    UIElement::writeAttributes(attributes);
}

UIElement* UIInfoElement::createInstance() const {
    return new UIInfoElement;
}

void UIIncludeElement::readAttributes(const UIAttributeList& attributes) {
    UIElement::readAttributes(attributes);
}

void UIIncludeElement::writeAttributes(UIAttributeList& attributes) const {
    UIElement::writeAttributes(attributes);
}

UIElement* UIIncludeElement::createInstance() const {
    return new UIIncludeElement;
}

void UIResourcesElement::readAttributes(const UIAttributeList& attributes) {
    UIElement::readAttributes(attributes);
}

void UIResourcesElement::writeAttributes(UIAttributeList& attributes) const {
    UIElement::writeAttributes(attributes);
}

UIElement* UIResourcesElement::createInstance() const {
    return new UIResourcesElement;
}

void UICursorElement::readAttributes(const UIAttributeList& attributes) {
    UIResElement::readAttributes(attributes);
}

void UICursorElement::writeAttributes(UIAttributeList& attributes) const {
    UIResElement::writeAttributes(attributes);
}

UIElement* UICursorElement::createInstance() const {
    return new UICursorElement;
}

void UIAnimationElement::readAttributes(const UIAttributeList& attributes) {
    UIElement::readAttributes(attributes);
}

void UIAnimationElement::writeAttributes(UIAttributeList& attributes) const {
    UIElement::writeAttributes(attributes);
}

UIElement* UIAnimationElement::createInstance() const {
    return new UIAnimationElement;
}

void UIPresetElement::readAttributes(const UIAttributeList& attributes) {
    UIResElement::readAttributes(attributes);
}

void UIPresetElement::writeAttributes(UIAttributeList& attributes) const {
    UIResElement::writeAttributes(attributes);
}

UIElement* UIPresetElement::createInstance() const {
    return new UIPresetElement;
}

void UITranslationsElement::readAttributes(const UIAttributeList& attributes) {
    UIIncludeElement::readAttributes(attributes);
}

void UITranslationsElement::writeAttributes(UIAttributeList& attributes) const {
    UIIncludeElement::writeAttributes(attributes);
}

UIElement* UITranslationsElement::createInstance() const {
    return new UITranslationsElement;
}

void UIScriptsElement::readAttributes(const UIAttributeList& attributes) {
    UIElement::readAttributes(attributes);
}

void UIScriptsElement::writeAttributes(UIAttributeList& attributes) const {
    UIElement::writeAttributes(attributes);
}

UIElement* UIScriptsElement::createInstance() const {
    return new UIScriptsElement;
}

void UIDefinitionsElement::readAttributes(const UIAttributeList& attributes) {
    UIElement::readAttributes(attributes);
}

void UIDefinitionsElement::writeAttributes(UIAttributeList& attributes) const {
    UIElement::writeAttributes(attributes);
}

UIElement* UIDefinitionsElement::createInstance() const {
    return new UIDefinitionsElement;
}

void UITemplatesElement::readAttributes(const UIAttributeList& attributes) {
    UIElement::readAttributes(attributes);
}

void UITemplatesElement::writeAttributes(UIAttributeList& attributes) const {
    UIElement::writeAttributes(attributes);
}

UIElement* UITemplatesElement::createInstance() const {
    return new UITemplatesElement;
}
