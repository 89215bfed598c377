// `IScrollView`: the scroll interface of a view that scrolls its content. A view inside one asks
// it through `UView::makeRectVisible` to bring a rectangle into sight; the scrolling view
// answers this id in its interface query.
//
// Main thread.
#pragma once

#include "sequencer/base/objects/fobject.h"

class URect;

class IScrollView : public FUnknown {
public:
    // {44254747-41B3-4582-97EC-0140FC1E3815}
    static constexpr TUID iid = makeTUID(0x44254747, 0x41B34582, 0x97EC0140, 0xFC1E3815);

    // rect in the coordinates of the view that asks (the content two levels below); flags pass
    // through unchanged (0x1 keep the minimum step interval, 0x2 animate). True when it scrolled.
    virtual bool makeVisible(const URect& rect, int32 flags) = 0;

protected:
    ~IScrollView() = default;
};
