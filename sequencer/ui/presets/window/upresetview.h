// `UPresetView`: a ready-made framed view titled "Presets" with a preset option menu and the
// buttons "Store" and "Remove", laid out in one row (horizontal) or stacked (vertical) from the
// dialog scheme's metrics (0 margin and gap, 1 button height, 3 menu height). Made on an object
// (a new object-form preset list value over the pool list of that name) or on a value.
//
// Owned like every view; the option menu holds the value. Main thread only.
#pragma once

#include "sequencer/ui/views/uview.h"

class CmObject;
class UPresetListValue;
class UPresetOptionMenu;

class UPresetView : public UView {
public:
    CMOBJECT_CLASS(UPresetView, UView)

    // The buttons' tags.
    enum ButtonTag : int32 { kStoreTag = 1000, kRemoveTag = 1001 };
    // The frame's style and the option menu's style.
    static constexpr int32 kFrameStyle = 3;
    static constexpr uint32 kMenuStyle = 32;

    UPresetView();
    // A new object-form value on object over the pool list listName (kind 0), mode 0.
    UPresetView(const UPoint& origin, CmObject* object, const char16* listName, bool horizontal);
    // On value (the view adds a reference while it builds).
    UPresetView(const UPoint& origin, UPresetListValue* value, bool horizontal);
    // A view of the same layout on the same value, with buttons of its own.
    UPresetView(const UPresetView& other);
    ~UPresetView() override;

    CmObject* clone() const override { return new UPresetView(*this); }

    // Horizontal: 4 x margin + 248; vertical: 100.
    static int32 getPreferredWidth(bool horizontal);
    // Horizontal: margin + button height + 20; vertical: margin + 2 x button height + menu
    // height + 34.
    static int32 getPreferredHeight(bool horizontal);

    // The buttons: "Store" stores a preset, "Remove" removes the current one.
    void notify(CmObject* sender, int32 message) override;

    UPresetOptionMenu* getOptionMenu() const { return optionMenu; }

private:
    void build(UPresetListValue* value, bool inRow);
    UPresetListValue* getPresetValue() const;

    UPresetOptionMenu* optionMenu = nullptr; // owned by the view tree
    UValue* storeValue = nullptr;
    UValue* removeValue = nullptr;
    bool horizontal = true;
};
