// What the device layer's tests share: the audio device's stand-in that receives the manager's
// messages, a fixture that makes the studio, the process root and the messenger as the
// application would, clears the settings the tests write and makes the manager over the real
// component or a stand-in, and a process unit that binds one port's buffer in its connect pass
// and writes or reads it on the audio thread.
#pragma once

#include "components/halyx/core/notification.h"
#include "components/halyx/dummy/dummydriver.h"
#include "components/halyx/jack/jackdriver.h"
#include "components/halyx/manager/halyxmanager.h"
#include "components/halyx/manager/halyxregistration.h"
#include "sequencer/audio/device/pluxdeck.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/audio/graph/tree/pluxprocessunit.h"
#include "sequencer/base/threads/messagedispatch.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/foundation/settings/fdefaults.h"
#include "sequencer/mixer/engine/mixerdevice/pluxmixerdevice.h"
#include "sequencer/mixer/halyx/phalyxdevice.h"
#include "sequencer/mixer/halyx/phalyxdeviceport.h"
#include "sequencer/mixer/halyx/phalyxmanager.h"
#include "sequencer/mixer/halyx/phalyxunpluggedprompt.h"
#include "sequencer/mixer/ports/iportrole.h"
#include "sequencer/mixer/ports/pportregistry.h"
#include "sequencer/mixer/studio/pstudio.h"
#include "sequencer/ui/window/core/imainloop.h"
#include "sequencer/win/uapplication.h"
#include "tests/halyx/jack/jackserver.h"
#include "tests/mixer/halyx/fakehalyxcomponent.h"
#include "tests/support/scopedenv.h"
#include "tests/support/ui/fakeeventhandler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace halyxtest {

// The JACK driver's client in the device layer's tests: a name of this process alone, so that
// cases running side by side in other processes never share it (ownClientName).
inline std::string jackClientName() {
    return ownClientName("Halyx");
}

// The program's application object under a name given in UTF-8, over a headless platform, for
// as long as the object lives. Its end empties the component registry, as the program's exit
// does; DeviceLayerTest registers the manager's component anew for the next case.
class NamedApplication {
public:
    explicit NamedApplication(const std::string& name) {
        String text;
        text.fromUTF8(name.c_str());
        application = new UApplication(1, text.text16());
    }
    ~NamedApplication() { application->release(); }
    NamedApplication(const NamedApplication&) = delete;
    NamedApplication& operator=(const NamedApplication&) = delete;

private:
    FakeEventHandler platform; // made first, gone last
    UApplication* application = nullptr;
};

// The audio device's stand-in: records the messages and answers the two that ask for a new
// block configuration with the root's set-up, as the audio device will; an overload goes on to
// the mixer device. A target that does not react shows that the device layer's own brackets
// keep blocks off released buffers.
class TestTarget : public CmObject {
public:
    int32 handleMessage(FMessage* message) override {
        ids.push_back(message->getID());
        if (!reacts) return 1;
        if (message->isMessage(PluxDeck::kBlockSizeChangedMessage) ||
            message->isMessage(PluxDeck::kSampleRateToBeSetMessage)) {
            if (PluxProcessRoot* root = PluxProcessRoot::instance()) {
                root->beginSetup();
                root->endSetup();
            }
        } else if (message->isMessage(halyx::kOverloadDetectedMessage)) {
            if (PLUXMixerDevice* mixer = PLUXMixerDevice::instance()) mixer->handleMessage(message);
        }
        return 1;
    }
    int32 count(const std::string& id) const {
        return static_cast<int32>(std::count(ids.begin(), ids.end(), id));
    }
    bool has(const std::string& id) const { return count(id) > 0; }

    std::vector<std::string> ids;
    bool reacts = true;
};

// An unplugged-device prompt that gives its answers in turn (then cancels) and counts its
// questions.
class ScriptedPrompt : public PHalyxUnpluggedPrompt {
public:
    // A driver index, kNoDriver, or kCancel.
    static constexpr int32 kCancel = -100;

    explicit ScriptedPrompt(std::vector<int32> answers) : answers(std::move(answers)) {}
    bool ask(PHalyxDevice*, int32, int32& driverIndex) override {
        const size_t n = static_cast<size_t>(asked++);
        if (onAsk) onAsk();
        if (n >= answers.size() || answers[n] == kCancel) return false;
        driverIndex = answers[n];
        return true;
    }

    std::vector<int32> answers;
    int32 asked = 0;
    std::function<void()> onAsk;
};

// A sink unit that binds one port's buffer in its connect pass (main thread, nothing
// processing) and, on the audio thread, writes `level` into it (playback) or notes its first
// sample (capture). Every suspension asks for a new pass, as the device busses do when their
// ports change.
class PortUnit : public PluxProcessUnit {
public:
    PortUnit(PPort* port, bool writes, float level = 0.25f) : port(port), writes(writes), level(level) {
        connectPending = true;
    }

    bool connectOperators() override {
        IPortRole* role = nullptr;
        void* raw = nullptr;
        if (port && port->queryInterface(IPortRole::iid, &raw) == kResultOk)
            role = static_cast<IPortRole*>(raw);
        bound = role ? role->getBuffer() : nullptr;
        if (role) role->release();
        return true;
    }
    void stopProcessing() override {
        PluxProcessUnit::stopProcessing();
        connectPending = true;
    }
    bool process() override {
        if (!beginBlock()) return false;
        const int32 n = getBlockSize();
        if (float* buffer = bound) {
            if (writes) {
                for (int32 i = 0; i < n; i++) buffer[i] = level;
            } else {
                lastRead.store(buffer[0], std::memory_order_relaxed);
            }
            boundBlocks.fetch_add(1, std::memory_order_release);
        } else {
            unboundBlocks.fetch_add(1, std::memory_order_release);
        }
        return true;
    }

    PPort* port;
    const bool writes;
    const float level;
    float* bound = nullptr;
    std::atomic<int64> boundBlocks{0};
    std::atomic<int64> unboundBlocks{0};
    std::atomic<float> lastRead{-1.0f};
};

// Studio, process root and messenger as the application makes them; the settings the device
// layer writes are cleared before and after. The manager's component is registered anew when an
// earlier test's application emptied the registry on exit.
class DeviceLayerTest : public testing::Test {
protected:
    void SetUp() override {
        halyx::registerDeviceManager();
        clearSettings();
        studio = new PStudio;
        PluxProcessRoot::startUp();
        FMessenger::connectToIdle();
        PHalyxUnpluggedPrompt::install(nullptr);
    }
    void TearDown() override {
        PHalyxUnpluggedPrompt::install(nullptr);
        if (mixer) mixer->release();
        mixer = nullptr;
        if (manager) manager->release();
        manager = nullptr;
        if (fake) fake->release();
        fake = nullptr;
        studio->stopDevices();
        studio->removeAllDevices();
        studio->release();
        PStudio::clearInstance();
        dispatchPostedMessages();
        PluxProcessRoot::shutDown();
        PPortRegistry::destroyInstance();
        clearSettings();
    }

    // The main thread's idle step, as the mixer receives it.
    void idle() {
        FMessage message(IMainLoop::kIdleMessage);
        mixer->handleMessage(&message);
    }

    static void clearSettings() {
        FDefaultPool* pool = FDefaultPool::instance();
        if (!pool) return;
        for (const char8* group :
             {PHalyxManager::kSettingsSection, PluxDeck::kDeviceName,
              halyx::dummy::DummyConfig::kSettingsGroup, halyx::jack::JackDriver::kSettingsGroup, "FakeA",
              "FakeB", "FakeC", PHalyxManager::kGenericDriver, "PluxAudioDevice\\Fake A"})
            pool->removeDefaults(group, 0);
    }
    static void storeDriverName(const char8* name) {
        FDefaultPool::instance()
            ->getDefaults(PHalyxManager::kSettingsSection, 0, true)
            ->setString(PHalyxManager::kDriverKey, name);
    }
    static std::string storedDriverName() {
        FDefaults* section = FDefaultPool::instance()->getDefaults(PHalyxManager::kSettingsSection, 0, false);
        const char8* name = section ? section->getString8(PHalyxManager::kDriverKey) : nullptr;
        return name ? name : "";
    }

    // The manager over the real component with the dummy configured as given; JACK points at a
    // server that does not exist unless withJack, and then its client is named jackClientName().
    // With programsName the client keeps the name the manager gave it (the application's).
    PHalyxManager* makeRealManager(const char* dummyConfig, bool withJack = false,
                                   bool programsName = false) {
        // The previous settings go first: made before the old one goes, a new setting would be
        // undone by the old one's restore.
        dummyEnv.reset();
        jackEnv.reset();
        dummyEnv = std::make_unique<ScopedEnv>("HALYX_DUMMY", dummyConfig);
        if (!withJack) jackEnv = std::make_unique<ScopedEnv>("JACK_DEFAULT_SERVER", "marrick-no-server-here");
        manager = new PHalyxManager;
        manager->setTarget(&target);
        if (withJack && !programsName && component() && component()->getJackDriver())
            component()->getJackDriver()->setClientName(jackClientName());
        return manager;
    }
    // The manager over a stand-in component with these drivers; the test keeps a reference to the
    // stand-in in `fake`.
    PHalyxManager* makeFakeManager(std::vector<FakeDriver> drivers) {
        fake = new FakeHalyxComponent(std::move(drivers));
        fake->addRef(); // one for the test, one the manager takes over
        manager = new PHalyxManager(static_cast<IHalyxManager*>(fake));
        manager->setTarget(&target);
        return manager;
    }
    // A message the component posts, delivered to the manager's listener, which always answers 1.
    void deliver(const char8* id, FUnknown* device = nullptr, std::optional<int64> index = std::nullopt) {
        void* raw = nullptr;
        ASSERT_EQ(manager->queryInterface(IMessageReceiver::iid, &raw), kResultOk);
        auto* listener = static_cast<IMessageReceiver*>(raw);
        auto* message = new FMessage(id);
        if (device) message->setUnknown("devicePointer", device);
        if (index) message->setInt("deviceIndex", *index);
        EXPECT_EQ(listener->notify(message->getMessageData()), 1);
        message->release();
        listener->release();
    }
    halyx::HalyxManager* component() const {
        return static_cast<halyx::HalyxManager*>(manager->getComponentManager());
    }
    halyx::dummy::DummyDriver* dummy() const { return component()->getDummyDriver(); }

    // Runs idle steps (posted messages, then the mixer's idle pass or the root's resumes) until
    // done answers true; false after timeoutMs.
    bool idleUntil(const std::function<bool()>& done, int32 timeoutMs = 20000) {
        for (int32 t = 0; t <= timeoutMs; t += 5) {
            idleStep();
            if (done()) return true;
            usleep(5000);
        }
        return false;
    }
    void idleStep() {
        dispatchPostedMessages();
        if (mixer) {
            FMessage idle(IMainLoop::kIdleMessage);
            mixer->handleMessage(&idle);
        } else if (PluxProcessRoot* root = PluxProcessRoot::instance()) {
            root->applyPendingResumes();
        }
    }

    PStudio* studio = nullptr;
    PHalyxManager* manager = nullptr;
    PLUXMixerDevice* mixer = nullptr;
    FakeHalyxComponent* fake = nullptr;
    TestTarget target;
    std::unique_ptr<ScopedEnv> dummyEnv;
    std::unique_ptr<ScopedEnv> jackEnv;
};

// The ports of one direction as a list.
inline std::vector<PPort*> portsOf(PDevice* device, bool inputs) {
    std::vector<PPort*> list;
    const int32 n = inputs ? device->countInputs() : device->countOutputs();
    for (int32 i = 0; i < n; i++) list.push_back(inputs ? device->getInput(i) : device->getOutput(i));
    return list;
}

} // namespace halyxtest
