// Skin elements for tests of the element classes' attribute reading: `readElement` makes a new
// element of a kind and lets it read an attribute list, the way the description reader makes one
// for a start tag. Main thread.
#pragma once

#include "sequencer/ui/skin/uiattributelist.h"
#include "sequencer/ui/skin/uielement.h"

#include <memory>

using ReadElement = std::unique_ptr<UIElement>;

// A new element of the kind after readAttributes; null for a kind without a class.
inline ReadElement readElement(int32 kind, const UIAttributeList& attributes) {
    ReadElement element(UISkinTags::create(kind));
    if (element) element->readAttributes(attributes);
    return element;
}
