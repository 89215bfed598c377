// The IHalyxDevice handle of one opened driver, and its monitor object.
//
// Created and owned by HalyxManager (the program holds the handle without a reference and
// gives it back with closeDevice). When the hardware is lost the object stays, detached from
// nothing, until it is reopened or the component terminates; its channel objects keep their
// buffers. Main thread only.
#pragma once

#include <vector>

#include "components/halyx/core/driver.h"
#include "halyx/ihalyx.h"

namespace halyx {

class HalyxChannel;

class HalyxDevice : public FObject, public IHalyxDevice {
public:
    explicit HalyxDevice(Driver* driver);
    ~HalyxDevice() override;

    tresult queryInterface(const TUID& id, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }
    FOBJECT_TYPE(HalyxDevice, FObject)

    int32 getChannelCount(int32 direction) override;
    IHalyxChannel* getChannel(int32 direction, int32 index) override;
    tresult showControlPanel() override;
    tresult getLatencies(int64* input, int64* output) override;
    FUnknown* getSyncPoint() override { return nullptr; }
    int32 getClockSourceCount() override;
    tresult getClockSourceName(int32 index, char8* buffer) override;
    int32 getClockSource() override;
    tresult setClockSource(int32 index) override;
    tresult getExternalClock(bool* flag) override;
    bool supportsDirectMonitoring() override;
    tresult setDirectMonitoring(bool on) override;
    bool getDirectMonitoring() override;
    bool isPullFactorSupported(double factor) override;
    double getPullFactor() override;
    bool setPullFactor(double factor) override;

    Driver* getDriver() const { return driver; }
    // The driver was closed or replaced: every query answers its default from now on.
    void detach();
    void setLost(bool on) { lost = on; }
    bool isLost() const { return lost; }

private:
    // Brings the channel objects in line with the driver's channels: a driver channel that
    // stayed keeps its object.
    void syncChannels(int32 direction);

    Driver* driver;
    bool lost = false;
    std::vector<HalyxChannel*> channels[2];
};

class HalyxMonitor : public FObject, public IHalyxMonitor {
public:
    explicit HalyxMonitor(bool active) : active(active) {}
    tresult queryInterface(const TUID& id, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }
    FOBJECT_TYPE(HalyxMonitor, FObject)

    bool isActive() override { return active; }

private:
    bool active;
};

} // namespace halyx
