// `UTextureView` (skin element "texture"): paints its texture (`UTexture`) over its client area
// in place of its subviews, which are never drawn. `UTextureImageView` (skin element "render"):
// paints a bitmap made at load time from a skin template (`WindowCanvas::renderView`), unscaled
// at its client origin. Main thread only.
#pragma once

#include "sequencer/ui/views/uview.h"

class UBitmap;
class UTexture;

class UTextureView : public UView {
public:
    CMOBJECT_CLASS(UTextureView, UView)

    UTextureView();
    // Takes over the texture's reference (null: a view that draws nothing).
    UTextureView(const URect& frame, UTexture* texture);
    // Shares the texture (one more reference).
    UTextureView(const UTextureView& other);
    ~UTextureView() override;

    CmObject* clone() const override { return new UTextureView(*this); }

    // Draws the texture instead of the subviews; true.
    bool drawSubViews(const URect& update) override;

    UTexture* getTexture() const { return texture; }

private:
    UTexture* texture = nullptr;
};

class UTextureImageView : public UTextureView {
public:
    CMOBJECT_CLASS(UTextureImageView, UTextureView)

    UTextureImageView() = default;
    // A plain texture of the bitmap (one reference taken) with the opacity.
    UTextureImageView(const URect& frame, UBitmap* bitmap, int32 alpha);
    UTextureImageView(const UTextureImageView& other) = default;

    CmObject* clone() const override { return new UTextureImageView(*this); }
};
