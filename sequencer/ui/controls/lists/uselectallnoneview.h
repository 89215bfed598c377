// Two companions of the matrix view (`UMatrixView`).
//
// `USelectAllNoneView`: an invisible view laid over a matrix view (following all four edges)
// that adds "Select All" and "Select None" to its context menu and carries them out, on the
// matrix view's selection or, when given one, on a bit set of the caller's (the matrix view is
// then only redrawn).
//
// `UMatrixViewAdapter`: the popup selection target (`UPopupSelectorTarget`) over a matrix view,
// so that a popup's selection loop can hit-test, select and query it.
//
// Neither holds a reference on the matrix view or the bit set. Main thread only.
#pragma once

#include "sequencer/ui/views/ucontextmenu.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/ui/window/popups/upopupselectortarget.h"

class BitSet;
class UMatrixView;

class USelectAllNoneView : public UView {
public:
    CMOBJECT_CLASS(USelectAllNoneView, UView)

    // The menu tags of the two items.
    enum Tag : int32 { kSelectAllTag = 0, kSelectNoneTag = 1 };
    static constexpr const char8* kContextMenuMessage = ::kContextMenuMessage;
    static constexpr const char8* kMenuKey = kContextMenuKey;
    static constexpr const char8* kWhereKey = kContextWhereKey;
    static constexpr const char8* kTagKey = "Tag";

    // bits may be null: the matrix view's selection.
    USelectAllNoneView(UMatrixView* matrixView, BitSet* bits);
    USelectAllNoneView(const USelectAllNoneView& other)
        : UView(other), matrixView(other.matrixView), bits(other.bits) {}

    CmObject* clone() const override { return new USelectAllNoneView(*this); }
    // "ContextMenu" ("Menu", "Where"): the two items, 2 (-1 without either); "MenuSelect"
    // ("Tag"): 1.
    int32 handleMessage(FMessage* message) override;

    UMatrixView* getMatrixView() const { return matrixView; }
    BitSet* getBits() const { return bits; }

private:
    UMatrixView* matrixView;
    BitSet* bits;
};

class UMatrixViewAdapter : public UPopupSelectorTarget {
public:
    UMatrixViewAdapter(UMatrixView* view, CmObject* owner);

    bool hitTestItem(const UPoint& where, int32& row, int32& column) override;
    // Always true.
    bool setItemSelected(int32 row, int32 column, bool select) override;
    // The first selected row; false (index -1) without one.
    bool getCurrentItem(int32& index) override;

private:
    UMatrixView* view;
};
