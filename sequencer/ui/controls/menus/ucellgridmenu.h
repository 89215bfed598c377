// `UCellGridMenu`: an option menu whose choices are the cells of a `UCellGridView`. A press pops
// the grid up below the control's top edge and makes the cell chosen there the control's value;
// the value's range is the cell indexes. Outside the cells nothing changes.
//
// The menu holds a reference on its grid view, the control base one on its value. Main thread
// only.
#pragma once

#include "sequencer/ui/window/popups/uoptionmenu.h"

class UCellGridView;

class UCellGridMenu : public UOptionMenu {
public:
    CMOBJECT_CLASS(UCellGridMenu, UOptionMenu)

    // The option-menu style of a grid menu.
    static constexpr uint32 kGridMenuStyle = 16;
    // Where the grid pops up, in the control's client coordinates.
    static constexpr int32 kPopupLeft = 0;
    static constexpr int32 kPopupTop = 18;

    UCellGridMenu();
    // Keeps a reference on gridView (may be null: the menu then pops nothing up) and sets the
    // value's range to 0 .. count - 1.
    UCellGridMenu(const URect& size, const char16* title, UCellGridView* gridView, UValue* value);
    UCellGridMenu(const UCellGridMenu& other);
    UCellGridMenu& operator=(const UCellGridMenu&) = delete;
    ~UCellGridMenu() override;

    CmObject* clone() const override { return new UCellGridMenu(*this); }

    // Tracks the grid; a cell chosen becomes the value as a user's edit. Handled (true).
    bool onMouseDown(const UPoint& where) override;

    // No reference added.
    UCellGridView* getGridView() const { return gridView; }

private:
    UCellGridView* gridView = nullptr;
};
