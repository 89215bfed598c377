// `SectionCache`: the process-wide store of bitmap sections that stretched nine-part image views
// share: one section per (source bitmap, rectangle), counted by its users, so that every view
// showing one bitmap with one set of margins draws from the same five cut-out bitmaps. 10
// buckets; bucket = (source address / 16 + left + top + right + bottom) mod 10. Made on first
// use and released with the process singletons; the source is not referenced (its users show
// it while they hold their sections). Main thread only; nothing here is locked.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class UBitmap;
class URect;

class SectionCache {
public:
    // The section of source for rect, borrowed (the cache holds it): a cached one counts one use
    // more; a new one is the source's copy of rect, or an empty bitmap of rect's size when the
    // source cannot give one. Null only once the cache is gone.
    static UBitmap* acquire(UBitmap* source, const URect& rect);
    // One use less; the last use removes the entry and releases its section. An entry not cached
    // is ignored.
    static void release(UBitmap* source, const URect& rect);

    // The users of (source, rect); 0 when not cached.
    static int32 useCount(UBitmap* source, const URect& rect);
    static uint32 bucketOf(const UBitmap* source, const URect& rect);
    static constexpr uint32 kBucketCount = 10;
};
