// `UPresetOptionMenu`: the option menu of a preset list value. A press pops up the value's preset
// menu (sub-lists as sub-menus) when the list has sub-lists, else the plain option menu of the
// value's positions (the none text, the presets and the hooks' actions). Alt and a press inside
// the menu on a user preset rename it in place: a text edit over the menu holding the preset's
// name; when the edit ends its text is the preset's new name.
//
// Over any other value it is a plain option menu. Owned like every view. Main thread only.
#pragma once

#include "sequencer/ui/window/popups/uoptionmenu.h"

class UPresetListValue;
class UTextEdit;

class UPresetOptionMenu : public UOptionMenu {
public:
    CMOBJECT_CLASS(UPresetOptionMenu, UOptionMenu)

    UPresetOptionMenu();
    // An option menu on value with an empty title.
    UPresetOptionMenu(const URect& size, uint32 style, UValue* value);
    // Copies the option menu; the copy is not renaming.
    UPresetOptionMenu(const UPresetOptionMenu& other);
    ~UPresetOptionMenu() override;

    CmObject* clone() const override { return new UPresetOptionMenu(*this); }

    // Never: the menu shows the chosen preset only. The name a skin element gives it names the
    // view (templates and view maps find it by it) and is no title to draw.
    bool hasCaption() const override { return false; }
    bool onMouseDown(const UPoint& where) override;
    // The end of renaming in place; other notifications as the option menu.
    void notify(CmObject* sender, int32 message) override;

    // The value as a preset list value, or null.
    UPresetListValue* getPresetValue() const;
    // The in-place edit while renaming, else null.
    UTextEdit* getRenameEdit() const { return renameEdit; }
    // Starts renaming in place when the current preset is a user preset; false otherwise.
    bool beginRename();

private:
    void endRename();

    UTextEdit* renameEdit = nullptr;
};
