// `GViewer`, a view of model objects as the edit code sees it, and `GEditor`, the editor that owns
// the viewer's selection.
//
// A viewer shows one object (a track list, a part, a clip), may have a current object (the event
// it edits), works in an active context (the placement of what it shows) and belongs to a
// document. The edit functions of the model read these through the viewer; the model's types lie
// above this library, so they are held as plain objects and the model tests their types. The
// window side derives its event viewers from this class; tests drive the edit functions through a
// viewer of their own. Everything the viewer names is held with a reference.
//
// Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

class GSelection;

class GEditor : public CmObject {
public:
    CMOBJECT_CLASS(GEditor, CmObject)

    // Takes a reference on the selection (null: none).
    explicit GEditor(GSelection* selection = nullptr);
    GEditor(const GEditor&) = delete;
    GEditor& operator=(const GEditor&) = delete;
    ~GEditor() override;

    CmObject* clone() const override { return nullptr; }

    GSelection* getSelection() const { return selection; }
    void setSelection(GSelection* newSelection);

private:
    GSelection* selection = nullptr;
};

class GViewer : public CmObject {
public:
    CMOBJECT_CLASS(GViewer, CmObject)

    GViewer() = default;
    GViewer(const GViewer&) = delete;
    GViewer& operator=(const GViewer&) = delete;
    ~GViewer() override;

    CmObject* clone() const override { return nullptr; }

    // The project the viewer edits (a project root).
    CmObject* getDocument() const { return document; }
    void setDocument(CmObject* object);
    GEditor* getEditor() const { return editor; }
    void setEditor(GEditor* object);
    // The editor's selection, null without editor.
    GSelection* getSelection() const;
    // The context the viewer works in (a model context).
    CmObject* getActiveContext() const { return activeContext; }
    void setActiveContext(CmObject* context);
    // The object it shows.
    CmObject* getShownObject() const { return shownObject; }
    void setShownObject(CmObject* object);
    // The object it edits (its current event).
    CmObject* getCurrentObject() const { return currentObject; }
    void setCurrentObject(CmObject* object);

    // The context in which the viewer shows object; flags are the viewer's own (the edit
    // functions hand on bit 0x80 of theirs). The base answers the active context. No reference
    // is added.
    virtual CmObject* findContext(CmObject* object, int32 flags);

private:
    CmObject* document = nullptr;
    GEditor* editor = nullptr;
    CmObject* activeContext = nullptr;
    CmObject* shownObject = nullptr;
    CmObject* currentObject = nullptr;
};
