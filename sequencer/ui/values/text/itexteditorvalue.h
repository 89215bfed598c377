// `ITextEditorValue`: the interface through which a plug-in that holds a text value only by
// interface pointer appends text to it (a log, a note). Answered by `UTextEditorValue`; adding or
// dropping a reference through it counts on the value. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

class ITextEditorValue : public FUnknown {
public:
    // {39775E18-4AF3-4ED7-AF85-ADDF4C4739A4}
    static constexpr TUID iid = makeTUID(0x39775E18, 0x4AF34ED7, 0xAF85ADDF, 0x4C4739A4);

    // Appends the zero-terminated UTF-16 text; with scrollToEnd the view's cursor moves to the end.
    // kInvalidArgument for a null text.
    virtual tresult appendText(const char16* text, bool scrollToEnd) = 0;

protected:
    ~ITextEditorValue() = default;
};
