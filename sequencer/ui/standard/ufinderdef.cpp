/*
 * Draws a finder's results as table rows and turns a press on a row into a drag of its result. A
 * drawing pass runs from beginDraw through nextRow to endDraw and holds the finder's result lock
 * and one list iterator throughout. Outside a pass, each lookup takes the lock for itself and goes
 * by index.
 */
#include "sequencer/ui/standard/ufinderdef.h"

#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/ui/controls/lists/umatrixview.h"
#include "sequencer/ui/graphics/drawing/udrawdevice.h"
#include "sequencer/ui/standard/ufinder.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/dragdrop/udragpack.h"
#include "sequencer/win/urect.h"

UFinderDef::UFinderDef(UFinder* finder) : finder(finder) {}

UFinderDef::UFinderDef(const UFinderDef& other) : UMatrixDef(other), finder(other.finder) {}

UFinderDef::~UFinderDef() {
    endDraw();
}

CmObject* UFinderDef::resultAt(int32 row) const {
    if (!finder || row < 0) return nullptr;
    // The row number plays no part during a pass, so nextRow has to be called once per row for the
    // two to agree.
    if (pass) return pass->current();
    UFinder::ResultsLock lock(*finder);
    return finder->getResults().at(row);
}

bool UFinderDef::drawCell(UDrawDevice& port, const URect& rect, int32, int32 row) {
    if (!finder) return false;
    UFinder::ResultsLock lock(*finder);
    CmObject* result = resultAt(row);
    if (!result) return false;
    const char16* text = finder->getDisplayText(result);
    if (!text) return false;
    FRect box = rect.rect;
    box.left += kTextInset;
    port.drawString(text, URect(box), UDrawDevice::kLeft, 0);
    return true;
}

bool UFinderDef::cellClicked(UMatrixView* view, int32 column, int32 row, bool) {
    if (row < 0 || !dragsResults || column != 0 || !finder) return false;
    CmObject* result = nullptr;
    {
        UFinder::ResultsLock lock(*finder);
        result = finder->getResults().at(row);
        // This reference keeps the result alive during the drag, which runs after the lock is
        // dropped, when the list may be cleared.
        if (result) result->addRef();
    }
    if (!result) return false;
    bool dragged = false;
    UController* ui = UController::instance();
    if (ui && ui->isDragStarted()) {
        UDragPack pack(result, view ? static_cast<UView*>(view) : nullptr, 0);
        pack.startDrag(nullptr, nullptr);
        dragged = true;
    }
    result->release();
    return dragged;
}

void UFinderDef::beginDraw() {
    // Closes a pass left open; otherwise the lock would be taken twice and given back once.
    endDraw();
    if (!finder) return;
    // Held until endDraw: the search thread appends only between passes.
    finder->lockResults();
    pass = finder->getResults().newIterator();
}

void UFinderDef::nextRow() {
    if (pass) pass->next();
}

void UFinderDef::endDraw() {
    // A set pass also marks the lock as held, so a repeated call unlocks nothing.
    if (!pass) return;
    delete pass;
    pass = nullptr;
    finder->unlockResults();
}
