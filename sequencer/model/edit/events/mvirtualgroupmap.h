// `VirtualGroupMap`, the group map of a range copy and of a paste: pairs of a virtual group of
// the source side and the group that stands for it on the destination side, made on first need
// and named like the source group. A copy fills a map without owner: the groups it makes for the
// copies are held by the map, beside the transfer. A paste is given a map whose owner is the
// destination project: the groups it makes are new and outside the project until the paste's
// commands put them in (`MVGroupAddCommand`), so an undo takes them out again.
//
// The map holds one reference on each group it lists. Main thread only.
#pragma once

#include "sequencer/base/objects/ftypes.h"

#include <utility>
#include <vector>

class MEvent;
class MGroupEvent;
class MVirtualGroupEvent;

class VirtualGroupMap {
public:
    // owner: the project the groups made for a paste go into (null for a copy).
    explicit VirtualGroupMap(MGroupEvent* owner = nullptr);
    VirtualGroupMap(const VirtualGroupMap&) = delete;
    VirtualGroupMap& operator=(const VirtualGroupMap&) = delete;
    virtual ~VirtualGroupMap();

    MGroupEvent* getOwner() const { return owner; }

    // Registers a group of the source side that has no partner yet (the groups a copy made, for
    // the paste of its transfer). Once only.
    void addSourceGroup(MVirtualGroupEvent* group);
    // The source group that holds the event: one of the map's source groups, else the group of
    // sourceOwner (when given) that holds it; null when none does.
    MVirtualGroupEvent* findSourceGroup(const MEvent* event, MGroupEvent* sourceOwner = nullptr) const;
    // The group paired with source, made (named like it) when there is none yet; made tells
    // whether this call made it. Null for null.
    MVirtualGroupEvent* mapGroup(MVirtualGroupEvent* source, bool* made = nullptr);
    // The group paired with source, or null.
    MVirtualGroupEvent* findTarget(const MVirtualGroupEvent* source) const;

    int32 countPairs() const { return static_cast<int32>(pairs.size()); }
    MVirtualGroupEvent* getSource(int32 index) const;
    MVirtualGroupEvent* getTarget(int32 index) const;

protected:
    // A new group named name, with one reference for the map; a plain group event here.
    virtual MVirtualGroupEvent* createGroup(const char16* name);

private:
    MGroupEvent* owner;
    // (source, target); the target is null until made.
    std::vector<std::pair<MVirtualGroupEvent*, MVirtualGroupEvent*>> pairs;
};
