// The native control wrappers as the window procedure meets them: `MsControl`, the object kept
// in the user data of a native control window, and `MsTextEdit`, that of a native text field.
// Only their type tests and the calls the window procedure makes exist so far: a click
// (`onCommand`) and a scroll code (`onScroll`) for controls, and the colours of a text field.
//
// UI thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/win/window/mstextedit.h"

class MsControl : public CmObject {
public:
    FOBJECT_TYPE(MsControl, CmObject)

    // A click on the control (a command notification 0).
    virtual void onCommand() {}
    // A scroll code of a scroll-bar control; nothing for other controls.
    virtual void onScroll(int32 code) { (void)code; }

    // The control kept in a native window's user data, or null when it holds no `MsControl`.
    static MsControl* fromUserData(int64 userData);
    // From any interface pointer: its object, then the type test; null otherwise.
    static MsControl* cast(FUnknown* unknown);
};
