// `UMenuPopupView`: the list of a menu's visible entries as a popup shows it, one row each
// (separators as thin rows), with the highlighted row, the mnemonic underlined, the entries' keys
// right-aligned, check marks (or the entry's icon), disabled rows in grey, the default entry in
// bold, a mark on entries with a submenu, and a new column at each row that breaks. Each entry's
// row is a child view named by the entry's shown title. The rows come from the menu's entries or
// from a list made by the caller (`MenuPopupRow`, the shown form of a menu).
// The mouse highlights the row under it; a click on an enabled row, Return, or the mnemonic
// letter chooses the entry; Up and Down move the highlight over the enabled rows; Right on an
// entry with a submenu chooses it; Escape or a click outside the rows ends the popup without a
// choice; Left and Right elsewhere end it asking for the neighbouring menu (in a menu bar).
//
// `trackMenuPopup` shows the list in a UPopupWindow and runs the popup's loop with the pointer
// captured (a click anywhere else closes it) and every key going to the list; an entry with a
// submenu opens that submenu beside its row. `runMenuPopup` is the menu popup the in-window menu
// bar's buttons call (UCustomMenuBar::setMenuPopup): it tracks the menu below the button and
// hands the choice back; the button performs it (`UMenuItem::select`, which reaches the
// command's target).
//
// The popup is a top-level window that never takes the keyboard focus: keys keep going to the
// window they went to, and the focus never falls to the root when the popup goes.
//
// The view holds a reference on its menu. Main thread only.
#pragma once

#include "sequencer/ui/views/uview.h"

#include <vector>

class UDrawPort;
class UMenu;
class UMenuItem;

// One row of a popup.
struct MenuPopupRow {
    UMenuItem* item = nullptr; // owned by its menu
    // The title with "&" before the mnemonic ("&&" shows one "&"), then a tab and the key text.
    String text;
    bool separator = false;
    bool enabled = true;
    bool checked = false;
    bool isDefault = false;
    bool columnBreak = false;
    UMenu* subMenu = nullptr;
    // A skin bitmap name, and the entry's bitmap (held by the entry), which is shown first.
    String icon;
    FObject* iconImage = nullptr;
};

class UMenuPopupView : public UView {
public:
    CMOBJECT_CLASS(UMenuPopupView, UView)

    static constexpr int32 kRowHeight = 20;
    static constexpr int32 kSeparatorHeight = 7;

    static constexpr int32 kGutterWidth = 20;

    // The view's size fits its rows (at least minimumWidth wide).
    explicit UMenuPopupView(UMenu* menu, int32 minimumWidth = 0);
    UMenuPopupView(UMenu* menu, const std::vector<MenuPopupRow>& rows, int32 minimumWidth = 0);
    // The rows of the menu's visible entries as they are.
    static std::vector<MenuPopupRow> rowsOf(UMenu* menu);
    // The text a shown menu gives an entry: the title with "&" doubled and the mnemonic marked by
    // an "&" before its first occurrence (in the East Asian languages "(&M)" appended instead;
    // nothing with noMnemonic), then a tab and the key text when there is a key.
    static String entryText(const UMenuItem& item, bool noMnemonic, bool eastAsian);
    // Whether the user's language shows mnemonics appended (Japanese, Chinese, Korean).
    static bool eastAsianMnemonics();
    // The row text split: shown title (marks dropped), the mnemonic's index in it (-1 for none)
    // and the key text after the tab.
    static void splitRowText(const String& text, String& title, int32& mnemonicAt, String& key);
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
    // -1 or 1 after Left or Right ended the list, asking for the neighbouring menu; else 0.
    int32 getStep() const { return step; }
    // Ends without a choice.
    void cancel();
    int32 countColumns() const { return columns; }

private:
    struct Row {
        MenuPopupRow shown;
        String title;
        String key;
        int32 mnemonicAt = -1;
        int32 left = 0;
        int32 right = 0;
        int32 top = 0;
        int32 bottom = 0;
    };
    void layout(const std::vector<MenuPopupRow>& source, int32 minimumWidth);
    bool isChoosable(int32 row) const;
    void choose(int32 row);
    void finish();
    void drawRow(UDrawPort& port, int32 index);

    UMenu* menu;
    std::vector<Row> rows;
    int32 highlight = -1;
    int32 chosenRow = -1;
    UMenuItem* chosen = nullptr;
    bool done = false;
    int32 step = 0;
    int32 columns = 1;
};

struct MenuPopupOptions {
    // The list is at least this wide (an option menu's width).
    int32 minimumWidth = 0;
    // The entry highlighted when the list opens (an option menu's current choice), or null.
    UMenuItem* highlighted = nullptr;
    // Whether the entries' enabled states are asked of their targets first (UMenu::canSelect).
    bool refreshStates = true;
    // The rows of a menu (its own, or a submenu's); null: `UMenuPopupView::rowsOf`.
    std::vector<MenuPopupRow> (*rows)(UMenu* menu) = nullptr;
    // Receives -1 or 1 when Left or Right ended the popup outside a submenu, else 0.
    int32* step = nullptr;
};

// Shows menu with its top left at a screen point until a choice or a cancel; the chosen entry
// (through the submenus it led to) with a reference for the caller, or null. Performs nothing.
UMenuItem* trackMenuPopup(UMenu* menu, const UPoint& screen, const MenuPopupOptions& options);

// The popup of the in-window menu bar's buttons (UCustomMenuBar::MenuPopup): tracks menu at a
// screen point with the entries' states as they are; the chosen entry with a reference for the
// caller, or null (step: -1 or 1 after Left or Right).
UMenuItem* runMenuPopup(UMenu* menu, const UPoint& screen, UView* owner, int32* step);
