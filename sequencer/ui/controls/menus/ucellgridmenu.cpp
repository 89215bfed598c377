/*
 * Lets the user set a value by picking a cell from a popup grid: the constructor fits the value's
 * range to the grid, and a press runs the grid's own tracking loop and stores its answer.
 */
#include "sequencer/ui/controls/menus/ucellgridmenu.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/controls/menus/ucellgridview.h"
#include "sequencer/ui/values/uvalue.h"

CMOBJECT_REGISTER(UCellGridMenu, UOptionMenu, 0)

UCellGridMenu::UCellGridMenu() = default;

UCellGridMenu::UCellGridMenu(const URect& size, const char16* title, UCellGridView* gridView, UValue* value)
    : UOptionMenu(size, kGridMenuStyle, value, title, 0), gridView(gridView) {
    if (!gridView) return;
    gridView->addRef();
    getValue()->setMin(0);
    // Sixteen cells give the range 0 to 15, the indexes trackPopup can answer.
    getValue()->setMax(gridView->getLayout().count - 1);
}

UCellGridMenu::UCellGridMenu(const UCellGridMenu& other) : UOptionMenu(other), gridView(other.gridView) {
    // The copy shares the grid view and holds a reference of its own.
    if (gridView) gridView->addRef();
}

UCellGridMenu::~UCellGridMenu() {
    if (gridView) gridView->release();
}

bool UCellGridMenu::onMouseDown(const UPoint&) {
    if (!gridView) return true;
    UPoint where(kPopupLeft, kPopupTop);
    clientToScreen(where);
    const int32 chosen = gridView->trackPopup(where);
    // The controller interface of the value: set, then reported as the user's edit.
    if (chosen >= 0) getValue()->getPlug()->setValueWith(chosen, true);
    return true;
}
