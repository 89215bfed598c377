// Registered test classes for the archives: `ArchiveNode` writes an int32 value and its children
// (shared object references) in its own binary data; `ArchiveBranch` derives from it for class
// records with ancestors; `ArchiveNote` keeps its state in an attribute tree (a value, a name and
// a weak peer) and saves that tree as its binary data.
#pragma once

#include "sequencer/base/fobject.h"

#include <vector>

class ArchiveNode : public CmObject {
public:
    CMOBJECT_CLASS(ArchiveNode, CmObject)

    explicit ArchiveNode(int32 value = 0) : value(value) {}
    ~ArchiveNode() override;

    bool load(CmArchive& archive) override;
    bool save(CmArchive& archive) override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

    // Retains child.
    void add(ArchiveNode* child);

    int32 value;
    std::vector<ArchiveNode*> children;
    // save answers false, for write failures.
    bool failSave = false;
};

class ArchiveBranch : public ArchiveNode {
public:
    CMOBJECT_CLASS(ArchiveBranch, ArchiveNode)

    explicit ArchiveBranch(int32 value = 0) : ArchiveNode(value) {}
};

class ArchiveNote : public CmObject {
public:
    CMOBJECT_CLASS(ArchiveNote, CmObject)

    ~ArchiveNote() override;

    bool load(CmArchive& archive) override;
    bool save(CmArchive& archive) override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

    void setPeer(ArchiveNote* note);

    int64 value = 0;
    ArchiveNote* peer = nullptr; // retained
};
