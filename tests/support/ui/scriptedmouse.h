// Helpers of the control tests that drive a value control by hand (header only).
//
// - `ValueStateRecorder`, a stand-in for a value's controller: notes each edit report
//   (UValue::kChanged) with the value's state at that moment.
// - `ScriptedMouse<Control>`, a control whose mouse follows a script: the button is held while
//   points are left, and each fetch of the pointer takes the next point (no point: released at
//   once, where it was pressed).
// Main (test) thread only.
#pragma once

#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/values/uvalue.h"

#include <deque>
#include <vector>

class ValueStateRecorder : public CmObject {
public:
    void notify(CmObject* sender, int32 message) override {
        if (message == UValue::kChanged) states.push_back(static_cast<UValue*>(sender)->getValue());
    }
    CmObject* clone() const override { return nullptr; }
    std::vector<int32> states;
};

template <class Control> class ScriptedMouse : public Control {
public:
    using Control::Control;
    bool getMousePosition(UPoint& out) override {
        if (script.empty()) return false;
        out = script.front();
        script.pop_front();
        return true;
    }
    int32 getMouseButtons() const override { return script.empty() ? 0 : 1; }
    std::deque<UPoint> script;
};
