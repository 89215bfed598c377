// `CPluginView`: the base from which the editors of built-in components make their editor view,
// so that they can be handed out wherever a plug-in editor is expected.
//
// It keeps the view's rectangle, the parent window while attached and the host's frame (without
// a reference). The base attaches to a parent of any platform type, is not resizable and handles
// no input: key, wheel and focus calls answer 1 so that the host handles them. Reference counted
// through `FObject`; main thread only.
#pragma once

#include "sequencer/foundation/modules/ipluginview.h"

class CPluginView : public FObject, public IPluginEditorView {
public:
    FOBJECT_TYPE(CPluginView, FObject)

    explicit CPluginView(const ViewRect* rect = nullptr);

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    // attached: keeps the parent whatever its type and calls parentAttached. removed: clears the parent and
    // calls parentRemoved.
    IPLUGIN_EDITOR_VIEW_OPS(FDECLARE_OVERRIDE)

    virtual void parentAttached() {}
    virtual void parentRemoved() {}

    const ViewRect& getRect() const { return rect; }
    void* getParent() const { return parent; }
    IPluginEditorFrame* getFrame() const { return frame; }

protected:
    ViewRect rect{0, 0, 0, 0};
    void* parent = nullptr;
    IPluginEditorFrame* frame = nullptr;
};
