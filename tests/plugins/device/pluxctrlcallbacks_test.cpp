// The plug-in's callbacks into its controller device over the test plug-in module: restart
// requests, the dirty mark, editor requests, unit and program-list changes, the interface query
// that hands the callback parts out, callbacks from another thread, the refresh of values, the
// flush of touched values and the device's idle step.
#include "sequencer/plugins/device/pluxctrlinternaleffect.h"

#include "sequencer/audio/graph/operators/pluxopeffect.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/foundation/modules/fmodule.h"
#include "sequencer/mixer/devices/pdeviceeditstep.h"
#include "sequencer/plugins/device/pluxmidiports.h"
#include "sequencer/plugins/device/pluxparamvalue.h"
#include "sequencer/plugins/device/pluxunitnode.h"
#include "sequencer/plugins/host/pluxaudiocomponent.h"
#include "sequencer/plugins/host/pluxeditcontroller.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/window/core/idesktopwindows.h"
#include "tests/plugins/testplugin/testplugin.h"
#include "tests/support/plugins/countingwindows.h"
#include "tests/support/plugins/hostedplugin.h"
#include "tests/support/plugins/recordingautomation.h"
#include "tests/support/ui/quietdesktop.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// The device with a transport that can be set recording.
class RecordingDevice : public PluxCtrlInternalEffect {
public:
    // Answers from a plain field, so a test decides the transport state by setting it before the
    // edit that depends on it.
    int32 getTransportState() override { return transportState; }
    // This override and the next only note the call and do not pass it to the base class, so no
    // real transport is needed and a test can read whether the device is currently listening.
    void registerTransportListener() override { listening = true; }
    void unregisterTransportListener() override { listening = false; }

    int32 transportState = 0;
    bool listening = false;
};

// Gives a test its own component registry with the test plug-in module loaded, a device built from
// that module's processor class, and the device's node for the gain parameter. The window counter
// is shared with the device through a static setting of PluxCtrlEffect.
class DeviceCallbacks : public ::testing::Test {
protected:
    // A failed assertion here leaves the function at once and the test body is skipped, but
    // TearDown still runs. That is why the pointers start as null and the device is checked before
    // its release.
    void SetUp() override {
        registry = new FComponentRegistry;
        ASSERT_TRUE(hostedplugin::addModule(*registry, SEQ_TEST_PLUGIN_FILE));
        // The setting is static and points at a member of this fixture, so TearDown has to reset
        // it before the member is destroyed.
        PluxCtrlEffect::setEditorWindows(&windows);
        device = new RecordingDevice;
        device->setComponentRegistry(registry);
        ASSERT_TRUE(
            device->instantiateClass(registry->findComponent(FUID(testplugin::kProcessorClass)), nullptr));
        // The device files its parameter nodes under tags, not under the plug-in's own ids, so the
        // id is converted first. The node is only borrowed from the device and is not released.
        gain = device->findParameterNode(PluxCtrlEffect::tagOfParameter(testplugin::kGainId));
        ASSERT_NE(gain, nullptr);
    }
    // The order matters: the device goes first, while the window counter and the module with the
    // plug-in's code are still there; then the static window setting is cleared; only then are the
    // modules unloaded and the registry deleted.
    void TearDown() override {
        if (device) device->release();
        PluxCtrlEffect::setEditorWindows(nullptr);
        registry->unloadAll();
        delete registry;
    }

    // The plug-in changes a value on its own side without telling the host.
    void changeInPlugin(Plux::ParamID id, double normalized) {
        // Writes straight into the edit controller, so the device keeps its old value until
        // something makes it read again. The value is narrowed to float on the way, hence the
        // small tolerances in the comparisons. A failure here ends only this helper, not the
        // calling test.
        ASSERT_TRUE(device->getEditController()->setNormalizedValue(id, float(normalized)));
    }

    // Asks the device for one of its interfaces as a plug-in would. The result carries a reference
    // that the calling test gives back with release().
    template <class Interface> Interface* part() {
        return PlugInstance::queryObject<Interface>(static_cast<FObject*>(device));
    }

    FComponentRegistry* registry = nullptr;
    CountingWindows windows;
    RecordingDevice* device = nullptr;
    PluxParamValue* gain = nullptr;
};

} // namespace

// Before the call the plug-in's gain is moved away from the device's, so the gain afterwards shows
// whether the restart read the values: it equals the new value if so, and the earlier one if not.
TEST_F(DeviceCallbacks, restartActsOnEachFlagAndAnswersNotImplementedForNone) {
    struct Case {
        int32 flags;
        tresult answer;
        bool reloadRequested;
        bool valuesFollow;
        bool modified;
    };
    // The single bits from 0x1 to 0x80 are answered with kResultOk; no bit at all and 0x100 are
    // not. Bit 0x4 brings the values over, but not together with 0x1, where the device is left
    // unmodified as well.
    const Case cases[] = {
        {0, kNotImplemented, false, false, false},
        {0x100, kNotImplemented, false, false, false},
        {0x1, kResultOk, true, false, false},
        {0x1 | 0x4, kResultOk, true, false, false}, // only the reload request
        {0x4, kResultOk, false, true, true},
        {0x10, kResultOk, false, false, true},
        {0x4 | 0x10, kResultOk, false, true, true},
        {0x2, kResultOk, false, false, true},
        {0x8, kResultOk, false, false, false},
        {0x20, kResultOk, false, false, false},
        {0x40, kResultOk, false, false, false},
        {0x80, kResultOk, false, false, false},
    };
    // The value climbs in steps of 0.1 from 0.3 to about 0.9, falls back to 0.2 and climbs again.
    // It stays between 0 and 1 and differs from that of the case before, without which a refresh
    // could not be told from none.
    double next = 0.2;
    for (const Case& c : cases) {
        // Both marks are cleared first, so what is read after the restart comes from this case's
        // flags and not from an earlier case.
        device->setStateFlag(PluxCtrlInternalEffect::kStateReloadRequested, false);
        device->clearModified();
        // Has to be read before the plug-in's value changes, as it is the expected result for the
        // flags that read no values.
        const double before = gain->getNormalizedValue();
        next = next > 0.8 ? 0.2 : next + 0.1;
        changeInPlugin(testplugin::kGainId, next);
        EXPECT_EQ(device->restartComponent(c.flags), c.answer) << std::hex << c.flags;
        EXPECT_EQ(device->isReloadRequested(), c.reloadRequested) << std::hex << c.flags;
        EXPECT_NEAR(gain->getNormalizedValue(), c.valuesFollow ? next : before, 1e-6) << std::hex << c.flags;
        EXPECT_EQ(device->isModified(), c.modified) << std::hex << c.flags;
        // Bring the device level with the plug-in for the next case.
        device->refreshParameters(false, true);
    }
}

namespace {

// The desktop side, its desktop noting the messages it hears.
class MessageDesktop : public QuietDesktop {
public:
    // Notes the id and the port object of a message at the same index in two lists. The ports are
    // kept as bare pointers and serve only to be compared by identity.
    class Desktop : public CmObject {
    public:
        int32 handleMessage(FMessage* message) override {
            heard.push_back(message->getID());
            ports.push_back(message->getObject(PluxMidiInput::kPortAttribute));
            return 1;
        }
        std::vector<std::string> heard;
        std::vector<CmObject*> ports;
    };
    CmObject* getDesktop() override { return &desktop; }
    Desktop desktop;
};

} // namespace

TEST_F(DeviceCallbacks, changedNoteExpressionsAreReadAgainByEachMidiInputAndToldToTheDesktop) {
    MessageDesktop desktop;
    IDesktopWindows* previous = IDesktopWindows::instance();
    IDesktopWindows::install(&desktop);
    ASSERT_EQ(device->countInputs(PluxMidiInput::kPortType), 1);
    auto* input = static_cast<PluxMidiInput*>(device->getInput(0, PluxMidiInput::kPortType));
    ASSERT_NE(input->getBoundController(), nullptr);
    EXPECT_EQ(device->restartComponent(PluxCtrlInternalEffect::kNoteExpressionChanged), kResultOk);
    // Comparing whole lists also checks the number: the device has one MIDI input, so exactly one
    // message is expected.
    EXPECT_EQ(desktop.desktop.heard, std::vector<std::string>{PluxMidiInput::kNoteExpressionChangedMessage});
    EXPECT_EQ(desktop.desktop.ports, std::vector<CmObject*>{input}) << "the port under \"PPort\"";
    // Compares with what the bound controller hands out now, which shows that the input holds the
    // controller's current source after the restart.
    EXPECT_EQ(input->getNoteExpressionSource(), input->getBoundController()->getNoteExpression());
    IDesktopWindows::install(previous);
    EXPECT_EQ(device->restartComponent(PluxCtrlInternalEffect::kNoteExpressionChanged), kResultOk)
        << "handled without a desktop too";
}

TEST_F(DeviceCallbacks, aValueRefreshedFromThePluginReachesTheProcessorAsAnEdit) {
    // Empties the ring of anything queued while the device was set up, so the counts below start
    // from zero.
    device->getTouchedRing().reset();
    changeInPlugin(testplugin::kGainId, 0.3);
    device->refreshParameters(false, true);
    EXPECT_NEAR(gain->getStoredNormalized(), 0.3, 1e-6);
    EXPECT_EQ(device->getTouchedRing().pendingCount(), 1) << "queued for the next block";
    // Nothing takes entries out of the ring in this test, so a count that is still 1 means the
    // second refresh added none.
    device->refreshParameters(false, true);
    EXPECT_EQ(device->getTouchedRing().pendingCount(), 1) << "an unchanged value is not queued again";
}

TEST_F(DeviceCallbacks, restartForNewBussesGivesTheOperatorTheProcessorsArrangements) {
    PluxOpEffect* effect = device->getEngineOperator();
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(device->restartComponent(0x2), kResultOk);
    ASSERT_NE(effect->getOutputArrangement(0), nullptr);
    // Mask 3 has two speaker bits set, which is the stereo arrangement; it is expected on the
    // output and the input alike.
    EXPECT_EQ(effect->getOutputArrangement(0)->getPlugSpeakerMask(), 3u);
    ASSERT_NE(effect->getInputArrangement(0), nullptr);
    EXPECT_EQ(effect->getInputArrangement(0)->getPlugSpeakerMask(), 3u);
}

TEST_F(DeviceCallbacks, theDirtyMarkSetsOrClearsTheModifiedDeviceAndItsUnits) {
    struct Case {
        bool state;
        bool modified;
    };
    for (const Case& c : {Case{true, true}, Case{false, false}}) {
        device->setModified();
        device->getRootUnit()->setModified();
        // Starts from the opposite of the expected result: for true the mark is cleared and has to
        // be raised, for false it stays set from above and has to be cleared.
        if (c.state) device->clearModified();
        EXPECT_EQ(device->setDirty(c.state), kResultOk);
        EXPECT_EQ(device->isModified(), c.modified) << c.state;
        // Checked only when clearing, because in the other case the root unit is still marked by
        // the test itself and would tell nothing.
        if (!c.state) {
            EXPECT_FALSE(device->getRootUnit()->isModified()) << "the units are cleared too";
        }
    }
}

TEST_F(DeviceCallbacks, onlyTheEditorViewMayBeRequestedAndTheCatalogueMayHoldItBack) {
    struct Case {
        const char8* name;
        tresult answer;
        bool opens;
    };
    const Case cases[] = {
        {"editor", kResultOk, true},
        {"view", kNotImplemented, false},
        {"", kNotImplemented, false},
        {nullptr, kNotImplemented, false},
    };
    for (const Case& c : cases) {
        // An editor that is already open would not be opened again, so it is closed and the
        // counter reset before the next name is tried.
        device->closeEditor();
        windows.opened = 0;
        EXPECT_EQ(device->requestOpenEditor(c.name), c.answer) << (c.name ? c.name : "null");
        EXPECT_EQ(windows.opened, c.opens ? 1 : 0) << (c.name ? c.name : "null");
        // The edit value follows the editor: 1 once the request has opened it, 0 after a refused
        // name.
        EXPECT_EQ(device->getEditValue()->getValue(), c.opens ? 1 : 0) << (c.name ? c.name : "null");
    }
    device->closeEditor();
    windows.opened = 0;
    {
        // While this object lives, the request is accepted but no window opens. Its destruction at
        // the closing brace lets the held request through, so the count is 0 inside the block and
        // 1 right after it.
        PlugInfoDeferScope loading;
        EXPECT_EQ(device->requestOpenEditor("editor"), kResultOk);
        EXPECT_EQ(windows.opened, 0) << "held back while a project is read";
    }
    EXPECT_EQ(windows.opened, 1) << "opened when the reading ends";
}

TEST_F(DeviceCallbacks, theEditorRequestOpensOnlyAClosedEditor) {
    auto* request = part<IPluxEditorRequest>();
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->openEditor(), kResultOk);
    EXPECT_EQ(windows.opened, 1);
    // The second request opens nothing and answers with the edit value instead of kResultOk, so
    // callers must not take every other answer for a failure.
    EXPECT_EQ(request->openEditor(), 1) << "the editor-open value when it was on";
    EXPECT_EQ(windows.opened, 1);
    request->release();
}

TEST_F(DeviceCallbacks, aSelectedUnitSetsTheUnitValue) {
    UValue* selected = device->getValueContainer().findValueByTag(PluxCtrlInternalEffect::kSelectedUnitTag);
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(device->notifyUnitSelection(5), kResultOk);
    EXPECT_EQ(selected->getValue(), 5);
    // Zero is an ordinary unit id here and replaces the 5; it does not mean that the selection is
    // left as it was.
    EXPECT_EQ(device->notifyUnitSelection(0), kResultOk);
    EXPECT_EQ(selected->getValue(), 0);
}

TEST_F(DeviceCallbacks, aChangedProgramListIsReadAgainButTheOlderListOnlyRefreshesValues) {
    PluxUnitProgramList* list = device->getRootUnit()->findProgramList(testplugin::kProgramListId);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->countPresets(), 3);
    // The changed gain acts as a probe: the device goes on showing its starting value until a
    // notification makes it read the plug-in's values.
    changeInPlugin(testplugin::kGainId, 0.65);
    EXPECT_EQ(device->notifyProgramListChange(testplugin::kProgramListId, 1), kResultOk);
    EXPECT_EQ(list->countPresets(), 3);
    EXPECT_NEAR(gain->getNormalizedValue(), testplugin::gainToNormalized(0.), 1e-3)
        << "a program list change reads no values";
    // Must come after the check above, since this notification moves the gain to 0.65 and would
    // hide whether the first one had read it.
    EXPECT_EQ(device->notifyProgramListChange(PluxCtrlInternalEffect::kOlderProgramListId, 0), kResultOk);
    EXPECT_NEAR(gain->getNormalizedValue(), 0.65, 1e-6) << "the older list refreshes the values";
}

TEST_F(DeviceCallbacks, theInterfaceQueryHandsOutTheCallbackPartsThenTheMapThenTheBases) {
    struct Case {
        TUID iid;
        bool answered;
    };
    // The last row is an id the device does not know; its query has to fail and leave no pointer
    // behind.
    const Case cases[] = {
        {IPluxComponentHandler::iid, true},
        {IPluxComponentHandler2::iid, true},
        {IPluxUnitHandler::iid, true},
        {IPluxHostNoOperation::iid, true},
        {IPluxEditorRequest::iid, true},
        {IPluxUndoHost::iid, true},
        {IPluxFlatParameterList::iid, true},
        {FUnknown::iid, true},
        {makeTUID(0x01020304, 0x05060708, 0x090A0B0C, 0x0D0E0F10), false},
    };
    for (const Case& c : cases) {
        void* answer = nullptr;
        const tresult result = device->queryInterface(c.iid, &answer);
        EXPECT_EQ(result == kResultOk, c.answered);
        EXPECT_EQ(answer != nullptr, c.answered);
        // An answered query adds a reference, given back here. The untyped pointer can be used as
        // FUnknown because the interfaces asked for begin with it.
        if (answer) static_cast<FUnknown*>(answer)->release();
    }
    // Both calls of the no-operation part answer 1.
    auto* none = part<IPluxHostNoOperation>();
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->first(), 1);
    EXPECT_EQ(none->second(), 1);
    none->release();

    // A delegate of the catalogue is answered through the map, the first one per id only.
    const TUID delegateId = makeTUID(0xA1A2A3A4, 0xB1B2B3B4, 0xC1C2C3C4, 0xD1D2D3D4);
    // Two plain devices serve as delegates under one id. The entry count of 1 shows that the
    // second attachment added nothing.
    auto* first = new PluxCtrlInternalEffect;
    auto* second = new PluxCtrlInternalEffect;
    device->attachGlobalDelegate(FUID(delegateId), static_cast<FObject*>(first));
    device->attachGlobalDelegate(FUID(delegateId), static_cast<FObject*>(second));
    EXPECT_EQ(device->countInterfaceMapEntries(), 1);
    void* answer = nullptr;
    // The object registered for the id is asked for it; it knows nothing of the id.
    EXPECT_EQ(device->queryInterface(delegateId, &answer), kNoInterface);
    // The test gives up its references only after the query, because the query is passed on to the
    // registered object.
    first->release();
    second->release();
}

TEST_F(DeviceCallbacks, theUndoModeIsTakenOnceAndGivesPackagesInModesOneAndTwo) {
    struct Case {
        int32 mode;
        bool package;
    };
    for (const Case& c : {Case{0, false}, Case{1, true}, Case{2, true}, Case{3, false}}) {
        // The mode can be set only once per device, so each case needs a new one.
        auto* fresh = new PluxCtrlInternalEffect;
        EXPECT_EQ(fresh->createUndoPackage(), nullptr) << "no mode yet";
        EXPECT_EQ(fresh->setUndoMode(c.mode), kResultOk);
        // Tries a mode that differs from the first wherever it matters: 2 after 1, and 1 after 0,
        // 2 or 3. Had the second call got through, getUndoMode() below would show it. Mode 0
        // counts as set too, so the refusal does not depend on a nonzero mode.
        EXPECT_EQ(fresh->setUndoMode(c.mode == 1 ? 2 : 1), kResultFalse) << "set once";
        EXPECT_EQ(fresh->getUndoMode(), c.mode);
        IUndoPackage* package = fresh->createUndoPackage();
        EXPECT_EQ(package != nullptr, c.package) << c.mode;
        // The package belongs to the caller, who has to release it.
        if (package) package->release();
        fresh->release();
    }
}

// A callback from the plug-in's own thread is posted: it reaches the device on the main thread
// when the main loop delivers its messages, never on the plug-in's thread.
TEST_F(DeviceCallbacks, callbacksFromAnotherThreadArePostedToTheMainThread) {
    auto* handler = part<IPluxComponentHandler>();
    ASSERT_NE(handler, nullptr);
    tresult answer = kResultFalse;
    // The lambda writes the answer by reference, so it may be read only after join(). The
    // kResultOk it gets means that the request was taken, not that it has been carried out.
    std::thread editor([&] { answer = handler->restartComponent(0x1); });
    editor.join();
    EXPECT_EQ(answer, kResultOk);
    EXPECT_FALSE(device->isReloadRequested()) << "not run on the plug-in's thread";
    ASSERT_NE(FMessenger::instance(), nullptr);
    // The test stands in for the main loop: this call delivers the posted request on the present
    // thread, and only then does the reload mark appear.
    FMessenger::instance()->dispatchMessages();
    EXPECT_TRUE(device->isReloadRequested());
    handler->release();
}

TEST_F(DeviceCallbacks, valuesTouchedWhileAutomationIsWrittenAreFlushedAtTheStartPosition) {
    RecordingAutomation automation;
    device->setAutomation(&automation);
    // The transport has to be recording before the edit, so that the edit leaves the gain in the
    // list of touched values and the device starts to listen to the transport.
    device->transportState = PluxCtrlEffect::kTransportRecording;
    device->performEdit(testplugin::kGainId, 0.4);
    ASSERT_EQ(device->getTouchedValues().size(), 1u);
    EXPECT_TRUE(device->listening);
    EXPECT_TRUE(gain->isInEditingState());
    // Forgets what the edit itself may have recorded, so the lists checked below hold only what
    // the flush writes: one entry for the gain's tag, at time 12.5.
    automation.recorded.clear();
    automation.times.clear();
    EXPECT_TRUE(device->flushTouchedValues(12.5));
    EXPECT_FALSE(gain->isInEditingState());
    EXPECT_TRUE(device->getTouchedValues().empty());
    // With no touched value left, the device has nothing to wait for and stops listening.
    EXPECT_FALSE(device->listening);
    EXPECT_EQ(automation.recorded, (std::vector<int32>{gain->getTag()}));
    EXPECT_EQ(automation.times, (std::vector<double>{12.5}));
    // The automation is a local object and the device lives on until TearDown, so it is detached
    // before it goes out of scope.
    device->setAutomation(nullptr);
}

// The idle step delivers what waits: the plug-in's output changes reach the values.
TEST_F(DeviceCallbacks, theIdleStepBringsTheOutputChangesToTheValues) {
    // Puts the change into the ring by hand, in place of the processor. The value 0.125 is exact
    // in float, so no rounding enters the comparison.
    device->getParamChangeRing().push(testplugin::kGainId, 0.125f, 0);
    device->idle();
    EXPECT_NEAR(gain->getNormalizedValue(), 0.125, 1e-6);
}
