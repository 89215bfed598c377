// `UCustomView` (skin element "customview"): shows the items of a `UCustomViewSettings` in a row
// or a column (or one variant instead), restores the stored setup the first time it is attached
// to a window and stores it every time it is removed, and offers the "Customize View" menu on a
// right click (or, with "extended" settings, as a submenu of the general context menu). Sizable
// items get a size handle at their trailing edge (`addSizeHandle`); dragging it resizes the item
// and lays the row out again.
//
// Main thread only.
#pragma once

#include "sequencer/ui/views/urowcolumn.h"
#include "sequencer/ui/views/uview.h"

class IController;
class UCustomViewSettings;

class UCustomView : public UView {
public:
    CMOBJECT_CLASS(UCustomView, UView)

    // The message sent to the controller when the view leaves its window.
    static constexpr const char8* kCloseStateMessage = "Close State";
    // The answer to "ContextMenu" after adding the submenu.
    static constexpr int32 kContextMenuAdded = 2;

    // An empty view without settings (the class registry's form).
    UCustomView() : UCustomView(nullptr, nullptr, URect()) {}
    // Takes a reference on the settings, which show themselves in this view.
    UCustomView(UCustomViewSettings* settings, IController* controller, const URect& rect);
    UCustomView(const UCustomView& other);
    ~UCustomView() override;
    CmObject* clone() const override { return new UCustomView(*this); }

    int32 handleMessage(FMessage* message) override;
    bool onMouseDown(const UPoint& where) override;
    bool setSubViewSize(UView* subView, const URect& frame, bool invalidate) override;
    void removed(UView* parent) override;
    void attached(UView* parent) override;

    UCustomViewSettings* getSettings() const { return settings; }
    URowColumnLayout& getLayout() { return layoutRecord; }
    // Whether the stored setup is still to be restored (first attachment).
    bool isSetupPending() const { return setupPending; }

    // Gives a sizable item's view its size handle and the hover pad that shows it.
    static void addSizeHandle(UView* view, bool vertical);

private:
    URowColumnLayout layoutRecord;
    UCustomViewSettings* settings;
    bool setupPending = true;
};
