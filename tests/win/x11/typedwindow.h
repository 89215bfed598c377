// A UI window of any type for the tests on a real X server: it answers the type it was made
// with and counts its draws.
#pragma once

#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/urect.h"

namespace seamtest {

class TypedWindow : public UWindow {
public:
    TypedWindow(int32 type, uint32 style, const FRect& frame, const char16* title = u"test window")
        : UWindow(URect(frame), style, title), type(type) {}
    int32 getWindowType() const override { return type; }
    CmObject* clone() const override { return nullptr; }
    bool draw(const URect& update) override {
        ++draws;
        return UWindow::draw(update);
    }

    int32 type;
    int32 draws = 0;
};

} // namespace seamtest
