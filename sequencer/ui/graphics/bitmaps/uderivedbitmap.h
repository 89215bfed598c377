// `UDerivedBitmap`: a bitmap reference with a requested size, as views that scale their skin
// bitmaps keep it. It answers the bitmap itself while no size is requested or the size matches,
// else a copy scaled to that size through the derived-bitmap cache (key "scale-%d-%d-%d"), made
// again after a new size request. A copy shares the source and makes its own scaled copy.
//
// Holds a reference on the source; main thread only.
#pragma once

#include "sequencer/ui/graphics/bitmaps/derivedbitmapcache.h"

class UBitmap;

class UDerivedBitmap {
public:
    // bitmap may be null; a reference of its own is kept. The requested size starts as the
    // bitmap's own.
    explicit UDerivedBitmap(UBitmap* bitmap = nullptr);
    UDerivedBitmap(const UDerivedBitmap& other);
    UDerivedBitmap& operator=(const UDerivedBitmap&) = delete;
    ~UDerivedBitmap();

    // A new source (size requests keep their size; 0 x 0 means the source's own).
    void setSource(UBitmap* bitmap);
    UBitmap* getSource() const { return spec.source; }
    // Requests the size; the scaled copy is made on the next getBitmap. Sizes below 1 ask for
    // the source's own size.
    void setSize(int32 width, int32 height);
    int32 getRequestedWidth() const { return spec.width; }
    int32 getRequestedHeight() const { return spec.height; }

    // The bitmap to draw, borrowed: the source when it fits (or no size is requested), else the
    // scaled copy; null without source or when scaling fails.
    UBitmap* getBitmap();

private:
    DerivedBitmapSpec spec;
};
