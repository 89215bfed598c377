// `UScheme`: the look table of the user interface (colours, brushes, fonts, metrics). Views
// reach it through `UView::getScheme`: the parent's, at the root the scheme installed for the
// tree being built, else the application's default scheme. Until the application creates
// schemes there is none and every lookup answers null.
//
// Reference counted; the process-wide pointers hold one reference each. Main thread.
#pragma once

#include "sequencer/base/objects/fobject.h"

class UBrush;

class UScheme : public CmObject {
public:
    FOBJECT_TYPE(UScheme, CmObject)

    // The brush of a colour index (17 is the default background); null while the scheme has no
    // brushes.
    virtual const UBrush* getBrush(int32 colorIndex) const;

    // The scheme installed for the view tree being built, else fallback.
    static UScheme* getActiveScheme(UScheme* fallback);
    // The root scheme of all views; null until the application makes one.
    static UScheme* getDefaultScheme();
    // Each holds a reference to the scheme given (null clears).
    static void setDefaultScheme(UScheme* scheme);
    static void setActiveOverride(UScheme* scheme);
};
