// `UPlugViewObsolete`: the view that hosts a first-generation plug-in editor
// (`IPluginEditorViewOld`) inside a UI window. The plug-in draws into a native child window of
// class "UPlugViewWindowClassOld" that the view owns while it is part of a window, gets one idle
// call per idle step of the UI, and resizes its host window itself through the view's
// `IPluginEditorFrameOld`.
//
// The focus, size, frame and key-up calls exist only in the extension `IPluginEditorViewOld2`,
// which is asked for each time it is needed; a plug-in without it still attaches and gets idle
// and key-down calls. Calls into the plug-in are not guarded here: a fault of a plug-in ends in
// the event loop's fault report. The view holds one reference to the plug-in view. Main thread
// only.
#pragma once

#include "sequencer/ui/views/uview.h"
#include "sequencer/win/plat/plattypes.h"
#include "sequencer/win/plugview/ipluginviewold.h"

class UPlugViewObsolete : public UView, public IPluginEditorFrameOld {
public:
    FOBJECT_TYPE(UPlugViewObsolete, UView)

    static constexpr const char8* kClassName = "UPlugViewWindowClassOld";

    // Takes over the caller's reference to view.
    UPlugViewObsolete(const URect& rect, const char16* name, IPluginEditorViewOld* view);
    // A reference of its own to the plug-in view; the copy has no native window.
    UPlugViewObsolete(const UPlugViewObsolete& other);
    ~UPlugViewObsolete() override;

    CmObject* clone() const override { return new UPlugViewObsolete(*this); }

    // The view that shows view, owning the caller's reference; a `UHostPlugViewObsolete` gives
    // back the program view it presents. Null only for a null view.
    static UView* create(IPluginEditorViewOld* view);

    // Answers the frame id with the frame part, others as UView.
    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return UView::addRef(); }
    uint32 release() override { return UView::release(); }

    // From the plug-in: the view takes the new size, then its window grows or shrinks by the
    // same amount. kResultFalse for another view, a null size or while a resize runs.
    tresult resizeView(IPluginEditorViewOld* view, ViewRect* newSize) override;

    // "Idle" gives the plug-in its idle call; "Wheel" with the float "Distance".
    int32 handleMessage(FMessage* message) override;
    bool onKeyDown(const UKeyCode& key) override;
    bool onKeyUp(const UKeyCode& key) override;
    void onFocusGained() override;
    void onFocusLost() override;
    bool resized(const URect& oldClient) override;
    // Ignored (true) while the plug-in's own resize runs.
    bool setSize(const URect& frame, bool invalidate) override;
    void attached(UView* parent) override;
    void removed(UView* parent) override;

    IPluginEditorViewOld* getPlugView() const { return plugView; }
    void* getNativeWindow() const { return hwnd; }
    bool isResizing() const { return resizing; }

    // The child window's messages: its new client size (a resize by the plug-in), a press
    // inside the plug-in.
    void childSized(int32 width, int32 height);
    void childPressed();

    static int64 windowProc(plat::HWnd hwnd, uint32 message, uint64 wParam, int64 lParam);
    static bool registerWindowClass();
    static bool unregisterWindowClass();

private:
    // The extension with a reference for the caller, or null.
    IPluginEditorViewOld2* queryExtension() const;
    void placeWindow();
    // The plug-in's part of leaving the window: off the idle list, its removal, its frame
    // cleared, the child window gone.
    void detachPlugIn();

    IPluginEditorViewOld* plugView = nullptr;
    void* hwnd = nullptr;
    bool resizing = false;
};
