// `UIBitmapElement` (kind 8, a "bitmap" resource; also a "res" element, kind 7): a bitmap of the
// skin's resources section with its file path, its colour-group bits and the `UBitmap` built for
// it, which the element keeps (one reference) until it is replaced or the element goes. Code that
// builds descriptions makes one with a name and a path and hands it its bitmap.
//
// Owned by its parent element. Main thread.
#pragma once

#include "sequencer/ui/skin/uielement.h"

class UBitmap;

class UIBitmapElement : public UIElement {
public:
    explicit UIBitmapElement(const char16* name = nullptr, const char16* path = nullptr);
    ~UIBitmapElement() override;

    int32 getKind() const override { return kBitmap; }
    bool isKindOf(int32 kind) const override { return kind == kRes || UIElement::isKindOf(kind); }

    // The file of the resource, relative to the skin's files.
    const String& getPath() const { return *path; }
    void setPath(const char16* text);
    // Colour-group flags in bits 0 to 8, one colour-group value in bits 16 and 17.
    int32 getGroup() const { return group; }
    void setGroup(int32 value) { group = value; }

    // The built bitmap, borrowed; null until one is built or set.
    UBitmap* getBitmap() const { return bitmap; }
    // Releases the old bitmap and keeps a reference on the new one (null clears).
    void setBitmap(UBitmap* built);

private:
    String* path;
    int32 group = 0;
    UBitmap* bitmap = nullptr;
};
