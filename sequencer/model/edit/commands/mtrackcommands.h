// The track and virtual-group commands: undoable insertion of a track into a track list and its
// removal, and the making and dissolving of a virtual group of the project.
//
// Track commands keep plain pointers to their track and track list. With `OwnsEvent` (set by the
// constructor) a command holds one reference to the track for as long as the track is outside
// the list: an insert command from its construction until the insertion succeeds and again after
// an undo that took it out, a remove command from a removal that succeeded until an undo put it
// back. Ownership follows where the track really is (a private bit set only by an insertion or
// removal that happened), never the state the command was marked with, so a track the list still
// holds is never released by the command.
//
// In the active project a track is connected to the engine while it is in the list: the commands
// deactivate it before it leaves and activate it after it entered, carrying the settings of its
// mixer channel across (taken when it leaves, given back when it comes in). An edit that cannot
// be made answers false and leaves the track active as it was. Every insertion or removal that did
// not happen is reported as false.
//
// Group commands: a group in the project is held by the project's group list; a group out of it is
// held by the command that made it or took it out. The members stay where they are; only their
// virtual-group mark follows the group. Main thread only.
#pragma once

#include "sequencer/model/edit/commands/mcommand.h"

#include <vector>

class FObject;
class MDataNode;
class MEvent;
class MGroupEvent;
class MVirtualGroupEvent;

// The settings object of the track's mixer channel, with one reference for the caller: the
// channel's stored settings when the track's connection is of kind 1 and its connected node is a
// mixer channel; null otherwise.
FObject* getTrackChannelState(MTrackEvent* track);
// Gives settings taken by getTrackChannelState back to the track's mixer channel under the same
// conditions; false otherwise (the caller keeps its reference in every case).
bool setTrackChannelState(MTrackEvent* track, FObject* state);

// What the insert and remove track commands share: the track, its list, its position, the kept
// settings of its mixer channel and whether the track is outside the list (the command then holds
// it under OwnsEvent).
class MTrackListCommand : public MCommand {
public:
    // The track list, then the track.
    void getObjects(CmContainer* nodes, CmContainer* objects) override;

    MTrackEvent* getTrack() const { return track; }
    MDataNode* getTrackList() const { return trackList; }
    int32 getIndex() const { return index; }
    FObject* getChannelState() const { return channelState; }
    bool isTrackOutside() const { return outside; }

protected:
    MTrackListCommand(MTrackEvent* track, MDataNode* trackList, int32 index, bool outside);
    // Copies state, flags and fields; the copy takes references of its own to a track it owns and
    // to the channel settings.
    MTrackListCommand(const MTrackListCommand& other);
    // Releases the track when the command owns it and it is outside the list, and the settings.
    ~MTrackListCommand() override;

    // The mixer-channel seam (getTrackChannelState / setTrackChannelState by default).
    virtual FObject* takeChannelState(MTrackEvent* of);
    virtual bool giveChannelState(MTrackEvent* to, FObject* state);
    // Puts the track into the list at its index (appended at or past the end, or for a negative
    // index) through a track-list accessor, hands the list the command's reference and refreshes
    // the track. False, with nothing changed, without such an accessor or when the list refuses.
    bool putTrackIntoList();
    // Connects the track again and gives it the channel settings the command keeps.
    void reconnectTrack();

    MTrackEvent* track = nullptr;
    MDataNode* trackList = nullptr;
    int32 index = 0;
    FObject* channelState = nullptr;
    bool outside = true;
};

class MInsertTrackCommand : public MTrackListCommand {
public:
    CMOBJECT_CLASS(MInsertTrackCommand, MCommand)

    enum InsertTrackFlags : uint16 {
        OwnsEvent = kOwnsEvent,
        // At the first execution the project gives the track a name no other track of its class
        // has ("Name 02"); cleared then, so a redo keeps the name.
        UniqueTrackName = 0x2,
    };

    // An empty command; it refuses to execute.
    MInsertTrackCommand() : MTrackListCommand(nullptr, nullptr, 0, true) {}
    // Takes over the caller's reference to the track (under OwnsEvent). An index past the last
    // track (or negative) appends.
    MInsertTrackCommand(MTrackEvent* track, MDataNode* trackList, int32 index);
    MInsertTrackCommand(const MInsertTrackCommand& other) = default;

    CmObject* clone() const override { return new MInsertTrackCommand(*this); }

    // Inserts the track before the one at index (else at the end), refreshes it and, in the active
    // project, activates it, gives it the kept channel settings and posts "UpdateState" to it.
    // False when the list gives no write accessor, its accessor is no track-list accessor or it
    // refuses the track; the track is then neither inserted nor activated.
    bool doIt() override;
    // In the active project takes the channel settings and deactivates the track, then takes it
    // out. False without an accessor or when the list does not hold the track; the track is then
    // active again with its settings.
    bool undoIt() override;
};

class MRemoveTrackCommand : public MTrackListCommand {
public:
    CMOBJECT_CLASS(MRemoveTrackCommand, MCommand)

    enum RemoveTrackFlags : uint16 {
        OwnsEvent = kOwnsEvent,
    };

    // An empty command; it refuses to execute.
    MRemoveTrackCommand() : MTrackListCommand(nullptr, nullptr, -1, false) {}
    // The list holds the track; nothing is referenced. Index -1 until the removal.
    MRemoveTrackCommand(MTrackEvent* track, MDataNode* trackList);
    MRemoveTrackCommand(const MRemoveTrackCommand& other) = default;

    CmObject* clone() const override { return new MRemoveTrackCommand(*this); }

    // In the active project deactivates the track (the first execution takes its channel settings
    // before), marks the project's content node with UpdateList, remembers the track's position
    // and takes it out. False without a track-list accessor or when the list does not hold the
    // track; the track is then active again with its settings.
    bool doIt() override;
    // Puts the track back before the one now at its position (else at the end), marks the
    // project's content node, renumbers the project's tracks and, in the active project,
    // activates the track, gives it the kept settings and posts "UpdateState". False without an
    // accessor or when the list refuses the track, which then stays the command's.
    bool undoIt() override;
};

class MVGroupCreateCommand : public MCommand {
public:
    CMOBJECT_CLASS(MVGroupCreateCommand, MCommand)

    // An empty command; it refuses to execute.
    MVGroupCreateCommand() = default;
    explicit MVGroupCreateCommand(MGroupEvent* root);
    // Copies the members; the copy takes a reference of its own to a group it owns.
    MVGroupCreateCommand(const MVGroupCreateCommand& other);
    // Releases the group while it is out of the project.
    ~MVGroupCreateCommand() override;

    CmObject* clone() const override { return new MVGroupCreateCommand(*this); }

    // Appends the event to the members unless it is one already (before the first execution).
    void addMember(MEvent* event);

    // First execution: no members makes the command void; otherwise a new unnamed group of the
    // project takes every member. Later: the same group goes back into the project. Then every
    // member is reported to its node. False when no group could be made or put back.
    bool doIt() override;
    // Reports the members and takes the group out of the project (it is the command's again).
    // False when the group is not in the project.
    bool undoIt() override;
    // No node; with a group, its members, then the group.
    void getObjects(CmContainer* nodes, CmContainer* objects) override;

    MGroupEvent* getRoot() const { return root; }
    MVirtualGroupEvent* getGroup() const { return group; }
    const std::vector<MEvent*>& getMembers() const { return members; }
    bool isGroupInProject() const { return inProject; }

private:
    std::vector<MEvent*> members;
    MGroupEvent* root = nullptr;
    MVirtualGroupEvent* group = nullptr;
    bool inProject = false;
};

class MVGroupRemoveCommand : public MCommand {
public:
    CMOBJECT_CLASS(MVGroupRemoveCommand, MCommand)

    // An empty command; it refuses to execute.
    MVGroupRemoveCommand() = default;
    // The group is the project's group that holds the event (null when none does).
    MVGroupRemoveCommand(MGroupEvent* root, MEvent* event);
    MVGroupRemoveCommand(const MVGroupRemoveCommand& other);
    // Releases the group while it is out of the project.
    ~MVGroupRemoveCommand() override;

    CmObject* clone() const override { return new MVGroupRemoveCommand(*this); }

    // Takes the group out of the project (it is the command's then) and reports its members.
    // False without a group or when the group is not in the project.
    bool doIt() override;
    // Puts the group back and reports its members. False when it cannot go back.
    bool undoIt() override;
    // No node; with a group, its members, then the group.
    void getObjects(CmContainer* nodes, CmContainer* objects) override;

    MGroupEvent* getRoot() const { return root; }
    MVirtualGroupEvent* getGroup() const { return group; }
    bool isGroupInProject() const { return inProject; }

private:
    MGroupEvent* root = nullptr;
    MVirtualGroupEvent* group = nullptr;
    bool inProject = true;
};

// Puts a group made outside the project (a paste's group for its copies) into the project; undo
// takes it out again. The command holds the group while it is outside.
class MVGroupAddCommand : public MCommand {
public:
    CMOBJECT_CLASS(MVGroupAddCommand, MCommand)

    // An empty command; it refuses to execute.
    MVGroupAddCommand() = default;
    // Takes over the caller's reference to the group.
    MVGroupAddCommand(MGroupEvent* root, MVirtualGroupEvent* group);
    MVGroupAddCommand(const MVGroupAddCommand& other);
    ~MVGroupAddCommand() override;

    CmObject* clone() const override { return new MVGroupAddCommand(*this); }

    // False without group or when the project refuses it (it is in a list already).
    bool doIt() override;
    // False when the group is not in the project.
    bool undoIt() override;
    void getObjects(CmContainer* nodes, CmContainer* objects) override;

    MVirtualGroupEvent* getGroup() const { return group; }
    bool isGroupInProject() const { return inProject; }

private:
    MGroupEvent* root = nullptr;
    MVirtualGroupEvent* group = nullptr;
    bool inProject = false;
};

// The commands behind any interface pointer (null allowed) when their type test accepts the
// class, else null; no reference is added.
MInsertTrackCommand* castToMInsertTrackCommand(FUnknown* unknown);
MRemoveTrackCommand* castToMRemoveTrackCommand(FUnknown* unknown);
MVGroupCreateCommand* castToMVGroupCreateCommand(FUnknown* unknown);
MVGroupRemoveCommand* castToMVGroupRemoveCommand(FUnknown* unknown);
