// The first generation of the plug-in editor protocol: the editor's view interface
// `IPluginEditorViewOld` with its extension `IPluginEditorViewOld2`, and the host's frame
// interface `IPluginEditorFrameOld`. The view attaches to a bare native window, gets regular
// idle calls and resizes its host window itself; key characters are 8 bits wide. Results and the
// rectangle record are those of the current protocol (ipluginview.h). Main thread only.
#pragma once

#include "sequencer/foundation/modules/ipluginview.h"

class IPluginEditorFrameOld;

class IPluginEditorViewOld : public FUnknown {
public:
    // {AA3E50FF-B788-40EE-ADCD-48E8094CEDB7}
    static constexpr TUID iid = makeTUID(0xAA3E50FF, 0xB78840EE, 0xADCD48E8, 0x094CEDB7);

    virtual tresult attached(void* parent) = 0;
    virtual tresult removed() = 0;
    virtual tresult idle() = 0;
    virtual tresult onWheel(float distance) = 0;
    virtual tresult onKeyDown(char8 key, int16 keyCode, int16 modifiers) = 0;
    virtual tresult onSize(ViewRect* newSize) = 0;

protected:
    ~IPluginEditorViewOld() = default;
};

class IPluginEditorViewOld2 : public IPluginEditorViewOld {
public:
    // {69BB5DEC-ACA8-4AE3-AC55-72639397C636}
    static constexpr TUID iid = makeTUID(0x69BB5DEC, 0xACA84AE3, 0xAC557263, 0x9397C636);

    virtual tresult onFocus(bool state) = 0;
    virtual tresult getSize(ViewRect* size) = 0;
    virtual tresult setFrame(IPluginEditorFrameOld* frame) = 0;
    virtual tresult onKeyUp(char8 key, int16 keyCode, int16 modifiers) = 0;

protected:
    ~IPluginEditorViewOld2() = default;
};

class IPluginEditorFrameOld : public FUnknown {
public:
    // {5D47C04F-FEBF-47D8-B98D-A1569CA40721}
    static constexpr TUID iid = makeTUID(0x5D47C04F, 0xFEBF47D8, 0xB98DA156, 0x9CA40721);

    virtual tresult resizeView(IPluginEditorViewOld* view, ViewRect* newSize) = 0;

protected:
    ~IPluginEditorFrameOld() = default;
};
