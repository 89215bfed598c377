// `UHostPlugView`: one of the program's own views (a skin view) presented as a plug-in editor
// view, so that the editors of built-in processors can be handed out wherever a plug-in editor
// is expected. Attached into a foreign native parent it shows the view in a `UChildWindow`;
// handed to `UPlugView::create` it gives the view back to be embedded directly.
//
// It holds a reference to the view and to the host's frame. Made by the skin view factory;
// main thread only.
#pragma once

#include "sequencer/win/plugview/hostedview.h"

#include "sequencer/foundation/modules/ipluginview.h"

class UChildWindow;
class UView;

class UHostPlugView : public CmObject, public IPluxPlugView {
public:
    FOBJECT_TYPE(UHostPlugView, CmObject)

    // Adds a reference to view.
    explicit UHostPlugView(UView* view);
    UHostPlugView(const UHostPlugView&) = delete;
    UHostPlugView& operator=(const UHostPlugView&) = delete;

    // A presented view belongs to one editor at a time: never copied.
    CmObject* clone() const override { return nullptr; }

    // The object behind an interface pointer when it is a `UHostPlugView`; no reference added.
    static UHostPlugView* fromUnknown(FUnknown* unknown);

    // Answers the editor-view id with the editor part, others as FObject.
    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return CmObject::addRef(); }
    uint32 release() override { return CmObject::release(); }

    // attached: kResultFailed when attached already or without a view.
    IPLUX_PLUG_VIEW_OPS(FDECLARE_OVERRIDE)

    // Asks the host's frame to resize this editor; kResultFalse without a frame.
    virtual tresult requestResize(ViewRect* newSize);

    // The presented view leaves the host; the caller gets its reference (null when none).
    UView* takeView();
    UView* getView() const { return hosted.view(); }
    UChildWindow* getChildWindow() const { return hosted.window(); }
    IPluxPlugFrame* getFrame() const { return frame; }
    // Set by the skin view factory for a template that can be resized.
    void setResizable(bool state) { resizable = state; }
    bool isResizable() const { return resizable; }

private:
    ~UHostPlugView() override;

    HostedView hosted;
    IPluxPlugFrame* frame = nullptr;
    bool resizable = false;
};
