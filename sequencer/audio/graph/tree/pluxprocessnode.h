// `PluxProcessNode`: a node of the realtime process tree. The root (`PluxProcessRoot`) sits on
// top, process units below it, operators below the units (and below other operators).
//
// A node keeps the engine's block configuration (sample rate, block and sub-block size, the
// ring of buffer sets) and passes every set-up call to all of its children; the root enters
// them at the top. Every such walk goes by index from 0 and re-reads the child count after each
// call, so a child that removes itself during the call does not cut the walk short.
//
// Ownership: a parent holds one reference on each child; `parent` is a bare back pointer. The
// destructor detaches the node from a parent it still has and releases its children.
//
// Threads: tree building and set-up run on the main thread while the root is suspended. The
// block road (`process`, `setRingPosition`, `restartNotify`, `stopNotify`) runs on the audio
// thread or a realtime slave thread: no allocation, no lock, no I/O there.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/strings/fstring.h"

#include <atomic>
#include <vector>

class PluxProcessNode : public CmObject {
public:
    CMOBJECT_CLASS(PluxProcessNode, CmObject)

    // Process modes passed down by `setProcessMode`.
    enum ProcessMode : int32 { kRealtimeMode = 0, kOfflineMode = 2 };

    explicit PluxProcessNode(const String& name = String());
    // Copies the name, the block configuration and the active flag; the copy has no parent
    // and no children.
    PluxProcessNode(const PluxProcessNode& other);
    PluxProcessNode& operator=(const PluxProcessNode&) = delete;
    ~PluxProcessNode() override;

    CmObject* clone() const override { return new PluxProcessNode(*this); }

    // --- virtual operations, in slot order ---

    virtual void setName(const String& name);
    // Nothing for null or a node already among the children. Otherwise: a node that has another
    // parent leaves it first; parent = this node, setRoot (the topmost ancestor), the current
    // block sizes and sample rate, then appended.
    virtual void addChild(PluxProcessNode* child);
    // Passed to all children.
    virtual void setRoot(PluxProcessNode* root);
    // Stores both sizes and 1 / subBlockSize (0 when not positive); passed to all children.
    virtual void setBlockSize(int32 blockSize, int32 subBlockSize);
    // Stores the rate and 1 / rate (0 when not positive); passed to all children.
    virtual void setSampleRate(double rate);
    virtual void beginSetup();
    virtual void endSetup();
    // Stores the flag only: the children keep theirs.
    virtual void setActive(bool active);
    virtual bool isActive() const;
    // 0 realtime, 2 offline; passed to all children.
    virtual void setProcessMode(int32 mode);
    // Does nothing but pass itself to all children.
    virtual void refresh();
    // ring size n (a power of two), ring position 0; passed to all children.
    virtual void setRingSize(int32 n);
    // Passed to all children while active.
    virtual void startProcessing();
    virtual void stopProcessing();
    // Passed to all children, active or not.
    virtual void setRingPosition(int32 index);
    // One block; the node base does nothing and answers false.
    virtual bool process();
    // The first block after processing restarted, and the last before it stops; passed to all
    // children while active.
    virtual void restartNotify();
    virtual void stopNotify();
    // The engine's reset broadcast: passed to all children; plug-in operators clear their state
    // on it.
    virtual void reset();

    // --- tree ---

    // As addChild, inserting at index (index beyond the count appends).
    void insertChild(PluxProcessNode* child, int32 index);
    // When child is among the children: its parent is cleared, it gets itself as root, and it is
    // removed and released. False when it was not a child.
    bool removeChild(PluxProcessNode* child);
    int32 countChildren() const { return static_cast<int32>(children.size()); }
    // Null outside 0 .. count - 1; no reference added.
    PluxProcessNode* getChild(int32 index) const;
    int32 indexOfChild(const PluxProcessNode* child) const;
    bool containsChild(const PluxProcessNode* child) const { return indexOfChild(child) >= 0; }
    PluxProcessNode* getParent() const { return parent; }
    // Follows the parents up to the node that has none (this node when it has no parent).
    PluxProcessNode* getTopmost() const;

    // --- configuration ---

    const String& getName() const { return name; }
    double getSampleRate() const { return sampleRate; }
    double getSamplePeriod() const { return samplePeriod; }
    double getSubBlockPeriod() const { return subBlockPeriod; }
    int32 getBlockSize() const { return blockSize; }
    int32 getSubBlockSize() const { return subBlockSize; }
    int32 getRingSize() const { return ringSize; }
    int32 getRingPosition() const { return ringPosition; }

protected:
    // Helpers of the walks: call operation on every child, by index, re-reading the count.
    template <typename Operation> void forEachChild(Operation operation) {
        for (int32 i = 0; i < countChildren(); ++i) operation(children[static_cast<size_t>(i)]);
    }

    double sampleRate = 0.0;
    double samplePeriod = 0.0;
    double subBlockPeriod = 0.0;
    int32 blockSize = 0;
    int32 subBlockSize = 0;
    int32 ringSize = 1;
    int32 ringPosition = 0;
    String name;
    PluxProcessNode* parent = nullptr;
    // Grown on the main thread only; the block road walks it while nothing changes it.
    std::vector<PluxProcessNode*> children;
    // Written on the main thread, read by the block road's notifications.
    std::atomic<bool> active{true};
};
