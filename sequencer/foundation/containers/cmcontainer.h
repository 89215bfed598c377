// The polymorphic object containers' root `CmContainer`, its iterator `CmIterator` and the
// filter callback `CmObjectFilter`.
//
// A container holds `CmObject` pointers (never null) and follows its ownership mode: mode 0
// leaves reference counts alone, mode 1 owns its entries (it takes over the caller's reference
// on add, releases on removal and clones on copy), mode 2 shares them (retains on add, releases
// on removal). Every walk goes through a heap iterator that the caller deletes; iterators are not
// told about changes. Containers are not synchronised: one thread at a time, or under the
// owner's lock.
//
// Reading from an archive or an attribute tree hands the container one reference per entry. A
// container stored in mode 1 or 2 keeps it as the entry's own; one stored in mode 0 keeps it aside
// and gives it back when the container goes, so that every handed-over reference is released
// exactly once whatever the mode. A stored mode other than 0, 1 and 2 is refused.
#pragma once

#include "sequencer/base/objects/fobject.h"

class CmIterator;
class CmLinkedList;
class FStreamer;

class CmObjectFilter {
public:
    virtual ~CmObjectFilter() = default;
    virtual bool accept(CmObject* object) = 0;
};

class CmContainer : public CmObject {
public:
    CMOBJECT_CLASS(CmContainer, CmObject)

    enum Ownership : int16 { kNotOwning = 0, kOwning = 1, kSharing = 2 };

    CmContainer() = default;
    // A copy starts without held references: those stay with the container that read them.
    CmContainer(const CmContainer& other) : CmObject(other) {}
    ~CmContainer() override;

    // Binary form: int16 ownership, int32 count, then each entry through the archive.
    bool load(CmArchive& archive) override;
    bool save(CmArchive& archive) override;
    // Attribute form: "ownership" (when not 0) and the object list "obj".
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    CmObject* clone() const override = 0;

    // The size field: the entry count of lists, the capacity of arrays.
    virtual int32 size() const { return sizeField; }
    virtual int32 count() const { return sizeField; }
    virtual bool isEmpty() const { return sizeField == 0; }
    virtual bool add(CmObject* object) = 0;
    // Removes the iterator's current entry.
    virtual bool remove(CmIterator& iterator) = 0;
    // Removes the first entry that is this very object.
    virtual bool remove(CmObject* object) = 0;
    virtual bool removeAtIndex(int32 index) = 0;
    virtual void removeAll() = 0;
    virtual CmObject* at(int32 index) const;
    // The first entry e with query.isEqual(e).
    virtual CmObject* find(CmObject* query) const;
    // Visits the entries on several threads at once (concurrencyiteratorthread.h).
    bool forEachConcurrently(CmObjectFilter& filter, int32 threadCount, int32 minimumPerThread) const;
    virtual bool containsEqual(CmObject* query) const;
    virtual bool containsIdentical(CmObject* object) const;
    virtual int32 countEqual(CmObject* query) const;
    virtual int32 indexOf(CmObject* query) const;
    virtual CmIterator* newIterator() const = 0;
    // Takes other's mode, then adds each of other's entries (clones in mode 1) after its own.
    virtual void copyFrom(const CmContainer& other);

    int16 getOwnership() const { return ownership; }
    void setOwnership(int16 mode) { ownership = mode; }

    bool addAll(const CmContainer& other);
    // Each added entry ends with exactly one more reference when retain, none more otherwise.
    bool addAll(const CmContainer& other, bool retain);
    bool removeAll(const CmContainer& other);
    void forEach(CmObjectFilter& filter) const;
    CmObject* firstThat(CmObjectFilter& filter) const;
    CmObject* lastThat(CmObjectFilter& filter) const;
    // True when at least one entry was added to out.
    bool collect(CmObjectFilter& filter, CmContainer& out) const;
    // A new non-owning list of every e with e.isEqual(query); the caller releases it.
    CmLinkedList* selectEqual(CmObject* query) const;

    bool writeOwnership(FStreamer& streamer) const;
    bool readOwnership(FStreamer& streamer);

    // For an owner that releases itself an entry it removed in mode 0 (a dictionary's remove by
    // key): that release is the one the reader's held reference stood for, if one is held.
    void forgetReadReference(CmObject* object);

    // Public: owners set the mode right after construction; changing it never touches entries.
    int16 ownership = kNotOwning;

protected:
    // Retains in mode 2.
    void retainEntry(CmObject* object) const;
    // Releases in modes 1 and 2.
    void releaseEntry(CmObject* object) const;

    // Reads count and entries after the caller has read its own leading fields; the stored mode
    // is put in place at the end (mode 0 for a refused one).
    bool loadEntries(CmArchive& archive);
    bool saveEntries(CmArchive& archive);

    // For containers that exchange or move their entries: the references held for entries read
    // in mode 0 go with them.
    void swapHeldReferences(CmContainer& other);
    void takeHeldReferences(CmContainer& from);

    int32 sizeField = 0;

private:
    struct HeldReferences;

    // Takes over the reader's reference of an entry added while reading.
    void keepReadReference(CmObject* object);
    void releaseHeldReferences();
    static bool isKnownOwnership(int64 mode) {
        return mode == kNotOwning || mode == kOwning || mode == kSharing;
    }

    // References of entries read in mode 0; null until there is one.
    HeldReferences* held = nullptr;
};

// The entry operations every container class implements itself (adding, the three removals,
// emptying and its iterator), declared in such a class with this list; the class says its own
// rules for them above the use. The list keeps CmContainer's removeAll(other) visible beside the
// class's own removeAll().
#define CMCONTAINER_DECLARE_ENTRY_OPS                                                                        \
    bool add(CmObject* object) override;                                                                     \
    bool remove(CmIterator& iterator) override;                                                              \
    bool remove(CmObject* object) override;                                                                  \
    bool removeAtIndex(int32 index) override;                                                                \
    void removeAll() override;                                                                               \
    CmIterator* newIterator() const override;                                                                \
    using CmContainer::removeAll;

class CmIterator {
public:
    explicit CmIterator(const CmContainer* container) : container(container) {}
    virtual ~CmIterator() = default;

    virtual bool isDone() const = 0;
    // The current entry; then moves on. Null when done.
    virtual CmObject* next() = 0;
    // The current entry; then moves back. Null when done.
    virtual CmObject* previous() = 0;
    virtual CmObject* current() const = 0;
    virtual void first() = 0;
    virtual void last() = 0;
    // Stops on this very object, or ends done; always true.
    virtual bool moveTo(CmObject* object);
    virtual CmObject* advance(int32 n);
    virtual CmObject* back(int32 n);

    const CmContainer* getContainer() const { return container; }

protected:
    const CmContainer* container;
};
