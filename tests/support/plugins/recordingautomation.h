// The automation owner of a plug-in controller device in tests: always writing, it records the
// tag and time of every value it is handed. Not reference counted (it lives on the test's
// stack). Header-only; the thread of the test.
#pragma once

#include "sequencer/mixer/devices/ideviceinterfaces.h"
#include "sequencer/ui/values/uvalue.h"

#include <vector>

class RecordingAutomation : public IDeviceAutomation {
public:
    tresult queryInterface(const TUID&, void** obj) override {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    void nodeAdded(PDeviceNode*) override {}
    void nodeRemoved(PDeviceNode*) override {}
    void writeEnabledChanged(bool) override {}
    void readEnabledChanged(bool) override {}
    bool isReading() override { return false; }
    bool isWriting() override { return true; }
    bool isDisabled() override { return false; }
    void setDisabled(bool) override {}
    bool recordValue(double time, PDeviceNode*, UValue* value) override {
        recorded.push_back(value->getTag());
        times.push_back(time);
        return true;
    }
    std::vector<int32> recorded;
    std::vector<double> times;
};
