// Bitmaps derived from skin bitmaps (scaled, woven into a frame, greyed, coloured, tinted,
// hue-shifted), made once and shared.
//
// `DerivedBitmapCache`: the one process-wide cache, keyed by the source bitmap (may be null, for
// bitmaps other code draws itself under keys of its own) and a key text that spells out the
// derivation, e.g. "scale-64-32-1" or "desat-0.5-0.5". 25 buckets; within a bucket entries keep
// their order. Every entry holds a reference on its source and its bitmap. The cache follows the
// skin: a skin load empties it. It is made on first use and released with the process
// singletons; afterwards lookups find nothing and stores and removals fail.
//
// The generators (`getScaledBitmap` ... `getAdjustedBitmap`) find the derived bitmap of their
// key or make and store it, and answer it with a reference for the caller (null for a null
// source or when making it fails). `releaseDerived` drops a holder's reference and, when only
// the cache holds the bitmap besides, the entry too.
//
// `DerivedBitmapSpec`: what a view keeps to draw a derived bitmap: source, kind and parameters,
// and the bitmap made for them; `getBitmap` makes it on first use and again after the owner
// cleared `valid`.
//
// Main thread only; nothing here is locked.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/ui/graphics/colors/ucolor.h"

class UBitmap;
class URect;

class DerivedBitmapCache {
public:
    // The bitmap stored under (source, key), borrowed; null when none is.
    static UBitmap* lookup(UBitmap* source, const char8* key);
    // Adds the entry with its own references and a copy of key; false when (source, key) is
    // there already (that entry stays), for a null key or bitmap, and once the cache is gone.
    static bool store(UBitmap* source, const char8* key, UBitmap* bitmap);
    // Removes the first entry (bucket order) holding bitmap; false when none does.
    static bool removeDerived(UBitmap* bitmap);

    // The bucket of (source, key): ((source address / 16) + hashString(key, 25)) mod 25.
    static uint32 bucketOf(const UBitmap* source, const char8* key);
    static constexpr uint32 kBucketCount = 25;
};

// Drops the reference *held and nulls it; when the cache held the only other reference, the
// cache entry goes too and the bitmap is freed.
void releaseDerived(UBitmap** held);

// The scaled copy (`UBitmap::createScaled`). Key "scale-%d-%d-%d".
UBitmap* getScaledBitmap(UBitmap* source, const int32 size[2], int32 quality);
// A new bitmap of size filled from source with a fill mode of `UDrawDevice::drawBitmapFilled`
// and its frame rectangle. Key "weave-%d-%d-%d-%d-%d-%d-%d".
UBitmap* getWovenBitmap(UBitmap* source, const int32 size[2], int32 fillMode, const URect& frame);
// A copy of the whole source, desaturated; null when desaturating fails. Key "desat-%s-%s".
UBitmap* getDesaturatedBitmap(UBitmap* source, float gray, float alpha);
// A copy of the source's delegate, coloured (`UBitmap::colorize`). Key "color-%lu-%d".
UBitmap* getColoredBitmap(UBitmap* source, const UColor& colour, int32 mode);
// A copy of the source's delegate, tinted. Key "tint-%lu-%s".
UBitmap* getTintedBitmap(UBitmap* source, const UColor& colour, float factor);
// A copy of the source's delegate with hue, saturation and lightness shifted. Key
// "adjust-%d-%d-%d".
UBitmap* getAdjustedBitmap(UBitmap* source, int32 hue, int32 saturation, int32 lightness);

// A factor as the keys spell it: "%lf" without trailing zeros, one digit kept after the point.
void formatDerivedFactor(float value, char8 (&out)[64]);

// Rounds a target size up so that few sizes of one source are made. Step 16 with flag 4, else
// 64 with flag 16 and without flag 8, else 32. Flags 1 and 2 both: width and height grow to the
// next multiple above; only 2: width = the source's, height rounded; only 1: height = the
// source's, width rounded; neither: unchanged. A multiple grows by a whole step.
void quantizeDerivedSize(uint32 flags, const int32 sourceSize[2], int32 targetSize[2]);

enum DerivedBitmapKind : int32 {
    kDerivedScale = 0,
    kDerivedWeave = 1,
    kDerivedDesaturate = 2,
    kDerivedColor = 3,
    kDerivedTint = 4,
    kDerivedAdjust = 5
};

struct DerivedBitmapSpec {
    DerivedBitmapSpec() = default;
    DerivedBitmapSpec(const DerivedBitmapSpec&) = delete;
    DerivedBitmapSpec& operator=(const DerivedBitmapSpec&) = delete;

    // The generator of kind over source and the parameters; a new reference, or null (also for
    // an unknown kind). The first virtual operation, ahead of the destructor.
    virtual UBitmap* generate();
    // Drops cached through releaseDerived and releases the source.
    virtual ~DerivedBitmapSpec();

    // Keeps a reference on bitmap and drops cached through releaseDerived; nothing when bitmap
    // is the source already. valid stays as it is.
    void setSource(UBitmap* bitmap);
    // The bitmap to draw, borrowed: cached while valid, else a new derivation; the source itself
    // when nothing was derived and it has the requested size already. May be null.
    UBitmap* getBitmap();

    UBitmap* source = nullptr;
    int32 kind = kDerivedScale;
    int32 width = 0;
    int32 height = 0;
    bool valid = false;
    int32 quality = 0;
    int32 fillMode = 0;
    int32 frame[4] = {0, 0, 0, 0};
    float grayFactor = 0.5f;
    float alphaFactor = 0.5f;
    UColor colour;
    int32 colorMode = 0;
    UColor tintColour;
    float tintFactor = 0.0f;
    int32 hue = 0;
    int32 saturation = 0;
    int32 lightness = 0;
    UBitmap* cached = nullptr;
};
