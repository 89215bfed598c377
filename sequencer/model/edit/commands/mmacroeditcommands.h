// The edit commands that depend on the state of the model at the moment they run.
//
// Four are macro commands that decide their sub-commands only on their first execution, so that
// they see the model as the commands queued before them in the same transaction left it:
// - `MShuffleMoveCommand` moves every event of a node that starts at or after a reference event
//   by a delta (the events that follow an edited event, in shuffle editing);
// - `MShuffleMoveVCommand` does the same for the events at or after a fixed position, leaving out
//   a list of excluded events;
// - `MRemoveOverlapsPostCommand` removes or cuts the events of a context's node that the edited
//   events now cover;
// - `MRemoveRangePostCommand` removes a time range through the edit handler of the context's
//   object.
// A later redo replays exactly the sub-commands collected on the first run; undo and redo are
// the macro's.
//
// Two are plain exchanges whose undo is the same routine as their execution:
// - `MMoveTrackCommand` moves a track into a track list before the track at an index (appending
//   for -1 or an index past the end); each run stores where the track came from;
// - `MSetTrackListCommand` sets or removes the track-list mark ("TLID") of a track; each run
//   stores the mark it found (-1 for none).
//
// Events, nodes and tracks are plain pointers; the post commands hold a reference on their
// context until their first run. None of the six merges except as a macro does. Main thread only.
#pragma once

#include "sequencer/model/edit/commands/mmacrocommand.h"

#include <vector>

class MContext;
class MDataNode;
class MEvent;

class MShuffleMoveCommand : public MMacroCommand {
public:
    CMOBJECT_CLASS(MShuffleMoveCommand, MMacroCommand)

    MShuffleMoveCommand() = default;
    // delta in the node's local units; with includeReference the reference event moves too.
    MShuffleMoveCommand(MDataNode* node, MEvent* reference, double delta, bool includeReference);
    MShuffleMoveCommand(const MShuffleMoveCommand& other) = default;

    CmObject* clone() const override { return new MShuffleMoveCommand(*this); }

    // First run: an inside move by delta for every event of the node (in node order) that starts
    // no earlier than the reference, then the macro runs. False when the node gives no accessor
    // (or the command is empty).
    bool doIt() override;

    MDataNode* getNode() const { return node; }
    MEvent* getReference() const { return reference; }
    double getDelta() const { return delta; }
    bool includesReference() const { return includeReference; }

private:
    MDataNode* node = nullptr;
    MEvent* reference = nullptr;
    double delta = 0.0;
    bool includeReference = false;
};

class MShuffleMoveVCommand : public MMacroCommand {
public:
    CMOBJECT_CLASS(MShuffleMoveVCommand, MMacroCommand)

    MShuffleMoveVCommand() = default;
    // position and delta in the node's local units; a given event is the first excluded one.
    MShuffleMoveVCommand(MDataNode* node, double position, double delta, MEvent* excluded = nullptr);
    MShuffleMoveVCommand(const MShuffleMoveVCommand& other) = default;

    CmObject* clone() const override { return new MShuffleMoveVCommand(*this); }

    // First run: an inside move by delta for every event of the node that starts no earlier than
    // the position and is not excluded, then the macro runs. False when the node gives no
    // accessor (or the command is empty).
    bool doIt() override;

    void addExcluded(MEvent* event);
    bool isExcluded(const MEvent* event) const;
    MDataNode* getNode() const { return node; }
    double getPosition() const { return position; }
    double getDelta() const { return delta; }

private:
    MDataNode* node = nullptr;
    double position = 0.0;
    double delta = 0.0;
    std::vector<MEvent*> excluded;
};

class MMoveTrackCommand : public MCommand {
public:
    CMOBJECT_CLASS(MMoveTrackCommand, MCommand)

    MMoveTrackCommand() = default;
    MMoveTrackCommand(MEvent* track, MDataNode* trackList, int32 index);
    MMoveTrackCommand(const MMoveTrackCommand& other) = default;

    CmObject* clone() const override { return new MMoveTrackCommand(*this); }

    // Takes the track out of the list that holds it and puts it into the stored list before the
    // track at the stored index (else at the end), raises UpdateList on both lists and the
    // project's node, renumbers the project's tracks, and stores the list and index it came from.
    // False, with nothing changed, when a list gives no track-list accessor or the track lies in
    // no list.
    bool doIt() override;
    bool undoIt() override { return doIt(); }
    // The track list, then the track.
    void getObjects(CmContainer* nodes, CmContainer* objects) override;

    MEvent* getTrack() const { return track; }
    MDataNode* getTrackList() const { return trackList; }
    int32 getIndex() const { return index; }

private:
    MEvent* track = nullptr;
    MDataNode* trackList = nullptr;
    int32 index = -1;
};

class MSetTrackListCommand : public MCommand {
public:
    CMOBJECT_CLASS(MSetTrackListCommand, MCommand)

    MSetTrackListCommand() = default;
    // The track-list node is the track's parent node now; a negative value removes the mark.
    MSetTrackListCommand(MEvent* track, int32 value);
    MSetTrackListCommand(const MSetTrackListCommand& other) = default;

    CmObject* clone() const override { return new MSetTrackListCommand(*this); }

    // Sets "TLID" to the value (a negative one removes it), tells the project's node (or the
    // list's) of the change and stores the former mark. False for an empty command.
    bool doIt() override;
    bool undoIt() override { return doIt(); }
    void getObjects(CmContainer* nodes, CmContainer* objects) override;

    int32 getValue() const { return value; }

private:
    MEvent* track = nullptr;
    MDataNode* trackListNode = nullptr;
    int32 value = -1;
};

class MRemoveOverlapsPostCommand : public MMacroCommand {
public:
    CMOBJECT_CLASS(MRemoveOverlapsPostCommand, MMacroCommand)

    enum RemoveOverlapsFlags : uint16 {
        // The edited events go at the head of the work list, in reverse order.
        EditedFirst = 0x2,
        // The edited events only mark their spans; they are not cut themselves.
        EditedOnlyMark = 0x4,
    };

    MRemoveOverlapsPostCommand() = default;
    // Holds a reference on the context until the first run.
    explicit MRemoveOverlapsPostCommand(MContext* context, MEvent* edited = nullptr);
    MRemoveOverlapsPostCommand(const MRemoveOverlapsPostCommand& other);
    ~MRemoveOverlapsPostCommand() override;

    CmObject* clone() const override { return new MRemoveOverlapsPostCommand(*this); }

    // Appends an edited event (once).
    void addEdited(MEvent* event);
    int32 countEdited() const { return static_cast<int32>(edited.size()); }

    // First run (while it holds its context): collects the removals and replacements that clear
    // the spans of the edited events of what else lies there, forgets the context and runs the
    // macro. Later runs only run the macro.
    bool doIt() override;

    MContext* getContext() const { return context; }

private:
    void collect();

    MContext* context = nullptr;
    std::vector<MEvent*> edited;
};

class MRemoveRangePostCommand : public MMacroCommand {
public:
    CMOBJECT_CLASS(MRemoveRangePostCommand, MMacroCommand)

    MRemoveRangePostCommand() = default;
    // Holds a reference on the context until the first run; position and length in seconds.
    MRemoveRangePostCommand(MContext* context, double position, double length);
    MRemoveRangePostCommand(const MRemoveRangePostCommand& other);
    ~MRemoveRangePostCommand() override;

    CmObject* clone() const override { return new MRemoveRangePostCommand(*this); }

    // First run (while it holds its context): the handler of the context's object deletes the
    // range through a builder whose macro is this command; then the macro runs.
    bool doIt() override;

    MContext* getContext() const { return context; }
    double getPosition() const { return position; }
    double getLength() const { return length; }

private:
    MContext* context = nullptr;
    double position = 0.0;
    double length = 0.0;
};

// The commands behind any interface pointer (null allowed) when their type test accepts the
// class, else null; no reference is added.
MShuffleMoveCommand* castToMShuffleMoveCommand(FUnknown* unknown);
MShuffleMoveVCommand* castToMShuffleMoveVCommand(FUnknown* unknown);
MRemoveOverlapsPostCommand* castToMRemoveOverlapsPostCommand(FUnknown* unknown);
