// The stored state of a plug-in controller device: the attribute form key by key, its restore
// through the test plug-in module and, with the module missing, through a placeholder that keeps
// the bytes; unload and reload keeping the ports and the bus layout; the A/B exchange; refused
// stored states that are kept and written again.
#include "sequencer/plugins/device/pluxctrlstate.h"

#include "sequencer/base/objects/cmuid.h"
#include "sequencer/foundation/archives/fbasestorage.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/modules/fcomponentdescription.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/plugins/host/pluxplaceholder.h"
#include "tests/plugins/testplugin/testplugin.h"
#include "tests/support/plugins/hostedplugin.h"
#include "tests/support/plugins/statedevice.h"
#include "tests/support/ui/headlessmainloop.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using statedevice::Port;
using statedevice::StateDevice;

namespace {

std::vector<uint8> bytesOf(FMemoryStream* stream) {
    if (!stream) return {};
    const auto* data = static_cast<const uint8*>(stream->getData());
    return std::vector<uint8>(data, data + stream->getSize());
}

std::vector<uint8> storedBytes(FAttributes& tree, const char8* key) {
    auto* stream = static_cast<FMemoryStream*>(tree.getObject(key, "FMemoryStream"));
    std::vector<uint8> bytes = bytesOf(stream);
    if (stream) stream->release();
    return bytes;
}

std::vector<uint8> gainState(double normalized, uint32 mode = 0) {
    return statedevice::testGainState(normalized, mode);
}

FMemoryStream* streamOf(const std::vector<uint8>& bytes) {
    auto* stream = new FMemoryStream;
    if (!bytes.empty()) stream->writeRaw(bytes.data(), int64(bytes.size()));
    stream->rewind();
    return stream;
}

std::vector<std::string> keysOf(FAttributes& tree) {
    std::vector<std::string> keys;
    for (int32 i = 0; i < tree.countAttributes(); i++) keys.emplace_back(tree.getAttributeID(i));
    return keys;
}

FAttributes* treeWithUID(const FUID& cid, const char16* name) {
    auto* tree = new FAttributes;
    auto* uid = new CmUID(cid.getTUID());
    tree->storeObject(PluxCtrlState::kPluginUID, uid);
    uid->release();
    tree->setString(PluxCtrlState::kPluginName, name);
    return tree;
}

// Records what the state tells the user.
class RecordingReporter : public IPluxRefusedStateReporter {
public:
    void reportRefusedState(const String& name) override {
        String wide(name);
        wide.toWideString();
        reports.emplace_back(wide.text16());
    }
    std::vector<std::u16string> reports;
};

// A registry with the test plug-in module, or an empty one (the module "removed").
class StateRegistry {
public:
    explicit StateRegistry(bool withModule) {
        // The class id stores itself through the base storage that start-up installs.
        installBaseStorage();
        if (withModule) {
            EXPECT_TRUE(hostedplugin::addModule(*registry, SEQ_TEST_PLUGIN_FILE));
        }
    }
    ~StateRegistry() {
        registry->unloadAll();
        delete registry;
    }
    FComponentRegistry* registry = new FComponentRegistry;
};

// A device and its state over a registry.
struct StateTestDevice {
    explicit StateTestDevice(StateRegistry& registry)
        : device(*registry.registry), state(device, registry.registry) {}
    StateDevice device;
    PluxCtrlState state;
};

const FUID kTestGain{testplugin::kProcessorClass};

// A device with "Test Gain" loaded at the given gain, as the controller device would hold it.
void loadTestGain(StateTestDevice& d, double gain) {
    ASSERT_TRUE(d.device.instantiateClass(kTestGain, String(u"Test Gain"), -1));
    d.device.title = String(u"Test Gain");
    FMemoryStream* stream = streamOf(gainState(gain));
    ASSERT_TRUE(d.state.setProcessorState(*stream));
    stream->release();
}

} // namespace

// The stored form: every key in its order, with its encoding and content.
TEST(PluxCtrlState, storesEveryKeyInItsOrder) {
    StateRegistry registry(true);
    StateTestDevice d(registry);
    loadTestGain(d, 0.25);
    ASSERT_TRUE(d.state.exchangeAB()) << "an other setting exists";
    d.device.nodeName = String(u"Test Gain");
    int32 rect[4] = {10, 20, 410, 320};
    d.device.setEditorRect(rect);
    d.device.active = true;
    d.device.sideChain = true;
    d.device.engineOperator = true;
    d.device.sideChainBusIds = {7, -1, 9};
    d.device.setProgramName(String(u"Half"));
    d.device.bypassTarget = 4203;
    d.device.abToggle = true;

    auto* tree = new FAttributes;
    ASSERT_TRUE(d.state.store(*tree));
    const std::vector<std::string> expected = {"Plugin UID",
                                               "Plugin Name",
                                               "Audio Input Count",
                                               "Audio Input Arrangement",
                                               "Sidechain Bus Id 0",
                                               "Sidechain Bus Id 2",
                                               "Audio Output Count",
                                               "Audio Output Arrangement",
                                               "Event Input Count",
                                               "Event Input Name",
                                               "Event Input Channel Count",
                                               "Event Output Count",
                                               "audioComponent",
                                               "editController",
                                               "Editor Width",
                                               "Editor Height",
                                               "Active",
                                               "IDString",
                                               "SideChain enable",
                                               "Cask Program",
                                               "BypassTag",
                                               "ABSettingsToggle",
                                               "ABSettings"};
    EXPECT_EQ(keysOf(*tree), expected);

    struct IntKey {
        const char8* key;
        int64 value;
    };
    for (const IntKey& k : std::vector<IntKey>{{"Audio Input Count", 1},
                                               {"Sidechain Bus Id 0", 7},
                                               {"Sidechain Bus Id 2", 9},
                                               {"Audio Output Count", 1},
                                               {"Event Input Count", 1},
                                               {"Event Output Count", 0},
                                               {"Editor Width", 400},
                                               {"Editor Height", 300},
                                               {"Active", 1},
                                               {"SideChain enable", 1},
                                               {"BypassTag", 4203},
                                               {"ABSettingsToggle", 1}}) {
        int64 value = -1;
        EXPECT_TRUE(tree->getInt(k.key, value)) << k.key;
        EXPECT_EQ(value, k.value) << k.key;
    }
    auto* uid = new CmUID;
    EXPECT_TRUE(tree->restoreObject("Plugin UID", uid));
    EXPECT_EQ(FUID(uid->getTUID()), kTestGain);
    uid->release();
    String text;
    EXPECT_TRUE(tree->getString("Plugin Name", text));
    EXPECT_EQ(text, String(u"Test Gain"));
    EXPECT_STREQ(tree->getString8("IDString"), "Test Gain") << "the node name is a narrow string";
    EXPECT_TRUE(tree->getString("Cask Program", text));
    EXPECT_EQ(text, String(u"Half"));
    auto* arrangement = new ASpeakerArrangement;
    EXPECT_TRUE(tree->restoreNextFromSubList("Audio Output Arrangement", arrangement));
    EXPECT_EQ(arrangement->getPlugSpeakerMask(), 3u);
    arrangement->release();
    EXPECT_TRUE(tree->getNextFromStringList("Event Input Name", text));
    int32 channels = 0;
    EXPECT_TRUE(tree->getNextFromIntList("Event Input Channel Count", channels));
    EXPECT_GT(channels, 0);
    EXPECT_EQ(storedBytes(*tree, "audioComponent"), gainState(0.25));
    EXPECT_FALSE(storedBytes(*tree, "editController").empty());
    EXPECT_EQ(tree->getAttributes("ABSettings"), d.state.getOtherSetting()) << "the other setting, shared";
    tree->release();

    // What is written only when there is something to write.
    StateTestDevice empty(registry);
    auto* bare = new FAttributes;
    empty.state.store(*bare);
    const std::vector<std::string> bareKeys = {"Plugin Name", "Editor Width", "Editor Height", "Active",
                                               "IDString"};
    EXPECT_EQ(keysOf(*bare), bareKeys);
    bare->release();
}

// A stored form restores into a fresh device: the class, the state of both halves, the editor
// size, the active state, the program name and the A/B settings; without "Active" the plug-in
// comes back switched off; a tree without "Plugin UID" restores into the plug-in already loaded.
TEST(PluxCtrlState, restoresTheStoredFormIntoAFreshDevice) {
    StateRegistry registry(true);
    StateTestDevice first(registry);
    loadTestGain(first, 0.75);
    first.device.nodeName = String(u"Test Gain");
    int32 rect[4] = {0, 0, 640, 480};
    first.device.setEditorRect(rect);
    first.device.active = true;
    first.device.setProgramName(String(u"Warm"));
    ASSERT_TRUE(first.state.exchangeAB());
    auto* tree = new FAttributes;
    first.state.store(*tree);

    StateTestDevice second(registry);
    int32 place[4] = {100, 50, 0, 0};
    second.device.setEditorRect(place);
    ASSERT_TRUE(second.state.restore(*tree));
    ASSERT_NE(second.device.processor, nullptr);
    EXPECT_EQ(second.device.classId, kTestGain);
    EXPECT_EQ(second.device.ioMode, -1);
    EXPECT_FALSE(second.device.missing);
    EXPECT_EQ(second.device.activeEdits, 1) << "switched off as an edit before loading";
    EXPECT_TRUE(second.device.active);
    EXPECT_EQ(second.device.announced, std::vector<int32>{PluxCtrlState::kStateRestoredMessage});
    EXPECT_GT(second.device.refreshes, 0);
    ASSERT_NE(second.device.controller, nullptr);
    EXPECT_FLOAT_EQ(second.device.controller->getNormalizedValue(testplugin::kGainId), 0.75f);
    const int32 expectedRect[4] = {100, 50, 740, 530};
    EXPECT_TRUE(std::equal(second.device.rect, second.device.rect + 4, expectedRect));
    EXPECT_EQ(second.device.programName, String(u"Warm"));
    ASSERT_TRUE(second.state.hasOtherSetting());
    EXPECT_NE(second.state.getOtherSetting(), tree->getAttributes("ABSettings")) << "a copy of its own";

    tree->remove("Active");
    tree->remove("Plugin UID");
    tree->remove("audioComponent");
    tree->setObject("audioComponent", streamOf(gainState(0.5)), true);
    const int32 before = second.device.instantiations;
    second.state.restore(*tree);
    EXPECT_EQ(second.device.instantiations, before) << "no class id: the loaded plug-in takes the state";
    EXPECT_FALSE(second.device.active);
    EXPECT_FLOAT_EQ(second.device.controller->getNormalizedValue(testplugin::kGainId), 0.5f);
    tree->release();
}

// With the module gone the plug-in loads as a placeholder: it passes audio (the placeholder's
// own table) and saves the stored bytes unchanged, byte for byte; with the module back the
// plug-in reloads with the user's state.
TEST(PluxCtrlState, aMissingPluginKeepsItsBytesUntilTheModuleIsBack) {
    auto* saved = new FAttributes;
    std::vector<uint8> componentBytes, controllerBytes;
    {
        StateRegistry withModule(true);
        StateTestDevice d(withModule);
        loadTestGain(d, 0.125);
        d.device.active = true;
        d.state.store(*saved);
        componentBytes = storedBytes(*saved, "audioComponent");
        controllerBytes = storedBytes(*saved, "editController");
        ASSERT_FALSE(controllerBytes.empty());
    }
    auto* again = new FAttributes;
    {
        StateRegistry removed(false);
        StateTestDevice d(removed);
        d.device.takenNames = {u"Test Gain"};
        saved->setString8("IDString", "Test Gain");
        ASSERT_TRUE(d.state.restore(*saved));
        ASSERT_NE(d.device.processor, nullptr);
        EXPECT_TRUE(d.device.missing);
        EXPECT_TRUE(PluxPlaceholder::isMissingClass(d.device.processor->getClassDescription()));
        EXPECT_EQ(d.device.processor->getName(), String(u"Test Gain"));
        EXPECT_EQ(d.device.processor->getBusCount(Plux::kEvent, Plux::kInput), 1) << "stored event bus";
        EXPECT_EQ(d.device.nodeName, String(u"Test Gain0")) << "a port name the registry knows is not reused";
        ASSERT_EQ(d.device.ports.size(), size_t(1));
        EXPECT_TRUE(d.device.ports[0].input);
        EXPECT_FALSE(d.state.hasRefusedState());
        d.state.store(*again);
    }
    EXPECT_EQ(storedBytes(*again, "audioComponent"), componentBytes);
    EXPECT_EQ(storedBytes(*again, "editController"), controllerBytes);
    {
        StateRegistry back(true);
        StateTestDevice d(back);
        ASSERT_TRUE(d.state.restore(*again));
        ASSERT_NE(d.device.controller, nullptr);
        EXPECT_FALSE(d.device.missing);
        EXPECT_FLOAT_EQ(d.device.controller->getNormalizedValue(testplugin::kGainId), 0.125f);
        EXPECT_TRUE(d.device.active);
    }
    saved->release();
    again->release();
}

// Refused stored bytes are kept and written again unchanged by the next store (not the
// plug-in's defaults); the user is told once, naming the plug-in, and the state is marked.
TEST(PluxCtrlState, refusedStoredBytesAreKeptAndTheUserIsToldOnce) {
    StateRegistry registry(true);
    RecordingReporter reporter;
    PluxCtrlState::setRefusedStateReporter(&reporter);
    struct RefusalCase {
        const char* what;
        std::vector<uint8> component;
        std::vector<uint8> controller;
    };
    const std::vector<RefusalCase> cases = {
        {"a foreign processor state", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, {}},
        {"a foreign controller state", {}, {0xAA, 0xBB, 0xCC}},
        {"both refused", gainState(2.0), {9, 9}},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.what);
        reporter.reports.clear();
        StateTestDevice d(registry);
        FAttributes* tree = treeWithUID(kTestGain, u"Test Gain");
        if (!c.component.empty()) tree->setObject("audioComponent", streamOf(c.component), true);
        if (!c.controller.empty()) tree->setObject("editController", streamOf(c.controller), true);
        d.state.restore(*tree);
        ASSERT_NE(d.device.processor, nullptr);
        EXPECT_TRUE(d.state.hasRefusedState());
        EXPECT_EQ(reporter.reports, std::vector<std::u16string>{u"Test Gain"});
        auto* stored = new FAttributes;
        d.state.store(*stored);
        if (!c.component.empty()) {
            EXPECT_EQ(storedBytes(*stored, "audioComponent"), c.component);
        }
        if (!c.controller.empty()) {
            EXPECT_EQ(storedBytes(*stored, "editController"), c.controller);
        }
        d.state.restore(*tree);
        EXPECT_EQ(reporter.reports.size(), size_t(1)) << "told once";
        stored->release();
        tree->release();
    }
    // A state the plug-in takes replaces what was kept.
    StateTestDevice d(registry);
    FAttributes* tree = treeWithUID(kTestGain, u"Test Gain");
    tree->setObject("audioComponent", streamOf({1, 2, 3}), true);
    d.state.restore(*tree);
    ASSERT_TRUE(d.state.hasRefusedState());
    tree->setObject("audioComponent", streamOf(gainState(0.5)), true);
    d.state.restore(*tree);
    EXPECT_FALSE(d.state.hasRefusedState());
    auto* stored = new FAttributes;
    d.state.store(*stored);
    EXPECT_EQ(storedBytes(*stored, "audioComponent"), gainState(0.5));
    stored->release();
    tree->release();
    PluxCtrlState::setRefusedStateReporter(nullptr);

    // Without a reporter of its own the user is told through the main loop, once.
    HeadlessMainLoop loop;
    StateTestDevice told(registry);
    FAttributes* refused = treeWithUID(kTestGain, u"Test Gain");
    refused->setObject("audioComponent", streamOf({1, 2, 3}), true);
    told.state.restore(*refused);
    told.state.restore(*refused);
    EXPECT_EQ(loop.notifications, 1);
    refused->release();
}

namespace {

// A stand-in processor whose state cannot be written.
class UnwritableEffect : public Plux::MissingPluginComponent {
public:
    UnwritableEffect() : MissingPluginComponent(false) {}
    tresult getState(IPluxStream*) override { return kResultFalse; }
};

FUnknown* createUnwritable(FObject*, FComponentDescription*) {
    return static_cast<IPluxComponent*>(new UnwritableEffect);
}

std::vector<uint8> processorBytes(StateTestDevice& d) {
    auto* stream = new FMemoryStream;
    d.state.getProcessorState(*stream);
    std::vector<uint8> bytes = bytesOf(stream);
    stream->release();
    return bytes;
}

} // namespace

// Two exchanges in a row bring the first setting back; the copy makes the other setting the
// current one; when the current setting cannot be written the other one is kept and the
// exchange answers false.
TEST(PluxCtrlState, exchangesTheTwoSettingsAndKeepsTheOtherWhenTheCurrentCannotBeWritten) {
    StateRegistry registry(true);
    StateTestDevice d(registry);
    loadTestGain(d, 0.25);
    EXPECT_TRUE(d.state.exchangeAB());
    FMemoryStream* stream = streamOf(gainState(0.75));
    ASSERT_TRUE(d.state.setProcessorState(*stream));
    stream->release();
    EXPECT_TRUE(d.state.exchangeAB());
    EXPECT_EQ(processorBytes(d), gainState(0.25)) << "B is A again";
    EXPECT_TRUE(d.state.exchangeAB());
    EXPECT_EQ(processorBytes(d), gainState(0.75));
    EXPECT_TRUE(d.state.copyAB());
    EXPECT_TRUE(d.state.exchangeAB());
    EXPECT_EQ(processorBytes(d), gainState(0.75)) << "the copy holds the current setting";

    const FUID unwritable(0x0B5E0001, 2, 3, 4);
    ASSERT_TRUE(registry.registry->registerCompiledIn("Audio Module Class", u"Unwritable", 0,
                                                      createUnwritable, &unwritable));
    StateTestDevice failing(registry);
    FAttributes* tree = treeWithUID(unwritable, u"Unwritable");
    auto* other = new FAttributes;
    other->setObject(PluxCtrlState::kPreset, streamOf({1, 2, 3}), true);
    tree->setObject("ABSettings", other, true);
    failing.state.restore(*tree);
    ASSERT_NE(failing.device.processor, nullptr);
    ASSERT_TRUE(failing.state.hasOtherSetting());
    EXPECT_FALSE(failing.state.exchangeAB());
    ASSERT_TRUE(failing.state.hasOtherSetting()) << "the other setting is kept";
    EXPECT_EQ(storedBytes(*failing.state.getOtherSetting(), PluxCtrlState::kPreset),
              (std::vector<uint8>{1, 2, 3}));
    EXPECT_FALSE(failing.state.copyAB());
    EXPECT_TRUE(failing.state.hasOtherSetting());
    tree->release();
}

// Unloading keeps the complete state and the ports; the store then writes only the kept tree,
// which restores into a device that stays unloaded with its ports and bus layout; reloading
// brings the plug-in back with its state.
TEST(PluxCtrlState, unloadsAndReloadsKeepingThePortsAndTheState) {
    StateRegistry registry(true);
    StateTestDevice d(registry);
    loadTestGain(d, 0.375);
    d.device.createMidiPortsFromProcessor(false);
    const std::vector<Port> ports = d.device.ports;
    ASSERT_EQ(ports.size(), size_t(1));
    EXPECT_TRUE(d.state.unload());
    EXPECT_TRUE(d.device.unloaded);
    EXPECT_EQ(d.device.processor, nullptr);
    EXPECT_EQ(d.device.ports, ports) << "the ports stay while unloaded";
    auto* tree = new FAttributes;
    d.state.store(*tree);
    EXPECT_EQ(keysOf(*tree), std::vector<std::string>{"Unload Attributes"});
    FAttributes* kept = tree->getAttributes("Unload Attributes");
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(kept->contains("Plugin UID") && kept->contains("audioComponent") &&
                kept->contains("IsInstrument"));

    StateTestDevice restored(registry);
    restored.state.restore(*tree);
    EXPECT_TRUE(restored.device.unloaded);
    EXPECT_EQ(restored.device.processor, nullptr);
    EXPECT_EQ(restored.device.classId, kTestGain);
    EXPECT_TRUE(restored.device.engineOperator);
    EXPECT_EQ(restored.device.engineInputs, std::vector<uint64>{3});
    EXPECT_EQ(restored.device.engineOutputs, std::vector<uint64>{3});
    ASSERT_EQ(restored.device.ports.size(), size_t(1));
    EXPECT_EQ(restored.device.ports[0].name, ports[0].name);
    EXPECT_EQ(restored.device.ports[0].channels, ports[0].channels);
    auto* again = new FAttributes;
    restored.state.store(*again);
    EXPECT_EQ(keysOf(*again), std::vector<std::string>{"Unload Attributes"}) << "still unloaded";
    again->release();

    EXPECT_TRUE(restored.state.reload());
    EXPECT_FALSE(restored.device.unloaded);
    ASSERT_NE(restored.device.processor, nullptr);
    EXPECT_EQ(processorBytes(restored), gainState(0.375));
    EXPECT_EQ(restored.device.bindings, 1);
    EXPECT_EQ(restored.state.getKeptUnloadAttributes(), nullptr);
    EXPECT_TRUE(d.state.unload());
    EXPECT_TRUE(d.state.unload()) << "a second unload keeps the kept state";
    EXPECT_TRUE(d.state.reload());
    EXPECT_EQ(processorBytes(d), gainState(0.375));
    tree->release();
}

// Stored ports of an unloaded plug-in: one per stored name however large the count, 16
// channels when the channel counts run out or are out of range.
TEST(PluxCtrlState, storedPortsAreBoundedByTheNamesAndGetSixteenChannelsWhenNoneFits) {
    StateRegistry registry(false);
    struct PortCase {
        const char* what;
        int64 count;
        std::vector<const char16*> names;
        std::vector<int64> channels;
        std::vector<int32> expectedChannels;
    };
    const std::vector<PortCase> cases = {
        {"channel counts shorter than the names", 2, {u"A", u"B"}, {4}, {4, 16}},
        {"a count far above the names", 1000000000, {u"A"}, {2}, {2}},
        {"a negative count", -3, {u"A"}, {2}, {}},
        {"channel counts out of range", 2, {u"A", u"B"}, {0, 100000}, {16, 16}},
    };
    for (const PortCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto* kept = new FAttributes;
        kept->setInt("Event Input Count", c.count);
        for (const char16* name : c.names) kept->addToStringList("Event Input Name", name, true);
        for (int64 n : c.channels) kept->addToIntList("Event Input Channel Count", n);
        kept->setInt("Audio Input Count", 1000000);
        auto* tree = new FAttributes;
        tree->setObject("Unload Attributes", kept, true);
        StateTestDevice d(registry);
        d.state.restore(*tree);
        std::vector<int32> channels;
        for (const Port& port : d.device.ports) channels.push_back(port.channels);
        EXPECT_EQ(channels, c.expectedChannels);
        EXPECT_TRUE(d.device.engineInputs.empty()) << "no arrangements are stored";
        tree->release();
    }
}

// Side-chain inputs reconnect to the stored bus ids on a load (mode 0) and stay as they are
// when settings are copied, dropped or loaded as slot presets.
TEST(PluxCtrlState, sideChainInputsReconnectOnlyOnALoad) {
    StateRegistry registry(true);
    struct ModeCase {
        int32 mode;
        std::vector<int32> expected;
    };
    for (const ModeCase& c : std::vector<ModeCase>{{PluxCtrlState::kRestoreLoad, {11, 5, 12}},
                                                   {PluxCtrlState::kRestoreCopy, {1, 5, 2}},
                                                   {PluxCtrlState::kRestoreDrop, {1, 5, 2}},
                                                   {PluxCtrlState::kRestorePreset, {1, 5, 2}}}) {
        SCOPED_TRACE(c.mode);
        StateTestDevice d(registry);
        d.device.engineOperator = true;
        d.device.sideChainBusIds = {1, 5, 2};
        d.device.sideChain = true;
        auto* tree = new FAttributes;
        tree->setInt("Sidechain Bus Id 0", 11);
        tree->setInt("Sidechain Bus Id 2", 12);
        tree->setInt("Sidechain Bus Id 3", 13);
        // An id outside 32 bits is no bus id: input 1 keeps its bus (it would wrap onto 4000001).
        tree->setInt("Sidechain Bus Id 1", int64(0x100000000) + 4000001);
        d.state.restore(*tree, c.mode);
        EXPECT_EQ(d.device.sideChainBusIds, c.expected);
        EXPECT_FALSE(d.device.sideChain) << "the restore switches the side chain off";
        tree->release();
    }
}

// A stored id of a wrapped plug-in that is not installed loads the installed class with the same
// wrapped id (characters 7 to 14 of the hex text); other ids become placeholders.
TEST(PluxCtrlState, aWrappedPluginIdFindsTheInstalledClassWithTheSameWrappedId) {
    StateRegistry registry(false);
    const FUID installed(0x504C5800, 0xDEADBEEF, 0x11111111, 0x22222222);
    registerMissingPluginClass(String(u"Installed"), installed, false, nullptr, registry.registry);
    struct IdCase {
        FUID stored;
        FUID loaded;
    };
    // The same wrapped id ("00DEADBE") with other digits around it, and another wrapped id.
    const FUID otherWrapped(0x504C5800, 0xDEADBEAA, 0x33333333, 0x44444444);
    const FUID differentId(0x504C5801, 0xDEADBEEF, 0x11111111, 0x22222222);
    // A stored id that does not read loads and registers nothing.
    {
        StateTestDevice d(registry);
        auto* tree = new FAttributes;
        auto* broken = new FAttributes;
        broken->setString8(CmUID::kGuidKey, "not a class id");
        tree->setObject("Plugin UID", broken, true);
        const int32 before = registry.registry->countAllComponents();
        d.state.restore(*tree);
        EXPECT_EQ(d.device.instantiations, 0);
        EXPECT_EQ(registry.registry->countAllComponents(), before);
        tree->release();
    }
    for (const IdCase& c : std::vector<IdCase>{{otherWrapped, installed}, {differentId, differentId}}) {
        StateTestDevice d(registry);
        FAttributes* tree = treeWithUID(c.stored, u"Wrapped");
        d.state.restore(*tree);
        EXPECT_EQ(d.device.classId, c.loaded);
        ASSERT_NE(d.device.processor, nullptr);
        tree->release();
    }
}
