// `ObserverRecorder`: an application observer that records each value it is told of (publish it
// with publishApplicationObserver and withdraw it before it goes). Window-free.
#pragma once

#include "sequencer/ui/window/core/iapplicationobserver.h"

#include <vector>

class ObserverRecorder : public IApplicationObserver {
public:
    tresult queryInterface(const TUID&, void** obj) override {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    void onCommand(const char8*, const char8*, const char16*) override {}
    void onAction(const char8*, const char8*, const char16*, const char16*) override {}
    void onValueChanged(IValuePlug* value) override { values.push_back(value); }
    void onNotification(FUnknown*, int32) override {}

    std::vector<IValuePlug*> values;
};
