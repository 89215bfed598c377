// The controller device's commands over the test plug-in module: the "Edit" and "Preset" actions,
// A/B, plug-in settings through the mixer clipboard, the context menu with quick controls and the
// "About" submenu, menu selections, randomized parameters, the menu and switch values, the file
// menu's control-surface prompts and value mapping.
#include "sequencer/plugins/device/pluxctrlinternaleffect.h"

#include "sequencer/audio/graph/operators/pluxopeffect.h"
#include "sequencer/foundation/archives/fbasestorage.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/files/fshellactions.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/mixer/devices/pdeviceparameters.h"
#include "sequencer/mixer/engine/mixerdevice/pluxmixerdevice.h"
#include "sequencer/plugins/device/pluxctrlstate.h"
#include "sequencer/plugins/device/pluxparamvalue.h"
#include "sequencer/plugins/device/pluxunitnode.h"
#include "sequencer/plugins/host/pluxeditcontroller.h"
#include "sequencer/plugins/sdk/ipluxinterfaces.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/values/ustringlistvalue.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/values/uvalueproxy.h"
#include "sequencer/ui/window/core/windowmessages.h"
#include "tests/plugins/testplugin/testplugin.h"
#include "tests/support/plugins/countingwindows.h"
#include "tests/support/plugins/hostedplugin.h"
#include "tests/support/plugins/recordingautomation.h"
#include "tests/support/plugins/statedevice.h"
#include "tests/support/scriptednames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Device = PluxCtrlInternalEffect;

// The quick controls of a channel: a number of slots, the occupied ones, the assignments made.
class FakeCommandContext : public PluxCtrlInternalEffect::ICommandContext {
public:
    // The slot count fixes what the device sees as the channel's quick controls. Zero slots stands
    // for a channel that offers none, and a null entry marks a free slot.
    explicit FakeCommandContext(int32 slots) : assigned(slots, nullptr) {}
    int32 countQuickControls() override { return static_cast<int32>(assigned.size()); }
    // A free slot answers false and leaves `out` untouched. The index is not checked, so callers
    // must stay below countQuickControls(). The fixed text "Taken" is what the slot titles are
    // later compared with, as in "Slot 1 : Taken".
    bool getQuickControlDestination(int32 slot, String& out) override {
        if (!assigned[slot]) return false;
        out = String(u"Taken");
        return true;
    }
    bool isQuickControlFree(int32 slot) override { return assigned[slot] == nullptr; }
    // Replaces whatever the slot held and keeps a plain pointer without taking a reference. The
    // values belong to the device, so the entries may be compared only while that device is alive.
    void assignQuickControl(int32 slot, UValue* value) override { assigned[slot] = value; }
    void showAutomationTrack(PDeviceNode*, UValue* value) override { shown = value; }

    std::vector<UValue*> assigned;
    UValue* shown = nullptr;
};

// Records the control-surface identity the prompts gave.
class SurfaceDevice : public PluxCtrlInternalEffect {
public:
    // Copies the identity's fields into strings so that they can still be read after the prompt
    // code's identity is gone. It does not call the base class, so no layout work is done. A run
    // count of 0 therefore means that the command ended before it got here.
    bool runSurfaceLayout(bool create, const SurfaceIdentity& identity, int32 cells) override {
        ++runs;
        created = create;
        name = identity.name;
        vendor = identity.vendor;
        version = identity.version;
        host = identity.host;
        cellsPerPage = cells;
        return true;
    }
    int32 runs = 0;
    bool created = false;
    std::string name, vendor, version, host;
    int32 cellsPerPage = 0;
};

// Every test gets a new component registry and a new mixer clipboard. A test has to release its
// devices and menus itself before it ends, because TearDown unloads the plug-in module their code
// and objects depend on.
class DeviceCommands : public ::testing::Test {
protected:
    void SetUp() override {
        installBaseStorage();
        registry = new FComponentRegistry;
        // A fatal failure in SetUp makes GoogleTest skip the test body, so loaded() is never asked
        // for classes of a module that did not load.
        ASSERT_TRUE(hostedplugin::addModule(*registry, SEQ_TEST_PLUGIN_FILE));
        MixerClipboard::create();
    }
    void TearDown() override {
        MixerClipboard::destroy();
        // The modules are unloaded through the registry, so this has to come before the delete.
        registry->unloadAll();
        delete registry;
    }
    // Creates a device of type D, which may be a recording subclass, and puts a plug-in class into
    // it. The registry is set first, then the class is instantiated. The caller owns the returned
    // reference and must release it. A failed instantiation is reported but the device is still
    // returned.
    template <class D = Device> D* loaded(const TUID& cid = testplugin::kProcessorClass) {
        auto* device = new D;
        device->setComponentRegistry(registry);
        EXPECT_TRUE(device->instantiateClass(registry->findComponent(FUID(cid)), nullptr));
        return device;
    }
    // The device files its parameter values under its own tags, not under the plug-in's ids, so
    // the id is converted before the lookup. The result can be null for an id the plug-in does not
    // have.
    static PluxParamValue* param(Device* device, Plux::ParamID id) {
        return device->findParameterNode(Device::tagOfParameter(static_cast<int32>(id)));
    }
    // Asks the plug-in's edit controller instead of the device's own value. Comparing this with
    // param() shows whether a change really crossed from one side to the other.
    static double controllerValue(Device* device, Plux::ParamID id) {
        return device->getEditController()->getNormalizedValue(id);
    }
    // An edit of the gain as the user makes it.
    static void editGain(Device* device, double normalized) {
        PluxParamValue* gain = param(device, testplugin::kGainId);
        // Storing the number and announcing the edit are two steps. The value must be in place
        // first, because whatever reacts to valueEdited() reads it from the parameter.
        gain->setNormalizedValue(normalized);
        gain->valueEdited();
    }
    // The processor at a gain (no block runs here to hand it an edit), the values following.
    static void setGain(Device* device, double normalized) {
        const std::vector<uint8> bytes = statedevice::testGainState(normalized);
        auto* state = new FMemoryStream;
        state->writeRaw(bytes.data(), int64(bytes.size()));
        // Goes in through the saved-state path, not through a user edit, so the gain is in effect
        // without any audio processing. The stream is released only after the state has been read
        // from it.
        EXPECT_TRUE(device->getPluginState().setProcessorState(*state));
        state->release();
    }
    static int32 send(Device* device, const char8* category, const char8* name, bool execute) {
        auto* action = new GAction(category, name);
        // The same action can be sent as a question or as an order; only the message name differs.
        // The answer is 1 for a command the device knows and 0 for one it does not.
        auto* message = new FMessage(execute ? GAction::kInterpretMessage : GAction::kCanInterpretMessage);
        message->setObject(GAction::kActionAttribute, action, 0);
        const int32 answer = device->handleMessage(message);
        message->release();
        action->release();
        return answer;
    }
    // The context menu the device builds; paramId -1: none asked for.
    static UMenu* contextMenu(Device* device, int32 paramId) {
        auto* menu = new UMenu;
        // One entry is put in beforehand, as if by the host. Tests look for it afterwards to tell
        // whether the device added to the menu or cleared it first. The caller releases the
        // returned menu.
        menu->addItem(String(u"Host entry"), 1, nullptr);
        auto* message = new FMessage(Device::kContextMenuMessage);
        message->setObject(Device::kMenuAttribute, menu, 0);
        // Zero counts as a real parameter id; only negative numbers leave the attribute out.
        if (paramId >= 0) message->setInt(Device::kParamIdAttribute, paramId);
        device->handleMessage(message);
        message->release();
        return menu;
    }
    // Sends the selection message straight to the device, without going through the menu. The
    // item's enabled state is not looked at, so a disabled entry can be "chosen" too, to see how
    // the device reacts.
    static void choose(Device* device, UMenuItem* item) {
        auto* message = new FMessage(UMenuItem::kSelectMessage);
        message->setObject(UMenuItem::kItemAttribute, item, 0);
        message->setInt(UMenuItem::kTagAttribute, item->getTag());
        device->handleMessage(message);
        message->release();
    }
    // Separators are listed as well, with the title "~-~", so expected lists have to include them.
    static std::vector<std::string> titles(UMenu* menu) {
        std::vector<std::string> out;
        for (int32 i = 0; i < menu->countItems(); ++i)
            out.push_back(text8(menu->getItem(i)->getTitle().text16()));
        return out;
    }

    FComponentRegistry* registry = nullptr;
};

} // namespace

TEST_F(DeviceCommands, canInterpretAnswersEveryKnownCommandAndRunsNone) {
    struct Row {
        const char8* category;
        const char8* name;
        int32 answer;
    };
    // The last two rows each get one half wrong: a known category with an unknown name, and a
    // known name under another category. Both halves must match for the answer 1.
    const Row rows[] = {
        {"Preset", "Open Browser", 1},
        {"Preset", "Next", 1},
        {"Preset", "Previous", 1},
        {"Edit", "Activate/Deactivate", 1},
        {"Edit", "Toggle A/B Setting", 1},
        {"Edit", "Copy A<->B Setting", 1},
        {"Edit", "Copy", 1},
        {"Edit", "Paste", 1},
        {"Edit", "Reset to Default", 1},
        {"Edit", "Cut", 0},
        {"Transport", "Copy", 0},
    };
    Device* device = loaded();
    // One device serves all rows, so a side effect of any query would stay and fail the checks
    // that follow. The gain is given a known value here for those checks to compare with.
    editGain(device, 0.25);
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.category) + "/" + row.name);
        EXPECT_EQ(send(device, row.category, row.name, false), row.answer);
        // Each check watches something a command would change if it ran: the gain for reset and
        // paste, the bypass for activate, the two switches for A/B and the browser, the clipboard
        // for copy.
        EXPECT_DOUBLE_EQ(param(device, testplugin::kGainId)->getNormalizedValue(), 0.25);
        EXPECT_EQ(param(device, testplugin::kBypassId)->getValue(), 0);
        EXPECT_EQ(device->getValueContainer().findValueByTag(Device::kABToggleTag)->getValue(), 0);
        EXPECT_EQ(device->getValueContainer().findValueByTag(Device::kPresetLoadBrowserTag)->getValue(), 0);
        EXPECT_EQ(MixerClipboard::instance()->getKind(), MixerClipboard::kEmpty);
    }
    device->release();
}

// "Activate/Deactivate" switches the plug-in's own bypass when it has one, else the device's "on".
TEST_F(DeviceCommands, activateSwitchesThePluginsBypassOrElseTheDevicesOnValue) {
    Device* device = loaded();
    // The device is switched on first, so that the bypass route can be seen to leave this value
    // alone.
    device->setOn(true);
    EXPECT_EQ(send(device, "Edit", "Activate/Deactivate", true), 1);
    EXPECT_EQ(param(device, testplugin::kBypassId)->getValue(), 1);
    EXPECT_DOUBLE_EQ(controllerValue(device, testplugin::kBypassId), 1.) << "the plug-in hears it";
    EXPECT_TRUE(device->isOn()) << "the active value stays";
    send(device, "Edit", "Activate/Deactivate", true);
    EXPECT_EQ(param(device, testplugin::kBypassId)->getValue(), 0);
    device->release();

    auto* empty = new Device;
    empty->setOn(true);
    // A device that never got a plug-in has no bypass parameter, so the same command falls through
    // to the on value, which goes from true to false.
    send(empty, "Edit", "Activate/Deactivate", true);
    EXPECT_FALSE(empty->isOn()) << "no bypass parameter: the device's own switch";
    empty->release();
}

// Toggling runs the A/B exchange; the copy makes both settings the current one.
TEST_F(DeviceCommands, abToggleExchangesTheSettingsAndTheCopyMakesBothEqual) {
    Device* device = loaded();
    // Setting A gets 0.2, and the toggle moves to B, which gets 0.7. The next two toggles must
    // bring back 0.2 and then 0.7, which shows that each side keeps its own state while the other
    // is in use.
    setGain(device, 0.2);
    send(device, "Edit", "Toggle A/B Setting", true);
    EXPECT_EQ(device->getValueContainer().findValueByTag(Device::kABToggleTag)->getValue(), 1);
    setGain(device, 0.7);
    send(device, "Edit", "Toggle A/B Setting", true);
    EXPECT_NEAR(controllerValue(device, testplugin::kGainId), 0.2, 1e-6) << "A back";
    send(device, "Edit", "Toggle A/B Setting", true);
    EXPECT_NEAR(controllerValue(device, testplugin::kGainId), 0.7, 1e-6) << "B back";

    // After three toggles B is current, with 0.7. The copy writes it over A, so the toggle that
    // follows lands on A and still reads 0.7 instead of the earlier 0.2.
    send(device, "Edit", "Copy A<->B Setting", true);
    EXPECT_EQ(device->getValueContainer().findValueByTag(Device::kABCopyTag)->getValue(), 0)
        << "the trigger resets";
    send(device, "Edit", "Toggle A/B Setting", true);
    EXPECT_NEAR(controllerValue(device, testplugin::kGainId), 0.7, 1e-6) << "the other is a copy now";
    device->release();
}

// Settings go to the clipboard as kind 6 and paste only into a plug-in of the same class.
TEST_F(DeviceCommands, copiedSettingsPasteIntoTheSameClassOnly) {
    Device* source = loaded();
    setGain(source, 0.3);
    // The program name is set apart from the gain, so the paste can be shown to carry the preset's
    // name as well as the plug-in's state.
    source->getProgramNameValue()->setString(u"Warm Room");
    send(source, "Edit", "Copy", true);
    MixerClipboard* clipboard = MixerClipboard::instance();
    ASSERT_EQ(clipboard->getKind(), MixerClipboard::kPluginSettings);
    auto* settings = static_cast<FAttributes*>(clipboard->getContent());
    // The copied settings hold the class id next to the preset data. The id is what lets a paste
    // refuse a plug-in of another class.
    EXPECT_TRUE(settings->contains(PluxCtrlState::kPluginUID));
    EXPECT_TRUE(settings->contains(PluxCtrlState::kPreset));

    Device* same = loaded();
    EXPECT_TRUE(same->settingsMatchClass(settings));
    send(same, "Edit", "Paste", true);
    EXPECT_NEAR(controllerValue(same, testplugin::kGainId), 0.3, 1e-6);
    // Controller and device value are checked separately, since a paste could restore the plug-in
    // and leave the displayed values behind.
    EXPECT_NEAR(param(same, testplugin::kGainId)->getNormalizedValue(), 0.3, 1e-4) << "the values follow";
    String program;
    same->getProgramNameValue()->toString(program);
    EXPECT_EQ(text8(program.text16()), "Warm Room");

    Device* other = loaded(testplugin::kSingleClass);
    // The gain is read before the paste and compared exactly afterwards, so even a partly applied
    // paste would be noticed.
    const double before = controllerValue(other, testplugin::kGainId);
    EXPECT_FALSE(other->settingsMatchClass(settings));
    send(other, "Edit", "Paste", true);
    EXPECT_DOUBLE_EQ(controllerValue(other, testplugin::kGainId), before) << "another class: nothing";

    // A device without a plug-in writes nothing: the clipboard keeps what it held.
    auto* empty = new Device;
    send(empty, "Edit", "Copy", true);
    // Compares the pointer, not the contents: a copy with nothing to write must neither clear the
    // clipboard nor replace the object in it.
    EXPECT_EQ(clipboard->getContent(), settings);
    for (Device* device : {source, same, other, empty}) device->release();
}

TEST_F(DeviceCommands, theParameterMenuOffersQuickControlsAndTheAutomationTrack) {
    struct Row {
        const char8* what;
        std::vector<bool> occupied; // empty: the channel offers no quick controls
        std::vector<std::string> expected;
        // Only compared when the "Add" entry exists, so it has no effect in the row without quick
        // controls.
        bool addEnabled;
    };
    const Row rows[] = {
        {"no quick controls", {}, {"Show \"Gain\" Automation Track", "~-~"}, false},
        {"one slot free",
         {true, false},
         {"Add \"Gain\" to Quick Controls", "Add \"Gain\" to Quick Controls Slot",
          "Show \"Gain\" Automation Track", "~-~"},
         true},
        {"every slot taken",
         {true, true},
         {"Add \"Gain\" to Quick Controls", "Add \"Gain\" to Quick Controls Slot",
          "Show \"Gain\" Automation Track", "~-~"},
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Device* device = loaded();
        FakeCommandContext context(static_cast<int32>(row.occupied.size()));
        // The occupied slots hold the mode value, which differs from the gain the menu is opened
        // for. An assignment made by the menu can then be told apart from what was there before.
        UValue* other = param(device, testplugin::kModeId);
        for (size_t i = 0; i < row.occupied.size(); ++i)
            if (row.occupied[i]) context.assigned[i] = other;
        device->setCommandContext(&context);
        UMenu* menu = contextMenu(device, testplugin::kGainId);
        EXPECT_EQ(titles(menu), row.expected) << "the host's entries are removed";
        // With zero slots there is no "Add" entry and the whole block is skipped; the title list
        // above has already proved that it is missing.
        if (UMenuItem* add = menu->findItemByTag(Device::kTagAddQuickControl)) {
            EXPECT_EQ(add->isEnabled(), row.addEnabled);
            UMenu* slots = menu->getItem(1)->getSubMenu();
            ASSERT_NE(slots, nullptr);
            ASSERT_EQ(slots->countItems(), 2);
            // Titles count slots from 1 and tags count from 0. The first slot is shown as "Slot
            // 1", while the second has the tag base plus 1.
            EXPECT_EQ(text8(slots->getItem(0)->getTitle().text16()), "Slot 1 : Taken");
            EXPECT_EQ(slots->getItem(1)->getTag(), Device::kTagQuickControlSlot + 1);
            // In the full row this entry is disabled but is chosen all the same, to show that the
            // device itself assigns nothing when no slot is free. In the other row slot 0 is
            // occupied, so index 1 is the first free one.
            choose(device, add);
            if (row.addEnabled)
                EXPECT_EQ(context.assigned[1], param(device, testplugin::kGainId)) << "the first free slot";
            else
                EXPECT_EQ(context.assigned, std::vector<UValue*>(2, other))
                    << "nothing free: nothing changes";
            // Naming a slot explicitly overrides its occupant: slot 0 holds the mode value in both
            // rows and must hold the gain afterwards.
            choose(device, slots->getItem(0));
            EXPECT_EQ(context.assigned[0], param(device, testplugin::kGainId)) << "the chosen slot";
        }
        choose(device, menu->findItemByTag(Device::kTagShowAutomation));
        EXPECT_EQ(context.shown, param(device, testplugin::kGainId));
        menu->release();
        // The context is a local of this loop pass, so the device must let go of it before it is
        // destroyed.
        device->setCommandContext(nullptr);
        device->release();
    }
}

// Without a parameter (or with one that cannot be automated) the device's own menu follows the
// host's entries: the edit entries, "Randomize Parameters" and the "About" submenu.
TEST_F(DeviceCommands, theDeviceMenuEndsWithRandomizeAndTheAboutSubmenu) {
    Device* device = loaded();
    UMenu* menu = contextMenu(device, -1);
    const std::vector<std::string> shown = titles(menu);
    // Five is the least that fits the checks: the host's entry, one edit entry, the randomize
    // entry, a separator and the submenu. It also keeps the counting back from the end within the
    // list. The edit entries between are not pinned down.
    ASSERT_GE(shown.size(), 5u);
    EXPECT_EQ(shown.front(), "Host entry");
    EXPECT_EQ(shown[shown.size() - 3], "Randomize Parameters");
    EXPECT_EQ(shown[shown.size() - 2], "~-~");
    EXPECT_EQ(shown.back(), "About Test Gain");
    UMenu* about = menu->getItem(menu->countItems() - 1)->getSubMenu();
    ASSERT_NE(about, nullptr);
    ASSERT_GE(about->countItems(), 2);
    const UMenuItem* version = about->getItem(about->countItems() - 2);
    // rfind with position 0 is a "starts with" test, so the version number itself can change
    // without breaking this.
    EXPECT_EQ(text8(version->getTitle().text16()).rfind("Version ", 0), 0u);
    EXPECT_FALSE(version->isEnabled());
    EXPECT_EQ(about->getItem(about->countItems() - 1)->getTag(), Device::kTagVendor);
    menu->release();

    // The program-change parameter is not automatable: the device's menu too.
    PluxParamValue* program = param(device, testplugin::kProgramId);
    ASSERT_NE(program, nullptr);
    if (!program->isAutomatable()) {
        UMenu* programMenu = contextMenu(device, testplugin::kProgramId);
        EXPECT_EQ(titles(programMenu).back(), "About Test Gain");
        // With a parameter id in the message the host's entry is gone, though the menu is the
        // device's own. In the request without an id above, the same entry stayed in front.
        EXPECT_EQ(programMenu->findItemByTitle(String(u"Host entry")), nullptr);
        programMenu->release();
    }

    // Instantiated for i/o mode 2: the menu is emptied.
    Device* noMenus = new Device;
    noMenus->setComponentRegistry(registry);
    // The longer instantiate() is called directly because loaded() has no way to pass an i/o mode.
    ASSERT_TRUE(noMenus->instantiate(registry->findComponent(FUID(testplugin::kProcessorClass)), nullptr,
                                     nullptr, Device::kIoModeNoMenus));
    UMenu* empty = contextMenu(noMenus, -1);
    // The menu came in with one entry, so a count of 0 means that the device removed the host's
    // entry too, not just that it added nothing.
    EXPECT_EQ(empty->countItems(), 0);
    empty->release();
    noMenus->release();
    device->release();
}

// Randomizing moves the continuous parameters by at most a twentieth and steps the others by at
// most one, leaves bypass and program change alone, and never touches a "MIDI Controller" unit.
TEST_F(DeviceCommands, randomizedParametersStayNearAndSkipMidiControllerUnits) {
    Device* device = loaded();
    // A constant seed makes the sequence drawn from std::rand repeatable from run to run.
    std::srand(7);
    for (int round = 0; round < 20; ++round) {
        // Start values are read anew in each round, because the limit holds per call and not in
        // total. From 0.5 one call may reach 0.45 to 0.55, and the next may go on from there.
        const double gain = param(device, testplugin::kGainId)->getNormalizedValue();
        const int32 mode = param(device, testplugin::kModeId)->getValue();
        ASSERT_TRUE(device->randomizeParameters());
        // The extra 1e-4 allows for rounding when the value is stored; the limit itself is 0.05.
        EXPECT_LE(std::fabs(param(device, testplugin::kGainId)->getNormalizedValue() - gain), 0.05 + 1e-4);
        EXPECT_LE(std::abs(param(device, testplugin::kModeId)->getValue() - mode), 1);
        EXPECT_EQ(param(device, testplugin::kBypassId)->getValue(), 0);
        EXPECT_NEAR(controllerValue(device, testplugin::kGainId),
                    param(device, testplugin::kGainId)->getNormalizedValue(), 1e-4)
            << "the plug-in took the edits";
    }
    // The test plug-in's parameters sit in its root unit.
    device->getRootUnit()->setTitle(u"MIDI Controller 1");
    const double gain = param(device, testplugin::kGainId)->getNormalizedValue();
    const int32 mode = param(device, testplugin::kModeId)->getValue();
    // With all parameters in the renamed unit, ten calls must leave gain and mode exactly as they
    // were. The title carries a trailing "1", so a unit is recognised without its name being
    // exactly "MIDI Controller".
    for (int round = 0; round < 10; ++round) device->randomizeParameters();
    EXPECT_DOUBLE_EQ(param(device, testplugin::kGainId)->getNormalizedValue(), gain);
    EXPECT_EQ(param(device, testplugin::kModeId)->getValue(), mode);
    device->release();

    auto* empty = new Device;
    EXPECT_FALSE(empty->randomizeParameters()) << "no parameters";
    empty->release();
}

TEST_F(DeviceCommands, theMenuAndSwitchValuesReactToTheirEdits) {
    struct Row {
        int32 tag;
        int32 edited;
        int32 after;
    };
    const Row rows[] = {
        {Device::kPresetSaveBrowserTag, 1, 0}, // reset at once
        {Device::kPresetLoadBrowserTag, 0, 1}, // stays on
        {Device::kABCopyTag, 1, 0},            // the copy runs, the trigger resets
    };
    Device* device = loaded();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.tag);
        UValue* value = device->getValueContainer().findValueByTag(row.tag);
        ASSERT_NE(value, nullptr);
        // The second argument makes this count as an edit, and the reaction has finished when the
        // call returns. The next line therefore reads the result, not what was written: writing 0
        // to the load browser value reads back as 1.
        value->setValueWith(row.edited, true);
        EXPECT_EQ(value->getValue(), row.after);
    }
    device->release();
}

// The file menu's control-surface commands ask name, vendor and version with neutral defaults;
// "Load Preset..." is not the device's; a cancelled prompt ends the command.
TEST_F(DeviceCommands, theFileMenuAsksTheSurfacePromptsAndLeavesPresetEntriesAlone) {
    struct Row {
        const char16* entry;
        // Replies to the prompts in the order they are asked; a null pointer stands for a
        // cancelled prompt.
        std::vector<const char16*> answers;
        int32 runs;
        std::vector<std::string> asked;
    };
    const Row rows[] = {
        {u"Load Dedar XML File", {u"Desk", u"Maker", u"2.1"}, 1, {"Remote Name", "Vendor Name", "Version"}},
        {u"Create Dedar XML File from Factory",
         {u"Desk", u"Maker", u"2.1", u"12"},
         1,
         {"Remote Name", "Vendor Name", "Version", "Number of Cells per Page"}},
        {u"Create Dedar XML File from Factory", {u"Desk", nullptr}, 0, {"Remote Name", "Vendor Name"}},
        {u"Load Preset...", {u"Desk"}, 0, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(text8(row.entry));
        SurfaceDevice* device = loaded<SurfaceDevice>();
        ScriptedNames prompts(row.answers);
        auto* menu =
            static_cast<UStringListValue*>(device->getValueContainer().findValueByTag(Device::kFileMenuTag));
        ASSERT_NE(menu, nullptr);
        // The list is rebuilt with two entries and index 1 is picked every time. Since the same
        // index leads to different commands, it is the entry's text that decides what runs.
        menu->removeAll();
        menu->append(u"Load Preset...");
        menu->append(row.entry);
        // Kept to show that no row, "Load Preset..." included, changes the plug-in's gain.
        const double gain = controllerValue(device, testplugin::kGainId);
        menu->setValueWith(1, true);
        EXPECT_EQ(device->runs, row.runs);
        EXPECT_EQ(prompts.titles, row.asked);
        EXPECT_DOUBLE_EQ(controllerValue(device, testplugin::kGainId), gain);
        // Rows that ask anything ask at least twice, so the first two initial texts exist. The
        // third exists only where the version prompt was reached, and so it is read only when the
        // layout ran.
        if (!row.asked.empty()) {
            EXPECT_EQ(prompts.initials[0], "Remote");
            EXPECT_EQ(prompts.initials[1], "");
        }
        if (row.runs) {
            EXPECT_EQ(prompts.initials[2], "1.0");
            EXPECT_EQ(device->name, "Desk");
            EXPECT_EQ(device->vendor, "Maker");
            EXPECT_EQ(device->version, "2.1");
            // No prompt asks for the host, so the field has to arrive empty.
            EXPECT_EQ(device->host, "");
            // Creating a layout asks for the cell count and gets the scripted "12". Loading one
            // never asks and passes 8.
            EXPECT_EQ(device->cellsPerPage, device->created ? 12 : 8);
        }
        device->release();
    }
}

TEST_F(DeviceCommands, aSurfaceFieldKeepsSixtyThreeCharactersAndItsTerminator) {
    Device::SurfaceIdentity identity;
    // 80 characters go in and 63 must come out. Reading the field back as a C string relies on the
    // terminator, so a missing one would show up as a wrong length.
    Device::fillSurfaceField(identity.name, String(std::string(80, 'x').c_str()));
    EXPECT_EQ(std::string(identity.name), std::string(63, 'x'));
}

// "MapPlugValue" hands out the parameter value of an id; an unknown id answers -1.
TEST_F(DeviceCommands, mapPlugValueFindsTheParameterOfAnId) {
    Device* device = loaded();
    // One id the plug-in has and one it does not, to cover both answers with the same code.
    for (int32 id : {int32(testplugin::kModeId), 77}) {
        SCOPED_TRACE(id);
        auto* key = new UValue;
        // The id travels as the tag of an otherwise plain value. The device reads it there and
        // puts its result into the same message, so the message must be kept until the reply has
        // been read.
        key->setTag(id);
        auto* message = new FMessage(Device::kMapValueMessage);
        message->setObject(UValue::kValueAttribute, key, 0);
        const int32 answer = device->handleMessage(message);
        PluxParamValue* expected = param(device, static_cast<Plux::ParamID>(id));
        EXPECT_EQ(answer, expected ? 1 : -1);
        // The very same object is expected, not an equal copy. For the unknown id both sides are
        // null.
        EXPECT_EQ(message->getObject(Device::kMappedValueAttribute), expected);
        message->release();
        key->release();
    }
    device->release();
}

// A user's edit of a plug-in value reaches the edit controller and marks the device modified; it
// goes to the automation owner when there is one, else to the processor's queue.
TEST_F(DeviceCommands, anEditedPluginValueIsRecordedOrQueuedAndMarksTheDevice) {
    for (const bool withAutomation : {false, true}) {
        SCOPED_TRACE(withAutomation ? "automation owner" : "no automation owner");
        Device* device = loaded();
        RecordingAutomation automation;
        if (withAutomation) device->setAutomation(&automation);
        // Cleared after all the setup, so that the modified mark checked below can only come from
        // the edit.
        device->clearModified();
        PluxParamValue* gain = param(device, testplugin::kGainId);
        editGain(device, 0.4);
        EXPECT_NEAR(controllerValue(device, testplugin::kGainId), 0.4, 1e-4);
        EXPECT_TRUE(device->isModified());
        // The two routes exclude each other: an edit that was handed to the automation owner must
        // not wait in the queue as well.
        EXPECT_EQ(device->getTouchedRing().isPending(gain), !withAutomation);
        // The owner is given the device's tag, not the plug-in's id, and exactly once for one
        // edit.
        EXPECT_EQ(automation.recorded, withAutomation
                                           ? std::vector<int32>{Device::tagOfParameter(testplugin::kGainId)}
                                           : std::vector<int32>{});
        // The automation object ends with this loop pass, so the device is detached from it before
        // it is released.
        device->setAutomation(nullptr);
        device->release();
    }
}

namespace {

// Editor windows whose window shows the plug-in's own editor at a frame, or the generic editor.
class FramedWindows : public CountingWindows {
public:
    // Reports a frame 420 wide and 300 high. Because top is 30, a height taken from the bottom
    // edge alone would be 330 and be noticed. When it answers false, the four outputs are left as
    // they were.
    bool getPluginEditorFrame(FObject* shown, int32& left, int32& top, int32& right, int32& bottom) override {
        if (generic || shown != &window) return false;
        left = 0;
        top = 30;
        right = 420;
        bottom = 330;
        return true;
    }
    // A negative tag means that no control is under the mouse, which is also the starting state.
    bool findValueTagAtMouse(int32& tag) override {
        if (mouseTag < 0) return false;
        tag = mouseTag;
        return true;
    }
    bool generic = false;
    int32 mouseTag = -1;
};

} // namespace

// Before the window closes the plug-in's own editor leaves its size; the generic editor does not.
TEST_F(DeviceCommands, theEditorSizeIsTakenBeforeItsWindowCloses) {
    for (const bool generic : {false, true}) {
        SCOPED_TRACE(generic ? "generic editor" : "plug-in editor");
        FramedWindows windows;
        windows.generic = generic;
        // The window service is set for the whole class, not per device. It has to be in place
        // before the editor opens and is taken back at the end of the pass, when the local object
        // goes away.
        PluxCtrlEffect::setEditorWindows(&windows);
        Device* device = loaded();
        // A starting size unlike the frame's 420 by 300, so the result shows whether the size was
        // taken over or left alone.
        device->setEditorRect({0, 0, 100, 80});
        // Switching the edit value on opens the editor window before the call returns.
        device->getEditValue()->setValueWith(1, true);
        ASSERT_EQ(device->getEditorWindow(), &windows.window);
        auto* message = new FMessage(WindowMessage::kBeforeClose);
        message->setObject(WindowMessage::kWindowAttribute, &windows.window, 0);
        device->handleMessage(message);
        message->release();
        const Device::EditorRect& rect = device->getEditorRect();
        EXPECT_EQ(rect.right - rect.left, generic ? 100 : 420);
        EXPECT_EQ(rect.bottom - rect.top, generic ? 80 : 300);
        EXPECT_EQ(device->getEditorWindow(), nullptr) << "the window is forgotten as before";
        device->release();
        PluxCtrlEffect::setEditorWindows(nullptr);
    }
}

namespace {

// A device that publishes a preset list value under the name the preset commands ask for and
// counts its resets to the default preset.
class PresetListDevice : public PluxCtrlInternalEffect {
public:
    // Starting at 4 in a range of 0 to 9 leaves room to step both ways without touching a limit.
    PresetListDevice() { presets->setValue(4); }
    ~PresetListDevice() override { presets->release(); }
    int64 getParameterInfo(int32 request, int32 tagOrIndex, const char8* name) override {
        // The name is tested for null before a std::string is built from it, which would be
        // undefined otherwise. The list goes out as a pointer inside the integer result, with no
        // reference added; every other request goes on to the base class.
        if (request == kParamValueByName && name && std::string(name) == kPresetListValueName)
            return reinterpret_cast<int64>(presets);
        return PluxCtrlInternalEffect::getParameterInfo(request, tagOrIndex, name);
    }
    // Counts the call and does not pass it on, so the reset command can be checked without a
    // default preset being present.
    bool loadDefaultPreset() override {
        ++resets;
        return true;
    }
    UValue* presets = new UIntValue(0, 9);
    int32 resets = 0;
};

} // namespace

// "Next" and "Previous" step the published preset list; "Reset to Default" loads the default
// preset; the selected unit reaches the plug-in; the side-chain switch reaches the operator.
TEST_F(DeviceCommands, presetStepsResetUnitSelectionAndSideChainReachTheirTargets) {
    PresetListDevice* device = loaded<PresetListDevice>();
    send(device, "Preset", "Next", true);
    EXPECT_EQ(device->presets->getValue(), 5);
    // The list goes from 4 to 5 with "Next" and then over 4 to 3 with two "Previous" steps.
    send(device, "Preset", "Previous", true);
    send(device, "Preset", "Previous", true);
    EXPECT_EQ(device->presets->getValue(), 3);
    send(device, "Edit", "Reset to Default", true);
    EXPECT_EQ(device->resets, 1);
    send(device, "Preset", "Open Browser", true);
    EXPECT_EQ(device->getValueContainer().findValueByTag(Device::kPresetLoadBrowserTag)->getValue(), 1);

    UValue* unit = device->getValueContainer().findValueByTag(Device::kSelectedUnitTag);
    ASSERT_NE(unit, nullptr);
    unit->setValueWith(0, true);
    EXPECT_EQ(device->getEditController()->getUnitInfo()->getSelectedUnit(), 0);

    ASSERT_NE(device->getEngineOperator(), nullptr);
    device->getSideChainValue()->setValueWith(1, true);
    EXPECT_TRUE(device->getEngineOperator()->isSideChainActive());
    // Switched off again as well, to show that the operator follows the value in both directions.
    device->getSideChainValue()->setValueWith(0, true);
    EXPECT_FALSE(device->getEngineOperator()->isSideChainActive());
    device->release();

    // Without a published list the steps do nothing (and still answer).
    Device* plain = loaded();
    // The answer 1 says that the command is known, not that a preset was changed.
    EXPECT_EQ(send(plain, "Preset", "Next", true), 1);
    plain->release();
}

// A context menu asked of the open window without a parameter is the menu of the control under
// the mouse; "Global Wanted" or a closed window keeps the device's menu.
TEST_F(DeviceCommands, theMenuFromTheOpenWindowIsOfTheControlUnderTheMouse) {
    struct Row {
        const char8* what;
        bool windowOpen;
        bool globalWanted;
        bool parameterMenu;
    };
    const Row rows[] = {
        {"open window", true, false, true},
        {"global menu wanted", true, true, false},
        {"window closed", false, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        FramedWindows windows;
        // Set in all rows, even with the window closed. The last row can thus only get the
        // device's menu because the window is not open, not because no control was found.
        windows.mouseTag = Device::tagOfParameter(testplugin::kGainId);
        PluxCtrlEffect::setEditorWindows(&windows);
        Device* device = loaded();
        if (row.windowOpen) device->getEditValue()->setValueWith(1, true);
        auto* menu = new UMenu;
        auto* message = new FMessage(Device::kContextMenuMessage);
        // Built by hand because the helper cannot add the "global wanted" attribute. No parameter
        // id is set, so the device has to find the parameter from the mouse.
        message->setObject(Device::kMenuAttribute, menu, 0);
        if (row.globalWanted) message->setInt(Device::kGlobalWantedAttribute, 1);
        device->handleMessage(message);
        message->release();
        // The automation entry marks a parameter menu and the randomize entry marks the device's
        // own. Checking both shows that exactly one of the two menus was built.
        EXPECT_EQ(menu->findItemByTag(Device::kTagShowAutomation) != nullptr, row.parameterMenu);
        EXPECT_EQ(menu->findItemByTag(Device::kTagRandomize) != nullptr, !row.parameterMenu);
        menu->release();
        device->closeEditor();
        device->release();
        PluxCtrlEffect::setEditorWindows(nullptr);
    }
}

namespace {

// Kept outside the test because the spawner is a plain function pointer that carries no data of
// its own. What it records stays until it is cleared, so each pass starts by emptying it.
std::vector<std::vector<std::string>> spawned;
// Reports success without starting a program, so choosing the entry opens no browser.
bool recordSpawn(const std::vector<std::string>& argv) {
    spawned.push_back(argv);
    return true;
}

} // namespace

// The vendor entry names the class's web address and opens it; a wrapped plug-in of the older
// generation offers it disabled.
TEST_F(DeviceCommands, theVendorEntryOpensTheClassesWebAddress) {
    FShellActions::setSpawner(&recordSpawn);
    for (const bool wrapped : {false, true}) {
        SCOPED_TRACE(wrapped ? "wrapped" : "plain");
        spawned.clear();
        Device* device = loaded();
        // Set before the menu is built, because the entry's enabled state is decided while it is
        // being built.
        device->setStateFlag(PluxCtrlEffect::kStateWrapped, wrapped);
        UMenu* menu = contextMenu(device, -1);
        UMenu* about = menu->getItem(menu->countItems() - 1)->getSubMenu();
        ASSERT_NE(about, nullptr);
        UMenuItem* vendor = about->findItemByTag(Device::kTagVendor);
        ASSERT_NE(vendor, nullptr);
        EXPECT_EQ(text8(vendor->getTitle().text16()), "Marrick Live Tests (https://example.com)...");
        EXPECT_EQ(vendor->isEnabled(), !wrapped);
        // The disabled entry is not chosen, since choose() would send its message regardless of
        // the state.
        if (!wrapped) {
            choose(device, vendor);
            ASSERT_EQ(spawned.size(), 1u);
            // Only the last argument is compared; what comes before it is the command that opens
            // an address, which is not the point here.
            EXPECT_EQ(spawned[0].back(), "https://example.com");
        }
        menu->release();
        device->release();
    }
    // The spawner is shared by the whole process, so it is set back to null for the tests that run
    // later.
    FShellActions::setSpawner(nullptr);
}
