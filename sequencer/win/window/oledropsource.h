// Drags that start in the program: `doDragDrop` runs the platform's drag loop for a data source
// and answers what became of it, and `OleDropSource` is the drop source that loop asks whether to
// go on.
//
// The loop is the seam's XDND source (sequencer/win/plat/dragdrop.h): it grabs the pointer and
// the keyboard, calls the drop targets of our own windows directly, so that a drag inside the
// process carries its `IDataSource`, and speaks XDND to the windows of other clients, which get
// the data as X targets (the forms map of `QeltDataObject`).
//
// Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/win/window/oletypes.h"

class IDataSource;
class UBitmap;
class UPoint;
class UView;

// Runs a drag of source until the button is released or Escape is pressed. window is the view
// the drag starts from (not used); dragImage (or none) is shown beside the mouse while the drag
// is over one of our windows, imageOffset (or none: 0, 0) is where it stands relative to the
// mouse. Answers 2 when the data was copied, 1 when it was moved, 0 when nothing was dropped or
// the drag was cancelled. Without a source, or headless, 0 at once.
int32 doDragDrop(UView* window, IDataSource* source, UBitmap* dragImage, const UPoint* imageOffset);

class OleDropSource : public FObject, public ole::IDropSource {
public:
    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    // DRAGDROP_S_CANCEL when escape was pressed, S_OK while the left or right button is down,
    // else DRAGDROP_S_DROP.
    tresult QueryContinueDrag(bool escapePressed, uint32 keyState) override;
    // DRAGDROP_S_USEDEFAULTCURSORS.
    tresult GiveFeedback(uint32 effect) override;
};
