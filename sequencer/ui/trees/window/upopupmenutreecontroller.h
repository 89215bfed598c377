// `UPopupMenuTreeController`: the controller of the menu tree selector, the popup that shows a
// menu with all its sub-menus as a searchable tree (a search field on top, a tree view below).
// It owns the menu tree informer and the values the selector's template binds to: typing into
// "filter" filters the tree, the buttons reset the search, expand or collapse everything, close
// the popup or choose the selected leaf. It makes the template's view named "tree" itself.
//
// `runMenuTreeSelector` builds the selector from the skin's "MenuTreeSelector" template (a
// built-in one when the skin has none), places it at a screen point and runs it modally; the
// answer is the chosen leaf or none. Option menus whose style asks for a tree use it. Main
// thread only.
#pragma once

#include "sequencer/ui/values/controllers/uvaluecontainer.h"

class UMenu;
class UMenuItem;
class UMenuTreeInformer;
class UPoint;
class URect;
class UView;
class UWindow;

class UPopupMenuTreeController : public UValueContainer {
public:
    CMOBJECT_CLASS(UPopupMenuTreeController, UValueContainer)

    // The values' tags; their names follow.
    enum Tag : int32 {
        kFilterTag = 100,
        kResetFilterTag = 101,
        kExpandAllTag = 102,
        kCollapseAllTag = 103,
        kCloseWindowTag = 104,
        kChooseSelectedTag = 105,
    };
    static constexpr const char8* kFilterName = "filter";
    static constexpr const char8* kResetFilterName = "resetFilter";
    static constexpr const char8* kExpandAllName = "expandAll";
    static constexpr const char8* kCollapseAllName = "collapseAll";
    static constexpr const char8* kCloseWindowName = "closeWindow";
    static constexpr const char8* kChooseSelectedName = "chooseSelected";
    // The template of the selector and the name of its tree view.
    static constexpr const char8* kTemplateName = "MenuTreeSelector";
    static constexpr const char8* kTreeViewName = "tree";
    // The tree view: the root not shown, scroll style and bar width.
    static constexpr uint64 kTreeScrollStyle = 0x802;
    static constexpr int32 kTreeBarWidth = 16;
    // Added to the preferred height; the popup's bottom stands this far above the point when it
    // opens above it.
    static constexpr int32 kPreferredHeightAllowance = 20;
    static constexpr int32 kAbovePointGap = 18;
    // Below the point the popup takes at least this share of the monitor height, else it opens
    // above.
    static constexpr int32 kMinBelowPercent = 30;

    UPopupMenuTreeController();
    // The values and an informer for menu (which gets the "chooseSelected" value).
    explicit UPopupMenuTreeController(UMenu* menu);
    UPopupMenuTreeController(const UPopupMenuTreeController&) = delete;
    UPopupMenuTreeController& operator=(const UPopupMenuTreeController&) = delete;
    ~UPopupMenuTreeController() override;

    CmObject* clone() const override { return nullptr; }

    UMenuTreeInformer* getInformer() const { return informer; }

    // "tree": a tree view over the informer in the element's size; nothing for other names.
    UView* createView(const char8* name, UIViewElement* element) override;
    // The values' effects (see the tags).
    void notify(CmObject* sender, int32 message) override;

    // The height the tree needs with every entry expanded, plus the template around the tree
    // view, plus kPreferredHeightAllowance; without a tree view the template view's client
    // height.
    int32 getPreferredHeight(UView* templateView);

    // The template view of the selector for controller: the current skin's template, else the
    // built-in one (made once, kept for the program's life). The caller gets the reference.
    static UView* createSelectorView(UPopupMenuTreeController* controller);
    // The popup's frame in screen coordinates for a template of that width and preferred
    // height at point inside the monitor area (see runMenuTreeSelector).
    static URect placePopup(const URect& monitor, const UPoint& point, int32 width, int32 preferredHeight);

private:
    UMenuTreeInformer* informer = nullptr;
};

// Runs the menu tree selector for menu at point (screen coordinates) over ownerWindow's monitor;
// chooser (an `IMenuTreeChooser`, may be none) must agree to a choice. The chosen leaf, or none
// (also when the menu refuses to be shown).
UMenuItem* runMenuTreeSelector(UMenu* menu, UWindow* ownerWindow, CmObject* chooser, const UPoint& point);
