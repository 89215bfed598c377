// The plug-in editor header's views of the controller device's own making.
//
// `CaskwellProgramEdit`: the program name field, a `UTextEdit` over the device's program name
// value ("caskProg") that shows the current program's name and follows every change of the value.
// A click opens no text entry (the field answers the press itself). It depends on the device and
// lets go of it when the device goes first: it then forgets the device and shows no value
// instead of a dangling one. A clone depends on the same device.
//
// `PluxEditorViews`: the maker `PluxCtrlInternalEffect` asks for that field, for the plug-in
// name label and for the context menus its plug-in's editor asks for; `PluxEditorWindows::install` installs
// them with the editor windows.
//
// Main thread only.
#pragma once

#include "sequencer/plugins/device/pluxctrlinternaleffect.h"
#include "sequencer/ui/views/utextedit.h"

class CaskwellProgramEdit : public UTextEdit {
public:
    CMOBJECT_CLASS(CaskwellProgramEdit, UTextEdit)

    CaskwellProgramEdit() = default;
    CaskwellProgramEdit(const URect& frame, uint32 style, UValue* value, const char16* title);
    CaskwellProgramEdit(const CaskwellProgramEdit& other);
    ~CaskwellProgramEdit() override;
    CmObject* clone() const override { return new CaskwellProgramEdit(*this); }

    // The device whose program name the field shows (not owned); the field depends on it.
    void setDevice(PDeviceNode* newDevice);
    PDeviceNode* getDevice() const { return device; }

    // Answers the press without opening a text entry.
    bool onMouseDown(const UPoint& where) override;
    // The device's destruction makes the field forget it and drop its value; other senders as
    // the text field does.
    void notify(CmObject* sender, int32 message) override;

private:
    PDeviceNode* device = nullptr;
};

class PluxEditorViews : public PluxCtrlInternalEffect::IEditorViews {
public:
    static PluxEditorViews& instance();

    // A plain view element (kind "view", exactly) named "programName": the program name field
    // with the element's size, the style bits of its "style" property, the justification of its
    // "just" and its title, over the device's "caskProg" value. An element named "name" that is
    // no control: a `ULabel` with the device's title and both option words 1 (left aligned,
    // fitting its width to the text). Null for any other element.
    UView* createHeaderView(PluxCtrlInternalEffect* device, const char8* name,
                            UIViewElement* element) override;
    // The window's first `UPlugView` showing view (searched depth first) gets a `PluxContextMenu`
    // for the device; "ContextMenu" with its host menu, the plug view and the window ("PLX3
    // ParamID" with the parameter, else "Global Wanted" 1) goes to the plug view's parent and on
    // up until one answers 1 or -1, with a separator between contributions that added entries.
    PluxContextMenu* createContextMenu(PluxCtrlInternalEffect* device, FObject* window, IPluxPlugView* view,
                                       const Plux::ParamID* paramId) override;
    // The first `UPlugView` below root (root included, depth first) showing view; null for none.
    static UView* findPlugViewShowing(UView* root, IPluxPlugView* view);
};
