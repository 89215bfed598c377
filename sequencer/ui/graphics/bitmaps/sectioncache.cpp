/*
 * Cuts rectangles out of bitmaps and shares each cut-out between users of the same source and
 * rectangle. acquire and release work as a pair on a use count kept in the entry, and the last
 * release frees the section. Callers get borrowed pointers, so every acquire needs one release
 * with the same source and rectangle.
 */
#include "sequencer/ui/graphics/bitmaps/sectioncache.h"

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/win/urect.h"

#include <cstdint>
#include <vector>

namespace {

// source serves as a key, compared by address, and no reference is taken on it. The one reference
// held is on section; uses counts the acquires not yet released.
struct SectionEntry {
    UBitmap* source;
    FRect rect;
    int32 uses;
    UBitmap* section;
};

class SectionStore : public FObject {
public:
    ~SectionStore() override {
        for (std::vector<SectionEntry>& list : buckets)
            for (SectionEntry& entry : list) entry.section->release();
    }

    std::vector<SectionEntry>& bucket(const UBitmap* source, const URect& rect) {
        return buckets[SectionCache::bucketOf(source, rect)];
    }

    // The pointer leads into a vector and is valid only until that bucket gains or loses an entry.
    SectionEntry* find(const UBitmap* source, const URect& rect) {
        for (SectionEntry& entry : bucket(source, rect))
            if (entry.source == source && entry.rect == rect.rect) return &entry;
        return nullptr;
    }

    std::vector<SectionEntry> buckets[SectionCache::kBucketCount];
};

FObject* theSectionStore = nullptr;

// Only acquire passes create as true; release and useCount have nothing to do when no store
// exists.
SectionStore* getSectionStore(bool create) {
    if (!theSectionStore && create && !singletonsDestroyed()) {
        theSectionStore = new SectionStore;
        addSingleton(&theSectionStore);
    }
    return static_cast<SectionStore*>(theSectionStore);
}

} // namespace

uint32 SectionCache::bucketOf(const UBitmap* source, const URect& rect) {
    const FRect& r = rect.rect;
    // Starting from an int64 makes the whole sum 64-bit, so large coordinates don't overflow.
    const int64 sum = static_cast<int64>(reinterpret_cast<std::uintptr_t>(source) / 16) + r.left + r.top +
                      r.right + r.bottom;
    const int64 index = sum % kBucketCount;
    // Negative coordinates can make the sum negative, and % keeps the sign: -1 becomes
    // kBucketCount - 1, the last bucket.
    return static_cast<uint32>(index < 0 ? index + kBucketCount : index);
}

UBitmap* SectionCache::acquire(UBitmap* source, const URect& rect) {
    SectionStore* store = getSectionStore(true);
    if (!store) return nullptr;
    if (SectionEntry* entry = store->find(source, rect)) {
        entry->uses++;
        return entry->section;
    }
    UBitmap* section = source ? source->copyRect(rect) : nullptr;
    // A null source or a failed copy still yields a bitmap of the rectangle's size, which is
    // stored and counted like any other section.
    if (!section) section = new UBitmap(UPoint(rect.rect.getWidth(), rect.rect.getHeight()), 0);
    store->bucket(source, rect).push_back({source, rect.rect, 1, section});
    return section;
}

void SectionCache::release(UBitmap* source, const URect& rect) {
    SectionStore* store = getSectionStore(false);
    if (!store) return;
    std::vector<SectionEntry>& list = store->bucket(source, rect);
    for (size_t i = 0; i < list.size(); ++i) {
        SectionEntry& entry = list[i];
        if (entry.source != source || !(entry.rect == rect.rect)) continue;
        // After two acquires the first release leaves uses at 1 and stops here; the second reaches
        // 0 and goes on to free the section.
        if (--entry.uses > 0) return;
        // Saved first, because entry no longer refers to this element after the erase.
        UBitmap* section = entry.section;
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        section->release();
        return;
    }
}

int32 SectionCache::useCount(UBitmap* source, const URect& rect) {
    SectionStore* store = getSectionStore(false);
    if (!store) return 0;
    SectionEntry* entry = store->find(source, rect);
    return entry ? entry->uses : 0;
}
