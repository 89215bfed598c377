// The property commands: undoable changes of one property of one event (colour, edit locks,
// mute, stacking priority, name, time domain, content node) or of a node's time domain.
//
// Each command stores the value it will apply. Executing it applies that value and keeps the
// value it replaced in the same field, so undo and redo are the same exchange performed again
// (`undoIt` and `redoIt` call `doIt`): the stored value is always the one not applied. Commands
// keep plain pointers to their event and node and add no reference, except `MSetNodeCommand`,
// which holds the one content node the event does not use. An empty instance (made by the class
// registry) refuses to execute. Main thread only.
#pragma once

#include "sequencer/base/strings/fstring.h"
#include "sequencer/model/edit/commands/meventcommand.h"
#include "sequencer/model/time/conversion/ttimedomain.h"

class MDataNode;
class MEvent;

// The colour of an event: a packed colour value ("Colr"), a colour index ("Farb") or none. The
// event keeps at most one of the two afterwards. Merges with a newer colour command on the same
// event and node (the older one keeps the colour from before the first).
class MColorCommand : public MEventCommand {
public:
    CMOBJECT_CLASS(MColorCommand, MCommand)

    enum ColorFlags : uint16 {
        // The stored colour is no colour at all.
        ColorNone = 0x2,
        // The stored colour is an index (else a packed value).
        ColorIndexed = 0x4,
        // Executed outside the history: the node's accessor takes no lock.
        ColorDirect = 0x8,
    };

    MColorCommand() = default;
    // A packed colour value. A null node is replaced by the event's parent node at the first
    // execution.
    MColorCommand(MEvent* event, uint32 color, MDataNode* node);
    // A colour index; a negative index means no colour.
    MColorCommand(MEvent* event, int32 colorIndex, MDataNode* node);
    MColorCommand(const MColorCommand& other) = default;

    CmObject* clone() const override { return new MColorCommand(*this); }
    bool doIt() override;
    bool merge(IActionTarget* other) override;

    int32 getColorIndex() const { return colorIndex; }
    uint32 getColor() const { return color; }

private:
    int32 colorIndex = -1;
    uint32 color = 0;
};

// The three edit-lock flags of an event from a mask: 1 position lock, 2 size lock, 4 full edit
// lock. A mask equal to the event's makes the command void.
class MEditLockCommand : public MEventCommand {
public:
    CMOBJECT_CLASS(MEditLockCommand, MCommand)

    enum LockMask : int16 { kPositionLock = 1, kSizeLock = 2, kFullEditLock = 4, kAllLocks = 7 };

    MEditLockCommand() = default;
    MEditLockCommand(MEvent* event, MDataNode* node, int16 lockMask);
    MEditLockCommand(const MEditLockCommand& other) = default;

    CmObject* clone() const override { return new MEditLockCommand(*this); }
    bool doIt() override;

    int16 getLockMask() const { return lockMask; }

private:
    int16 lockMask = 0;
};

// The mute state of an event; the state it replaced is read from the event, so undoing a mute
// of an event that was muted already leaves it muted.
class MMuteCommand : public MEventCommand {
public:
    CMOBJECT_CLASS(MMuteCommand, MCommand)

    MMuteCommand() = default;
    MMuteCommand(MEvent* event, MDataNode* node, bool muted);
    MMuteCommand(const MMuteCommand& other) = default;

    CmObject* clone() const override { return new MMuteCommand(*this); }
    bool doIt() override;

    bool getMuted() const { return muted; }

private:
    bool muted = false;
};

// The stacking priority of an event; takes no accessor. Merges like the colour command.
class MPriorityCommand : public MEventCommand {
public:
    CMOBJECT_CLASS(MPriorityCommand, MCommand)

    MPriorityCommand() = default;
    MPriorityCommand(MEvent* event, MDataNode* node, int32 priority);
    MPriorityCommand(const MPriorityCommand& other) = default;

    CmObject* clone() const override { return new MPriorityCommand(*this); }
    bool doIt() override;
    bool merge(IActionTarget* other) override;

    int32 getPriority() const { return priority; }

private:
    int32 priority = 0;
};

// The name of an event (copied). An event with a content node keeps its name there and the node
// reports the change itself; any other event is reported to the node.
class MRenameCommand : public MEventCommand {
public:
    CMOBJECT_CLASS(MRenameCommand, MCommand)

    MRenameCommand() = default;
    MRenameCommand(MEvent* event, const char16* name, MDataNode* node);
    MRenameCommand(const MRenameCommand& other);

    CmObject* clone() const override { return new MRenameCommand(*this); }
    bool doIt() override;

    const String& getStoredName() const { return name; }

private:
    String name;
};

// The time domain of an event (copied).
class MEventDomainCommand : public MCommand {
public:
    CMOBJECT_CLASS(MEventDomainCommand, MCommand)

    MEventDomainCommand() = default;
    MEventDomainCommand(MEvent* event, const TTimeDomain& domain);
    MEventDomainCommand(const MEventDomainCommand& other) = default;

    CmObject* clone() const override { return new MEventDomainCommand(*this); }
    bool doIt() override;
    bool undoIt() override { return doIt(); }
    void getObjects(CmContainer* nodes, CmContainer* objects) override;

    const TTimeDomain& getDomain() const { return domain; }

private:
    MEvent* event = nullptr;
    TTimeDomain domain;
};

// The time domain of a node (copied). Tracks that show the node and are connected to a device
// are told "Domain Changed" on every exchange.
class MNodeDomainCommand : public MCommand {
public:
    CMOBJECT_CLASS(MNodeDomainCommand, MCommand)

    static constexpr const char8* kDomainChanged = "Domain Changed";

    MNodeDomainCommand() = default;
    MNodeDomainCommand(MDataNode* node, const TTimeDomain& domain);
    MNodeDomainCommand(const MNodeDomainCommand& other) = default;

    CmObject* clone() const override { return new MNodeDomainCommand(*this); }
    bool doIt() override;
    bool undoIt() override { return doIt(); }
    void getObjects(CmContainer* nodes, CmContainer* objects) override;

    const TTimeDomain& getDomain() const { return domain; }

private:
    // Hands "Domain Changed" to the connection of every track user of the node that is
    // connected to a device.
    void notifyTrackConnections();

    MDataNode* node = nullptr;
    TTimeDomain domain;
};

// Gives an event another content node. The command holds one reference, to the content node the
// event does not currently use, and releases it when it goes.
class MSetNodeCommand : public MCommand {
public:
    CMOBJECT_CLASS(MSetNodeCommand, MCommand)

    MSetNodeCommand() = default;
    // parentNode holds the event (may be null); a reference is added to contentNode.
    MSetNodeCommand(MEvent* event, MDataNode* parentNode, MDataNode* contentNode);
    // The copy takes a reference of its own to the content node.
    MSetNodeCommand(const MSetNodeCommand& other);
    ~MSetNodeCommand() override;

    CmObject* clone() const override { return new MSetNodeCommand(*this); }
    bool doIt() override;
    bool undoIt() override { return doIt(); }
    void getObjects(CmContainer* nodes, CmContainer* objects) override;

    MDataNode* getStoredNode() const { return contentNode; }

private:
    MEvent* event = nullptr;
    MDataNode* parentNode = nullptr;
    MDataNode* contentNode = nullptr;
};

// The commands behind any interface pointer (null allowed) when their type test names the class,
// else null; no reference is added.
MColorCommand* castToMColorCommand(FUnknown* unknown);
MPriorityCommand* castToMPriorityCommand(FUnknown* unknown);
