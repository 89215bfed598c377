// `CPluginView`: the base from which the editors of built-in components and of plug-ins make
// their editor view, so that they can be handed out wherever a plug-in editor is expected.
//
// It keeps the view's rectangle, the parent window while attached and the host's frame (without
// a reference). The base attaches to a parent of any platform type, is not resizable and handles
// no input: key, wheel and focus calls answer 1 so that the host handles them. Reference counted
// through the plug-in object base, so that plug-in modules build it too; main thread only.
#pragma once

#include "sequencer/plugins/sdk/pluxobject.h"

class CPluginView : public Plux::FObject, public IPluxPlugView {
public:
    PLUX_OBJECT_TYPE("CPluginView", Plux::FObject)

    explicit CPluginView(const ViewRect* rect = nullptr);

    tresult queryInterface(const TUID& iid, void** obj) override;
    PLUX_REFCOUNT

    // attached: keeps the parent whatever its type and calls parentAttached. removed: clears the parent and
    // calls parentRemoved.
    IPLUX_PLUG_VIEW_OPS(FDECLARE_OVERRIDE)

    virtual void parentAttached() {}
    virtual void parentRemoved() {}

    const ViewRect& getRect() const { return rect; }
    void* getParent() const { return parent; }
    IPluxPlugFrame* getFrame() const { return frame; }

protected:
    ViewRect rect{0, 0, 0, 0};
    void* parent = nullptr;
    IPluxPlugFrame* frame = nullptr;
};

namespace Plux {
class EditController;
}

// `ControllerEditorView`: an editor view of a controller written on the plug-in base classes. It
// holds a reference to its controller and tells it when the view is attached to a parent, removed
// from it and destroyed. Its class name stays "CPluginView".
class ControllerEditorView : public CPluginView {
public:
    ControllerEditorView(Plux::EditController* controller, const ViewRect* rect = nullptr);
    ~ControllerEditorView() override;

    // The controller's editorAttached and editorRemoved with this view.
    void parentAttached() override;
    void parentRemoved() override;

    Plux::EditController* getController() const { return controller; }

protected:
    Plux::EditController* controller;
};
