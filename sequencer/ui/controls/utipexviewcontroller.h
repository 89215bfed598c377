// `UTipExViewController`: the controller of one shown extended tip. It offers the tip's texts
// to the tip view's template as the values "title", "brief", "link" (a button whose press opens
// the tip's link) and "expand", and answers the template's conditions "hasTitle", "hasBrief",
// "hasLink" and "hasExansionBox" (spelled so in skins).
//
// `openTipExView` builds the template "TipExView" (the skin's, else the built-in one, kept in a
// private skin manager made on first use) and opens it in a popup window. Main thread.
#pragma once

#include "sequencer/ui/values/controllers/uvaluecontainer.h"

class UPopupWindow;
class UTipExItem;
class UView;

class UTipExViewController : public UValueContainer {
public:
    CMOBJECT_CLASS(UTipExViewController, UValueContainer)

    enum Flags : int32 { kHasTitle = 1, kHasBrief = 2, kHasLink = 4, kHasExpansionBox = 8 };
    enum Tags : int32 { kTitleTag = 0, kLinkTag = 100, kExpandTag = 101 };
    static constexpr const char8* kTemplateName = "TipExView";

    // The view names the command whose key binding a "keyCode" tip adds to its title.
    UTipExViewController(UView* view, UTipExItem* tip);
    UTipExViewController(const UTipExViewController&) = delete;
    UTipExViewController& operator=(const UTipExViewController&) = delete;
    ~UTipExViewController() override;
    CmObject* clone() const override { return nullptr; }

    bool checkCondition(const char8* name) override;
    void notify(CmObject* sender, int32 message) override;

    int32 getFlags() const { return flags; }
    UTipExItem* getTip() const { return tip; }

    // The description text of the three built-in tip templates.
    static const char8* getBuiltInDescription();

private:
    UTipExItem* tip;
    int32 flags = 0;
};

// Builds the tip view for the view and its tip and opens it in a popup window (not activated);
// null when nothing could be built.
UPopupWindow* openTipExView(UView* view, UTipExItem* tip);
