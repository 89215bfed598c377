// An insert slot that loads a plug-in, heard on the dummy device: "Test Gain" from the test module
// chosen through the slot's "effectType" is made by the component registry's creator, finished
// by the plug-in host's insert side and switched on; a 1 kHz sine through it at -6 dB plays at
// half amplitude on "Stereo Out". "bypass" and "on" 0 pass the sine unchanged, choosing no effect
// removes the plug-in, and each of these changes suspends the engine's root once and schedules
// one resume, which the next idle pass carries out. A plug-in chosen again starts from the default
// preset saved for its class.
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/base/objects/alerthook.h"
#include "sequencer/base/objects/fuid.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/archives/fbasestorage.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/modules/fcomponentdescription.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/plugins/catalog/pluxeffecttypevalue.h"
#include "sequencer/plugins/catalog/pluxpluginfomanager.h"
#include "sequencer/plugins/device/pluxctrlstate.h"
#include "sequencer/plugins/device/pluxmidiports.h"
#include "sequencer/plugins/host/pluxeditcontroller.h"
#include "sequencer/plugins/host/pluxpresetmedium.h"
#include "sequencer/plugins/slots/pluxinsertdevices.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/win/edition/limitationreports.h"
#include "tests/mixer/engine/sinktap.h"
#include "tests/plugins/engine/gainchannels.h"
#include "tests/plugins/slots/slothost.h"
#include "tests/support/plugins/binaryslot.h"
#include "tests/support/plugins/countingwindows.h"
#include "tests/support/scopedenv.h"
#include "tests/support/standardfolders.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace gainchannels;

namespace {

// Blocks the sink plays before the level is read (the gain's ramp and the graph's rebuild are
// long over by then), then the blocks it reads.
constexpr int64 kSettleBlocks = 16;
constexpr int64 kMeasureBlocks = 16;
constexpr int32 kSlotBlock = 256;

// The answer the fake question box gives, and the texts it was asked.
int32 alertAnswer = 0;
int32 slotAlertsShown = 0;
std::u16string lastAlertText;
int32 answerAlert(const char16* text, int32, const char16*, const char16*, const char16*) {
    ++slotAlertsShown;
    lastAlertText = text ? std::u16string(text) : std::u16string();
    return alertAnswer;
}

class PluginSlotEngine : public SlotHostTest {
protected:
    void SetUp() override {
        setUpSlotHost(&answerAlert);
        if (HasFatalFailure()) return;
        // A test that removes a plug-in it edited (an edit marks the device modified) means to
        // discard the changes; the question's own test answers case by case.
        alertAnswer = 1;
        slotAlertsShown = 0;
        ChannelSetup audio = *PLUXChannel::getInstalledChannelSetup(PLUXChannel::kKindAudio);
        audio.insertCount = 1;
        PLUXChannel::installChannelSetup(PLUXChannel::kKindAudio, audio);
        channel = StandInChannel::addTo(*mixer, "Audio 1", 1);
        ASSERT_NE(channel, nullptr);
        route(channel, input, output);
        ASSERT_TRUE(channel->setMonitoring(true));
        ASlotFolder* rack = channel->getInsertFolder();
        ASSERT_NE(rack, nullptr);
        ASSERT_TRUE(rack->getSlot(0) && rack->getSlot(0)->isTypeOf("APluginSlot"));
        slot = static_cast<APluginSlot*>(rack->getSlot(0));
        ASSERT_TRUE(settled());
        sink.attach(dummy()->control(), 0);
    }
    void TearDown() override {
        if (slot) slot->reset();
        if (channel && mixer) mixer->removeChannel(channel);
        if (root) settled();
        tearDownSlotHost();
    }

    int32 effectNumber(const TUID& cid) {
        FComponentDescription* description = registry.findComponent(FUID(cid));
        return description ? description->getNumber() + 1 : -1;
    }
    // The user picks a class in the slot's effect menu.
    void choose(int32 number) { slot->getEffectTypeValue()->setValueWith(number, true); }

    // The suspensions and scheduled resumes that one operation leaves behind, before the next
    // idle pass; then the idle pass, after which the root runs again.
    struct EngineChanges {
        int32 suspended = 0;
        int32 pending = 0;
    };
    template <class Operation> EngineChanges engineChangesOf(Operation operation) {
        deliver();
        EXPECT_TRUE(settled());
        const int32 suspendsBefore = root->getSuspendCount();
        const int32 pendingBefore = root->getPendingResumes();
        operation();
        EngineChanges changes{root->getSuspendCount() - suspendsBefore,
                              root->getPendingResumes() - pendingBefore};
        expectResumedAfterIdle("the slot's change");
        return changes;
    }

    // The sink's peak over a few blocks after the change has settled.
    float playedPeak() {
        deliver();
        if (!settled() || !runBlocks(kSettleBlocks)) return -1.f;
        sink.skip();
        if (!runBlocks(kMeasureBlocks)) return -1.f;
        sink.drain();
        float peak = 0.f;
        for (float s : sink.samples) peak = std::max(peak, std::fabs(s));
        return peak;
    }

    PluxCtrlInternalEffect* loadedDevice() const {
        PDevice* device = slot ? slot->getSlotDevice() : nullptr;
        return device && device->isTypeOf("PluxCtrlInternalEffect", true)
                   ? static_cast<PluxCtrlInternalEffect*>(device)
                   : nullptr;
    }
    // The plug-in's gain edited as its editor does.
    void setGainDb(double db) {
        PluxCtrlInternalEffect* device = loadedDevice();
        ASSERT_NE(device, nullptr);
        PluxParamValue* gain = device->findParameterNode(PluxCtrlEffect::tagOfParameter(testplugin::kGainId));
        ASSERT_NE(gain, nullptr);
        gain->setNormalized(static_cast<float>(testplugin::gainToNormalized(db)));
        gain->valueEdited();
        device->idle();
    }

    StandInChannel* channel = nullptr;
    APluginSlot* slot = nullptr;
    SinkTap sink{kSlotBlock};
};

TEST_F(PluginSlotEngine, aChosenEffectIsLoadedSwitchedOnHeardBypassedAndRemoved) {
    const float dry = playedPeak();
    ASSERT_GT(dry, 0.1f) << "the sine does not reach the output";

    const int32 number = effectNumber(testplugin::kProcessorClass);
    ASSERT_GT(number, 0);
    const EngineChanges load = engineChangesOf([&] { choose(number); });
    PluxCtrlInternalEffect* device = loadedDevice();
    ASSERT_NE(device, nullptr) << "the registry's device is not in the slot";
    EXPECT_NE(device->getProcessor(), nullptr);
    EXPECT_EQ(slot->getEffectIndex(), number);
    EXPECT_EQ(slot->getEffectTypeValue()->getValue(), number);
    EXPECT_EQ(slot->getHasDeviceValue()->getValue(), 1);
    EXPECT_TRUE(slot->isOn()) << "the loaded plug-in is not switched on";
    EXPECT_EQ(slot->getEffectOperator(), device->getEngineOperator());
    // The preference opens the editor of a plug-in the user chose: the device's switch follows.
    EXPECT_EQ(slot->getEditValue()->getValue(), 1);
    UValue* deviceEdit = device->findValue("[Tag:4101]");
    ASSERT_NE(deviceEdit, nullptr);
    EXPECT_EQ(deviceEdit->getValue(), 1) << "the device's editor does not follow the slot";
    EXPECT_EQ(windows.opened, 1);
    slot->getEditValue()->setValueWith(0, true);
    EXPECT_EQ(deviceEdit->getValue(), 0);
    // The device's own steps share the slot's suspension.
    EXPECT_EQ(load.suspended, 1) << "not exactly one suspension";
    EXPECT_EQ(load.pending, 1) << "not exactly one resume";

    setGainDb(-6.0206);
    EXPECT_NEAR(playedPeak() / dry, 0.5, 0.005) << "the insert does not apply the plug-in's gain";

    struct Step {
        const char* what;
        UValue* value;
        int32 to;
        double ratio;
    } steps[] = {
        {"bypassed", slot->getBypassValue(), 1, 1.0},
        {"bypass off", slot->getBypassValue(), 0, 0.5},
        {"switched off", slot->getOnValue(), 0, 1.0},
        {"switched on", slot->getOnValue(), 1, 0.5},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const EngineChanges changes = engineChangesOf([&] { step.value->setValueWith(step.to, true); });
        EXPECT_EQ(changes.suspended, 1) << "not exactly one suspension";
        EXPECT_EQ(changes.pending, 1) << "not exactly one resume";
        EXPECT_NEAR(playedPeak() / dry, step.ratio, 0.005);
    }

    slotAlertsShown = 0;
    const EngineChanges removal = engineChangesOf([&] { choose(0); });
    EXPECT_EQ(slotAlertsShown, 1) << "removing the edited plug-in does not ask about its changes";
    // The device's own steps share the slot's suspension.
    EXPECT_EQ(removal.suspended, 1) << "not exactly one suspension";
    EXPECT_EQ(removal.pending, 1) << "not exactly one resume";
    EXPECT_EQ(slot->getSlotDevice(), nullptr);
    EXPECT_EQ(slot->getHasDeviceValue()->getValue(), 0);
    EXPECT_EQ(slot->getEffectIndex(), 0);
    EXPECT_NEAR(playedPeak() / dry, 1.0, 0.005) << "the removed plug-in still plays";
}

// "effectType" is the plug-in class menu: popped up, it lists "No Effect" and the test module's
// effect classes by name, and the entry the user picks loads its class into the slot; the value
// then reads the plug-in's name.
TEST_F(PluginSlotEngine, theEffectTypeMenuListsTheInstalledClassesAndThePickedOneLoads) {
    UMenuValue* menuValue = UMenuValue::asMenuValue(slot->getEffectTypeValue());
    ASSERT_NE(menuValue, nullptr) << "\"effectType\" offers no menu of plug-in classes";
    ASSERT_TRUE(menuValue->isTypeOf("PluxEffectTypeValue"));
    String text;
    menuValue->toString(text);
    EXPECT_EQ(std::u16string(text.text16()), u"No Effect");

    const struct {
        const TUID* classId;
        const char8* name;
    } classes[] = {
        {&testplugin::kProcessorClass, testplugin::kProcessorName},
        {&testplugin::kSingleClass, testplugin::kSingleName},
    };
    {
        UMenuValue::PopupScope popup(menuValue);
        UMenu* menu = menuValue->getMenu();
        ASSERT_NE(menu, nullptr);
        ASSERT_GT(menu->countItems(), 0);
        EXPECT_EQ(menu->getItem(0)->getTag(), 0) << "the first entry is not \"No Effect\"";
        for (const auto& c : classes) {
            SCOPED_TRACE(c.name);
            const int32 number = effectNumber(*c.classId);
            ASSERT_GT(number, 0);
            UMenuItem* entry = PluxEffectTypeValue::findClassEntry(menu, number);
            ASSERT_NE(entry, nullptr) << "the class has no entry in the slot's menu";
            String title(entry->getTitle());
            title.toMultiByte();
            EXPECT_STREQ(title.text8(), c.name);
            EXPECT_TRUE(entry->isEnabled());
        }
    }

    // The option menu sets the picked entry's tag as an edit.
    const int32 number = effectNumber(testplugin::kProcessorClass);
    menuValue->setValueWith(number, true);
    ASSERT_NE(loadedDevice(), nullptr) << "the picked class was not loaded";
    FUID loaded;
    ASSERT_TRUE(IInsertDevices::instance()->getClassId(loadedDevice(), loaded));
    EXPECT_TRUE(loaded == FUID(testplugin::kProcessorClass));
    EXPECT_EQ(slot->getEffectIndex(), number);
    EXPECT_TRUE(slot->isOn());
    menuValue->toString(text);
    text.toMultiByte();
    EXPECT_STREQ(text.text8(), testplugin::kProcessorName);
}

// The slot's title ("<channel>: Ins. <n>") reaches the plug-in's windows and its MIDI ports,
// which name the slot, the plug-in and the bus; the device's own title stays the plug-in's name.
TEST_F(PluginSlotEngine, theSlotTitleNamesTheEditorAndTheMidiPortsOfItsPlugin) {
    choose(effectNumber(testplugin::kProcessorClass));
    PluxCtrlInternalEffect* device = loadedDevice();
    ASSERT_NE(device, nullptr);
    auto text8 = [](const String& text) {
        String narrow(text);
        narrow.toMultiByte();
        return std::string(narrow.text8());
    };
    for (const char16* channelName : {u"Audio 1", u"Drums"}) {
        slot->setChannelName(String(channelName));
        const std::string slotTitle = text8(String(channelName)) + ": Ins. 1";
        EXPECT_EQ(text8(device->getWindowTitlePrefix()), slotTitle);
        auto* port = static_cast<PluxMidiInput*>(device->getInput(0, PluxMidiInput::kPortType));
        ASSERT_NE(port, nullptr);
        EXPECT_EQ(text8(port->getTitle()), slotTitle + " - " + testplugin::kProcessorName + " - Event In");
        EXPECT_EQ(text8(String(device->getTitle())), testplugin::kProcessorName);
    }
}

// A class dropped onto the slot (from the plug-in list) loads only when the slot's own class menu
// offers it: the effects do, the instrument does not (it belongs in an instrument slot), and
// neither does a class the registry does not hold.
TEST_F(PluginSlotEngine, aDroppedClassLoadsOnlyWhenTheSlotsMenuOffersIt) {
    ASlotFolder* rack = channel->getInsertFolder();
    const struct {
        const char* what;
        FUID classId;
        bool loads;
    } cases[] = {
        {"the effect", FUID(testplugin::kProcessorClass), true},
        {"the single-component effect", FUID(testplugin::kSingleClass), true},
        {"the instrument", FUID(testplugin::kSynthClass), false},
        {"a class nobody installed", FUID(makeTUID(0x01234567, 0x89ABCDEF, 0x01234567, 0x89ABCDEF)), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(rack->acceptsDroppedClass(slot, c.classId), c.loads) << "the drag's acceptance";
        EXPECT_EQ(rack->dropOnSlot(nullptr, nullptr, slot, false, false, c.classId, nullptr), c.loads);
        FUID loaded;
        const bool hasPlugin =
            loadedDevice() && IInsertDevices::instance()->getClassId(loadedDevice(), loaded);
        EXPECT_EQ(hasPlugin, c.loads);
        if (c.loads) {
            EXPECT_TRUE(loaded == c.classId);
        }
        choose(0);
        deliver();
    }
}

// A preset file dropped onto the empty slot loads its plug-in there with the preset's settings,
// heard at the preset's gain. The file is only data: a preset naming a class the registry does
// not hold is refused, and nothing is made or loaded for it.
TEST_F(PluginSlotEngine, aDroppedPresetFileLoadsItsPluginOnlyForAClassTheRegistryHolds) {
    TempFolder temp("slotpresetdrop");
    ASSERT_TRUE(temp.ok());
    const float dry = playedPeak();
    ASSERT_GT(dry, 0.1f) << "the sine does not reach the output";
    choose(effectNumber(testplugin::kProcessorClass));
    ASSERT_NE(loadedDevice(), nullptr);
    setGainDb(-6.0206);
    // The processor has its new gain once it has processed a block.
    EXPECT_NEAR(playedPeak() / dry, 0.5, 0.005);
    FNPath saved = temp.path("half.pluxpreset");
    ASSERT_TRUE(loadedDevice()->savePresetFile(&saved));
    choose(0);
    ASSERT_EQ(loadedDevice(), nullptr);
    // The same preset naming a class nobody installed (the class id's hex digits at byte 8).
    std::string forged = temp.readFile("half.pluxpreset");
    ASSERT_GT(forged.size(), 40u);
    forged.replace(8, 32, "0123456789ABCDEF0123456789ABCDEF");
    temp.writeFile("forged.pluxpreset", forged);

    ASlotFolder* rack = channel->getInsertFolder();
    const auto drop = [&](const char* name) {
        auto* path = new FNPath(temp.path(name));
        auto* medium = new PluxPresetMedium(path);
        path->release();
        FMessage message(ASlotFolder::kSlotDraggingMessage);
        message.setObject(ASlotFolder::kTargetFolderAttribute, rack, 0);
        message.setObject(ASlotFolder::kTargetSlotAttribute, slot, 0);
        message.setObject(ASlotFolder::kPresetMediumAttribute, medium, 1);
        return rack->handleMessage(&message);
    };
    const int32 modules = registry.countAllComponents();
    EXPECT_EQ(drop("forged.pluxpreset"), 1);
    EXPECT_EQ(loadedDevice(), nullptr) << "a preset of an unknown class made a plug-in";
    EXPECT_EQ(registry.countAllComponents(), modules) << "the drop registered something";

    const EngineChanges changes = engineChangesOf([&] { EXPECT_EQ(drop("half.pluxpreset"), 1); });
    EXPECT_EQ(changes.suspended, 1) << "not exactly one suspension";
    EXPECT_EQ(changes.pending, 1) << "not exactly one resume";
    ASSERT_NE(loadedDevice(), nullptr) << "the dropped preset did not load its plug-in";
    EXPECT_TRUE(slot->isOn());
    EXPECT_NEAR(playedPeak() / dry, 0.5, 0.005) << "the plug-in does not play at the preset's gain";
    choose(0);
}

// The default preset of the class, saved from one instance, is what the next instance chosen in
// the slot starts from: heard at its gain before anything else is edited.
TEST_F(PluginSlotEngine, aChosenEffectStartsFromTheDefaultPresetOfItsClass) {
    TempFolder temp("slotdefault");
    ASSERT_TRUE(temp.ok());
    temp.makeFolder("docs");
    StandardFoldersAt folders(temp.nativeOf("program"), temp.nativeOf("settings"));
    ScopedEnv documents("XDG_DOCUMENTS_DIR", temp.nativeOf("docs"));
    const float dry = playedPeak();
    ASSERT_GT(dry, 0.1f) << "the sine does not reach the output";
    const int32 number = effectNumber(testplugin::kProcessorClass);
    choose(number);
    ASSERT_NE(loadedDevice(), nullptr);
    EXPECT_NEAR(playedPeak() / dry, 1.0, 0.005) << "without a default preset the plug-in starts at unity";
    setGainDb(-6.0206);
    // The processor has its new gain once it has processed a block.
    EXPECT_NEAR(playedPeak() / dry, 0.5, 0.005);
    ASSERT_TRUE(loadedDevice()->saveDefaultPreset());
    alertAnswer = 1; // discard the edited gain
    choose(0);
    alertAnswer = 0;
    ASSERT_EQ(loadedDevice(), nullptr);

    choose(number);
    ASSERT_NE(loadedDevice(), nullptr);
    EXPECT_TRUE(slot->isOn());
    EXPECT_TRUE(String(loadedDevice()->getProgramNameValue()->getString()) == u"Default");
    EXPECT_NEAR(playedPeak() / dry, 0.5, 0.005) << "the new instance does not start from the default preset";
    choose(0);
}

// Replacing a plug-in with changes asks first: "Keep" leaves the plug-in, its device and the
// menu's class; "Discard" replaces it; a plug-in without changes, or with the warning off, is
// replaced without a question.
// The knob mode reaches the edit controller of each plug-in loaded in an insert slot; an empty
// slot is passed by.
TEST_F(PluginSlotEngine, theKnobModeReachesThePluginsLoadedInTheInserts) {
    PluxPlugInfoManager catalogue(&registry);
    EXPECT_EQ(catalogue.broadcastKnobMode(mixer), 0) << "nothing loaded";
    choose(effectNumber(testplugin::kProcessorClass));
    ASSERT_NE(loadedDevice(), nullptr);
    PluxEditController::setKnobMode(1);
    EXPECT_EQ(catalogue.broadcastKnobMode(mixer), 1);
    PluxEditController::setKnobMode(PluxEditController::kDefaultKnobMode);
    choose(0);
    EXPECT_EQ(catalogue.broadcastKnobMode(mixer), 0) << "the slot is empty again";
}

TEST_F(PluginSlotEngine, replacingAModifiedPluginAsksKeepOrDiscard) {
    const int32 gain = effectNumber(testplugin::kProcessorClass);
    const int32 single = effectNumber(testplugin::kSingleClass);
    ASSERT_GT(gain, 0);
    ASSERT_GT(single, 0);
    choose(gain);
    ASSERT_NE(loadedDevice(), nullptr);

    const struct {
        const char* what;
        bool modified;
        bool warn;
        int32 answer;
        bool asked;
        bool replaced;
    } cases[] = {
        {"modified, kept", true, true, 2, true, false},
        {"modified, discarded", true, true, 1, true, true},
        {"unmodified", false, true, 2, false, true},
        {"modified, warning off", true, false, 2, false, true},
        {"question closed without a choice", true, true, 0, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PDevice* before = slot->getSlotDevice();
        ASSERT_NE(before, nullptr);
        // Held, so that a new device cannot take its address.
        before->addRef();
        const int32 beforeNumber = slot->getEffectIndex();
        const int32 other = beforeNumber == gain ? single : gain;
        if (c.modified)
            before->setModified();
        else
            before->clearModified();
        APluginSlot::setWarnDiscardEffect(c.warn);
        alertAnswer = c.answer;
        slotAlertsShown = 0;
        choose(other);
        APluginSlot::setWarnDiscardEffect(true);
        EXPECT_EQ(slotAlertsShown, c.asked ? 1 : 0);
        if (c.asked) {
            EXPECT_NE(lastAlertText.find(u"Discard all changes to \""), std::u16string::npos);
        }
        if (c.replaced) {
            EXPECT_NE(slot->getSlotDevice(), before);
            EXPECT_EQ(slot->getEffectIndex(), other);
            EXPECT_EQ(slot->getEffectTypeValue()->getValue(), other);
        } else {
            EXPECT_EQ(slot->getSlotDevice(), before);
            EXPECT_EQ(slot->getEffectIndex(), beforeNumber);
            EXPECT_EQ(slot->getEffectTypeValue()->getValue(), beforeNumber)
                << "the menu does not show the kept class";
        }
        before->release();
        ASSERT_TRUE(settled());
    }
}

} // namespace

namespace {

// A device made outside any slot holds the engine itself: each of its changes suspends the root
// once and schedules its one resume.
TEST_F(PluginSlotEngine, aDeviceOutsideASlotSuspendsTheEngineOncePerChange) {
    auto* device = new PluxCtrlInternalEffect;
    device->setComponentRegistry(&registry);
    FComponentDescription* description = registry.findComponent(FUID(testplugin::kProcessorClass));
    ASSERT_NE(description, nullptr);
    struct Change {
        const char* what;
        std::function<void()> run;
    } changes[] = {
        {"instantiated", [&] { EXPECT_TRUE(device->instantiateClass(description, nullptr)); }},
        {"switched on", [&] { device->setOn(true); }},
        {"switched off", [&] { device->setOn(false); }},
        {"released", [&] { device->releasePlugin(); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        const EngineChanges counted = engineChangesOf(change.run);
        EXPECT_EQ(counted.suspended, 1) << "not exactly one suspension";
        EXPECT_EQ(counted.pending, 1) << "not exactly one resume";
    }
    device->release();
}

} // namespace

namespace {

// A tree in its binary form: what a project writes for it.
std::string treeBytes(FAttributes& tree) {
    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        tree.save(writer);
    }
    const auto* data = static_cast<const char*>(stream.getData());
    return std::string(data, data + stream.getSize());
}

std::string processorStateOf(PluxCtrlInternalEffect* device) {
    FMemoryStream stream;
    if (!device || !device->getPluginState().getProcessorState(stream)) return std::string();
    const auto* data = static_cast<const char*>(stream.getData());
    return std::string(data, data + stream.getSize());
}

// Collects the load report's lines for the scope.
class LoadReport {
public:
    LoadReport() {
        LimitationReports::clear();
        LimitationReports::setCollecting(true);
    }
    ~LoadReport() { LimitationReports::clear(); }
    std::vector<String> take() {
        std::vector<String> lines = LimitationReports::takeTexts();
        for (String& line : lines) line.toWideString();
        return lines;
    }
};

bool mentions(const String& line, const char16* part) {
    return line.text16() && std::u16string(line.text16()).find(part) != std::u16string::npos;
}

// Saving the slot and restoring what was saved brings back the plug-in, its state and the slot's
// switches, and the channel plays as before: the plug-in's -6 dB, the bypass, the switch. Each
// restore is one suspension of the engine and one resume, and saving again writes the same
// bytes.
TEST_F(PluginSlotEngine, savingAndRestoringBringsBackThePluginItsStateAndTheSignal) {
    const float dry = playedPeak();
    ASSERT_GT(dry, 0.1f);
    const int32 number = effectNumber(testplugin::kProcessorClass);
    choose(number);
    ASSERT_NE(loadedDevice(), nullptr);
    setGainDb(-6.0206);
    // The processor takes the edit with the next block; only then does its state hold it.
    ASSERT_NEAR(playedPeak() / dry, 0.5, 0.005);

    const struct {
        const char* what;
        int32 on;
        int32 bypass;
        double ratio;
    } cases[] = {
        {"on", 1, 0, 0.5},
        {"bypassed", 1, 1, 1.0},
        {"switched off", 0, 0, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        slot->getOnValue()->setValueWith(c.on, true);
        slot->getBypassValue()->setValueWith(c.bypass, true);
        deliver();
        FAttributes stored;
        ASSERT_TRUE(slot->storeAttributes(stored));
        EXPECT_TRUE(APluginSlot::storesPlugin(stored));
        EXPECT_STREQ(stored.getString8(APluginSlot::kPluginClassKey), "PluxCtrlInternalEffect");
        engineChangesOf([&] { slot->reset(); });
        ASSERT_EQ(slot->getSlotDevice(), nullptr);
        EXPECT_NEAR(playedPeak() / dry, 1.0, 0.005) << "the emptied slot still plays";

        const EngineChanges restore = engineChangesOf([&] { EXPECT_TRUE(slot->restoreAttributes(stored)); });
        EXPECT_EQ(restore.suspended, 1) << "not exactly one suspension";
        EXPECT_EQ(restore.pending, 1) << "not exactly one resume";
        ASSERT_NE(loadedDevice(), nullptr);
        EXPECT_EQ(slot->getEffectIndex(), number);
        EXPECT_EQ(slot->getEffectTypeValue()->getValue(), number);
        EXPECT_EQ(slot->getOnValue()->getValue(), c.on);
        EXPECT_EQ(slot->getBypassValue()->getValue(), c.bypass);
        EXPECT_NEAR(playedPeak() / dry, c.ratio, 0.005) << "the restored slot plays otherwise";

        FAttributes again;
        slot->storeAttributes(again);
        EXPECT_EQ(treeBytes(again), treeBytes(stored)) << "saving again writes other bytes";
    }
}

// A project that names a plug-in no module offers restores a placeholder in its place: it keeps
// the plug-in's state bytes, passes the signal, disables the slot, and the load report has one
// line for the slot. Saved again, the slot writes the same bytes, and once the module is back
// the plug-in comes back with the user's state.
TEST_F(PluginSlotEngine, aMissingPluginComesBackAsAPlaceholderThatKeepsItsState) {
    const float dry = playedPeak();
    ASSERT_GT(dry, 0.1f);
    choose(effectNumber(testplugin::kProcessorClass));
    setGainDb(-6.0206);
    ASSERT_NEAR(playedPeak() / dry, 0.5, 0.005);
    const std::string userState = processorStateOf(loadedDevice());
    ASSERT_FALSE(userState.empty());
    FAttributes stored;
    slot->storeAttributes(stored);
    slot->reset();

    FComponentRegistry withoutModule;
    APluginSlot::setComponentRegistry(&withoutModule);
    FAttributes resaved;
    {
        LoadReport report;
        EXPECT_TRUE(slot->restoreAttributes(stored));
        const std::vector<String> lines = report.take();
        ASSERT_EQ(lines.size(), 1u) << "not one report line for the slot";
        EXPECT_TRUE(mentions(lines[0], u"could not be found for Insert 1 Channel \"Audio 1\"!"));
        String shown(lines[0]);
        shown.toMultiByte();
        EXPECT_TRUE(mentions(lines[0], u"Test Gain")) << shown.text8();
    }
    ASSERT_NE(loadedDevice(), nullptr) << "no placeholder in the slot";
    EXPECT_TRUE(slot->hasSlotFlag(ASlot::kFlag20)) << "the slot is not marked missing";
    EXPECT_EQ(slot->getTempDisabledValue()->getValue(), 1);
    EXPECT_EQ(processorStateOf(loadedDevice()), userState) << "the placeholder lost the state bytes";
    EXPECT_NEAR(playedPeak() / dry, 1.0, 0.005) << "the placeholder does not pass the signal";
    slot->storeAttributes(resaved);
    EXPECT_EQ(treeBytes(resaved), treeBytes(stored)) << "the placeholder saves other bytes";
    slot->reset();

    APluginSlot::setComponentRegistry(&registry);
    EXPECT_TRUE(slot->restoreAttributes(resaved));
    EXPECT_FALSE(slot->hasSlotFlag(ASlot::kFlag20));
    EXPECT_EQ(processorStateOf(loadedDevice()), userState);
    EXPECT_NEAR(playedPeak() / dry, 0.5, 0.005) << "the module's plug-in does not play its state";
}

// The older binary slot form: the plug-in named by its id string loads with its state bytes and
// the stored switches; a class no module offers becomes a placeholder with the stored bytes and
// one report line; the third value of a version-3 slot is kept.
TEST_F(PluginSlotEngine, theOlderBinarySlotLoadsThePluginOrItsPlaceholderWithTheStateBytes) {
    const float dry = playedPeak();
    ASSERT_GT(dry, 0.1f);
    choose(effectNumber(testplugin::kProcessorClass));
    setGainDb(-6.0206);
    ASSERT_NEAR(playedPeak() / dry, 0.5, 0.005);
    const std::string state = processorStateOf(loadedDevice());
    ASSERT_FALSE(state.empty());
    slot->reset();

    const FUID absent(makeTUID(0x0BADC1A5, 0x11223344, 0x55667788, 0x99AABBCC));
    const struct {
        const char* what;
        FUID classId;
        bool missing;
        int32 bypass;
        double ratio;
    } cases[] = {
        {"installed", FUID(testplugin::kProcessorClass), false, 0, 0.5},
        {"installed, bypassed", FUID(testplugin::kProcessorClass), false, 1, 1.0},
        {"not installed", absent, true, 0, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        binaryslot::Slot stored;
        stored.idString = binaryslot::idStringOf(c.classId, "Test Gain");
        stored.bypass = c.bypass;
        stored.state = state;
        stored.option = 1;
        const std::string bytes = binaryslot::bytesOf(stored);
        FMemoryStream stream;
        stream.writeRaw(bytes.data(), int64(bytes.size()));
        stream.seek(0, FStreamer::kSeekSet);
        LoadReport report;
        {
            CmBinaryArchive archive(&stream, false);
            EXPECT_TRUE(slot->load(archive));
        }
        EXPECT_EQ(stream.tell(), int64(bytes.size())) << "the reader did not end behind the slot";
        EXPECT_EQ(report.take().size(), c.missing ? 1u : 0u);
        ASSERT_NE(loadedDevice(), nullptr);
        EXPECT_EQ(slot->hasSlotFlag(ASlot::kFlag20), c.missing);
        EXPECT_TRUE(slot->hasSlotFlag(APluginSlot::kFlagBinaryOption));
        EXPECT_EQ(processorStateOf(loadedDevice()), state);
        EXPECT_EQ(slot->getBypassValue()->getValue(), c.bypass);
        EXPECT_NEAR(playedPeak() / dry, c.ratio, 0.005);
        slot->reset();
    }
}

// Arrangements asked for the plug-in's busses are stored as what the plug-in runs on bus 0, and
// come back as the asked ones; nothing asked, nothing is stored.
TEST_F(PluginSlotEngine, requestedArrangementsAreStoredAsThePluginsCurrentOnes) {
    choose(effectNumber(testplugin::kProcessorClass));
    ASSERT_NE(loadedDevice(), nullptr);
    FAttributes unasked;
    slot->storeAttributes(unasked);
    EXPECT_FALSE(unasked.contains(APluginSlot::kRequestedInputKey));
    EXPECT_FALSE(unasked.contains(APluginSlot::kRequestedOutputKey));

    slot->getRequestedInput().setType(ASpeakerArrangement::kMono);
    FAttributes asked;
    slot->storeAttributes(asked);
    ASSERT_TRUE(asked.contains(APluginSlot::kRequestedInputKey));
    ASSERT_TRUE(asked.contains(APluginSlot::kRequestedOutputKey));
    slot->reset();
    slot->getRequestedInput().clear();
    EXPECT_TRUE(slot->restoreAttributes(asked));
    // The plug-in runs stereo on the channel: that is what was stored.
    EXPECT_EQ(slot->getRequestedInput().getType(), ASpeakerArrangement::kStereo);
    EXPECT_EQ(slot->getRequestedOutput().getType(), ASpeakerArrangement::kStereo);
}

// A plug-in moved to another slot hands on the arrangements it runs with when its slot had asked
// for some, and nothing when it had not.
TEST_F(PluginSlotEngine, aMovedPluginHandsOnTheArrangementsItRunsWith) {
    const struct {
        const char* what;
        bool asked;
        int32 handedOnChannels;
    } cases[] = {
        {"asked for mono, runs stereo", true, 2},
        {"asked for nothing", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        choose(effectNumber(testplugin::kProcessorClass));
        ASSERT_NE(loadedDevice(), nullptr);
        if (c.asked) slot->getRequestedInput().setType(ASpeakerArrangement::kMono);
        auto* other = new ASlotFolder;
        auto* target = new APluginSlot(0);
        other->addChild(target);
        ASSERT_TRUE(ASlotFolder::moveDevice(slot, target));
        EXPECT_EQ(target->getRequestedInput().getSpeakerCount(), c.handedOnChannels);
        EXPECT_EQ(target->getRequestedOutput().getSpeakerCount(), c.handedOnChannels);
        ASSERT_TRUE(ASlotFolder::moveDevice(target, slot));
        deliver();
        other->release();
        choose(0);
        slot->getRequestedInput().clear();
        slot->getRequestedOutput().clear();
        deliver();
    }
}

// The plug-in switched on and off on its own (its editor's header): the slot's switch follows,
// and the channel plays accordingly.
TEST_F(PluginSlotEngine, theSlotFollowsThePluginSwitchedOnItsOwn) {
    const float dry = playedPeak();
    ASSERT_GT(dry, 0.1f);
    choose(effectNumber(testplugin::kProcessorClass));
    setGainDb(-6.0206);
    ASSERT_NEAR(playedPeak() / dry, 0.5, 0.005);
    const struct {
        bool on;
        double ratio;
    } steps[] = {{false, 1.0}, {true, 0.5}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.on ? "on" : "off");
        loadedDevice()->setOn(step.on);
        EXPECT_EQ(slot->isOn(), step.on);
        EXPECT_NEAR(playedPeak() / dry, step.ratio, 0.005);
    }
}

} // namespace
