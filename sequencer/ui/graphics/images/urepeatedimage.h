// The image views that repeat their bitmap unscaled (made by `UImage::create` from the skin's
// image styles); each replaces only the drawing of `UImage`, through the bitmap fills of the
// draw device, from the view's top-left corner with the last copy cut.
//
// `URepeatedImage`: copies along x ("hrepeat"), along y ("vrepeat") or tiled in both ways.
// `URepeatedHorizontalMarginImage`: the bitmap's left and right strips (margins.left and
// margins.right wide) at the view's edges, its middle repeated between them.
// `URepeatedVerticalMarginImage`: the same with the top and bottom strips.
// `UTiledMarginImage`: a nine-part frame: corners unscaled at the view's corners, edges and centre
// repeated; margins adding up to 0 are taken as 18 on every side.
// `UTiledBorderImage`: the same frame without the centre.
//
// Main thread only.
#pragma once

#include "sequencer/ui/graphics/images/uimage.h"
#include "sequencer/win/urect.h"

class URepeatedImage : public UImage {
public:
    CMOBJECT_CLASS(URepeatedImage, UImage)

    URepeatedImage() = default;
    URepeatedImage(const URect& rect, UBitmap* bitmap, int32 style);
    URepeatedImage(const URepeatedImage& other);
    CmObject* clone() const override { return new URepeatedImage(*this); }

    bool drawFrame(const URect& update) override;
    int32 getStyle() const { return style; }

private:
    int32 style = 0;
};

// What the margin images share: the skin's style and the margins that their drawing keeps
// unscaled.
class UMarginImage : public UImage {
public:
    const URect& getMargins() const { return margins; }

protected:
    UMarginImage() = default;
    UMarginImage(const URect& rect, UBitmap* bitmap, int32 style, const FRect& margins)
        : UImage(rect, bitmap), margins(margins), style(style) {}
    UMarginImage(const UMarginImage& other)
        : UImage(other), margins(other.margins.rect), style(other.style) {}

    URect margins;
    int32 style = 0;
};

class URepeatedHorizontalMarginImage : public UMarginImage {
public:
    CMOBJECT_CLASS(URepeatedHorizontalMarginImage, UImage)

    URepeatedHorizontalMarginImage() = default;
    URepeatedHorizontalMarginImage(const URect& rect, UBitmap* bitmap, int32 style, const URect& margins);
    URepeatedHorizontalMarginImage(const URepeatedHorizontalMarginImage& other);
    CmObject* clone() const override { return new URepeatedHorizontalMarginImage(*this); }

    bool drawFrame(const URect& update) override;
};

class URepeatedVerticalMarginImage : public UMarginImage {
public:
    CMOBJECT_CLASS(URepeatedVerticalMarginImage, UImage)

    URepeatedVerticalMarginImage() = default;
    URepeatedVerticalMarginImage(const URect& rect, UBitmap* bitmap, int32 style, const URect& margins);
    URepeatedVerticalMarginImage(const URepeatedVerticalMarginImage& other);
    CmObject* clone() const override { return new URepeatedVerticalMarginImage(*this); }

    bool drawFrame(const URect& update) override;
};

class UTiledMarginImage : public UMarginImage {
public:
    CMOBJECT_CLASS(UTiledMarginImage, UImage)

    UTiledMarginImage() = default;
    UTiledMarginImage(const URect& rect, UBitmap* bitmap, int32 style, const URect& margins);
    UTiledMarginImage(const UTiledMarginImage& other);
    CmObject* clone() const override { return new UTiledMarginImage(*this); }

    bool drawFrame(const URect& update) override;
    // A new client area redraws the whole view.
    void updateClientRect() override;
};

class UTiledBorderImage : public UMarginImage {
public:
    CMOBJECT_CLASS(UTiledBorderImage, UImage)

    UTiledBorderImage() = default;
    UTiledBorderImage(const URect& rect, UBitmap* bitmap, int32 style, const URect& margins);
    UTiledBorderImage(const UTiledBorderImage& other);
    CmObject* clone() const override { return new UTiledBorderImage(*this); }

    bool drawFrame(const URect& update) override;
    void updateClientRect() override;
};

// Margins whose four values add up to 0 become 18 on every side (the tiled and stretched frames).
FRect defaultFrameMargins(const URect& margins);
