// `PLUXFXEditorFactory`: the window factory of the plug-in editor windows ("PLUXFXEditor"). It
// tells the windows whose content is controlled by a plug-in controller device, stores which
// device a window shows ("PlugId": the device's path below the lookup root), whether it is a panel
// ("userState" 2, else 1) and whether it shows the generic editor ("GenericEditor"), then the
// window's own attributes; restoring a layout finds the device again ("plugNodeID" before
// "PlugId"), sets its editor switch and reopens the window in the stored state.
//
// The lookup root is the studio's device tree unless the owner names another. One instance is
// made at start-up (which also installs the editor windows and files "Plug-ins Always on Top").
// Main thread only.
#pragma once

#include "sequencer/ui/window/application/uwindowfactory.h"

class FNode;
class PluxCtrlEffect;

class PLUXFXEditorFactory : public UWindowFactory {
public:
    FOBJECT_TYPE(PLUXFXEditorFactory, UWindowFactory)

    static constexpr const char8* kFactoryID = "PLUXFXEditor";
    static constexpr const char8* kPlugIdKey = "PlugId";
    static constexpr const char8* kPlugNodeIdKey = "plugNodeID";
    static constexpr const char8* kUserStateKey = "userState";
    static constexpr const char8* kGenericEditorKey = "GenericEditor";
    // The start-up procedure and the preference it files.
    static constexpr const char8* kProcedureName = "PluxCtrlEffect";
    static constexpr const char8* kPreferenceSection = "PluxCtrlEffect";
    static constexpr const char8* kAlwaysOnTopKey = "Plug-ins Always on Top";

    // Registers itself with the window manager; root (not owned) is where devices are looked up,
    // null for the studio's device tree.
    explicit PLUXFXEditorFactory(FNode* root = nullptr);

    const char8* getFactoryID() override { return kFactoryID; }
    bool isFactoryOf(UWindow* window) override;
    bool isDisposable(UWindow* window, FObject* context) override;
    // Reopens the stored device's editor window; null when the device is gone.
    UWindow* openWindow(FAttributes& state, FObject* context) override;
    bool storeWindowState(UWindow* window, FAttributes& state, FObject* context) override;

    // Files "Plug-ins Always on Top" with the installed preference manager (once).
    static bool registerPreference();

private:
    FNode* lookupRoot();
    FNode* root;
};
