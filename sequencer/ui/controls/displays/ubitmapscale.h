// `UBitmapScale`: a `UDrawnScale` whose lit part is cut from a lit bitmap and whose dark part from
// an unlit bitmap (taken at the bitmap offset), in place of filled rectangles; the peak mark is
// cut from the lit bitmap. With kScaleBitmaps both bitmaps are scaled to the client size, again
// after every resize, through the derived-bitmap cache. Without a lit bitmap it draws as a
// `UDrawnScale`.
//
// The scale holds a reference on each bitmap (in its two specs). Main thread only.
#pragma once

#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/controls/displays/udrawnscale.h"
#include "sequencer/ui/graphics/bitmaps/derivedbitmapcache.h"

class UBitmap;

class UBitmapScale : public UDrawnScale {
public:
    CMOBJECT_CLASS(UBitmapScale, UDrawnScale)

    // No bitmaps: draws as a drawn scale.
    UBitmapScale();
    UBitmapScale(const URect& size, UValue* value, uint32 style, UBitmap* lit, UBitmap* unlit,
                 const UPoint& bitmapOffset);
    // With a peak value the scale depends on (not owned).
    UBitmapScale(const URect& size, UValue* value, UValue* peakValue, uint32 style, UBitmap* lit,
                 UBitmap* unlit, const UPoint& bitmapOffset);
    UBitmapScale(const UBitmapScale& other);
    UBitmapScale& operator=(const UBitmapScale&) = delete;
    // The specs release their bitmaps and scaled copies.
    ~UBitmapScale() override;

    CmObject* clone() const override { return new UBitmapScale(*this); }

    // Over the lit bitmap's size in place of the client size; the drawn scale's rule without one.
    int32 getValuePosition() override;
    bool draw(const URect& update) override;
    // With kScaleBitmaps the specs take the new client size before the view lays out.
    bool resized(const URect& oldClient) override;

    // The lit and the unlit bitmap as drawn now (scaled when asked); null without one.
    UBitmap* getLitBitmap();
    UBitmap* getUnlitBitmap();
    const UPoint& getBitmapOffset() const { return bitmapOffset; }

private:
    // Both specs target the client size and make their bitmaps again at the next draw.
    void fitToClient();

    UPoint bitmapOffset;
    DerivedBitmapSpec lit;
    DerivedBitmapSpec unlit;
};
