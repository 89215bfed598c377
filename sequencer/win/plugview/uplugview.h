// `UPlugView`: the view that hosts a plug-in's editor (`IPluxPlugView`) inside a UI window.
// While it is part of a window it owns a native child window (its `PlugViewWrapperView`) into
// which the plug-in draws, keeps that window on the view's rectangle, forwards keys, the wheel
// and focus to the plug-in, and answers the plug-in's resize requests as its
// `IPluxPlugFrame`.
//
// `create` is how the plug-in host makes the view for an editor; an editor that is one of the
// program's own views (a `UHostPlugView`) comes back as that view, embedded without a native
// window. Every call into the plug-in is guarded: an exception thrown by it counts as a failed
// call, and an alert names the plug-in when the host gave the view its instance.
//
// The view holds one reference to the plug-in view. Main thread only.
#pragma once

#include "sequencer/foundation/modules/ipluginview.h"
#include "sequencer/ui/views/uview.h"

class IPlugInInstance;
class IViewWrapper;
class PlugViewWrapperView;

class UPlugView : public UView, public IPluxPlugFrame {
public:
    FOBJECT_TYPE(UPlugView, UView)

    // Takes over the caller's reference to view.
    UPlugView(const URect& rect, const char16* name, IPluxPlugView* view);
    // Keeps the rectangle, name, resize switch and plug-in instance, with a reference of its own
    // to the plug-in view; the copy has no native window.
    UPlugView(const UPlugView& other);
    ~UPlugView() override;

    CmObject* clone() const override { return new UPlugView(*this); }

    // The view that shows view in a window, owning the caller's reference; null (the caller keeps
    // it) when the editor cannot attach to our native windows. A view that can resize carries
    // the integer attribute kCanResize = 1.
    static UView* create(IPluxPlugView* view);
    static constexpr const char8* kCanResize = "CanResize";

    // Answers the frame id with the frame part, others as UView.
    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return UView::addRef(); }
    uint32 release() override { return UView::release(); }

    // From the plug-in: resizes the view (unless it follows its parent's edges) and grows or
    // shrinks its window by the same amount. kResultFalse for another view, a null size or
    // while resizing is off.
    tresult resizeView(IPluxPlugView* view, ViewRect* newSize) override;

    // "Wheel" with the float "Distance".
    int32 handleMessage(FMessage* message) override;
    bool onKeyDown(const UKeyCode& key) override;
    bool onKeyUp(const UKeyCode& key) override;
    void onFocusGained() override;
    void onFocusLost() override;
    bool moved() override;
    bool resized(const URect& oldClient) override;
    bool constrainSize(URect& client) override;
    void attached(UView* parent) override;
    void removed(UView* parent) override;
    // Asks the controllers of the ancestors for the plug-in's parameter at where.
    bool getPlugValue(const UPoint& where, bool check, UValue*& value, String& name) override;

    // Off for editors embedded in another view: resize requests are refused and size proposals
    // accepted unchanged.
    void setResizeEnabled(bool state) { resizeEnabled = state; }
    bool isResizeEnabled() const { return resizeEnabled; }
    // Not reference counted.
    void setPlugInstance(IPlugInInstance* instance) { plugInstance = instance; }
    IPlugInInstance* getPlugInstance() const { return plugInstance; }
    IPluxPlugView* getPlugView() const { return plugView; }
    IViewWrapper* getWrapper() const;
    // Whether the plug-in is attached to the native window now.
    bool isPlugInAttached() const { return plugAttached; }

    // The wrapper's part: attaching the plug-in to its window, and its window messages.
    void attachPlugIn(void* parent, const char8* type);
    void wrapperSized(int32 width, int32 height);
    void wrapperPressed();

    // The alert text after a plug-in fault, before the plug-in's name.
    static const char16* kExceptionText;

private:
    // Runs a call into the plug-in; an exception answers kResultFailed and shows the alert.
    template <typename Call> tresult guarded(Call&& call);
    void showExceptionAlert();
    void placeWrapper();
    bool canPlugInResize();
    // The plug-in's part of leaving the window: its removal, its frame cleared, the wrapper
    // window gone.
    void detachPlugIn();

    IPluxPlugView* plugView = nullptr;
    bool resizeEnabled = true;
    PlugViewWrapperView* wrapper = nullptr;
    IPlugInInstance* plugInstance = nullptr;
    bool plugAttached = false;
    // Whether the plug-in was asked to attach since the view was last removed.
    bool plugAsked = false;
};
