// `UPopupSelectorTarget`: what a popup's selection loop (combo boxes and option menus that show
// their items in a list) asks of the view that shows the items: the item under a point, selecting
// and deselecting one, and the current one. The base keeps a reference on the object the popup
// runs for and answers a fourth query, the item state, with 0.
//
// Main thread only.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class CmObject;
class UPoint;

class UPopupSelectorTarget {
public:
    // Adds a reference on owner (may be null), released with the target.
    explicit UPopupSelectorTarget(CmObject* owner);
    UPopupSelectorTarget(const UPopupSelectorTarget&) = delete;
    UPopupSelectorTarget& operator=(const UPopupSelectorTarget&) = delete;
    virtual ~UPopupSelectorTarget();

    // where in the item view's coordinates.
    virtual bool hitTestItem(const UPoint& where, int32& row, int32& column) = 0;
    virtual bool setItemSelected(int32 row, int32 column, bool select) = 0;
    virtual bool getCurrentItem(int32& index) = 0;
    // 0 unless a popup's own target says more.
    virtual int32 getItemState(int32 index);

    CmObject* getOwner() const { return owner; }

private:
    CmObject* owner;
    // Kept for the interface's own use; null.
    void* reserved = nullptr;
};
