// The device manager over a stand-in component: which driver it opens from the settings and
// how it falls back, what a driver switch keeps and sends, the defaults without a component,
// the stored driver choice, its older project data, the message traffic, and the time of the
// direct routes.
#include "components/halyx/core/notification.h"
#include "sequencer/audio/device/pluxdeck.h"
#include "sequencer/audio/device/pluxdecksides.h"
#include "sequencer/audio/graph/tree/ienginesides.h"
#include "sequencer/base/values/frect.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/mixer/halyx/phalyxmanager.h"
#include "sequencer/model/time/transport/tgtransport.h"
#include "sequencer/model/time/transport/ttransportdevice.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/skin/uibitmapelement.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "tests/mixer/halyx/fakehalyxcomponent.h"
#include "tests/mixer/halyx/halyxtesting.h"

#include <optional>

using namespace halyxtest;

namespace {

// Builds the description of one fake driver. The title is the name widened one char at a time,
// which is right only for ASCII names. Two drivers made from names alone share the rate 48000 and
// the pull 1.0, so switching between them changes no rate.
FakeDriver driver(const char* name, double rate = 48000.0, double pull = 1.0) {
    FakeDriver d;
    d.name = name;
    for (const char* c = name; *c; ++c) d.title.push_back(static_cast<char16>(*c));
    d.rate = rate;
    d.pull = pull;
    return d;
}

// Tests call makeManager() and then go on with the inherited members: `manager` is the object
// under test, `fake` the component behind it with its log of driver calls, and `target` records
// the ids of the messages the manager sends.
class ManagerTest : public DeviceLayerTest {
protected:
    PHalyxManager* makeManager(std::vector<FakeDriver> drivers) {
        return makeFakeManager(std::move(drivers));
    }
    // Gives null when no device is open, which EXPECT_STREQ reports as a plain mismatch, so a test
    // needs no check of its own before comparing.
    const char8* currentName() {
        PHalyxDevice* device = manager->getCurrentDevice();
        return device ? device->getName() : nullptr;
    }
};

TEST_F(ManagerTest, answersItsDefaultsWithoutTheComponent) {
    manager = new PHalyxManager(nullptr);
    // Without a component activation fails. With one it succeeds even when no driver could be
    // opened, as the stored driver cases below show, so the result tells about the component and
    // not about a device.
    EXPECT_FALSE(manager->activate());
    EXPECT_EQ(manager->getSampleRate(), 44100.0);
    EXPECT_EQ(manager->getPullFactor(), 1.0);
    EXPECT_EQ(manager->getBlockSize(), 64);
    EXPECT_EQ(manager->getDriverCount(), 0);
    EXPECT_EQ(manager->getDriverName(0), nullptr);
    EXPECT_FALSE(manager->isRunning());
    EXPECT_EQ(manager->selectDriver("Halyx Dummy", true, nullptr), nullptr);
    // The only rate accepted here is the one the manager reports as its default: 44100 passes and
    // 48000 does not.
    EXPECT_TRUE(manager->isSampleRateSupported(44100.0));
    EXPECT_FALSE(manager->isSampleRateSupported(48000.0));
    EXPECT_EQ(manager->getSystemTime(), 0.0);
    manager->storeSettings();
    EXPECT_EQ(storedDriverName(), "");
    // The engine sees the manager's answers through its device side.
    EXPECT_EQ(engineDeviceSide()->getBlockSize(), 64);
    EXPECT_EQ(engineDeviceSide()->getSampleRate(), 44100.0);
    EXPECT_FALSE(engineDeviceSide()->isDriverRunning());
}

TEST_F(ManagerTest, answersBothClassNames) {
    manager = new PHalyxManager(nullptr);
    EXPECT_TRUE(manager->isTypeOf("PHalyxManager"));
    // The type test accepts a second class name besides the one getClassName() gives, so code or
    // data that asks by either name finds the manager. With false as second argument the name of a
    // base class no longer matches.
    EXPECT_TRUE(manager->isTypeOf("PluxDedozUvi"));
    EXPECT_TRUE(manager->isTypeOf("PDevice"));
    EXPECT_FALSE(manager->isTypeOf("PDevice", false));
    EXPECT_STREQ(manager->getClassName(), "PHalyxManager");
    EXPECT_STREQ(manager->getName(), "Halyx Manager");
}

// One start of the manager: the drivers it finds, the settings it reads and the result. `opened`
// gives only the outcome, while `opens` also lists the attempts that were refused, so a change in
// the order of the fallback fails even if the same driver ends up open.
struct StoredCase {
    const char* name;
    std::vector<FakeDriver> drivers;
    std::optional<std::string> stored; // "HALYX"/"DeviceName"; none: no section
    std::optional<std::string> older;  // "PLUX Multitrack"/"ZuloDriver"
    std::vector<std::string> refused;  // drivers that do not open
    const char* opened;                // null: no device
    std::vector<std::string> opens;    // every open the manager tried, in order

    friend void PrintTo(const StoredCase& c, std::ostream* out) { *out << c.name; }
};

class StoredDriver : public ManagerTest, public testing::WithParamInterface<StoredCase> {};

TEST_P(StoredDriver, opensTheStoredDriverOrFallsBack) {
    const StoredCase& c = GetParam();
    // The parameter is const, so the refusals are set in a copy. A driver refuses when its name is
    // in c.refused, which lets the cases build their drivers from names alone.
    std::vector<FakeDriver> drivers = c.drivers;
    for (FakeDriver& d : drivers)
        d.refusesOpen = std::find(c.refused.begin(), c.refused.end(), d.name) != c.refused.end();
    if (c.stored) storeDriverName(c.stored->c_str());
    if (c.older) {
        FDefaults* older = FDefaultPool::instance()->getDefaults(PluxDeck::kDeviceName, 0, true);
        older->setString(PHalyxManager::kOlderDriverKey, c.older->c_str());
        older->setInt(PHalyxManager::kOlderPriorityKey, 1);
    }
    makeManager(drivers);
    // True is expected in each case, also where no device opens: a stored wish for no driver and a
    // lone driver that refuses are both valid outcomes of an activation.
    EXPECT_TRUE(manager->activate());
    if (c.opened) {
        EXPECT_STREQ(currentName(), c.opened);
        EXPECT_TRUE(manager->isRunning());
    } else {
        EXPECT_EQ(manager->getCurrentDevice(), nullptr);
    }
    std::vector<std::string> opens;
    // The log holds other entries too, such as "close FakeA". rfind with position 0 can match only
    // at the start, so it works as a prefix test, and substr(5) cuts off "open " with its blank:
    // "open FakeB" gives "FakeB".
    for (const std::string& entry : fake->log)
        if (entry.rfind("open ", 0) == 0) opens.push_back(entry.substr(5));
    EXPECT_EQ(opens, c.opens);
    // Both older keys must be gone after the activation while their section stays. A key left
    // behind could be read again at a later start and compete with a newer choice.
    if (c.older) {
        FDefaults* older = FDefaultPool::instance()->getDefaults(PluxDeck::kDeviceName, 0, false);
        ASSERT_NE(older, nullptr);
        EXPECT_FALSE(older->contains(PHalyxManager::kOlderDriverKey));
        EXPECT_FALSE(older->contains(PHalyxManager::kOlderPriorityKey));
    }
}

// The cases fix the order of choice: the stored name, then the generic driver if listed, then
// driver 0, then driver 1. In unknownThenDriver1 "Gone" matches no driver and is not even tried;
// FakeA is tried and refuses, so FakeB opens and the log reads FakeA, FakeB. In
// storedRefusedThenDriver0 the stored FakeB is tried first and driver 0 follows. The stored name
// for no driver stops the search before any attempt.
INSTANTIATE_TEST_SUITE_P(
    Settings, StoredDriver,
    testing::Values(
        StoredCase{"storedName", {driver("FakeA"), driver("FakeB")}, "FakeB", {}, {}, "FakeB", {"FakeB"}},
        StoredCase{"storedNull",
                   {driver("FakeA"), driver("FakeB")},
                   PHalyxManager::kNoDriverName,
                   {},
                   {},
                   nullptr,
                   {}},
        StoredCase{"noStoredName", {driver("FakeA"), driver("FakeB")}, {}, {}, {}, "FakeA", {"FakeA"}},
        StoredCase{"unknownName", {driver("FakeA"), driver("FakeB")}, "Gone", {}, {}, "FakeA", {"FakeA"}},
        StoredCase{"unknownThenDriver1",
                   {driver("FakeA"), driver("FakeB")},
                   "Gone",
                   {},
                   {"FakeA"},
                   "FakeB",
                   {"FakeA", "FakeB"}},
        StoredCase{"unknownPrefersGeneric",
                   {driver("FakeA"), driver(PHalyxManager::kGenericDriver)},
                   "Gone",
                   {},
                   {},
                   PHalyxManager::kGenericDriver,
                   {PHalyxManager::kGenericDriver}},
        StoredCase{"storedRefusedThenDriver0",
                   {driver("FakeA"), driver("FakeB")},
                   "FakeB",
                   {},
                   {"FakeB"},
                   "FakeA",
                   {"FakeB", "FakeA"}},
        StoredCase{"onlyDriverRefused", {driver("FakeA")}, {}, {}, {"FakeA"}, nullptr, {"FakeA"}},
        StoredCase{"olderSection", {driver("FakeA"), driver("FakeB")}, {}, "FakeB", {}, "FakeB", {"FakeB"}}),
    [](const testing::TestParamInfo<StoredCase>& info) { return std::string(info.param.name); });

TEST_F(ManagerTest, keepsTheOpenDeviceWhenItsDriverIsSelectedAgain) {
    makeManager({driver("FakeA"), driver("FakeB")});
    // The last argument receives an error text and may be null when the caller does not want it.
    PHalyxDevice* first = manager->selectDriver("FakeA", true, nullptr);
    ASSERT_NE(first, nullptr);
    PPort* port = first->getOutput(0);
    // Both records are emptied after the first selection, so what is found below can only come
    // from the second one. An empty log proves that the driver was neither closed nor opened,
    // which would interrupt the sound for nothing.
    fake->log.clear();
    target.ids.clear();
    EXPECT_EQ(manager->selectDriver("FakeA", true, nullptr), first);
    EXPECT_EQ(first->getOutput(0), port);
    EXPECT_TRUE(fake->log.empty());
    EXPECT_TRUE(target.ids.empty());
}

// The test selects the two drivers by fixed names, so `from` has to be called FakeA and `to` FakeB
// in each case.
struct ManagerRateCase {
    const char* name;
    FakeDriver from;
    FakeDriver to;
    bool announced; // "Sample Rate to be set"

    friend void PrintTo(const ManagerRateCase& c, std::ostream* out) { *out << c.name; }
};

class DriverSwitchRate : public ManagerTest, public testing::WithParamInterface<ManagerRateCase> {};

TEST_P(DriverSwitchRate, asksForTheRateOnlyWhenItChanges) {
    const ManagerRateCase& c = GetParam();
    makeManager({c.from, c.to});
    ASSERT_NE(manager->selectDriver("FakeA", true, nullptr), nullptr);
    // The first device always asks: before it there was no rate to keep.
    EXPECT_EQ(target.count(PluxDeck::kSampleRateToBeSetMessage), 1);
    target.ids.clear();
    ASSERT_NE(manager->selectDriver("FakeB", true, nullptr), nullptr);
    EXPECT_EQ(target.has(PluxDeck::kSampleRateToBeSetMessage), c.announced);
    // It comes before the monitoring update of the device change.
    EXPECT_TRUE(target.has(PluxDeck::kMonitoringActivationMessage));
    if (c.announced) {
        // find() gives end() for an id that was not sent. If the rate message were missing, the
        // left side would be end() and the comparison would fail too, so this checks presence as
        // well as order.
        EXPECT_LT(std::find(target.ids.begin(), target.ids.end(), PluxDeck::kSampleRateToBeSetMessage),
                  std::find(target.ids.begin(), target.ids.end(), PluxDeck::kMonitoringActivationMessage));
    }
    EXPECT_TRUE(fake->logged("close FakeA"));
}

// The pull factor counts as part of the rate. In otherPull both drivers run at 48000, but 48000 *
// 1.001 is 48048, so the effective rate changes and the message is due.
INSTANTIATE_TEST_SUITE_P(
    Switches, DriverSwitchRate,
    testing::Values(
        ManagerRateCase{"sameRateAndPull", driver("FakeA", 48000.0), driver("FakeB", 48000.0), false},
        ManagerRateCase{"otherRate", driver("FakeA", 48000.0), driver("FakeB", 44100.0), true},
        ManagerRateCase{"otherPull", driver("FakeA", 48000.0), driver("FakeB", 48000.0, 1.001), true}),
    [](const testing::TestParamInfo<ManagerRateCase>& info) { return std::string(info.param.name); });

// A null result says that the wanted driver did not open, not that no device is left. The caller
// has to ask getCurrentDevice() for the device that is open after a failed switch.
TEST_F(ManagerTest, opensTheOldDriverAgainWhenTheNewOneRefuses) {
    FakeDriver refusing = driver("FakeB");
    refusing.refusesOpen = true;
    makeManager({driver("FakeA"), refusing});
    PHalyxDevice* device = manager->selectDriver("FakeA", true, nullptr);
    ASSERT_NE(device, nullptr);
    PPort* port = device->getOutput(0);
    String error;
    EXPECT_EQ(manager->selectDriver("FakeB", true, &error), nullptr);
    EXPECT_FALSE(error.isEmpty());
    // The same device and port objects, bound to the reopened driver's channels.
    EXPECT_EQ(manager->getCurrentDevice(), device);
    EXPECT_NE(device->getHandle(), nullptr);
    EXPECT_EQ(device->getOutput(0), port);
    // The port object outlives the closing of its driver, but its channel does not stay the same
    // for certain. After reopening, the port must hold the channel of the current handle, or it
    // would go on pointing at one of the closed driver.
    EXPECT_EQ(static_cast<PHalyxDevicePort*>(port)->getChannel(), fake->current()->channel(0, 0));
}

// The old device has to be closed before the new driver is tried. As FakeA refuses to close, FakeB
// is never opened and FakeA stays current with its handle. The monitoring message is still sent,
// although the device has not changed.
TEST_F(ManagerTest, abandonsTheSwitchWhenTheOldDeviceDoesNotClose) {
    FakeDriver stuck = driver("FakeA");
    stuck.refusesClose = true;
    makeManager({stuck, driver("FakeB")});
    PHalyxDevice* device = manager->selectDriver("FakeA", true, nullptr);
    ASSERT_NE(device, nullptr);
    target.ids.clear();
    EXPECT_EQ(manager->selectDriver("FakeB", true, nullptr), nullptr);
    EXPECT_EQ(manager->getCurrentDevice(), device);
    EXPECT_NE(device->getHandle(), nullptr);
    EXPECT_FALSE(fake->logged("open FakeB"));
    EXPECT_TRUE(target.has(PluxDeck::kMonitoringActivationMessage));
}

TEST_F(ManagerTest, storesTheDriverChoiceAndNullWithoutDevice) {
    makeManager({driver("FakeA"), driver("FakeB")});
    ASSERT_NE(manager->selectDriver("FakeB", true, nullptr), nullptr);
    manager->storeSettings();
    EXPECT_EQ(storedDriverName(), "FakeB");
    // The device saved its own section under its driver name.
    EXPECT_NE(FDefaultPool::instance()->getDefaults("FakeB", 0, false), nullptr);
    // Selecting null closes the device on purpose, and its result is null as for a failure, so the
    // result alone cannot tell the two apart.
    EXPECT_EQ(manager->selectDriver(nullptr, true, nullptr), nullptr);
    // With a component but no device, the name for no driver is stored. The case storedNull above
    // shows the effect at the next start: no driver is opened, not even as a fallback.
    manager->storeSettings();
    EXPECT_EQ(storedDriverName(), PHalyxManager::kNoDriverName);
}

TEST_F(ManagerTest, runsTheDeviceSettingsThroughItsSection) {
    makeManager({driver("FakeA")});
    PHalyxDevice* device = manager->selectDriver("FakeA", true, nullptr);
    ASSERT_NE(device, nullptr);
    // The first two settings are changed in the fake driver itself, behind the manager's back, so
    // storing has to read them from the driver. The external clock statement is set on the device
    // object.
    fake->current()->clockSource = 1;
    fake->current()->directMonitoring = true;
    device->setExternallyClocked(true);
    manager->storeSettings();
    // The device must be closed in between. Selecting a driver that is still open just returns the
    // same device, and the values below would then be the ones set above instead of the stored
    // ones.
    ASSERT_NE(manager->selectDriver(nullptr, true, nullptr), device);
    PHalyxDevice* again = manager->selectDriver("FakeA", true, nullptr);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(fake->current()->clockSource, 1);
    EXPECT_TRUE(fake->current()->directMonitoring);
    // The driver tells its clock, so the stored statement is not asked.
    fake->current()->clockKnown = true;
    EXPECT_FALSE(again->isExternallyClocked());
    fake->current()->clockKnown = false;
    EXPECT_TRUE(again->isExternallyClocked());
}

TEST_F(ManagerTest, passesQueriesToTheComponentAndTheDevice) {
    makeManager({driver("FakeA", 96000.0)});
    ASSERT_NE(manager->selectDriver("FakeA", true, nullptr), nullptr);
    EXPECT_EQ(manager->getSampleRate(), 96000.0);
    EXPECT_EQ(manager->getBlockSize(), 128);
    EXPECT_TRUE(manager->isPullFactorSupported(1.001));
    EXPECT_FALSE(manager->isPullFactorSupported(1.1));
    // Both calls are made; one refusal fails the whole.
    EXPECT_FALSE(manager->setSampleRate(88200.0, 1.1));
    // The refused pull factor 1.1 makes the call fail, yet the rate has already moved from 96000
    // to 88200. A false result therefore does not mean that nothing changed, and a caller has to
    // read the rate again.
    EXPECT_EQ(manager->getSampleRate(), 88200.0);
    EXPECT_TRUE(manager->setSampleRate(96000.0, 1.001));
    // The effective rate is the nominal rate times the pull factor: 96000 * 1.001 = 96096.
    EXPECT_EQ(manager->getEffectiveSampleRate(), 96000.0 * 1.001);
    EXPECT_TRUE(manager->supportsDirectMonitoring());
    EXPECT_TRUE(manager->setAudioBoost(true));
    EXPECT_EQ(manager->getProcessLevel(), 1);
    EXPECT_EQ(engineDeviceSide()->getProcessLevel(), 1);
    manager->setDriverThreadProcessor(0);
    EXPECT_EQ(fake->pinnedTo, 0);
    PHalyxDevice* device = manager->getCurrentDevice();
    // The output comes first and the input second. Outputs of a device are its capture channels
    // and inputs its playback channels, so the pair runs from the source to where it is heard.
    manager->setDirectMonitorGain(device->getOutput(0), device->getInput(0), 0.5);
    EXPECT_EQ(fake->lastGain, 0.5);
    EXPECT_TRUE(manager->canMonitorDirectly(device->getOutput(0), device->getInput(0)));
    EXPECT_FALSE(manager->canMonitorDirectly(device->getOutput(0), nullptr));
    manager->showControlPanel(device);
    EXPECT_EQ(fake->current()->panelShown, 1);
}

// A window of the desktop, running a modal loop or not.
class TestWindow : public UWindow {
public:
    explicit TestWindow(bool modal) : UWindow(URect(FRect(0, 0, 200, 100)), 0, u"window"), modal(modal) {}
    int32 getWindowType() const override { return modal ? kModal : kDocument; }
    bool isModal() const override { return modal; }
    const bool modal;
};

// While the driver's panel is open the transport is stopped and the dialog whose modal loop runs
// is disabled (other windows are left alone); both come back when the panel closes. A second
// request during the panel opens nothing.
TEST_F(ManagerTest, stopsTheTransportAndDisablesTheModalWindowAroundTheControlPanel) {
    makeManager({driver("FakeA")});
    PHalyxDevice* device = manager->selectDriver("FakeA", true, nullptr);
    ASSERT_NE(device, nullptr);
    // The transport exists before its device starts up and is reset at the very end, after the
    // studio has stopped and removed its devices, so it is there for as long as they are.
    auto engine = std::make_unique<TGTransport>();
    ASSERT_TRUE(TransportDevice::startUp());
    TransportDevice* transport = TransportDevice::getInstance();
    ASSERT_NE(transport, nullptr);
    studio->startDevices();
    transport->requestStart();
    // The transport has to be running at this point. Otherwise the start value would be 0 during
    // the panel in any case, and the check for the stop would prove nothing.
    ASSERT_EQ(transport->start->getValue(), 1);

    auto* desktop = new UDesktop;
    auto* document = new TestWindow(false);
    auto* dialog = new TestWindow(true);
    desktop->registerWindow(document);
    desktop->registerWindow(dialog);
    FakeDevice* handle = fake->current();
    bool stoppedDuringPanel = false;
    bool dialogDisabled = false;
    bool documentEnabled = false;
    // The callback runs inside showControlPanel(), while the panel counts as open, so the states
    // are noted here and checked afterwards. The nested request is made only at the first showing;
    // if it did open a panel, panelShown would become 2 and the calls would end there instead of
    // going on without limit.
    handle->onPanel = [&] {
        stoppedDuringPanel = transport->start->getValue() == 0;
        dialogDisabled = !dialog->isEnabled();
        documentEnabled = document->isEnabled();
        if (handle->panelShown == 1) manager->showControlPanel(device);
    };
    manager->showControlPanel(device);
    // Cleared before the panel is opened again, so the flags keep what they saw the first time.
    // The callback also holds references to locals of this test and must not stay behind in the
    // fake device.
    handle->onPanel = nullptr;
    EXPECT_EQ(handle->panelShown, 1);
    EXPECT_TRUE(stoppedDuringPanel);
    EXPECT_TRUE(dialogDisabled);
    EXPECT_TRUE(documentEnabled);
    EXPECT_TRUE(dialog->isEnabled());
    // The panel can be opened again once it closed.
    manager->showControlPanel(device);
    EXPECT_EQ(handle->panelShown, 2);

    // The windows are taken off the desktop before the test gives up its references, so the
    // desktop does not list a window that is gone.
    desktop->unregisterWindow(dialog);
    desktop->unregisterWindow(document);
    dialog->release();
    document->release();
    desktop->release();
    studio->stopDevices();
    studio->removeAllDevices();
    engine.reset();
}

// The icon is the loaded skin's "bmAudioTrack"; without a skin, or a skin without it, none.
TEST_F(ManagerTest, takesItsIconFromTheSkin) {
    makeManager({});
    EXPECT_EQ(manager->getIcon(), nullptr);
    auto* skin = new UIWizard;
    UIWizard::setInstance(skin);
    auto* description = new UIDescription;
    skin->setDescription(description);
    // A skin is loaded now, but its description has no such element yet, which must give null just
    // as no skin does.
    EXPECT_EQ(manager->getIcon(), nullptr);
    auto* element = new UIBitmapElement(u"bmAudioTrack", u"images\\audiotrack.png");
    auto* bitmap = new UBitmap;
    element->setBitmap(bitmap);
    // The element is handed to the resources as a child and is not released here, unlike the
    // bitmap and the description.
    description->getResources().addChild(element);
    EXPECT_EQ(manager->getIcon(), static_cast<FObject*>(bitmap));
    bitmap->release();
    description->release();
    UIWizard::destroyInstance();
    // The icon has to be looked up at each call. A pointer kept from the call above would now
    // point into the skin that was just destroyed.
    EXPECT_EQ(manager->getIcon(), nullptr);
}

// CLOCK_MONOTONIC counts from boot. After a day of uptime single precision has steps of 8 ms;
// the seconds must keep the component's nanoseconds.
TEST_F(ManagerTest, givesTheRouteTimeInDoublePrecision) {
    struct Case {
        int64 ns;
        double seconds;
    };
    // The last case is 30 days plus one millisecond, 2592000.001 seconds. Single precision has
    // steps of a quarter second there, so the millisecond would be lost, while double steps are
    // far below the tolerance of 1e-6. The LL suffix is needed because 30 * 86400 * 1000000000
    // does not fit into 32 bits.
    const Case cases[] = {{0, 0.0},
                          {1500000000, 1.5},
                          {86400123456789LL, 86400.123456789},
                          {30LL * 86400 * 1000000000 + 1000000, 30.0 * 86400 + 0.001}};
    makeManager({driver("FakeA")});
    for (const Case& c : cases) {
        fake->routeTime = c.ns;
        EXPECT_NEAR(manager->commitDirectRoutes(), c.seconds, 1e-6) << c.ns;
        EXPECT_NEAR(manager->getSystemTime(), c.seconds, 1e-6) << c.ns;
    }
}

TEST_F(ManagerTest, namesTheComponentsClientAfterTheApplication) {
    struct Case {
        const char* name;
        const char* application; // null: no application object
        std::string clientName;  // empty: the component keeps its own
    };
    const Case cases[] = {
        {"no application", nullptr, ""},
        {"the product", "Marrick Live", "Marrick Live"},
        {"beyond ASCII, in UTF-8", "Tonstudio \xC3\x84", "Tonstudio \xC3\x84"},
    };
    for (const Case& c : cases) {
        // The application object is made before the manager, as the client name is already
        // expected when makeManager() returns. It lives to the end of the round and so outlasts
        // the manager.
        std::optional<NamedApplication> application;
        if (c.application) application.emplace(c.application);
        makeManager({driver("FakeA")});
        EXPECT_EQ(fake->clientName, c.clientName) << c.name;
        // The name is taken when the manager is set up, so each round needs a new manager and a
        // new fake component.
        manager->release();
        manager = nullptr;
        fake->release();
        fake = nullptr;
    }
}

TEST_F(ManagerTest, handsTheEngineCallbackToTheComponent) {
    makeManager({driver("FakeA")});
    PluxProcessRoot* root = PluxProcessRoot::instance();
    manager->setProcessCallback(root);
    // The cast gives the address of the callback interface within the root object, which need not
    // be the address of the object itself.
    EXPECT_EQ(fake->client, static_cast<IProcessCallback*>(root));
    manager->setProcessCallback(nullptr);
    EXPECT_EQ(fake->client, nullptr);
}

TEST_F(ManagerTest, startsAndStopsProcessingWithItsMessages) {
    makeManager({driver("FakeA")});
    // There is no open device yet, so processing cannot start.
    EXPECT_FALSE(manager->startProcessing());
    ASSERT_NE(manager->selectDriver("FakeA", true, nullptr), nullptr);
    EXPECT_TRUE(manager->startProcessing());
    EXPECT_FALSE(manager->startProcessing());
    EXPECT_TRUE(manager->stopProcessing(true));
    EXPECT_FALSE(manager->stopProcessing(true));
    // The refused second start and second stop must send nothing, so one message of each kind
    // remains. Receivers can rely on the two coming in pairs.
    EXPECT_EQ(target.count(PluxDeck::kEngineStartedMessage), 1);
    EXPECT_EQ(target.count(PluxDeck::kEngineStoppedMessage), 1);
    EXPECT_TRUE(manager->activate());
    EXPECT_TRUE(manager->isRunning());
    EXPECT_TRUE(manager->deactivate());
    EXPECT_FALSE(manager->isRunning());
    // The open device is a child of the manager, so deactivating has to remove it as well as close
    // its driver.
    EXPECT_EQ(manager->countChildren(), 0);
    EXPECT_TRUE(fake->logged("close FakeA"));
}

TEST_F(ManagerTest, handlesTheComponentsMessagesAndPassesTheRestOn) {
    makeManager({driver("FakeA")});
    PHalyxDevice* device = manager->selectDriver("FakeA", true, nullptr);
    ASSERT_NE(device, nullptr);
    manager->activate();
    PPort* port = device->getOutput(0);
    target.ids.clear();

    // A reset with a valid index rebinds the same ports to the new channel objects.
    fake->current()->makeChannels();
    deliver(halyx::kDeviceWasResetMessage, nullptr, 0);
    EXPECT_EQ(device->getOutput(0), port);
    EXPECT_EQ(static_cast<PHalyxDevicePort*>(port)->getChannel(), fake->current()->channel(0, 0));
    EXPECT_TRUE(target.has(PluxDeck::kMonitoringActivationMessage));
    EXPECT_TRUE(target.has(halyx::kDeviceWasResetMessage));
    // An index outside the children only passes the message on.
    target.ids.clear();
    deliver(halyx::kDeviceWasResetMessage, nullptr, 5);
    EXPECT_EQ(target.ids, std::vector<std::string>{halyx::kDeviceWasResetMessage});

    target.ids.clear();
    fake->running = false;
    deliver(halyx::kHalyxStoppedMessage);
    // The manager has to report that it runs although the fake was just set to stopped: a driver
    // that stops by itself is started again, and the message is still passed on.
    EXPECT_TRUE(manager->isRunning());
    EXPECT_TRUE(target.has(halyx::kHalyxStoppedMessage));
    // These ids are compared with the whole list, so each has to arrive exactly once and with no
    // message of the manager's own beside it.
    for (const char8* id : {halyx::kSampleRateChangedMessage, halyx::kLatencyChangedMessage,
                            halyx::kOverloadDetectedMessage, halyx::kResyncRequestedMessage}) {
        target.ids.clear();
        deliver(id);
        EXPECT_EQ(target.ids, std::vector<std::string>{id});
    }
    // Handled here and not passed on.
    target.ids.clear();
    deliver(halyx::kRegisteredDeviceArrivedMessage);
    EXPECT_FALSE(target.has(halyx::kRegisteredDeviceArrivedMessage));
}

// A record is a version word, a size word and the data. The size counts its own four bytes but not
// the version: in {2, 8, 7} the 8 covers the size word and the 7, so the record ends at 4 + 8 =
// 12. In {2, 400, 7} it would end at 404 in a stream of 12 bytes and has to be refused.
TEST_F(ManagerTest, readsItsOlderProjectDataWithinTheRecord) {
    struct Case {
        const char* name;
        std::vector<int32> words; // the record as int32 words
        int32 trailing;           // bytes after the record
        bool loaded;
    };
    const Case cases[] = {
        {"version2", {2, 8, 7}, 0, true},       {"longerRecord", {3, 16, 7, 1, 2}, 4, true},
        {"version1", {1, 8, 7}, 0, false},      {"sizeBeyondStream", {2, 400, 7}, 0, false},
        {"negativeSize", {2, -8, 7}, 0, false}, {"cutShort", {2}, 0, false},
    };
    // Reading the record needs no driver, so a manager without a component is enough, and one
    // manager serves all the cases.
    manager = new PHalyxManager(nullptr);
    for (const Case& c : cases) {
        FMemoryStream stream;
        for (int32 w : c.words) stream.writeInt32(w);
        for (int32 i = 0; i < c.trailing; i++) stream.writeUChar8(0x55);
        const int64 recordBytes = static_cast<int64>(c.words.size()) * 4;
        stream.rewind();
        CmBinaryArchive reader(&stream, false);
        EXPECT_EQ(manager->load(reader), c.loaded) << c.name;
        if (c.loaded) {
            // Reading must stop right after the record, whatever it holds. The longer record ends
            // at 4 + 16 = 20: the extra words are skipped, and the four bytes behind it stay for
            // the next reader. After a failed load the position is left open.
            EXPECT_EQ(stream.tell(), recordBytes) << c.name;
        }
    }
}

TEST_F(ManagerTest, listsItselfInTheStudioAsAFixedDevice) {
    // Names a JACK server that does not exist, so a server running on the test machine cannot
    // change the result. Both variables have to be set before startUp() brings in the real
    // component.
    ScopedEnv jack("JACK_DEFAULT_SERVER", "marrick-no-server-here");
    // The channel counts differ on purpose: with 3 in and 2 out, mixing up the two directions
    // shows in the port counts below.
    ScopedEnv dummyShape("HALYX_DUMMY", "in=3,out=2,block=64");
    storeDriverName("Halyx Dummy");
    ASSERT_TRUE(PHalyxManager::startUp());
    PHalyxManager* listed = PHalyxManager::instance();
    ASSERT_NE(listed, nullptr);
    EXPECT_EQ(studio->findDevice("Halyx Manager"), listed);
    EXPECT_TRUE(listed->hasNodeFlag(PDeviceNode::kNodeFixed));
    EXPECT_TRUE(listed->hasNodeFlag(PDeviceNode::kNodeExpandable));
    // The fixed flag has an effect here: the studio refuses to remove the manager.
    EXPECT_FALSE(studio->removeDevice(listed));
    studio->startDevices();
    PHalyxDevice* device = listed->getCurrentDevice();
    ASSERT_NE(device, nullptr);
    EXPECT_STREQ(device->getName(), "Halyx Dummy");
    EXPECT_TRUE(listed->isRunning());
    // One registered port per channel: capture channels are sources, playback channels inputs.
    ASSERT_EQ(device->countOutputs(), 3);
    ASSERT_EQ(device->countInputs(), 2);
    for (bool inputs : {false, true}) {
        const std::vector<PPort*> ports = portsOf(device, inputs);
        for (int32 k = 0; k < static_cast<int32>(ports.size()); k++) {
            String name;
            // The names count from 1 but the indices from 0, so the third capture port is
            // "capture_3" with index 2.
            name.printf(inputs ? "playback_%d" : "capture_%d", k + 1);
            EXPECT_EQ(ports[k]->getName().compare(name, ConstString::kCaseSensitive), 0);
            EXPECT_EQ(ports[k]->isSource(), !inputs);
            EXPECT_TRUE(ports[k]->isType("audio"));
            EXPECT_TRUE(ports[k]->isSubtype("system"));
            EXPECT_TRUE(ports[k]->hasFlag(PPort::kPortRegistered));
            int32 index = -1;
            EXPECT_TRUE(ports[k]->getIndex(index));
            EXPECT_EQ(index, k);
        }
    }
    studio->stopDevices();
    EXPECT_FALSE(listed->isRunning());
}

struct RealCase {
    const char* name;
    const char* stored; // null: no stored name
    const char* opened; // null: no device
    friend void PrintTo(const RealCase& c, std::ostream* out) { *out << c.name; }
};

// Built on the common fixture directly, since these tests run the real component and need none of
// the helpers for fake drivers.
class RealComponent : public DeviceLayerTest, public testing::WithParamInterface<RealCase> {};

// The component's own driver list: "JACK" first, then "Halyx Dummy". Without a JACK server
// the dummy is what opens.
TEST_P(RealComponent, opensTheDummyWithoutAServer) {
    const RealCase& c = GetParam();
    if (c.stored) storeDriverName(c.stored);
    makeRealManager("in=2,out=2,block=64");
    ASSERT_EQ(manager->getDriverCount(), 2);
    EXPECT_STREQ(manager->getDriverName(0), "JACK");
    EXPECT_STREQ(manager->getDriverName(1), "Halyx Dummy");
    EXPECT_TRUE(manager->activate());
    PHalyxDevice* device = manager->getCurrentDevice();
    // For the stored name for no driver the test ends here: the activation has succeeded, and
    // having no device is the right result.
    if (!c.opened) {
        EXPECT_EQ(device, nullptr);
        return;
    }
    ASSERT_NE(device, nullptr);
    EXPECT_STREQ(device->getName(), c.opened);
    EXPECT_TRUE(manager->isRunning());
    EXPECT_EQ(manager->getBlockSize(), 64);
}

INSTANTIATE_TEST_SUITE_P(Stored, RealComponent,
                         testing::Values(RealCase{"noStoredName", nullptr, "Halyx Dummy"},
                                         RealCase{"unknownName", "Gone", "Halyx Dummy"},
                                         RealCase{"storedDummy", "Halyx Dummy", "Halyx Dummy"},
                                         RealCase{"storedJackWithoutServer", "JACK", "Halyx Dummy"},
                                         RealCase{"storedNull", PHalyxManager::kNoDriverName, nullptr}),
                         [](const testing::TestParamInfo<RealCase>& info) {
                             return std::string(info.param.name);
                         });

// The manager that serves the engine is the multitrack audio device's hardware side while it
// exists.
TEST_F(ManagerTest, servesTheMultitrackDeviceAsItsHardwareSide) {
    // The call gives a usable object even when there is no manager, so users have to ask exists()
    // instead of testing the pointer.
    EXPECT_FALSE(deckHardwareSide()->exists()) << "no manager";
    makeManager({driver("FakeA", 96000.0), driver("FakeB")});
    IDeckHardwareSide* hardware = deckHardwareSide();
    ASSERT_TRUE(hardware->exists());
    ASSERT_EQ(hardware->countDrivers(), 2);
    EXPECT_STREQ(hardware->getDriverName(1), "FakeB");
    EXPECT_EQ(hardware->getActiveDeviceName(), nullptr) << "no driver open yet";
    EXPECT_EQ(hardware->countActiveDevices(), 0);
    int32 in = -1, out = -1;
    // Without a device the call fails but still writes its results: `in` goes from -1 to 0, so a
    // caller that ignores the result reads no stale value.
    EXPECT_FALSE(hardware->getLatencies(in, out));
    EXPECT_EQ(in, 0);

    String error;
    ASSERT_TRUE(hardware->selectDriver("FakeA", error));
    EXPECT_STREQ(hardware->getActiveDeviceName(), "FakeA");
    EXPECT_EQ(hardware->countActiveDevices(), 1);
    ASSERT_TRUE(hardware->getLatencies(in, out));
    EXPECT_EQ(in, 32);
    EXPECT_EQ(out, 96);
    EXPECT_TRUE(hardware->isPullFactorSupported(1.001));
    EXPECT_FALSE(hardware->isPullFactorSupported(1.1));
    EXPECT_TRUE(hardware->setHardwareSampleRate(48000.0, 1.0));
    EXPECT_EQ(manager->getSampleRate(), 48000.0);
    // An unknown name simply fails here. The fallback to another driver belongs to the activation,
    // not to an explicit choice.
    EXPECT_FALSE(hardware->selectDriver("Nobody", error));

    PluxDeck* deck = new PluxDeck;
    // Attaching replaces the manager's target, and detaching sets it to null instead of bringing
    // the old one back. The test therefore keeps the fixture's target and restores it itself,
    // before the deck is released.
    CmObject* previous = manager->getTarget();
    hardware->attachAudioDevice(true);
    EXPECT_EQ(manager->getTarget(), deck) << "the deck receives the manager's messages";
    hardware->attachAudioDevice(false);
    EXPECT_EQ(manager->getTarget(), nullptr);
    manager->setTarget(previous);
    deck->release();

    manager->release();
    manager = nullptr;
    EXPECT_FALSE(deckHardwareSide()->exists()) << "withdrawn with the manager";
}

} // namespace
