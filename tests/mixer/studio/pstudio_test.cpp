/*
 * Drives a PStudio through its public calls and checks what its devices, dependents and listeners
 * see. The StudioTest fixture makes a fresh studio for each test, and LoggingDevice appends the
 * calls it gets to the shared callLog(), which tests compare as an ordered list and clear between
 * phases. Saved device lists travel through the default pool under "Studio"/"DeviceList", and
 * components registered by a test are what loadSetup, the menu and the device-list interface build
 * devices from. Starting the studio also posts "DetectDevices" to the shared messenger, so several
 * tests cancel the studio's messages before they end.
 */
#include "sequencer/mixer/studio/pstudio.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/mixer/devices/ideviceinterfaces.h"
#include "sequencer/mixer/devices/pdevice.h"
#include "sequencer/mixer/devices/pdevicetree.h"
#include "sequencer/mixer/ports/pport.h"
#include "sequencer/mixer/studio/pstudiosetup.h"
#include "tests/mixer/studio/studiotesting.h"
#include "tests/support/alertrecorder.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace studiotesting;

namespace {

// Converts in a local String, so the device's own title is not touched; the returned std::string
// holds its own copy of the bytes.
std::string titleOf(PDevice* device) {
    String text(device->getTitle());
    text.toMultiByte();
    return text.text8();
}

// Components the studio makes devices from.
FUnknown* newSynth(FObject*, FComponentDescription*) {
    // The cast through FObject fixes which base the returned FUnknown pointer belongs to; the new
    // device's first reference goes to the caller.
    return static_cast<FObject*>(newDevice("Test Synth", u"Test Synth"));
}

// Creation succeeds but yields a plain CmObject, so callers get past the component lookup and must
// reject the object because it is no PDevice.
FUnknown* newNotADevice(FObject*, FComponentDescription*) {
    return static_cast<FObject*>(new CmObject);
}

class StudioDevicesTest : public StudioTest {};

TEST_F(StudioDevicesTest, keepsTitlesUnique) {
    struct Step {
        const char8* addName; // null: remove the device added at removeIndex
        int32 removeIndex;
        const char* expectedTitle;
    };
    // The suffix is the lowest free number: after "Synth", "Synth 2" and "Synth 3", removing index
    // 1 frees "Synth 2", which d takes; e then finds 1 to 3 in use and becomes "Synth 4".
    const Step steps[] = {
        {"a", 0, "Synth"}, {"b", 0, "Synth 2"}, {"c", 0, "Synth 3"},
        {nullptr, 1, ""},  {"d", 0, "Synth 2"}, {"e", 0, "Synth 4"},
    };
    // Indexed by order of adding, not by position in the studio. A removed entry stays in the
    // vector so that later indexes keep their meaning, but its pointer must not be used again.
    std::vector<LoggingDevice*> added;
    for (const Step& step : steps) {
        if (!step.addName) {
            ASSERT_TRUE(studio->removeDevice(added[size_t(step.removeIndex)]));
            continue;
        }
        LoggingDevice* device = add(step.addName, 0, u"Synth");
        added.push_back(device);
        EXPECT_EQ(titleOf(device), step.expectedTitle) << step.addName;
    }
    // Five adds less one removal.
    EXPECT_EQ(studio->countDevices(), 4);
}

TEST_F(StudioDevicesTest, refusesNullAndTheSameDeviceTwice) {
    EXPECT_FALSE(studio->addDevice(nullptr, 0));
    LoggingDevice* device = add("Synth");
    EXPECT_FALSE(studio->addDevice(device, 0));
    EXPECT_EQ(studio->countDevices(), 1);
    // "Device" is the title newDevice gives when none is passed. It must still be bare: a refused
    // second add that had already run the title check would have met the device's own title and
    // numbered it.
    EXPECT_EQ(titleOf(device), "Device");
}

TEST_F(StudioDevicesTest, findsDevicesByNameTitleClassAndPath) {
    LoggingDevice* first = add("Mixer", 0, u"The Mixer");
    LoggingDevice* second = add("Transport", 0, u"The Transport");
    EXPECT_EQ(studio->findDevice(nullptr), nullptr);
    EXPECT_EQ(studio->findDevice("Transport"), second);
    EXPECT_EQ(studio->findDevice("Nothing"), nullptr);
    EXPECT_EQ(studio->findDeviceByTitle(u"The Mixer"), first);
    EXPECT_EQ(studio->findDeviceByTitle(nullptr), nullptr);
    // Both devices match this class, and the first in list order is the answer.
    EXPECT_EQ(studio->findDeviceByClass("PDevice"), first);
    EXPECT_EQ(studio->findDeviceByClass("PPort"), nullptr);
    EXPECT_EQ(studio->findDeviceNode("Transport"), second);
    EXPECT_TRUE(studio->isTopLevelDevice(second));

    auto* child = new PDeviceNode("Channel", u"Channel", nullptr);
    second->addChild(child);
    // A path starts at a top-level device and separates its levels with one backslash, written
    // twice in the literal. findNodeInDevices below takes a bare node name instead, finds it
    // beneath a device, and does not understand paths.
    EXPECT_EQ(studio->findDeviceNode("Transport\\Channel"), child);
    EXPECT_EQ(studio->findNodeInDevices("Channel"), child);
    EXPECT_EQ(studio->findNodeInDevices("Transport\\Channel"), nullptr);
}

TEST_F(StudioDevicesTest, fixedDeviceRefusesRemovalWithAlert) {
    LoggingDevice* fixed = add("Mixer", PDeviceNode::kNodeFixed, u"Mixer");
    AlertRecorder alerts;
    // Counted relative to the start, so alerts recorded earlier do not matter.
    const int32 alertsBefore = alerts.countAlerts();
    EXPECT_FALSE(studio->removeDevice(fixed));
    EXPECT_EQ(alerts.countAlerts(), alertsBefore + 1);
    // Name and title are both "Mixer" here, so this check does not tell which of the two the alert
    // quotes.
    EXPECT_EQ(alerts.getLastText().compare(ConstString(u"This device \"Mixer\" cannot be removed.")), 0);
    EXPECT_EQ(studio->countDevices(), 1);
}

// A device the studio does not hold: removing it changes nothing and reports false, also
// through the device-list interface.
TEST_F(StudioDevicesTest, removingAForeignDeviceChangesNothing) {
    add("Mixer");
    // The studio runs so that a mistaken deactivation of the foreign device would show in its
    // counter.
    studio->startDevices();
    ChangeCounter counter;
    studio->addDependent(&counter);
    LoggingDevice* foreign = newDevice("Foreign");

    EXPECT_FALSE(studio->removeDevice(foreign));
    void* part = nullptr;
    // queryInterface hands out a counted reference, which is given back with release() below.
    ASSERT_EQ(studio->queryInterface(IStudioDeviceList::iid, &part), kResultOk);
    auto* list = static_cast<IStudioDeviceList*>(part);
    // A device unknown to the studio gives kResultFalse, unlike null or a fixed device, which give
    // kInvalidArgument.
    EXPECT_EQ(list->removeDevice(static_cast<FObject*>(foreign)), kResultFalse);
    list->release();

    EXPECT_EQ(foreign->deactivations, 0);
    EXPECT_EQ(counter.count(PStudio::kDeviceListChanged), 0);
    EXPECT_EQ(studio->countDevices(), 1);
    // Still just the test's own reference: the failed removals neither took nor dropped one, so
    // the release below is the test's to make.
    EXPECT_EQ(foreign->getRefCount(), 1);
    // The counter lives on the stack and must be detached before it goes out of scope, because
    // TearDown still removes devices from the studio.
    studio->removeDependent(&counter);
    foreign->release();
}

TEST_F(StudioDevicesTest, sendsChange102ForEachAddAndRemove) {
    ChangeCounter counter;
    studio->addDependent(&counter);
    LoggingDevice* device = add("Synth");
    EXPECT_EQ(counter.count(PStudio::kDeviceListChanged), 1);
    EXPECT_TRUE(studio->removeDevice(device));
    EXPECT_EQ(counter.count(PStudio::kDeviceListChanged), 2);
    studio->removeDependent(&counter);
}

//------------------------------------------------------------------------------------------------

class StudioStartTest : public StudioTest {};

TEST_F(StudioStartTest, startsInListOrderAndStopsLastToFirst) {
    add("A");
    add("B");
    add("C");
    studio->startDevices();
    EXPECT_TRUE(studio->isStarted());
    // Two passes: every device is activated before the first one is reset, so a reset can count on
    // the whole list being active.
    EXPECT_EQ(callLog(), (std::vector<std::string>{"activate A", "activate B", "activate C", "reset A",
                                                   "reset B", "reset C"}));
    EXPECT_TRUE(FMessenger::instance()->isMessagePending(studio, "DetectDevices"));

    callLog().clear();
    studio->startDevices(); // already started: nothing
    EXPECT_TRUE(callLog().empty());
    studio->stopDevices();
    EXPECT_FALSE(studio->isStarted());
    EXPECT_EQ(callLog(), (std::vector<std::string>{"deactivate C", "deactivate B", "deactivate A"}));
    // The start left a message addressed to the studio in the shared messenger; it is dropped
    // before TearDown releases the studio.
    FMessenger::instance()->cancelMessages(studio);
}

TEST_F(StudioStartTest, deviceThatFailsToActivateIsNeverDeactivatedNorStored) {
    LoggingDevice* broken = newDevice("Broken");
    broken->failActivation = true;
    // A value of 0 or more together with kNodeStateInProject gives this device something to store,
    // so its absence from the record below comes from the failed activation alone.
    broken->value = 7;
    ASSERT_TRUE(studio->addDevice(broken, PDeviceNode::kNodeStateInProject));
    add("Fine");
    studio->startDevices();
    EXPECT_TRUE(broken->hasNodeFlag(PDeviceNode::kNodeActivationFailed));

    FAttributes record;
    studio->setKeepPortRegistry(true);
    // Having nothing to store still counts as success.
    EXPECT_TRUE(studio->storeDeviceStates(record));
    EXPECT_EQ(record.getAttributes("Broken"), nullptr);
    EXPECT_EQ(record.getListCount("StoredDevices"), 0);

    callLog().clear();
    studio->saveSetup();
    studio->stopDevices();
    EXPECT_EQ(broken->deactivations, 0);
    // The failed device is left out of saveSetup's storeSettings calls as well as out of the stop.
    EXPECT_EQ(callLog(), (std::vector<std::string>{"storeSettings Fine", "deactivate Fine"}));
    FMessenger::instance()->cancelMessages(studio);
}

TEST_F(StudioStartTest, deviceAddedWhileStoppedWaitsForTheNextStart) {
    studio->startDevices();
    // With the studio already running, addDevice itself activates and resets the new device.
    LoggingDevice* early = add("Early");
    EXPECT_EQ(early->activations, 1);
    EXPECT_EQ(early->resets, 1);
    studio->stopDevices();
    LoggingDevice* late = add("Late");
    EXPECT_EQ(late->activations, 0);
    studio->startDevices();
    EXPECT_EQ(late->activations, 1);
    EXPECT_EQ(early->activations, 2);
    FMessenger::instance()->cancelMessages(studio);
}

TEST_F(StudioStartTest, portSetChangePostsDetectionWhileStarted) {
    studio->startDevices();
    // Drops the message posted by the start itself, so that the check below can only see the one
    // caused by the port change.
    FMessenger::instance()->cancelMessages(studio);
    PPortRegistry* registry = PPortRegistry::instance();
    ASSERT_NE(registry, nullptr);
    // Calls notify directly, with the registry as sender, in place of a real port change.
    studio->notify(registry, kPortListChanged);
    EXPECT_TRUE(FMessenger::instance()->isMessagePending(studio, "DetectDevices"));
    FMessenger::instance()->cancelMessages(studio);
    studio->stopDevices();
    studio->notify(registry, kPortListChanged);
    EXPECT_FALSE(FMessenger::instance()->isMessagePending(studio, "DetectDevices"));
}

TEST_F(StudioStartTest, projectChangeRunsTheHooksOnce) {
    add("A");
    add("B");
    // The second begin and the second end must do nothing: each hook appears once in the log, with
    // suspend in list order and resume in reverse.
    studio->beginProjectChange();
    studio->beginProjectChange();
    EXPECT_EQ(callLog(), (std::vector<std::string>{"suspend A", "suspend B"}));
    EXPECT_TRUE(studio->getState() & PStudio::kProjectChanging);
    callLog().clear();
    studio->endProjectChange();
    studio->endProjectChange();
    EXPECT_EQ(callLog(), (std::vector<std::string>{"resume B", "resume A"}));
    EXPECT_EQ(studio->getState() & (PStudio::kProjectChanging | PStudio::kProjectHooksRunning), 0u);
}

TEST_F(StudioStartTest, activatedProjectReachesEveryDeviceInOrder) {
    add("A");
    add("B");
    // The studio was never started here; this hook does not depend on it.
    studio->afterProjectActivated();
    EXPECT_EQ(callLog(), (std::vector<std::string>{"projectActivated A", "projectActivated B"}));
}

TEST_F(StudioStartTest, hookThatAddsADeviceDoesNotRepeatEarlierHooks) {
    add("A");
    LoggingDevice* b = add("B");
    add("C");
    // onSuspend is a plain function pointer, so the lambda can capture nothing and reaches the
    // studio through its instance. The device is added while the studio is still going through its
    // suspend hooks.
    b->onSuspend = [](LoggingDevice*) { PStudio::instance()->addDevice(newDevice("Added"), 0); };
    studio->beginProjectChange();
    // The list grows from three to four during the pass: A and B are not suspended again, and the
    // newcomer gets its hook once, after C.
    EXPECT_EQ(callLog(), (std::vector<std::string>{"suspend A", "suspend B", "suspend C", "suspend Added"}));
}

//------------------------------------------------------------------------------------------------

class StudioSetupTest : public StudioTest {};

// The setup written at shut-down lists the user's devices only; the next start makes them again.
TEST_F(StudioSetupTest, recreatesUserDevicesWithoutFixedOrTransientOnes) {
    registerComponent("Test Devices", "Test Synth", &newSynth);
    studio->addCategory("Test Devices");
    PDevice* made = studio->createDeviceFromMenu(1); // category 1, class 0
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->getDeviceClass(), "Test Devices");
    add("Mixer", PDeviceNode::kNodeFixed);
    add("Remote", PDeviceNode::kNodeTransient);
    studio->saveSetup();

    // The setup through its stored form, as the settings file keeps it.
    auto* stored = static_cast<PStudioSetup*>(
        FDefaultPool::instance()->getObject("Studio", "DeviceList", "PStudioSetup", 0));
    ASSERT_NE(stored, nullptr);
    // Three devices were in the studio, but the fixed and the transient one are not written.
    ASSERT_EQ(stored->countItems(), 1);
    FAttributes form;
    ASSERT_TRUE(stored->storeAttributes(form));
    auto* reread = new PStudioSetup;
    ASSERT_TRUE(reread->restoreAttributes(form));
    // The pool now holds the copy rebuilt from attributes, so loadSetup below depends on the
    // stored form being complete.
    FDefaultPool::instance()->setObject("Studio", "DeviceList", reread, 0);

    // The old studio must go first, since destroyStudio also clears the singleton instance. The
    // pool keeps the setup until TearDown, and the new studio is put into the fixture's member so
    // that TearDown destroys it too.
    destroyStudio();
    studio = new PStudio;
    studio->loadSetup();
    ASSERT_EQ(studio->countDevices(), 1);
    EXPECT_EQ(studio->getDevice(0)->getClassNameString().compare(ConstString("Test Synth")), 0);
    EXPECT_STREQ(studio->getDevice(0)->getDeviceClass(), "Test Devices");
}

TEST_F(StudioSetupTest, skipsItemsThatAreNoDeviceOrUnknown) {
    registerComponent("Test Devices", "Not A Device", &newNotADevice);
    registerComponent("Test Devices", "Test Synth", &newSynth);
    auto* setup = new PStudioSetup;
    // Four items, one device: the first creates an object that is no device, the second names an
    // unregistered component, the third has a known name under the wrong category, and the fourth
    // matches because the lookup ignores case. A bad item is skipped without ending the load.
    setup->addItem(new PStudioSetupItem(ConstString("Test Devices"), ConstString("Not A Device")));
    setup->addItem(new PStudioSetupItem(ConstString("Test Devices"), ConstString("Missing Synth")));
    setup->addItem(new PStudioSetupItem(ConstString("Other Category"), ConstString("Test Synth")));
    setup->addItem(new PStudioSetupItem(ConstString("Test Devices"), ConstString("test synth")));
    FDefaultPool::instance()->setObject("Studio", "DeviceList", setup, 0);
    studio->loadSetup();
    ASSERT_EQ(studio->countDevices(), 1);
    EXPECT_EQ(studio->getDevice(0)->getClassNameString().compare(ConstString("Test Synth")), 0);
}

TEST_F(StudioSetupTest, readsTheOlderArchiveForm) {
    PStudioSetup older;
    older.addItem(new PStudioSetupItem(ConstString(PDevice::kDefaultDeviceClass), ConstString("Test Synth")));
    FMemoryStream stream;
    {
        // The inner scope ends the writing archive before the stream is rewound for the reader.
        CmBinaryArchive writer(&stream, true);
        ASSERT_TRUE(older.save(writer));
    }
    stream.rewind();
    PStudioSetup setup;
    CmBinaryArchive reader(&stream, false);
    ASSERT_TRUE(setup.load(reader));
    ASSERT_EQ(setup.countItems(), 1);
    EXPECT_EQ(setup.getItem(0)->getCategory().compare(ConstString(PDevice::kDefaultDeviceClass)), 0);
    EXPECT_EQ(setup.getItem(0)->getName().compare(ConstString("Test Synth")), 0);
}

TEST_F(StudioSetupTest, menuRefusesASecondOneInstanceDevice) {
    registerComponent("Test Devices", "Test Synth", &newSynth, FComponentDescription::kOneInstance);
    studio->addCategory("Test Devices");
    studio->addCategory("Test Devices");
    // One category is there from the start and the repeated name is added only once, which makes 2
    // and puts "Test Devices" at index 1.
    EXPECT_EQ(studio->countCategories(), 2);
    ASSERT_NE(studio->createDeviceFromMenu(1), nullptr);
    AlertRecorder alerts;
    const int32 alertsBefore = alerts.countAlerts();
    EXPECT_EQ(studio->createDeviceFromMenu(1), nullptr);
    EXPECT_EQ(alerts.countAlerts(), alertsBefore + 1);
    EXPECT_EQ(alerts.getLastText().compare(ConstString(u"The Studio can only have one \"Test Synth\"!")), 0);
    EXPECT_EQ(studio->countDevices(), 1);
}

//------------------------------------------------------------------------------------------------

class StudioInterfacesTest : public StudioTest {
protected:
    // Gets the list through the class factory under its second id, with no studio pointer
    // involved. The caller owns the reference and must release it.
    IStudioDeviceList* deviceList() {
        FUnknown* made = ClassFactory::instance()->createInstance(IStudioDeviceList::kSecondIid);
        return static_cast<IStudioDeviceList*>(made);
    }
};

// Lives on the stack, so addRef and release count nothing and never delete it. The recorded node
// pointers may outlive their nodes and are only for comparing.
class StudioRecordingListener : public IDeviceListener {
public:
    tresult queryInterface(const TUID&, void**) override { return kNoInterface; }
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    void deviceNodeChanged(IDeviceNode* node, int32 message) override { heard.emplace_back(node, message); }
    std::vector<std::pair<IDeviceNode*, int32>> heard;
};

TEST_F(StudioInterfacesTest, deviceListIsPublishedByIdAndCreatesTransientDevices) {
    registerComponent("Test Devices", "Test Synth", &newSynth);
    registerComponent("Test Devices", "Not A Device", &newNotADevice);
    add("Mixer", PDeviceNode::kNodeFixed);
    IStudioDeviceList* list = deviceList();
    ASSERT_NE(list, nullptr);

    struct Case {
        const char8* className;
        int32 index;
        bool listed;
        bool made;
        const char8* name;
        int32 flags;
    };
    // Rows build on each other, so their order matters. Index 0 gives the bare name and index 1
    // appends " 2"; listed false adds kNodeHidden. The third row asks for a name the second has
    // already used and gets nothing.
    const Case cases[] = {
        {"Test Synth", 0, true, true, "Test Synth", PDeviceNode::kNodeTransient},
        {"Test Synth", 1, false, true, "Test Synth 2",
         PDeviceNode::kNodeTransient | PDeviceNode::kNodeHidden},
        {"Test Synth", 1, true, false, nullptr, 0}, // "Test Synth 2" is taken
        {"Not A Device", 0, true, false, nullptr, 0},
        {"Missing", 0, true, false, nullptr, 0},
    };
    for (const Case& c : cases) {
        IDeviceNode* node = list->createDevice("Test Devices", c.className, c.index, c.listed);
        EXPECT_EQ(node != nullptr, c.made) << c.className << " " << c.index;
        if (!node || !c.made) continue;
        PDeviceNode* device = PDeviceNode::fromInterface(node);
        ASSERT_NE(device, nullptr);
        EXPECT_STREQ(device->getName(), c.name);
        EXPECT_EQ(device->getNodeFlags(), c.flags);
    }
    EXPECT_EQ(list->countDevices(), 3);
    EXPECT_EQ(list->countDevicesNamed("Test Synth"), 2);
    // Studio positions are Mixer 0, "Test Synth" 1 and "Test Synth 2" 2, while the index among
    // devices of that name starts at 0, so index 1 is position 2.
    EXPECT_EQ(PDeviceNode::fromInterface(list->getDeviceNamed("Test Synth", 1)), studio->getDevice(2));
    EXPECT_EQ(list->getDeviceNamed("Test Synth", 2), nullptr);

    EXPECT_EQ(list->removeDevice(static_cast<FObject*>(studio->getDevice(0))), kInvalidArgument);
    EXPECT_EQ(list->removeDevice(nullptr), kInvalidArgument);
    EXPECT_EQ(list->removeDevice(list->getDevice(2)), kResultOk);
    EXPECT_EQ(list->countDevices(), 2);
    list->release();

    destroyStudio();
    // Both interfaces are published only while a studio exists; afterwards the factory has nothing
    // to create.
    EXPECT_EQ(ClassFactory::instance()->createInstance(IStudioDeviceList::iid), nullptr);
    EXPECT_EQ(ClassFactory::instance()->createInstance(IStudioListeners::iid), nullptr);
}

TEST_F(StudioInterfacesTest, listenersRegisterOnceAndHearDestroyedNodes) {
    FUnknown* made = ClassFactory::instance()->createInstance(IStudioListeners::iid);
    ASSERT_NE(made, nullptr);
    auto* listeners = static_cast<IStudioListeners*>(made);
    StudioRecordingListener listener;
    // Both calls answer 0 when they changed something and 1 when they did not: already registered
    // here, already gone for removeListener below.
    EXPECT_EQ(listeners->addListener(&listener), 0);
    EXPECT_EQ(listeners->addListener(&listener), 1);

    LoggingDevice* device = add("Synth");
    // Fetched before the removal, because the device can no longer be asked for it afterwards.
    IDeviceNode* node = device->getDeviceNodeInterface();
    studio->notifyListeners(device, 5);
    ASSERT_FALSE(listener.heard.empty());
    EXPECT_EQ(listener.heard.back(), std::make_pair(node, 5));

    EXPECT_TRUE(studio->removeDevice(device)); // the last reference: the node goes away
    const auto destroyed = std::make_pair(node, int32(PDeviceNode::kDestroyed));
    // Searches everything heard, so other messages sent during the removal do not disturb the
    // check.
    EXPECT_NE(std::find(listener.heard.begin(), listener.heard.end(), destroyed), listener.heard.end());

    EXPECT_EQ(listeners->removeListener(&listener), 0);
    EXPECT_EQ(listeners->removeListener(&listener), 1);
    listeners->release();
}

TEST_F(StudioInterfacesTest, handlesQuittingAndDetection) {
    add("A");
    FMessage quitting("Quitting");
    // The messages are handed over directly, not through the messenger; 1 means handled and 0 not
    // handled.
    EXPECT_EQ(studio->handleMessage(&quitting), 1);
    FMessage detect("DetectDevices");
    EXPECT_EQ(studio->handleMessage(&detect), 1);
    FMessage setup("Setup");
    EXPECT_EQ(studio->handleMessage(&setup), 0);
    EXPECT_EQ(studio->countPanels(), 0);
}

} // namespace
