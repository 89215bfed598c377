// `UHostPlugViewObsolete`: one of the program's own views presented through the first-generation
// editor interface, as `UHostPlugView` does for the current one: attached into a foreign native
// parent it shows the view in a `UChildWindow`; handed to `UPlugViewObsolete::create` it gives
// the view back. Both first-generation ids answer the same interface part.
//
// It holds a reference to the view and to the host's frame. Made by the skin view factory; main
// thread only.
#pragma once

#include "sequencer/win/plugview/hostedview.h"

#include "sequencer/win/plugview/ipluginviewold.h"

class UChildWindow;
class UKeyCode;
class UView;

class UHostPlugViewObsolete : public IPluginEditorViewOld2, public CmObject {
public:
    FOBJECT_TYPE(UHostPlugViewObsolete, CmObject)

    // Adds a reference to view.
    explicit UHostPlugViewObsolete(UView* view);
    UHostPlugViewObsolete(const UHostPlugViewObsolete&) = delete;
    UHostPlugViewObsolete& operator=(const UHostPlugViewObsolete&) = delete;

    CmObject* clone() const override { return nullptr; }

    // The object behind an interface pointer when it is a `UHostPlugViewObsolete`; no reference.
    static UHostPlugViewObsolete* fromUnknown(FUnknown* unknown);

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return CmObject::addRef(); }
    uint32 release() override { return CmObject::release(); }

    // kResultFailed when attached already or without a view.
    tresult attached(void* parent) override;
    tresult removed() override;
    tresult idle() override { return kResultOk; }
    tresult onWheel(float) override { return kResultOk; }
    // The character byte is read in the program's code page.
    tresult onKeyDown(char8 key, int16 keyCode, int16 modifiers) override;
    tresult onSize(ViewRect* newSize) override;
    tresult onFocus(bool state) override;
    tresult getSize(ViewRect* size) override;
    tresult setFrame(IPluginEditorFrameOld* frame) override;
    tresult onKeyUp(char8 key, int16 keyCode, int16 modifiers) override;

    // The key record of a first-generation key: the byte is a character of the program's code
    // page.
    static UKeyCode keyFromByte(char8 key, int16 keyCode, int16 modifiers);

    // The presented view leaves the host; the caller gets its reference (null when none).
    UView* takeView();
    UView* getView() const { return hosted.view(); }
    UChildWindow* getChildWindow() const { return hosted.window(); }
    IPluginEditorFrameOld* getFrame() const { return frame; }

private:
    ~UHostPlugViewObsolete() override;

    HostedView hosted;
    IPluginEditorFrameOld* frame = nullptr;
};
