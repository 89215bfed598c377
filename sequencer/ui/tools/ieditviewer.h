// `IEditViewer`: a viewer as the model's edit functions see it. The window side's `GViewer` (a
// view, sequencer/ui/tools/window/gviewer.h) implements it; the model, which opens no window,
// reads only this.
//
// A viewer has a selection, may show one object (a track list, a part, a clip) and edit a current
// object (the event it edits), works in an active context (the placement of what it shows) and
// belongs to a document (a project root). The model's types lie above this library, so they come
// as plain objects and the model tests their types. Nothing is answered with a reference added.
// The answers not overridden are neutral: none, and the active context for every lookup.
//
// Main thread only.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class CmObject;
class GSelection;

class IEditViewer {
public:
    // The viewer's selection (a viewer may make it on first use).
    virtual GSelection* getSelection() = 0;

    // The project the viewer edits.
    virtual CmObject* getDocument() const { return nullptr; }
    // The context the viewer works in (a model context).
    virtual CmObject* getActiveContext() const { return nullptr; }
    // The object it shows.
    virtual CmObject* getShownObject() const { return nullptr; }
    // The object it edits (its current event).
    virtual CmObject* getCurrentObject() const { return nullptr; }
    // The context in which the viewer shows object; flags are the viewer's own (the edit
    // functions hand on bit 0x80 of theirs).
    virtual CmObject* findContext(CmObject* object, int32 flags) {
        (void)object;
        (void)flags;
        return getActiveContext();
    }

protected:
    ~IEditViewer() = default;
};
