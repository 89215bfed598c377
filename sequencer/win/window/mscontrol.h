// The native control wrappers as the window procedure meets them: `MsControl`, the object kept
// in the user data of a native control window, and `MsTextEdit`, that of a native text field.
// Only their type tests and the calls the window procedure makes exist so far: a click
// (`onCommand`) and a scroll code (`onScroll`) for controls, and the colours of a text field.
//
// UI thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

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

class MsTextEdit : public CmObject {
public:
    FOBJECT_TYPE(MsTextEdit, CmObject)

    // 0x00BBGGRR colours of the text and its background.
    virtual uint32 getTextColor() const { return textColor; }
    virtual uint32 getBackgroundColor() const { return backgroundColor; }

    // The text field kept in a native window's user data, or null.
    static MsTextEdit* fromUserData(int64 userData);

protected:
    uint32 textColor = 0;
    uint32 backgroundColor = 0xFFFFFF;
};
