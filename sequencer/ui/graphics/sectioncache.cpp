/*
 * Shares cut-out parts of bitmaps, so that users asking for the same source and rectangle get one
 * section bitmap. A file-wide store, made by the first acquire, spreads its entries over a fixed
 * number of buckets by source address and rectangle. Each entry counts its uses, and the release
 * that brings the count to zero drops the entry and its section. Each acquire therefore needs one
 * release with the same source pointer and an equal rectangle.
 */
#include "sequencer/ui/graphics/sectioncache.h"

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/graphics/ubitmap.h"
#include "sequencer/win/urect.h"

#include <cstdint>
#include <vector>

namespace {

struct Entry {
    // Acquires not yet released; the store holds a single reference on the section however high
    // this goes.
    UBitmap* source;
    FRect rect;
    int32 uses;
    UBitmap* section;
};

class SectionStore : public FObject {
public:
    ~SectionStore() override {
        for (std::vector<Entry>& list : buckets)
            for (Entry& entry : list) entry.section->release();
    }

    std::vector<Entry>& bucket(const UBitmap* source, const URect& rect) {
        return buckets[SectionCache::bucketOf(source, rect)];
    }

    Entry* find(const UBitmap* source, const URect& rect) {
        for (Entry& entry : bucket(source, rect))
            if (entry.source == source && entry.rect == rect.rect) return &entry;
        return nullptr;
    }

    std::vector<Entry> buckets[SectionCache::kBucketCount];
};

FObject* theStore = nullptr;

SectionStore* getStore(bool create) {
    // Once the singletons are destroyed no new store is made, so acquire then answers null.
    if (!theStore && create && !singletonsDestroyed()) {
        theStore = new SectionStore;
        addSingleton(&theStore);
    }
    return static_cast<SectionStore*>(theStore);
}

} // namespace

uint32 SectionCache::bucketOf(const UBitmap* source, const URect& rect) {
    const FRect& r = rect.rect;
    const int64 sum = static_cast<int64>(reinterpret_cast<std::uintptr_t>(source) / 16) + r.left + r.top +
                      r.right + r.bottom;
    // The remainder of a negative sum is negative in C++, which would index before the array. A
    // null source with a rectangle at negative coordinates can give -3, which becomes kBucketCount
    // - 3.
    const int64 index = sum % kBucketCount;
    return static_cast<uint32>(index < 0 ? index + kBucketCount : index);
}

UBitmap* SectionCache::acquire(UBitmap* source, const URect& rect) {
    SectionStore* store = getStore(true);
    if (!store) return nullptr;
    if (Entry* entry = store->find(source, rect)) {
        entry->uses++;
        // No reference is added for the caller: the pointer is covered by the use count, not by
        // the bitmap's own counting.
        return entry->section;
    }
    UBitmap* section = source ? source->copyRect(rect) : nullptr;
    // A null source, or a rectangle wholly outside it, still gets an entry: a blank bitmap of the
    // rectangle's size.
    if (!section) section = new UBitmap(UPoint(rect.rect.getWidth(), rect.rect.getHeight()), 0);
    store->bucket(source, rect).push_back({source, rect.rect, 1, section});
    return section;
}

void SectionCache::release(UBitmap* source, const URect& rect) {
    SectionStore* store = getStore(false);
    if (!store) return;
    std::vector<Entry>& list = store->bucket(source, rect);
    for (size_t i = 0; i < list.size(); ++i) {
        Entry& entry = list[i];
        if (entry.source != source || !(entry.rect == rect.rect)) continue;
        if (--entry.uses > 0) return;
        // Erasing destroys the entry or moves a later one into its place, so the pointer is taken
        // out first.
        UBitmap* section = entry.section;
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        section->release();
        return;
    }
}

int32 SectionCache::useCount(UBitmap* source, const URect& rect) {
    SectionStore* store = getStore(false);
    if (!store) return 0;
    Entry* entry = store->find(source, rect);
    return entry ? entry->uses : 0;
}
