// `MAudioEditCommand`, the frame every audio edit command stands on: the commands that change the
// fades, crossfades, volume, description, clip or musical settings of an audio event, and the
// attributes or the audio of a pool clip.
//
// What a command holds. Plain pointers to its event (an `MAudioEvent`, null for the clip
// commands) and to its node: the data node that holds the event, or the clip itself for the
// commands that change a clip (a clip is a data node). No reference is held on either. An object
// the command keeps while it is out of the model (a curve, a removed fade, undo audio, a slice
// list) is owned: one reference, released when the command goes; when it goes back into the model
// the model adopts that reference.
//
// How a run works. Most commands swap: before the first run the value field holds the value to
// set, after each run the value the run replaced, so one routine serves for do, undo and redo
// (`undoIt` and `redoIt` call `doIt`). A run that finds the model already holding the value sets
// the state void (`kActionVoid`) and reports success; the action then drops the command, and an
// action of void commands only never reaches the undo history. Every change is made inside the
// node's write access (`WriteAccess`): a node that gives no accessor makes the run fail with
// nothing changed; releasing the accessor lets the node flush its updates to its dependents.
//
// Affected objects: the node, then the event (either left out when null). Merging: the classes
// that merge answer `merge` with `isSameKindOnSameTarget`: a newer command of the same class (by
// the name-based type test, so derived classes count) on the same event and node. The undo
// history asks this when an action follows the last one within its merge window (800 ms); the
// older command keeps the value it saved on its first run, so one undo step restores the state
// before the whole series. A refused merge (`unmerge`) needs nothing undone. Other classes never
// merge. Copies (`clone`) keep state, flags and fields, and share owned objects with a reference
// of their own.
//
// Registration: each class by its class name with parent `MCommand` and version 0 (no class id);
// the registry's creator makes a command with empty fields, which refuses to run. The commands
// are never archived. Main thread only, inside the model's write access; no locks of their own.
#pragma once

#include "sequencer/model/edit/commands/meventcommand.h"

class MAccessor;
class MAudioEvent;
class PAudioClip;

class MAudioEditCommand : public MEventCommand {
public:
    // The node's write access for the span of a run: `isOpen` is false when the node (or a null
    // node) gives no accessor. The accessor is released when the scope ends.
    class WriteAccess {
    public:
        explicit WriteAccess(MDataNode* node);
        ~WriteAccess();
        WriteAccess(const WriteAccess&) = delete;
        WriteAccess& operator=(const WriteAccess&) = delete;
        bool isOpen() const { return accessor != nullptr; }

    private:
        MAccessor* accessor = nullptr;
    };

    MAudioEvent* getAudioEvent() const;
    // The node as a clip, for the clip commands; null when it is none.
    PAudioClip* getClip() const;

protected:
    MAudioEditCommand() = default;
    MAudioEditCommand(MAudioEvent* event, MDataNode* node);
    // A clip command: the clip is the node; no event.
    explicit MAudioEditCommand(PAudioClip* clip);
    MAudioEditCommand(const MAudioEditCommand& other) = default;

    // Marks the event changed in the node (`eventChanged`): content true for flag 1, false for
    // flag 0. Nothing for a null event or without node.
    void markChanged(MAudioEvent* changed, bool content) const;
    // The merge test of the classes that merge (see above).
    bool isSameKindOnSameTarget(IActionTarget* other) const;
};
