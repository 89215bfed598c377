// The Halyx device manager as the multitrack audio device's hardware side.
#include "sequencer/mixer/halyx/phalyxdeckside.h"

#include "halyx/ihalyx.h"
#include "sequencer/audio/device/pluxdeck.h"
#include "sequencer/audio/device/pluxdecksides.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/mixer/halyx/phalyxdevice.h"
#include "sequencer/mixer/halyx/phalyxmanager.h"
#include "sequencer/mixer/studio/pstudio.h"

namespace {

// Adapter that passes the deck's hardware requests on to the manager. It keeps only a reference,
// so the manager must outlive it. Name, latencies and control panel concern device 0 alone, while
// the device count covers all children of the manager.
class HalyxDeckSide : public IDeckHardwareSide {
public:
    explicit HalyxDeckSide(PHalyxManager& manager) : manager(manager) {}

    bool exists() override { return true; }
    bool isExternallyClocked() override { return manager.isExternallyClocked(); }
    bool isSampleRateSupported(double rate) override { return manager.isSampleRateSupported(rate); }
    bool isPullFactorSupported(double pull) override { return manager.isPullFactorSupported(pull); }
    bool setHardwareSampleRate(double rate, double pull) override {
        return manager.setSampleRate(rate, pull);
    }
    bool selectDriver(const char8* name, String& errorText) override {
        return manager.selectDriver(name, true, &errorText) != nullptr;
    }
    int32 countDrivers() override { return manager.getDriverCount(); }
    const char8* getDriverName(int32 index) override { return manager.getDriverName(index); }
    const char8* getActiveDeviceName() override {
        PDevice* device = manager.getDevice(0);
        return device ? device->getName() : nullptr;
    }
    int32 countActiveDevices() override {
        int32 count = 0;
        // A child for which `getDevice` answers null is not counted, so the result can be lower
        // than `countChildren`.
        for (int32 i = 0, n = manager.countChildren(); i < n; i++)
            if (manager.getDevice(i)) count++;
        return count;
    }
    bool getLatencies(int32& inputSamples, int32& outputSamples) override {
        // Zeroed before any test, so a false return still leaves both values defined.
        inputSamples = outputSamples = 0;
        PDevice* device = manager.getDevice(0);
        void* raw = nullptr;
        // A `PHalyxDevice` without hardware refuses this interface, so missing hardware ends here
        // as false.
        if (!device || device->queryInterface(IHalyxDevice::iid, &raw) != kResultOk || !raw) return false;
        auto* handle = static_cast<IHalyxDevice*>(raw);
        int64 input = 0, output = 0;
        const bool known = handle->getLatencies(&input, &output) == kResultOk;
        // Gives back the reference the query added; done before the result is tested so that both
        // outcomes release it.
        handle->release();
        if (!known) return false;
        inputSamples = static_cast<int32>(input);
        outputSamples = static_cast<int32>(output);
        return true;
    }
    void attachAudioDevice(bool on) override { manager.setTarget(on ? PluxDeck::instance() : nullptr); }
    void setBoostMode(bool on) override { manager.setAudioBoost(on); }
    void sendPriorityUpdate(int32 level) override {
        PStudio* studio = PStudio::instance();
        if (!studio) return;
        // One message on the stack serves all devices in turn; it is gone when this method
        // returns.
        FMessage message("UpdatePriority");
        message.setInt("level", level);
        for (int32 i = 0, n = studio->countDevices(); i < n; i++)
            if (PDevice* device = studio->getDevice(i)) device->handleMessage(&message);
    }
    void openControlPanel() override { manager.showControlPanel(manager.getDevice(0)); }
    void resetManager() override { manager.restart(); }

private:
    PHalyxManager& manager;
};

// The side now installed, or null; `installHalyxDeckSide` creates and deletes it.
HalyxDeckSide* installedHalyxDeckSide = nullptr;

} // namespace

void installHalyxDeckSide(PHalyxManager* manager) {
    // Withdrawn before the delete, so the deck is not left pointing at a destroyed side. This also
    // makes replacing one manager by another a single call, and a null manager simply stops after
    // the withdrawal.
    setDeckHardwareSide(nullptr);
    delete installedHalyxDeckSide;
    installedHalyxDeckSide = manager ? new HalyxDeckSide(*manager) : nullptr;
    if (installedHalyxDeckSide) setDeckHardwareSide(installedHalyxDeckSide);
}
