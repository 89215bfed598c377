#include "sequencer/ui/skin/uielement.h"

#include "sequencer/base/strings/fstring.h"

#include <algorithm>

UIElement::UIElement(const char16* text) : name(new String(text ? text : u"")), data(new String) {
    children.reserve(10);
}

UIElement::~UIElement() {
    for (UIElement* child : children) {
        child->parent = nullptr;
        delete child;
    }
    delete name;
    delete data;
}

void UIElement::setName(const char16* text) {
    *name = text ? text : u"";
}

void UIElement::setData(const char16* text) {
    *data = text ? text : u"";
}

UIElement* UIElement::getChild(int32 index) const {
    return index >= 0 && index < countChildren() ? children[static_cast<size_t>(index)] : nullptr;
}

bool UIElement::addChild(UIElement* child) {
    if (!child || child->parent || child == this) return false;
    // The list grows ten entries at a time.
    if (children.size() == children.capacity()) children.reserve(children.size() + 10);
    children.push_back(child);
    child->parent = this;
    return true;
}

bool UIElement::removeChild(UIElement* child) {
    const auto found = std::find(children.begin(), children.end(), child);
    if (found == children.end()) return false;
    children.erase(found);
    child->parent = nullptr;
    return true;
}
