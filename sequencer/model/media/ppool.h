// `PPool`, the media pool of a project in its least form: it belongs to one root, knows whether it
// changed since the project was last saved, and offers the media descriptors that are data nodes
// to whoever gathers the pools of the open projects. It holds no media yet: its attribute form is
// "Count" 0, its binary form an int32 count of 0, which later forms extend (the binary form carries
// a class version for that). Registered as "PPool". Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

class MDataNode;
class MRoot;
template <class T> class TArray;

class PPool : public CmObject {
public:
    CMOBJECT_CLASS(PPool, CmObject)

    // An empty pool of no project (as made by class name before a restore).
    PPool() = default;
    // An empty pool of root (not counted: the root owns the pool).
    explicit PPool(MRoot* root) : root(root) {}
    PPool(const PPool&) = delete;
    PPool& operator=(const PPool&) = delete;

    void bindToRoot(MRoot* newRoot) { root = newRoot; }
    MRoot* getRoot() const { return root; }

    bool isModified() const { return modified; }
    void setModified() { modified = true; }
    void markSaved() { modified = false; }

    // Appends the pool's media descriptors that are data nodes; true when it appended any.
    bool collectDataNodes(TArray<MDataNode*>& list) const;

    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    bool load(CmArchive& archive) override;
    bool save(CmArchive& archive) override;
    // A pool belongs to one project: never cloned.
    CmObject* clone() const override { return nullptr; }

private:
    MRoot* root = nullptr;
    bool modified = false;
};
