/*
 * Connects a viewer to its document, editor, context and objects, and an editor to its selection.
 * The setters share one helper that swaps counted references, and the destructors pass null
 * through them to let go.
 */
#include "sequencer/ui/tools/gviewer.h"

#include "sequencer/ui/tools/gselection.h"

CMOBJECT_REGISTER(GEditor, CmObject, 0)
CMOBJECT_REGISTER(GViewer, CmObject, 0)

namespace {

template <typename T> void holdViewerPart(T*& slot, T* object) {
    if (slot == object) return;
    if (object) object->addRef();
    T* old = slot;
    // The slot takes the new object before the old one is released, so code run by that release
    // already reads the new value.
    slot = object;
    if (old) old->release();
}

} // namespace

GEditor::GEditor(GSelection* selection) {
    setSelection(selection);
}

GEditor::~GEditor() {
    setSelection(nullptr);
}

void GEditor::setSelection(GSelection* newSelection) {
    holdViewerPart(selection, newSelection);
}

GViewer::~GViewer() {
    setDocument(nullptr);
    setEditor(nullptr);
    setActiveContext(nullptr);
    setShownObject(nullptr);
    setCurrentObject(nullptr);
}

void GViewer::setDocument(CmObject* object) {
    holdViewerPart(document, object);
}

void GViewer::setEditor(GEditor* object) {
    holdViewerPart(editor, object);
}

GSelection* GViewer::getSelection() const {
    return editor ? editor->getSelection() : nullptr;
}

void GViewer::setActiveContext(CmObject* context) {
    holdViewerPart(activeContext, context);
}

void GViewer::setShownObject(CmObject* object) {
    holdViewerPart(shownObject, object);
}

void GViewer::setCurrentObject(CmObject* object) {
    holdViewerPart(currentObject, object);
}

// Both arguments are ignored here; an override can answer per object.
CmObject* GViewer::findContext(CmObject*, int32) {
    return activeContext;
}
