// Helpers of the time value tests (header only, test_model):
//
// - `TimeValueDevice`, a transport device that answers the project time offset, the bar offset
//   and the "timeFormat" value the tests give it; `TimeValueTest` registers one for each test and
//   puts the time display options back afterwards.
// - `ChangeRecorder` (tests/support/changerecorder.h), a dependent that records each change
//   message it hears; `deliver` hands it the deferred ones.
// - `EditCounter`, a controller that counts the edit reports of its values.
// Main (test) thread only.
#pragma once

#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/model/time/conversion/ttime.h"
#include "sequencer/model/time/conversion/ttimefields.h"
#include "sequencer/model/time/transport/itransportdevice.h"
#include "sequencer/ui/values/uvalue.h"
#include "tests/support/changerecorder.h"
#include "tests/support/model/plaintransportdevice.h"

#include <gtest/gtest.h>

#include <vector>

class TimeValueDevice : public PlainTransportDevice {
public:
    UValue* getTimeFormatValue() override { return formatValue; }
    TTime getProjectTimeOffset() override { return TTime(gSecondsDomain, offsetSeconds); }
    int32 getBarOffset() override { return barOffset; }

    UValue* formatValue = nullptr;
    double offsetSeconds = 0.0;
    int32 barOffset = 0;
};

class EditCounter : public CmObject {
public:
    void notify(CmObject*, int32) override { edits++; }
    int32 edits = 0;
};

inline void deliver() {
    UpdateHandler::instance(true)->deliverDeferedChanges(nullptr);
}

class TimeValueTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedOptions = TTimeFields::getTimeDisplayOptions();
        ITransportDevice::setDevice(&device);
    }
    void TearDown() override {
        deliver();
        ITransportDevice::setDevice(nullptr);
        TTimeFields::setTimeDisplayOptions(savedOptions);
    }

    TimeValueDevice device;
    int32 savedOptions = 0;
};
