// `FNFileIterator`: lists one folder of the native file system, and `DiskWalker`, which walks
// every file below a set of folders or volumes depth-first.
//
// Entries come in name order without "." and "..". The entry object is owned by the iterator and
// refilled on every call; callers copy what they keep. A folder that cannot be listed gives an
// iterator that is at its end. Iterators and walkers belong to the thread that made them.
#pragma once

#include "sequencer/foundation/files/ffilesystem.h"
#include "sequencer/foundation/files/fnpath.h"

#include <string>
#include <vector>

class FNFileIterator : public FFileIterator {
public:
    FOBJECT_TYPE(FNFileIterator, FFileIterator)

    // {3AE1138D-214A-49CE-A513-9168DD9603CD}: the class factory makes an iterator on no folder by
    // this id; the caller then opens it on the folder to list.
    static constexpr TUID classId = makeTUID(0x3AE1138D, 0x214A49CE, 0xA5139168, 0xDD9603CD);

    // On no folder: at its end until opened.
    FNFileIterator();
    // A folder text that holds "*" lists the entries of its parent that match the last component.
    FNFileIterator(FPath* folder, int32 flags, bool skipFileTypes);
    ~FNFileIterator() override;

    // A new iterator on the same folder, at the start.
    CmObject* clone() const override;
    FPath* current() override;
    FPath* next() override;
    void reset() override;

    // Lists folder from the start instead (a reference is taken; null lists nothing); false, and
    // at the end, when it is no native path.
    bool open(FPath* folder);

private:
    struct Found {
        std::string name;
        int16 kind;
        int64 size;
    };

    FNPath entry;
    uint8 flags;
    uint8 skipFileTypes;
    FNPath* nativeFolder = nullptr;
    std::vector<Found> found;
    size_t index = 0;
    int32 atEnd = 1;
    bool listed = false;
};

class DiskWalker {
public:
    // All volumes of those kinds.
    explicit DiskWalker(int32 volumeKinds);
    // One root folder; null walks every volume.
    explicit DiskWalker(FNPath* root);
    // Copies of the folders; an empty list walks every volume.
    explicit DiskWalker(const std::vector<FNPath*>& folders);
    ~DiskWalker();
    DiskWalker(const DiskWalker&) = delete;
    DiskWalker& operator=(const DiskWalker&) = delete;

    // The next entry (borrowed until the next call), or null at the end.
    FPath* next();
    void reset();
    void addVolumeRoots(int32 kinds);

private:
    void dropIterator();
    void clearPending();

    FNFileIterator* iterator = nullptr;
    FNPath* listedFolder = nullptr;
    std::vector<FNPath*> pending;
    std::vector<FNPath*> roots;
};
