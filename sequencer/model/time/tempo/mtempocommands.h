// The undoable changes of a tempo map: the tempo of one tempo event, its tempo type, the
// rehearsal tempo of a tempo track and the track's slow-down mark. The tempo track's own edits
// (mtempotrackevent.h) are built from these and from the generic insert, remove and move
// commands.
//
// Executing `MSetTempoCommand`, `MTempoTypeCommand` and `MSlowDownTempoCommand` exchanges the
// stored value with the current one, so undo and redo repeat the same step. The event, node and
// container pointers are plain (the project holds them); `MSetRehearsalTempoCommand` holds a
// reference on its track. An empty instance (made by the class registry) refers to nothing and
// refuses to execute. Main thread only.
#pragma once

#include "sequencer/model/edit/commands/mcommand.h"
#include "sequencer/model/edit/commands/meventcommand.h"

class MDataNode;
class MTempoEvent;
class MTempoTrackEvent;

// Sets the tempo of one tempo event (quarter notes per minute, below 1 counts as 1).
class MSetTempoCommand : public MEventCommand {
public:
    CMOBJECT_CLASS(MSetTempoCommand, MCommand)

    MSetTempoCommand() = default;
    // container: the tempo node that holds the event.
    MSetTempoCommand(MTempoEvent* event, MDataNode* container, float bpm);
    MSetTempoCommand(const MSetTempoCommand& other) = default;

    CmObject* clone() const override { return new MSetTempoCommand(*this); }
    // Through a changing accessor of the container: the event takes the stored tempo, the node
    // hears of the change, and the tempo the event had is stored. False without event, node or
    // accessor. Undo and redo repeat the exchange; the objects are the container and the event.
    bool doIt() override;
    // True for another tempo command on the same event and container.
    bool merge(IActionTarget* other) override;
    void unmerge(IActionTarget*) override {}

    MTempoEvent* getEvent() const;
    float getTempo() const { return tempo; }

private:
    float tempo = 120.0f;
};

// Sets the tempo type of one tempo event (0 jump, 1 ramp).
class MTempoTypeCommand : public MEventCommand {
public:
    CMOBJECT_CLASS(MTempoTypeCommand, MCommand)

    MTempoTypeCommand() = default;
    MTempoTypeCommand(MTempoEvent* event, MDataNode* container, int32 type);
    MTempoTypeCommand(const MTempoTypeCommand& other) = default;

    CmObject* clone() const override { return new MTempoTypeCommand(*this); }
    bool doIt() override;
    bool merge(IActionTarget* other) override;
    void unmerge(IActionTarget*) override {}

    MTempoEvent* getEvent() const;
    int32 getType() const { return type; }

private:
    int32 type = 0;
};

// Sets a tempo track's rehearsal tempo (below 1 quarter note per minute counts as 1); the old one
// is read when the command is made.
class MSetRehearsalTempoCommand : public MCommand {
public:
    CMOBJECT_CLASS(MSetRehearsalTempoCommand, MCommand)

    MSetRehearsalTempoCommand() = default;
    // Holds a reference on the track.
    MSetRehearsalTempoCommand(MTempoTrackEvent* track, double bpm);
    MSetRehearsalTempoCommand(const MSetRehearsalTempoCommand& other);
    ~MSetRehearsalTempoCommand() override;

    CmObject* clone() const override { return new MSetRehearsalTempoCommand(*this); }
    bool doIt() override;
    bool undoIt() override;
    bool redoIt() override { return doIt(); }
    // No node; the track.
    void getObjects(CmContainer* nodes, CmContainer* objects) override;
    // Never merges.
    bool merge(IActionTarget*) override { return false; }
    void unmerge(IActionTarget*) override {}

    double getNewTempo() const { return newTempo; }
    double getOldTempo() const { return oldTempo; }

private:
    MTempoTrackEvent* track = nullptr;
    double newTempo = 120.0;
    double oldTempo = 120.0;
};

// Switches a tempo track's slow-down (all tempos × 0.75, marked by the track attribute 'TtSd')
// on or off.
class MSlowDownTempoCommand : public MCommand {
public:
    CMOBJECT_CLASS(MSlowDownTempoCommand, MCommand)

    MSlowDownTempoCommand() = default;
    // container: the object that holds the track (the project root for its tempo track).
    MSlowDownTempoCommand(MTempoTrackEvent* track, CmObject* container, bool on);
    MSlowDownTempoCommand(const MSlowDownTempoCommand& other) = default;

    CmObject* clone() const override { return new MSlowDownTempoCommand(*this); }
    // The track's applySlowDown with the wanted state; the state it had is stored. False
    // without a track.
    bool doIt() override;
    bool undoIt() override { return doIt(); }
    bool redoIt() override { return doIt(); }
    void getObjects(CmContainer* nodes, CmContainer* objects) override;
    bool merge(IActionTarget* other) override;
    void unmerge(IActionTarget*) override {}

    bool getWanted() const { return wanted; }

private:
    MTempoTrackEvent* track = nullptr;
    CmObject* container = nullptr;
    bool wanted = false;
};

// The start-up step "ProcessTempoDialog" (level 50): the tempo processing dialog's defaults
// group "ProcessTempoDefaults" gets the integer "TimeFormat" 1 when it has none. True; nothing
// without a defaults pool.
bool initialiseProcessTempoDefaults();

// The commands behind any interface pointer (null allowed) when their type test accepts the
// class, else null; no reference is added.
MSetTempoCommand* castToMSetTempoCommand(FUnknown* unknown);
MTempoTypeCommand* castToMTempoTypeCommand(FUnknown* unknown);
MSlowDownTempoCommand* castToMSlowDownTempoCommand(FUnknown* unknown);
