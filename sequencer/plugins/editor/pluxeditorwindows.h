// `PluxEditorWindows`: the window side of the plug-in controller devices' editor windows. It
// builds a device's window view (`PlugTopBaseView`: the "PLUXFxHeader" strip over the plug-in's
// own editor, which sits in a `UPlugView` native child window, or over the generic editor made
// from the device's unit-tree values), opens it as a separate top-level window titled after the
// device, closes it, and answers the device's questions about its place. It is the opener
// `PDeviceNode::openEditor` hands views to, and the `PluxCtrlEffect::IEditorWindows` the devices
// open their windows through; `install` makes it both.
//
// "Plug-ins Always on Top" (`setAlwaysOnTop`) opens a window whose state is the saved one as a
// panel that stays above the others (the window manager's above state).
//
// Main thread only.
#pragma once

#include "sequencer/mixer/devices/pdevicenode.h"
#include "sequencer/plugins/device/pluxctrleffect.h"

class IPluxPlugView;
class PlugTopBaseView;
class UBaseView;
class UView;
class UWindow;

class PluxEditorWindows : public PluxCtrlEffect::IEditorWindows, public PDeviceNode::EditorOpener {
public:
    // Window styles of the two editors, and the size of an editor that gives none.
    static constexpr uint32 kOwnEditorStyle = 0x21F8;
    static constexpr uint32 kGenericEditorStyle = 0x31F8;
    static constexpr int32 kEmptyEditorWidth = 500;
    static constexpr int32 kEmptyEditorHeight = 10;
    // The thin bar that stands for the header, its template and the attribute that marks the
    // generic editor.
    static constexpr int32 kThinHeaderHeight = 8;
    static constexpr const char8* kThinHeaderTemplate = "PLUXFxNoHeader";
    static constexpr const char8* kGenericAttribute = "Generic";
    // The skin's bitmap behind the header strip (when it has one), drawn in bitmap mode 2.
    static constexpr const char8* kHeaderBackgroundBitmap = "PLUXHeaderBackground";
    static constexpr int16 kHeaderBackgroundDrawMode = 2;
    // The strip holding the header and the background, named for lookups.
    static constexpr const char16* kHeaderStripName = u"PLUXHeaderStrip";
    // The generic editor: its least width, the rows, the scroll step, the least and the largest
    // first height.
    static constexpr int32 kGenericMinWidth = 170;
    static constexpr int32 kGenericRowHeight = 26;
    static constexpr int32 kGenericScrollStep = 30;
    static constexpr int32 kGenericMinHeight = 55;
    static constexpr int32 kGenericMaxFirstHeight = 400;

    // The one instance the program installs; made on first use.
    static PluxEditorWindows& instance();
    // Installs (or, with false, removes) the instance as the devices' window side and as the
    // device nodes' editor opener.
    static void install(bool on);

    // "Plug-ins Always on Top", program-wide.
    static void setAlwaysOnTop(bool on);
    static bool isAlwaysOnTop();

    // PluxCtrlEffect::IEditorWindows
    FObject* openEditorWindow(PluxCtrlEffect* device, const String& title, int32 kind, int32 userState,
                              bool show) override;
    void closeEditorWindow(PluxCtrlEffect* device, FObject* window) override;
    void setEditorWindowTitle(FObject* window, const String& title) override;
    void getEditorWindowPlace(FObject* window, int32& x, int32& y, int32& state) override;
    void moveEditorWindow(FObject* window, int32 x, int32 y) override;
    // The editor of the window's PlugTopBaseView, unless it is the generic editor.
    bool getPluginEditorFrame(FObject* window, int32& left, int32& top, int32& right, int32& bottom) override;
    // Asks the desktop's automation part for the value under the mouse.
    bool findValueTagAtMouse(int32& tag) override;
    // 64 and 1000: the "embeddedEditor" view; 128: the "embeddedEditor2" view; others the window
    // view of createEditorView.
    FObject* createEditorViewOfKind(PluxCtrlEffect* device, int32 kind) override;
    // "editor" and "embeddedEditor": the plug-in's own view in its native child window;
    // "embeddedEditor2": a base view holding that. Null without a view of the plug-in.
    UView* createNamedView(PluxCtrlEffect* device, const char8* name) override;
    bool fillWindowMenu(PluxCtrlEffect* device, UMenu* menu) override;

    // PDeviceNode::EditorOpener: a window is itself; a view in a window its window; a view
    // elsewhere null; a free base view opens in a new window at (100, 100) titled after it.
    FObject* openEditorWindow(PDeviceNode* node, FObject* view, bool show) override;

    // The device's window view for a window kind (PluxCtrlEffect::EditorKind bits), the caller's
    // reference; null without any editor. "edit" follows. The busy cursor shows while it is built
    // and the application is active.
    PlugTopBaseView* createEditorView(PluxCtrlEffect* device, int32 kind);
    // The generic editor of the device's values (a base view that can resize, "Generic" 1), the
    // caller's reference.
    UBaseView* createGenericEditorView(PluxCtrlEffect* device);
    // In a window's content, the first `PlugTopBaseView`'s editor; null without one.
    // The view that hosts a plug-in's editor view, owning the caller's reference (released when
    // none can host it): the first-generation host view when the editor answers that protocol,
    // else the current one.
    static UView* wrapPlugView(IPluxPlugView* plugView);
    static UView* findPlugView(UWindow* window);
    // The device whose editor the window shows; null for another window.
    static PluxCtrlEffect* deviceOfWindow(UWindow* window);
};
