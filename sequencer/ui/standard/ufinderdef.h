// `UFinderDef`: the table definition that shows a finder's results (ufinder.h), one row each,
// with the finder's display text in every cell. A drawing pass walks one iterator along the result
// list, so a pass is linear in the rows. With result dragging on (set by the finder panel on
// request) a press in column 0 that the mouse turns into a drag starts a drag of that row's result
// from the table.
//
// The result list stays locked for the finder's search thread from the start to the end of a
// drawing pass. The finder is not referenced: the panel that owns the table holds it. Main thread
// only.
#pragma once

#include "sequencer/ui/controls/lists/umatrixdef.h"

class CmIterator;
class UFinder;

class UFinderDef : public UMatrixDef {
public:
    FOBJECT_TYPE(UFinderDef, UMatrixDef)

    // The text's distance from the cell's left edge.
    static constexpr int32 kTextInset = 3;

    explicit UFinderDef(UFinder* finder);
    // The same table view and finder; no pass under way.
    UFinderDef(const UFinderDef& other);
    UFinderDef& operator=(const UFinderDef&) = delete;
    ~UFinderDef() override;

    CmObject* clone() const override { return new UFinderDef(*this); }

    // The finder's display text of the row's result; false without a finder, a result or a text.
    bool drawCell(UDrawDevice& port, const URect& rect, int32 column, int32 row) override;
    // With result dragging, a press in column 0 on a result that becomes a drag drags it; true
    // only then (the table leaves the selection alone).
    bool cellClicked(UMatrixView* view, int32 column, int32 row, bool afterSelection) override;
    void beginDraw() override;
    void nextRow() override;
    void endDraw() override;

    UFinder* getFinder() const { return finder; }
    void setDragsResults(bool on) { dragsResults = on; }
    bool isDraggingResults() const { return dragsResults; }
    bool isInPass() const { return pass != nullptr; }

private:
    // The row's result: the pass iterator's during a pass, else by index; null for none.
    CmObject* resultAt(int32 row) const;

    UFinder* finder;
    CmIterator* pass = nullptr;
    bool dragsResults = false;
};
