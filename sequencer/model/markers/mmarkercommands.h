// The undoable commands of the marker model that are not edits of marker positions or IDs.
//
// `MActivateFromHiddenCommand` makes a newly inserted marker track the project's current marker
// track while the current one is hidden (held by the root without standing in the track list).
// The marker track runs it once while an action inserts a track and adds it to that action, so
// it is undone and redone with the insertion. When the hidden track holds markers it is appended
// to the track list, so that they stay in view; undo takes it out again and makes it current.
//
// References: the command holds one counted reference on the previous track from construction to
// destruction. The insertion step that appends the previous track gets a reference of its own,
// which it hands to the track list when the insertion happens and releases itself while the track
// is outside the list. So every reference is released exactly once, whatever state the command
// ends in.
//
// Main thread only.
#pragma once

#include "sequencer/model/edit/commands/mcommand.h"

class MInsertTrackCommand;
class MRoot;
class MTrackEvent;

class MActivateFromHiddenCommand : public MCommand {
public:
    CMOBJECT_CLASS(MActivateFromHiddenCommand, MCommand)

    // An empty command; it refuses to execute.
    MActivateFromHiddenCommand() = default;
    // Takes a reference on previousTrack (which may be null: the command then refuses to execute).
    // The root and the new track are not counted: the action that inserts the new track holds it.
    MActivateFromHiddenCommand(MRoot* root, MTrackEvent* previousTrack, MTrackEvent* newTrack);
    // Copies every field; the copy holds references of its own (on the previous track and on a
    // copy of the insertion step).
    MActivateFromHiddenCommand(const MActivateFromHiddenCommand& other);
    MActivateFromHiddenCommand& operator=(const MActivateFromHiddenCommand&) = delete;
    ~MActivateFromHiddenCommand() override;

    CmObject* clone() const override { return new MActivateFromHiddenCommand(*this); }

    // Without root, previous or new track false. When the previous track holds markers and the
    // root has a track list, appends the previous track to the list (the insertion step); then
    // makes the new track current. True.
    bool doIt() override;
    // Without root, previous or new track false. Takes back and drops the insertion step, then
    // makes the previous track current again. True.
    bool undoIt() override;
    // Does it again, with a fresh insertion step.
    bool redoIt() override { return doIt(); }
    // The previous track.
    void getObjects(CmContainer* nodes, CmContainer* objects) override;

    MRoot* getRoot() const { return root; }
    MTrackEvent* getPreviousTrack() const { return previousTrack; }
    MTrackEvent* getNewTrack() const { return newTrack; }
    MInsertTrackCommand* getInsertStep() const { return insertStep; }

private:
    void dropInsertStep();

    MRoot* root = nullptr;
    MTrackEvent* previousTrack = nullptr;
    MTrackEvent* newTrack = nullptr;
    MInsertTrackCommand* insertStep = nullptr;
};
