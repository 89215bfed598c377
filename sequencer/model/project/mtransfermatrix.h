// `MTransferMatrix`, the material of a copy, a drag or an insert on its way to a destination,
// independent of any project, and `MediaMapEntry`, one medium it carries. This form carries the
// media items the media pool inserts into a project: each names a medium (or a region of one),
// the position it goes to and an index the destination may use. Items keep their order; the
// pool replaces an item's medium, removes items and inserts new ones after an item when media
// are converted on their way in.
//
// The matrix owns its items and each item one reference on its medium. Reference counted; main
// thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

#include <vector>

class MediaMapEntry {
public:
    // Position 0 s, index -1, no medium.
    MediaMapEntry() = default;
    // Adds a reference on medium (may be null).
    explicit MediaMapEntry(CmObject* medium, double position = 0.0, int32 index = -1);
    MediaMapEntry(const MediaMapEntry&) = delete;
    MediaMapEntry& operator=(const MediaMapEntry&) = delete;
    ~MediaMapEntry();

    // The medium to insert: a media descriptor or a region of one; no reference added.
    CmObject* getMedium() const { return medium; }
    // Releases the old medium and references the new one; the same medium again changes nothing.
    void setMedium(CmObject* value);

    // Where the medium goes, in seconds.
    double getPosition() const { return position; }
    void setPosition(double seconds) { position = seconds; }
    int32 getIndex() const { return index; }
    void setIndex(int32 value) { index = value; }

private:
    double position = 0.0;
    int32 index = -1;
    CmObject* medium = nullptr;
};

class MTransferMatrix : public CmObject {
public:
    FOBJECT_TYPE(MTransferMatrix, CmObject)

    MTransferMatrix() = default;
    MTransferMatrix(const MTransferMatrix&) = delete;
    MTransferMatrix& operator=(const MTransferMatrix&) = delete;
    ~MTransferMatrix() override;

    // Appends item; the matrix owns it from now on. False for null or an item already held.
    bool addItem(MediaMapEntry* item);
    // Inserts item right after after, or at the end when after is not an item of the matrix.
    bool insertItemAfter(MediaMapEntry* item, const MediaMapEntry* after);
    // Removes item, releasing its medium and freeing it; an item of no matrix changes nothing.
    bool removeItem(MediaMapEntry* item);

    int32 countItems() const { return int32(items.size()); }
    // Null out of range.
    MediaMapEntry* getItem(int32 index) const;
    // The position of item, -1 when the matrix does not hold it.
    int32 indexOfItem(const MediaMapEntry* item) const;

    // A transfer is handed on by reference, never copied.
    CmObject* clone() const override { return nullptr; }

private:
    std::vector<MediaMapEntry*> items;
};
