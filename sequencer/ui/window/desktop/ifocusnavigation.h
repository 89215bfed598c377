// `IFocusNavigation`: what a view that steers focus movement inside it answers: the view the
// focus should move to from the current one (Tab order or the arrow keys), or null to leave the
// choice to the desktop's own order. The desktop asks the focus view and each of its ancestors,
// innermost first. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

class UView;

class IFocusNavigation : public FUnknown {
public:
    // {A9D4A813-0509-4B36-99B1-F571E4E8769A}
    static constexpr TUID iid = makeTUID(0xA9D4A813, 0x05094B36, 0x99B1F571, 0xE4E8769A);

    // direction: 0 order, 1 horizontal, 2 vertical.
    virtual UView* getNextFocusView(UView* current, bool forward, bool arrowKeys, int32 direction) = 0;

protected:
    ~IFocusNavigation() = default;
};
