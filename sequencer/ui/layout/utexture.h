// Textures: a bitmap painted over a view, lined up not with the view itself but with a reference
// area the skin chooses (the view, its parent, a further ancestor, the window, the monitor or the
// whole screen), so that texture views sharing a reference area show one continuous picture.
//
// `UTexture` holds the bitmap (one reference), the reference area and an opacity (its low 8 bits
// count); every drawing sets the bitmap's alpha for the time of the drawing. `UPlainTexture` draws
// the bitmap unscaled at the client origin; `UTiledTexture` repeats it with tile edges on multiples
// of the bitmap size within the reference area; `UScaledTexture` stretches it over the reference
// area and shows the part that falls on the view. A bitmap or a reference area of width or height
// 0 has no scale, and a scaled texture then draws nothing. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

class UBitmap;
class UDrawDevice;
class UPoint;
class URect;
class UView;

class UTexture : public FObject {
public:
    FOBJECT_TYPE(UTexture, FObject)

    // The reference areas (the skin's "align" words "client" … "global").
    enum Reference : int32 {
        kClient = 0,
        kParent = 1,
        kAncestor2 = 2,
        kAncestor8 = 8,
        kWindow = 9,
        kMonitor = 10,
        kGlobal = 11,
    };
    // The skin's "style" words of a texture.
    enum Style : int32 { kTiled = 0x1, kScale = 0x2 };

    UTexture(UBitmap* bitmap, int32 reference, int32 alpha);
    UTexture(const UTexture&) = delete;
    UTexture& operator=(const UTexture&) = delete;
    ~UTexture() override;

    // "tiled": a tiled texture, else "scale": a scaled one, else null (the caller's reference).
    static UTexture* create(UBitmap* bitmap, int32 style, int32 reference, int32 alpha);

    // Paints into device, the drawing port of view, whose client rectangle is client.
    virtual void draw(UDrawDevice& device, UView& view, const URect& client, const URect& update) = 0;

    // The view's client origin in the coordinates of the reference area; false for a reference
    // outside 0..11.
    bool referenceOrigin(const UView& view, UPoint& point) const;
    // The width and height of the reference area (size unchanged where the area has none); false
    // for a reference outside 0..11.
    bool referenceSize(const UView& view, UPoint& size) const;

    UBitmap* getBitmap() const { return bitmap; }
    int32 getReference() const { return reference; }
    int32 getAlpha() const { return alpha; }

protected:
    UBitmap* bitmap = nullptr;
    int32 reference = kClient;
    uint16 alpha = 255;
};

class UPlainTexture : public UTexture {
public:
    FOBJECT_TYPE(UPlainTexture, UTexture)
    UPlainTexture(UBitmap* bitmap, int32 alpha) : UTexture(bitmap, kClient, alpha) {}
    void draw(UDrawDevice& device, UView& view, const URect& client, const URect& update) override;
};

class UTiledTexture : public UTexture {
public:
    FOBJECT_TYPE(UTiledTexture, UTexture)
    using UTexture::UTexture;
    void draw(UDrawDevice& device, UView& view, const URect& client, const URect& update) override;
};

class UScaledTexture : public UTexture {
public:
    FOBJECT_TYPE(UScaledTexture, UTexture)
    using UTexture::UTexture;
    void draw(UDrawDevice& device, UView& view, const URect& client, const URect& update) override;
};
