// Helpers of the value, controller and view tests (header only).
//
// - `ValueTest`, the fixture: opens the platform seam headless (so `UController::isMainThread`
//   answers true on the test thread) and delivers deferred changes with `deliver`, the UI
//   controller's idle step.
// - `ChangeRecorder` (tests/support/changerecorder.h), a dependent that records each change
//   message it hears.
// - `EditRecorder`, a controller that records each edit report ("edit <tag>", with "+mark" while
//   kEditEndMark is set, and "=<number>" when asked to) and the id of each message it gets
//   ("BeginEdit"/"EndEdit" and the rest).
// - `EditNotes`, a controller that notes the value's number at each change report it gets.
// - `ScriptedMouse<Control>`, a control whose pointer follows a script: each fetch of the pointer
//   takes the next point, and the button is held while points are left.
// - `bindResetClick`, the reset click's binding ("Controls" / "Reset to Default Value" on Ctrl) as
//   the start-up procedure "UControl" makes it, for test programs in which it has not run.
// - `ObserverRecorder` (observerrecorder.h), an application observer that records each value it is told of.
// Main (test) thread only.
#pragma once

#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/tools/geditmodifiers.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/views/ucontrol.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/core/iapplicationobserver.h"
#include "sequencer/win/plat/eventloop.h"
#include "tests/support/changerecorder.h"
#include "tests/support/ui/observerrecorder.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

class EditRecorder : public CmObject {
public:
    void notify(CmObject* sender, int32) override {
        UValue* value = UValue::cast(sender);
        std::string entry = "edit " + std::to_string(value ? value->getTag() : -999);
        if (value && value->hasFlag(UValue::kEditEndMark)) entry += "+mark";
        if (value && recordNumbers) entry += "=" + std::to_string(value->getValue());
        journal.push_back(entry);
    }
    int32 handleMessage(FMessage* message) override {
        journal.push_back(message->getID());
        messageValue = message->getObject(UValue::kValueAttribute);
        return 1;
    }

    // The journal so far, which starts again empty.
    std::vector<std::string> take() {
        std::vector<std::string> taken;
        taken.swap(journal);
        return taken;
    }

    std::vector<std::string> journal;
    // Each edit report also notes the value's number ("edit <tag>=<number>").
    bool recordNumbers = false;
    // The "Value" of the last message.
    CmObject* messageValue = nullptr;
};

class EditNotes : public CmObject {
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

// The pool's group of the reset click; null without an edit-modifier pool.
inline GEditModifiers* bindResetClick() {
    GEditModifierPool* pool = GEditModifierPool::instance();
    if (!pool) return nullptr;
    if (!pool->getModifiers(UControl::kResetGroup)) {
        auto* group = new GEditModifiers(UControl::kResetGroup);
        group->setModifier(UControl::kResetFunction, UControl::kResetModifiers);
        pool->addModifiers(group);
        group->release();
    }
    return pool->getModifiers(UControl::kResetGroup);
}

// A value with a range of its own over the base's limiting and normalising rules.
class RangeValue : public UValue {
public:
    RangeValue(int32 min, int32 max, int32 tag = 0) : min(min), max(max), value(min) { setTag(tag); }
    void setValue(int32 v) override {
        const int32 limited = limitValue(v);
        if (limited == value) return;
        value = limited;
        notifyChanged(kChanged);
    }
    int32 getValue() const override { return value; }
    int32 getMin() const override { return min; }
    int32 getMax() const override { return max; }

    int32 min, max, value;
};

class ValueTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::open(nullptr);
        ASSERT_TRUE(publishApplicationObserver(&observer)) << "another application observer is published";
    }
    void TearDown() override {
        withdrawApplicationObserver(&observer);
        controller.idle();
        plat::close();
    }
    // The idle step of the main loop: deferred changes reach their dependents.
    void deliver() { controller.idle(); }

    UController controller;
    ObserverRecorder observer;
};
