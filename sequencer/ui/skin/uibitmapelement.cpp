#include "sequencer/ui/skin/uibitmapelement.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"

UIBitmapElement::UIBitmapElement(const char16* name, const char16* text)
    : UIElement(name), path(new String(text ? text : u"")) {}

UIBitmapElement::~UIBitmapElement() {
    if (bitmap) bitmap->release();
    delete path;
}

void UIBitmapElement::setPath(const char16* text) {
    *path = text ? text : u"";
}

void UIBitmapElement::setBitmap(UBitmap* built) {
    if (built == bitmap) return;
    if (built) built->addRef();
    if (bitmap) bitmap->release();
    bitmap = built;
}
