// `UMenuPopupView`: the list of a menu's visible entries as a popup shows it, one row each
// (separators as thin rows), with the highlighted row, the entries' keys on the right and a mark
// on entries with a submenu. Each entry's row is a child view named by the entry's shown title.
// The mouse highlights the row under it; a click on an enabled row or Return chooses the
// highlighted entry; Up and Down move the highlight over the enabled rows; Escape or a click
// outside the rows ends the popup without a choice.
//
// `trackMenuPopup` shows the list in a UPopupWindow and runs the popup's loop with the pointer
// captured (a click anywhere else closes it) and every key going to the list; an entry with a
// submenu opens that submenu beside its row. `runMenuPopup` is the menu popup the in-window menu
// bar calls (UCustomMenuBar::setMenuPopup): it tracks the menu below the title, with the entries'
// enabled states refreshed first, and performs the chosen entry (`UMenuItem::select`, which
// reaches the command's target).
//
// The popup is a top-level window that never takes the keyboard focus: keys keep going to the
// window they went to, and the focus never falls to the root when the popup goes.
//
// The view holds a reference on its menu. Main thread only.
#pragma once

#include "sequencer/ui/views/uview.h"

#include <vector>

class UMenu;
class UMenuItem;

class UMenuPopupView : public UView {
public:
    CMOBJECT_CLASS(UMenuPopupView, UView)

    static constexpr int32 kRowHeight = 20;
    static constexpr int32 kSeparatorHeight = 7;

    // The view's size fits its rows (at least minimumWidth wide).
    explicit UMenuPopupView(UMenu* menu, int32 minimumWidth = 0);
    UMenuPopupView(const UMenuPopupView&) = delete;
    UMenuPopupView& operator=(const UMenuPopupView&) = delete;
    ~UMenuPopupView() override;

    CmObject* clone() const override { return nullptr; }

    bool drawSubViews(const URect& update) override;
    bool onMouseEnter(const UPoint& where) override;
    bool onMouseExit(const UPoint& where) override;
    bool onMouseMove(const UPoint& where) override;
    bool onMouseDown(const UPoint& where) override;
    bool onKeyDown(const UKeyCode& key) override;

    int32 countRows() const { return static_cast<int32>(rows.size()); }
    UMenuItem* getRowItem(int32 row) const;
    // The row under where (client coordinates); -1 for none.
    int32 findRowAt(const UPoint& where) const;
    // The row's rectangle in client coordinates; false outside the list.
    bool getRowRect(int32 row, URect& out) const;
    int32 getHighlight() const { return highlight; }
    // A row that cannot be chosen (separator, disabled) is not highlighted: -1 then.
    void setHighlight(int32 row);

    // Ended by a choice or a cancel; the chosen entry is null after a cancel.
    bool isDone() const { return done; }
    UMenuItem* getChosen() const { return chosen; }
    int32 getChosenRow() const { return chosenRow; }
    // Ends without a choice.
    void cancel();

private:
    struct Row {
        UMenuItem* item; // owned by the menu
        int32 top;
        int32 bottom;
    };
    bool isChoosable(int32 row) const;
    void choose(int32 row);
    void finish();

    UMenu* menu;
    std::vector<Row> rows;
    int32 highlight = -1;
    int32 chosenRow = -1;
    UMenuItem* chosen = nullptr;
    bool done = false;
};

struct MenuPopupOptions {
    // The list is at least this wide (an option menu's width).
    int32 minimumWidth = 0;
    // The entry highlighted when the list opens (an option menu's current choice), or null.
    UMenuItem* highlighted = nullptr;
    // Whether the entries' enabled states are asked of their targets first (UMenu::canSelect).
    bool refreshStates = true;
};

// Shows menu with its top left at a screen point until a choice or a cancel; the chosen entry
// (through the submenus it led to) with a reference for the caller, or null. Performs nothing.
UMenuItem* trackMenuPopup(UMenu* menu, const UPoint& screen, const MenuPopupOptions& options);

// Shows menu below anchor (a rectangle in bar's window coordinates) and performs the choice;
// true when an entry was chosen.
bool runMenuPopup(UMenu* menu, UView* bar, const URect& anchor);
