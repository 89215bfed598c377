// `UBitmapCollection`: a named set of bitmaps in insertion order with one selected bitmap, as
// image views and displays take their frames from; `USkinBitmapCollection`: a collection bound
// by name to the skin's bitmap collection of that name, resolved again after every skin load.
//
// A collection owns one reference to each of its bitmaps: adding takes over the caller's
// reference. Names sit at the same index as their bitmaps; bitmaps added by resource number get
// no name, so in a collection that mixes both a name answers whatever bitmap stands at its
// index. Reference counted; main thread.
#pragma once

#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/ui/skin/uskinlistener.h"

class UBitmap;

class UBitmapCollection : public CmObject {
public:
    CMOBJECT_CLASS(UBitmapCollection, CmObject)

    UBitmapCollection();
    // bitmap under name (null: ""); the caller's reference goes to the collection.
    UBitmapCollection(UBitmap* bitmap, const char8* name);
    // The module's bitmap resources firstId, firstId + 1, ... (count of them), without names.
    UBitmapCollection(int32 firstId, int32 count, void* module);
    // A bitmap resource per id up to a 0 entry, without names.
    UBitmapCollection(const int32* ids, void* module);
    // The same bitmaps (with references of its own), names and selection.
    UBitmapCollection(const UBitmapCollection& other);
    UBitmapCollection& operator=(const UBitmapCollection&) = delete;
    CmObject* clone() const override { return new UBitmapCollection(*this); }

    virtual bool isValid() const { return true; }
    // Appends the resource bitmap, without a name entry.
    virtual bool addResource(int32 id, void* module);
    // Appends the bitmap (taking over the caller's reference) and its name (null: "").
    virtual bool add(UBitmap* bitmap, const char8* name);
    virtual int32 count() const;
    // Selects the bitmap at index; an index outside the list selects none. Always true.
    virtual bool select(int32 index);
    // Borrowed; null when none is selected.
    virtual UBitmap* getCurrent() const { return current; }
    // Borrowed; null outside the list.
    virtual UBitmap* at(int32 index) const;
    // The bitmap at the index of the first name equal to name; null when none.
    virtual UBitmap* find(const char8* name) const;

protected:
    CmArray bitmaps;
    CmArray names;
    UBitmap* current = nullptr;
};

class USkinBitmapCollection : public UBitmapCollection, public USkinListener {
public:
    CMOBJECT_CLASS(USkinBitmapCollection, UBitmapCollection)

    // name is kept as given (not copied): a literal that lives as long as the program. Empty
    // until the first skin load.
    explicit USkinBitmapCollection(const char8* name = "");
    USkinBitmapCollection(const USkinBitmapCollection& other);
    ~USkinBitmapCollection() override;
    CmObject* clone() const override { return new USkinBitmapCollection(*this); }

    // True once the skin's collection of that name is found. The operations below answer the
    // skin's collection, or nothing before it is found; add stays this collection's own.
    bool isValid() const override { return resolved != nullptr; }
    bool addResource(int32 id, void* module) override;
    int32 count() const override;
    bool select(int32 index) override;
    UBitmap* getCurrent() const override;
    UBitmap* at(int32 index) const override;
    UBitmap* find(const char8* name) const override;

    // Takes the loaded skin's collection of that name, or none when the skin has none.
    void skinChanged() override;

    const char8* getName() const { return name; }
    UBitmapCollection* getResolved() const { return resolved; }

private:
    UBitmapCollection* resolved = nullptr;
    const char8* name;
};
