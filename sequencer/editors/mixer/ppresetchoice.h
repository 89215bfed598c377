// `PPresetChoice`: the small field that shows a device node's current preset (the name its
// `PPresetChoiceValue` gives) and opens the choice of another: a plain menu of the presets, or,
// for larger preset trees, the popup preset browser (a filter field over a tree of banks and
// presets, answered by a `PPresetChoiceInformer`).
//
// Binding: the preset target is the target's parameter node (a slot's plug-in controller) when
// it has one, else the target; its preset choice value is shown (the informer is then made anew on next use);
// without one the field keeps a string value. Binding runs at construction and each time the plain menu
// opens.
//
// A click outside the frame goes to the value box. A disabled preset choice swallows it;
// a bank that renames presets lets an Alt-click edit the name instead. Otherwise the field
// opens: with sub-banks or more than kMenuLimit presets the browser, else a
// menu at the field's bottom-left corner, the current preset checked.
//
// The browser is a popup window owned by the field's window, kBrowserWidth wide, placed under the
// field (or above it when little room is left below, see browserFrame), built from the skin's
// "PopupPresetBrowser" template (a built-in one when the skin has none) with this field's
// sub-view source: "tree" makes the tree view over the informer, "filter" is the text the
// informer filters by. The field is the informer's browser host: it selects and reveals entries
// in the tree, focuses it and closes the popup.
//
// Main thread only.
#pragma once

#include "sequencer/mixer/slots/ppresetinformers.h"
#include "sequencer/ui/views/uvaluebox.h"

class IController;
class PPresetChoiceValue;
class UPoint;
class UWindow;

class PPresetChoice : public UValueBox, public PPresetChoiceInformer::Host {
public:
    CMOBJECT_CLASS(PPresetChoice, UValueBox)

    static constexpr const char8* kTemplateName = "PopupPresetBrowser";
    static constexpr const char8* kTreeViewName = "tree";
    static constexpr const char8* kFilterName = "filter";
    static constexpr int32 kBrowserWidth = 230;
    // Up to this many presets (and no sub-banks) open the plain menu.
    static constexpr int32 kMenuLimit = 30;
    // The browser's bottom stands this far above the field when it opens above it.
    static constexpr int32 kAboveGap = 18;
    static constexpr uint32 kBrowserStyle = 1024;
    static constexpr uint64 kTreeScrollStyle = 0x802;
    static constexpr int32 kTreeBarWidth = 16;

    PPresetChoice();
    // target: a device node or a channel slot (held with a reference); the value is bound at once.
    PPresetChoice(const URect& frame, uint32 style, CmObject* target);
    PPresetChoice(const PPresetChoice&) = delete;
    PPresetChoice& operator=(const PPresetChoice&) = delete;
    ~PPresetChoice() override;

    CmObject* clone() const override { return nullptr; }

    // The target's editor object when it has one, else the target, as a device node (or null).
    PDeviceNode* getPresetTarget() const;
    void bindValue();
    // The informer of the browser, made on first use (null without a preset target).
    PPresetChoiceInformer* getInformer();
    // Opens the menu or the browser (see above); false when nothing opened.
    bool openChoice();
    // Whether opening shows the browser for that bank (sub-banks, or more than kMenuLimit
    // presets) rather than the plain menu.
    static bool opensBrowser(PPresetBank* bank);
    // The browser window while it is open, else null.
    UWindow* getBrowser() const { return browser; }

    bool onMouseDown(const UPoint& where) override;
    void removed(UView* parent) override;

    // The browser's frame in screen coordinates for an anchor (the field's bottom-left corner) on
    // a screen of that height.
    static URect browserFrame(int32 screenHeight, const UPoint& anchor);

    // The browser host.
    void selectAndReveal(GTreeEntry* entry) override;
    void focusTrees() override;
    void closeBrowser() override;

    // The sub-view source the template asks ("tree", "filter").
    IController* getSubViewSource();

private:
    class SubViews;

    void openBrowser(const UPoint& anchor);
    bool openMenu(PPresetChoiceValue* value, const UPoint& anchor);
    void forgetBrowser();

    CmObject* target = nullptr;
    PPresetChoiceInformer* informer = nullptr;
    SubViews* subViews = nullptr;
    UView* treeView = nullptr;
    UWindow* browser = nullptr;
};
