/*
 * Makes altered copies of bitmaps and shares them between users who ask for the same derivation.
 * Each generator spells its parameters into a key text and passes a making function to
 * findOrMakeDerived, which looks in the store first and makes and stores the bitmap on a miss. The
 * store holds references of its own, so reference counts decide when a bitmap goes: releaseDerived
 * removes an entry once its last holder lets go. DerivedBitmapSpec sits on top, keeps the bitmap
 * made for one set of parameters and replaces it when they are marked invalid.
 */
#include "sequencer/ui/graphics/bitmaps/derivedbitmapcache.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/strings/textfunctions.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/skin/uskinlistener.h"
#include "sequencer/win/urect.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The key compares source by address, and the reference held on it keeps that address from being
// reused by another bitmap while the entry exists. source may be null; key is a copy of the
// caller's text.
struct DerivedBitmapEntry {
    UBitmap* source;
    std::string key;
    UBitmap* bitmap;
};

// The process's cache object: the buckets, emptied after every skin load.
class DerivedBitmapStore : public FObject, public USkinListener {
public:
    ~DerivedBitmapStore() override { clear(); }

    void skinChanged() override { clear(); }

    std::vector<DerivedBitmapEntry>& bucket(const UBitmap* source, const char8* key) {
        return buckets[DerivedBitmapCache::bucketOf(source, key)];
    }

    void clear() {
        // Taken out first: releasing a bitmap may end objects that use the cache themselves.
        for (std::vector<DerivedBitmapEntry>& list : buckets) {
            std::vector<DerivedBitmapEntry> entries;
            entries.swap(list);
            for (DerivedBitmapEntry& entry : entries) release(entry);
        }
    }

    // Drops the two references but leaves the pointers in entry as they are, so the entry must
    // already be out of its bucket or about to be thrown away.
    static void release(DerivedBitmapEntry& entry) {
        if (entry.bitmap) entry.bitmap->release();
        if (entry.source) entry.source->release();
    }

    std::vector<DerivedBitmapEntry> buckets[DerivedBitmapCache::kBucketCount];
};

FObject* theDerivedBitmapStore = nullptr;

// Makes the store on first use, but not again once the singletons are destroyed. Callers must be
// ready for null during shutdown.
DerivedBitmapStore* getDerivedBitmapStore() {
    if (!theDerivedBitmapStore && !singletonsDestroyed()) {
        theDerivedBitmapStore = new DerivedBitmapStore;
        addSingleton(&theDerivedBitmapStore);
    }
    return static_cast<DerivedBitmapStore*>(theDerivedBitmapStore);
}

// The generators' common steps: a hit with a reference, else make, store and answer.
template <typename Make> UBitmap* findOrMakeDerived(UBitmap* source, const char8* key, Make make) {
    if (!source) return nullptr;
    // lookup lends its pointer, so a hit needs a reference for the caller.
    if (UBitmap* found = DerivedBitmapCache::lookup(source, key)) {
        found->addRef();
        return found;
    }
    UBitmap* made = make();
    if (!made) return nullptr;
    // store adds a reference for the cache, and the creation reference passes to the caller. A new
    // bitmap thus leaves here with two, which is the count releaseDerived tests for. If the store
    // refuses it, the bitmap is freed and the caller gets null.
    if (!DerivedBitmapCache::store(source, key, made)) {
        made->release();
        return nullptr;
    }
    return made;
}

// A copy of the image the source shows (a skin bitmap's delegate).
UBitmap* copyOfDelegate(UBitmap* source) {
    // The copy is changed by the generators afterwards, so it must be a new bitmap: altering the
    // source or its delegate would change what other users draw. Without a delegate the source
    // itself is copied.
    UBitmap* shown = source->getDelegate();
    return new UBitmap(shown ? *shown : *source);
}

} // namespace

uint32 DerivedBitmapCache::bucketOf(const UBitmap* source, const char8* key) {
    // Dividing by 16 drops the low address bits, which are mostly equal for heap objects and would
    // spread badly. An address of 4096 with a key hash of 7 gives (256 + 7) % 25 = 13.
    const uint64 address = reinterpret_cast<uintptr_t>(source);
    return static_cast<uint32>((address / 16 + hashString(key, kBucketCount)) % kBucketCount);
}

UBitmap* DerivedBitmapCache::lookup(UBitmap* source, const char8* key) {
    // Reads the pointer directly rather than through getDerivedBitmapStore, so a mere lookup
    // doesn't create the store.
    if (!key || !theDerivedBitmapStore) return nullptr;
    for (const DerivedBitmapEntry& entry :
         static_cast<DerivedBitmapStore*>(theDerivedBitmapStore)->bucket(source, key))
        if (entry.source == source && entry.key == key) return entry.bitmap;
    return nullptr;
}

bool DerivedBitmapCache::store(UBitmap* source, const char8* key, UBitmap* bitmap) {
    if (!key || !bitmap) return false;
    DerivedBitmapStore* store = getDerivedBitmapStore();
    if (!store) return false;
    std::vector<DerivedBitmapEntry>& list = store->bucket(source, key);
    for (const DerivedBitmapEntry& entry : list)
        if (entry.source == source && entry.key == key) return false;
    // References are taken only after every refusal above, so a false answer leaves both counts as
    // they were.
    if (source) source->addRef();
    bitmap->addRef();
    list.push_back(DerivedBitmapEntry{source, key, bitmap});
    return true;
}

bool DerivedBitmapCache::removeDerived(UBitmap* bitmap) {
    if (!bitmap || !theDerivedBitmapStore) return false;
    // The bitmap alone doesn't tell its source or key, hence not its bucket either, so the buckets
    // are searched in turn.
    for (std::vector<DerivedBitmapEntry>& list :
         static_cast<DerivedBitmapStore*>(theDerivedBitmapStore)->buckets)
        for (auto at = list.begin(); at != list.end(); ++at)
            if (at->bitmap == bitmap) {
                // Copied out because erase invalidates at. The entry leaves the list before its
                // references are dropped, since freeing a bitmap may run code that uses the cache
                // again.
                DerivedBitmapEntry entry = *at;
                list.erase(at);
                DerivedBitmapStore::release(entry);
                return true;
            }
    return false;
}

void releaseDerived(UBitmap** held) {
    if (!held || !*held) return;
    UBitmap* bitmap = *held;
    *held = nullptr;
    // Must be read before the release. With two holders and the cache the count is 3: the first
    // drop leaves the entry alone, the second sees 2 and removes it. At a count of 1 the cache has
    // already let go, so the release frees the bitmap and the pointer isn't used again.
    const bool onlyCacheLeft = bitmap->getRefCount() == 2;
    bitmap->release();
    if (onlyCacheLeft) DerivedBitmapCache::removeDerived(bitmap);
}

void formatDerivedFactor(float value, char8 (&out)[64]) {
    String text;
    text.printFloat(static_cast<double>(value));
    std::snprintf(out, sizeof out, "%s", text.text8());
}

UBitmap* getScaledBitmap(UBitmap* source, const int32 size[2], int32 quality) {
    char8 key[96];
    std::snprintf(key, sizeof key, "scale-%d-%d-%d", size[0], size[1], quality);
    return findOrMakeDerived(source, key, [&] { return source->createScaled(size, quality); });
}

UBitmap* getWovenBitmap(UBitmap* source, const int32 size[2], int32 fillMode, const URect& frame) {
    char8 key[160];
    // Size, fill mode and all four frame edges go into the key because each of them changes the
    // result. A parameter left out would make different bitmaps answer for each other.
    std::snprintf(key, sizeof key, "weave-%d-%d-%d-%d-%d-%d-%d", size[0], size[1], fillMode, frame.rect.left,
                  frame.rect.top, frame.rect.right, frame.rect.bottom);
    return findOrMakeDerived(source, key, [&]() -> UBitmap* {
        auto* woven = new UBitmap(UPoint(size[0], size[1]), 0);
        // An unusable bitmap is released and reported as null, so it never enters the cache and a
        // later call tries again.
        if (!woven->isValid()) {
            woven->release();
            return nullptr;
        }
        woven->fillFrom(source, fillMode, frame);
        return woven;
    });
}

UBitmap* getDesaturatedBitmap(UBitmap* source, float gray, float alpha) {
    char8 grayText[64];
    char8 alphaText[64];
    formatDerivedFactor(gray, grayText);
    formatDerivedFactor(alpha, alphaText);
    char8 key[160];
    std::snprintf(key, sizeof key, "desat-%s-%s", grayText, alphaText);
    return findOrMakeDerived(source, key, [&]() -> UBitmap* {
        UBitmap* copy = source->copyRect(URect(FRect(0, 0, source->getWidth(), source->getHeight())));
        // copyRect may give null, which passes through as a failure. A copy that couldn't be
        // desaturated is dropped rather than cached.
        if (copy && !copy->desaturate(gray, alpha)) {
            copy->release();
            return nullptr;
        }
        return copy;
    });
}

UBitmap* getColoredBitmap(UBitmap* source, const UColor& colour, int32 mode) {
    char8 key[96];
    // The colour enters the key as its device ARGB number, so two UColor values with the same
    // number share an entry.
    std::snprintf(key, sizeof key, "color-%lu-%d", static_cast<unsigned long>(colour.getDeviceARGB()), mode);
    return findOrMakeDerived(source, key, [&] {
        UBitmap* copy = copyOfDelegate(source);
        copy->colorize(colour, mode);
        return copy;
    });
}

UBitmap* getTintedBitmap(UBitmap* source, const UColor& colour, float factor) {
    char8 factorText[64];
    formatDerivedFactor(factor, factorText);
    char8 key[160];
    std::snprintf(key, sizeof key, "tint-%lu-%s", static_cast<unsigned long>(colour.getDeviceARGB()),
                  factorText);
    return findOrMakeDerived(source, key, [&] {
        UBitmap* copy = copyOfDelegate(source);
        copy->tint(colour, factor);
        return copy;
    });
}

UBitmap* getAdjustedBitmap(UBitmap* source, int32 hue, int32 saturation, int32 lightness) {
    char8 key[96];
    std::snprintf(key, sizeof key, "adjust-%d-%d-%d", hue, saturation, lightness);
    return findOrMakeDerived(source, key, [&] {
        // The shift is applied to a fresh copy each time a key is missing from the cache, so
        // shifts don't add up across calls.
        UBitmap* copy = copyOfDelegate(source);
        copy->adjustHSL(hue, saturation, lightness);
        return copy;
    });
}

void quantizeDerivedSize(uint32 flags, const int32 sourceSize[2], int32 targetSize[2]) {
    int32 step = 32;
    // Flag 4 takes precedence over 16, and flag 8 only matters by blocking the step of 64.
    if (flags & 4)
        step = 16;
    else if ((flags & 16) && !(flags & 8))
        step = 64;
    // With step 32, 100 becomes 100 + 32 - 4 = 128, while 64 becomes 96 because its remainder is
    // 0.
    auto grow = [step](int32 value) { return value + step - value % step; };
    const bool widths = flags & 1;
    const bool heights = flags & 2;
    if (widths && heights) {
        targetSize[0] = grow(targetSize[0]);
        targetSize[1] = grow(targetSize[1]);
    } else if (heights) {
        targetSize[0] = sourceSize[0];
        targetSize[1] = grow(targetSize[1]);
    } else if (widths) {
        targetSize[1] = sourceSize[1];
        targetSize[0] = grow(targetSize[0]);
    }
}

DerivedBitmapSpec::~DerivedBitmapSpec() {
    // Goes through releaseDerived rather than a plain release, so that a bitmap no one else holds
    // also leaves the cache.
    releaseDerived(&cached);
    if (source) source->release();
}

// Only the fields belonging to kind are read; the others may hold anything. The caller owns the
// returned reference.
UBitmap* DerivedBitmapSpec::generate() {
    const int32 size[2] = {width, height};
    switch (kind) {
    case kDerivedScale:
        return getScaledBitmap(source, size, quality);
    case kDerivedWeave:
        return getWovenBitmap(source, size, fillMode, URect(FRect(frame[0], frame[1], frame[2], frame[3])));
    case kDerivedDesaturate:
        return getDesaturatedBitmap(source, grayFactor, alphaFactor);
    case kDerivedColor:
        return getColoredBitmap(source, colour, colorMode);
    case kDerivedTint:
        return getTintedBitmap(source, tintColour, tintFactor);
    case kDerivedAdjust:
        return getAdjustedBitmap(source, hue, saturation, lightness);
    default:
        return nullptr;
    }
}

void DerivedBitmapSpec::setSource(UBitmap* bitmap) {
    // Without this test, setting the same bitmap again could free it in the release below, before
    // the new reference is taken.
    if (bitmap == source) return;
    if (source) source->release();
    source = bitmap;
    if (source) source->addRef();
    releaseDerived(&cached);
}

UBitmap* DerivedBitmapSpec::getBitmap() {
    auto sourceFits = [this] {
        return source && source->getWidth() == width && source->getHeight() == height;
    };
    if (valid) {
        if (cached) return cached;
        // Reached when the last derivation gave nothing: a source of the right size is drawn
        // without trying again. If its size differs, control goes on to a new attempt, on each
        // call until one succeeds.
        if (sourceFits()) return source;
    } else if (cached) {
        // Parameters have changed, so the old bitmap is let go before the new one is made. If this
        // was its last holder, the entry under the old key goes with it.
        releaseDerived(&cached);
    }
    valid = true;
    UBitmap* made = generate();
    if (made && made == cached) {
        made->release();
    } else {
        releaseDerived(&cached);
        // The reference from generate moves into cached; the caller only borrows the bitmap, until
        // the next change to this object.
        cached = made;
    }
    // A derivation that failed draws the source when it has the size asked for, on this draw
    // as on every later one.
    if (!cached && sourceFits()) return source;
    return cached;
}
