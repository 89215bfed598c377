// `UIBitmapFontElement` ("bitmapfont", kind 17): a font drawn from a bitmap of the skin's
// resources.
//
// Owned by their parent element. Main thread.
#pragma once

#include "sequencer/ui/skin/uielement.h"

class UIAttributeList;

// "bitmapfont" (kind 17).
class UIBitmapFontElement : public UIElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kBitmapFont; }
    bool isKindOf(int32 kind) const override { return kind == kBitmapFont || UIElement::isKindOf(kind); }
};
