// What the equipment display tests share: a controller publishing the compressor's and the input
// filter's values by name (float values over the processors' ranges), and the headless window
// fixture whose held mouse runs one scripted step at each flush of a display's drag or hold loop;
// once the steps are done the button goes up. Main (test) thread only.
#pragma once

#include "sequencer/mixer/processors/components/processorcomponents.h"
#include "sequencer/mixer/processors/pluxctrlinputfilter.h"
#include "sequencer/ui/values/ufloatvalue.h"
#include "tests/support/ui/heldsteps.h"
#include "tests/support/ui/skincontroller.h"

#include <string>

class DisplayValues : public SkinTestController {
public:
    // The threshold reads -60 at normalized 0 and 0 at 1; the ratio 1 to 8.
    void publishCompressor() {
        threshold = static_cast<UFloatValue*>(
            publish(ProcessorComponents::kCompThreshold, new UFloatValue(-60.f, 0.f)));
        ratio =
            static_cast<UFloatValue*>(publish(ProcessorComponents::kCompRatio, new UFloatValue(1.f, 8.f)));
    }
    // All six values but the one named left out.
    void publishInputFilter(const char8* leftOut = nullptr) {
        UFloatValue** slots[] = {&gain, &phase, &lowOn, &lowFreq, &highOn, &highFreq};
        const char8* names[] = {PluxCtrlInputFilter::kInputGainName, PluxCtrlInputFilter::kInputPhaseName,
                                PluxCtrlInputFilter::kLowCutOnName,  PluxCtrlInputFilter::kLowCutFreqName,
                                PluxCtrlInputFilter::kHighCutOnName, PluxCtrlInputFilter::kHighCutFreqName};
        const float ranges[][2] = {{-48.f, 48.f}, {0.f, 1.f}, {0.f, 1.f}, {0.f, 1.f}, {0.f, 1.f}, {0.f, 1.f}};
        for (int32 i = 0; i < 6; ++i) {
            if (leftOut && std::string(leftOut) == names[i]) continue;
            *slots[i] =
                static_cast<UFloatValue*>(publish(names[i], new UFloatValue(ranges[i][0], ranges[i][1])));
        }
    }

    UFloatValue* threshold = nullptr;
    UFloatValue* ratio = nullptr;
    UFloatValue* gain = nullptr;
    UFloatValue* phase = nullptr;
    UFloatValue* lowOn = nullptr;
    UFloatValue* lowFreq = nullptr;
    UFloatValue* highOn = nullptr;
    UFloatValue* highFreq = nullptr;
};

class DisplayTest : public HeldStepsTest {
protected:
    void SetUp() override {
        HeldStepsTest::SetUp();
        held.events.onFlush = [this] {
            if (!runNextStep()) held.events.buttons = 0;
        };
        values = new DisplayValues;
    }
    void TearDown() override {
        values->release();
        HeldStepsTest::TearDown();
    }
    // Puts the display into the window (which takes the reference) at its frame.
    template <class Display> Display* place(Display* display) {
        window->addSubView(display);
        return display;
    }
    // A step that moves the pointer to a client point of view.
    void stepTo(UView& view, int32 x, int32 y) {
        steps.push_back([this, &view, x, y] { held.moveOver(view, UPoint(x, y)); });
    }
    // A step that moves the pointer and holds the modifiers from then on.
    void stepWith(UView& view, int32 x, int32 y, int32 modifiers) {
        steps.push_back([this, &view, x, y, modifiers] {
            held.moveOver(view, UPoint(x, y));
            held.holdModifiers(modifiers);
        });
    }
    // A step that moves the test clock on.
    void stepWait(uint32 ms) {
        steps.push_back([ms] { TestClock::advance(ms); });
    }

    DisplayValues* values = nullptr;
};
