// `UITagListElement` ("taglist", kind 106): a named list of "item" elements in the skin's
// resources.
//
// Owned by their parent element. Main thread.
#pragma once

#include "sequencer/ui/skin/uielement.h"

class UIAttributeList;

// "taglist" (kind 106).
class UITagListElement : public UIElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kTagList; }
    bool isKindOf(int32 kind) const override { return kind == kTagList || UIElement::isKindOf(kind); }
};
