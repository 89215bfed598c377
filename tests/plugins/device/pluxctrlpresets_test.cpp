// The controller device's presets over the test plug-in modules: preset files that the preset
// reader accepts, the default preset in the plug-in's preset folder (also as the insert slot loads
// it), the reset through a "reset" value, program data of a preset file, and the import of older
// program and bank files with their size and header checks.
#include "sequencer/plugins/device/pluxctrlinternaleffect.h"

#include "sequencer/base/objects/cmdelegatingunknown.h"
#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/foundation/containers/cmcontainer.h"
#include "sequencer/foundation/files/ffiletype.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/files/fshellactions.h"
#include "sequencer/foundation/modules/fcomponentdescription.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/foundation/modules/fmodule.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/mixer/devices/pdeviceparameters.h"
#include "sequencer/model/media/imediaattributes.h"
#include "sequencer/plugins/device/pluxlegacyfile.h"
#include "sequencer/plugins/device/pluxunitnode.h"
#include "sequencer/plugins/host/pluxaudiocomponent.h"
#include "sequencer/plugins/host/pluxeditcontroller.h"
#include "sequencer/plugins/host/pluxpresetmedium.h"
#include "sequencer/plugins/sdk/audioeffect.h"
#include "sequencer/plugins/sdk/editcontroller.h"
#include "sequencer/plugins/sdk/pluxpresetarchive.h"
#include "sequencer/plugins/slots/pluxinsertdevices.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/values/uvalue.h"
#include "tests/plugins/testplugin/legacyplugin.h"
#include "tests/plugins/testplugin/testplugin.h"
#include "tests/support/changerecorder.h"
#include "tests/support/plugins/hostedplugin.h"
#include "tests/support/plugins/legacyfiles.h"
#include "tests/support/plugins/statedevice.h"
#include "tests/support/scopedenv.h"
#include "tests/support/standardfolders.h"
#include "tests/support/tempfolder.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The length comes from getSize, so zero bytes inside the state are kept and the result can be
// compared byte for byte.
std::string presetStreamBytes(FMemoryStream& stream) {
    return std::string(static_cast<const char*>(stream.getData()), size_t(stream.getSize()));
}

// The processor's state bytes as the plug-in writes them.
std::string presetProcessorState(PluxCtrlInternalEffect& device) {
    // A device without a processor, or one whose getState fails, yields an empty string.
    // presetLegacyState depends on that: an empty string fails its size check instead of being
    // decoded.
    FMemoryStream stream;
    if (!device.getProcessor() || !device.getProcessor()->getState(&stream)) return std::string();
    return presetStreamBytes(stream);
}

// The wrapped test plug-in's programs, read from its state (legacyplugin.h).
struct LegacyProgram {
    std::string name;
    float level = 0.f;
    float tone = 0.f;
};
// The starting values, current -1 and no programs, also mean that the state could not be read. The
// tests therefore check for three programs before they index into the list.
struct LegacyState {
    int32 current = -1;
    std::vector<LegacyProgram> programs;
};

// Reads four bytes, lowest first: 02 01 00 00 gives 0x0102, which is 258. The cast to uint8 comes
// first because a negative char would otherwise widen with its upper bits set and spoil the other
// bytes. There is no range check, so at + 3 must lie inside the string.
uint32 presetLittleWord(const std::string& bytes, size_t at) {
    return uint32(uint8(bytes[at])) | uint32(uint8(bytes[at + 1])) << 8 | uint32(uint8(bytes[at + 2])) << 16 |
           uint32(uint8(bytes[at + 3])) << 24;
}

// Decodes the wrapped plug-in's state by position: the tag at byte 0, the selected program at byte
// 8, and from byte 12 on the programs, each taking kStateProgramSize bytes. Program 1 thus starts
// at 12 + kStateProgramSize. A change of that layout in the test plug-in has to be followed here.
LegacyState presetLegacyState(PluxCtrlInternalEffect& device) {
    LegacyState state;
    const std::string bytes = presetProcessorState(device);
    // The exact size is tested first. If it differs, the tag is not read, and past this line the
    // fixed offsets below need no checks of their own.
    if (bytes.size() != size_t(testlegacy::kStateSize) || presetLittleWord(bytes, 0) != testlegacy::kStateTag)
        return state;
    state.current = int32(presetLittleWord(bytes, 8));
    for (int32 i = 0; i < testlegacy::kProgramCount; i++) {
        const size_t at = 12 + size_t(i) * testlegacy::kStateProgramSize;
        LegacyProgram program;
        // The name field has a fixed width and need not end in a zero when it is full, so strnlen
        // bounds the search to the field.
        program.name =
            std::string(bytes.c_str() + at, strnlen(bytes.c_str() + at, testlegacy::kOlderNameSize));
        // The word holds the bits of a float, not a number to convert: 0x3F000000 has to become
        // 0.5. memcpy carries the bits over without breaking the aliasing rules.
        uint32 bits = presetLittleWord(bytes, at + testlegacy::kOlderNameSize);
        std::memcpy(&program.level, &bits, 4);
        bits = presetLittleWord(bytes, at + testlegacy::kOlderNameSize + 4);
        std::memcpy(&program.tone, &bits, 4);
        state.programs.push_back(program);
    }
    return state;
}

// A device that answers a value "reset", as the built-in equaliser's controller does.
class ResetValue : public UValue {
public:
    // The value is noted before the base class handles the edit, so the list shows what was set at
    // that moment, whatever follows. A plain setValue that does not come through here leaves no
    // entry, which lets a test tell an edit from a silent change.
    void valueEdited() override {
        edits.push_back(getValue());
        UValue::valueEdited();
    }
    std::vector<int32> edits;
};

// Offers its value through the by-name parameter query, so the device under test finds a reset
// control without any plug-in providing one.
class ResettableDevice : public PluxCtrlInternalEffect {
public:
    // The member initialiser creates resetValue before this body runs, although the member is
    // declared at the end of the class.
    ResettableDevice() { resetValue->setController(this, 4190, false); }
    ~ResettableDevice() override {
        // The controller is cleared before the reference is dropped. If something else still held
        // the value, it would otherwise keep pointing at a device that is being destroyed.
        resetValue->setController(nullptr, 4190, false);
        resetValue->release();
    }
    int64 getParameterInfo(int32 request, int32 tagOrIndex, const char8* name) override {
        // The pointer travels as an integer, so it is converted to UValue* first: the receiver can
        // then cast the number back to UValue* without knowing the derived class. The null test on
        // name has to stand before strcmp. Any other request goes to the base class.
        if (request == kParamValueByName && name && std::strcmp(name, kResetValueName) == 0)
            return reinterpret_cast<int64>(static_cast<UValue*>(resetValue));
        return PluxCtrlInternalEffect::getParameterInfo(request, tagOrIndex, name);
    }
    ResetValue* resetValue = new ResetValue;
};

// A compiled-in plug-in that keeps its sounds as unit data (no program-list data): it takes the
// data of its root unit and keeps the bytes it was given.
// {3F0A5E21-9C47-4B8D-A1E6-7D25C0B94F13}, {8B6D2C14-5E73-4A09-B2F8-C41E9D07A356}
constexpr TUID kUnitDataClass = makeTUID(0x3F0A5E21, 0x9C474B8D, 0xA1E67D25, 0xC0B94F13);
// The processor names this id in initialize and the test registers a controller under it; the two
// must agree for the pair to be found.
constexpr TUID kUnitDataControllerClass = makeTUID(0x8B6D2C14, 0x5E734A09, 0xB2F8C41E, 0x9D07A356);

// Joins two interfaces in one object. addRef and release are both forwarded to AudioEffect, so a
// reference taken through IPluxUnitData counts on the same counter as one taken through the
// component.
class UnitDataProcessor : public Plux::AudioEffect, public IPluxUnitData {
public:
    tresult queryInterface(const TUID& iid, void** obj) override {
        if (iid == IPluxUnitData::iid) {
            // The pointer handed out carries its own reference, which the caller gives back with
            // release.
            addRef();
            *obj = static_cast<IPluxUnitData*>(this);
            return kResultOk;
        }
        return AudioEffect::queryInterface(iid, obj);
    }
    uint32 addRef() override { return AudioEffect::addRef(); }
    uint32 release() override { return AudioEffect::release(); }
    tresult initialize(FUnknown* context) override {
        // The base class goes first, and its failure is returned before a bus is added or the
        // controller class is set.
        tresult result = AudioEffect::initialize(context);
        if (result != kResultOk) return result;
        addAudioInput(u"In", 3);
        addAudioOutput(u"Out", 3);
        setControllerClass(kUnitDataControllerClass);
        return kResultOk;
    }
    // State is refused here and getState writes nothing, so a sound can arrive by way of
    // setUnitData alone. A passing test cannot be the result of the ordinary state path.
    tresult setState(IPluxStream*) override { return kResultFalse; }
    tresult getState(IPluxStream*) override { return kResultOk; }
    tresult setProcessing(bool) override { return kResultOk; }
    // Unit 0, the root, is the single unit with data. The test uses unit 5 as the counterexample.
    tresult unitDataSupported(Plux::UnitID unitId) override { return unitId == 0 ? kResultOk : kResultFalse; }
    tresult getUnitData(Plux::UnitID, IPluxStream*) override { return kResultFalse; }
    // Takes the data in one read of at most 256 bytes, ample for the ten bytes the test sends. A
    // count of zero or less leaves received empty.
    tresult setUnitData(Plux::UnitID unitId, IPluxStream* data) override {
        if (unitId != 0 || !data) return kResultFalse;
        char8 buffer[256];
        int32 read = 0;
        data->read(buffer, sizeof(buffer), &read);
        received.assign(buffer, size_t(read > 0 ? read : 0));
        return kResultOk;
    }
    // Static, because the test has no typed pointer to the processor that the host creates. It is
    // shared by all instances and outlives them, so it has to be cleared before a load whose
    // effect is to be checked.
    static inline std::string received;
};

// Creation function for registerCompiledIn, used for the processor and the controller alike.
// Interface selects the base through which the new object is wrapped; neither argument is used.
template <class Made, class Interface> FUnknown* createUnitDataPart(FObject*, FComponentDescription*) {
    auto* object = static_cast<Interface*>(new Made);
    auto* holder = new CmDelegatingUnknown(object, nullptr);
    // Gives up the reference from new once the holder has been built around the object. From then
    // on the object lives as long as the holder keeps it.
    object->release();
    // The conversion runs through FObject, so the FUnknown returned is the one belonging to that
    // base.
    return static_cast<FObject*>(holder);
}

// Both test modules in a registry of the test's own; the documents folder (and with it the preset
// folders) inside a temporary folder.
class PluginPresets : public ::testing::Test {
protected:
    // Builds the folders first, then the registry with both modules, and last the count of live
    // objects in each module. The environment is already redirected by then, because the fixture's
    // members are constructed before SetUp runs.
    void SetUp() override {
        ASSERT_TRUE(temp.ok());
        temp.makeFolder("program");
        temp.makeFolder("docs");
        temp.makeFolder("files");
        registry = new FComponentRegistry;
        ASSERT_TRUE(hostedplugin::addModule(*registry, SEQ_TEST_PLUGIN_FILE));
        ASSERT_TRUE(hostedplugin::addModule(*registry, SEQ_TEST_LEGACY_PLUGIN_FILE));
        for (const char* file : {SEQ_TEST_PLUGIN_FILE, SEQ_TEST_LEGACY_PLUGIN_FILE}) {
            FModule* module = hostedplugin::loadModule(file);
            // The factory is requested before live() is called below, so the starting count is
            // taken with the factory in place and before a test has made a device.
            ASSERT_NE(module->getFactory(true), nullptr);
            auto live = reinterpret_cast<testplugin::LiveObjectsHook>(
                module->getProcAddress(testplugin::kLiveObjectsHook));
            ASSERT_NE(live, nullptr);
            modules.push_back({module, live, live()});
        }
    }
    // The registry is unloaded and deleted before the counts are compared, so nothing it still
    // holds is mistaken for a leak of the test. A device or stream that a test forgets to release
    // can show up here as a higher count.
    void TearDown() override {
        registry->unloadAll();
        delete registry;
        for (Module& module : modules) {
            // live is a function inside the module, so it must be called while the fixture still
            // holds its reference to that module; the release follows after it.
            EXPECT_EQ(module.live(), module.liveBefore) << "every object of the module was released";
            module.module->setKeepLoaded(false);
            module.module->release();
        }
    }

    // Returns a device with one reference, which the test has to release before TearDown counts.
    // The check is an EXPECT because ASSERT macros work only in functions that return void; after
    // a failure the device is still returned.
    template <class Device = PluxCtrlInternalEffect> Device* loaded(const TUID& cid) {
        auto* device = new Device;
        device->setComponentRegistry(registry);
        EXPECT_TRUE(device->instantiateClass(registry->findComponent(FUID(cid)), nullptr));
        return device;
    }

    // A path of the test's files folder (one reference for the caller).
    FNPath* file(const std::string& name) const { return new FNPath(temp.path("files/" + name)); }
    // Writes the bytes first and then returns the path, so even an empty string makes an existing
    // file of zero bytes. For a file that must not exist, tests call file() instead.
    FNPath* fileWith(const std::string& name, const std::string& bytes) const {
        temp.writeFile("files/" + name, bytes);
        return file(name);
    }

    // Sets the gain through the processor's state rather than through a parameter, so the result
    // can be compared with gainState for the same number. A failed ASSERT leaves this helper, not
    // the test that called it.
    static void setGain(PluxCtrlInternalEffect& device, double normalized) {
        std::vector<uint8> bytes = statedevice::testGainState(normalized);
        FMemoryStream stream;
        int32 written = 0;
        stream.write(bytes.data(), int32(bytes.size()), &written);
        ASSERT_TRUE(device.setProcessorStateFromStream(&stream, -1));
    }
    // The expected counterpart of setGain: both build their bytes with testGainState, so equal
    // numbers give equal strings.
    static std::string gainState(double normalized) {
        std::vector<uint8> bytes = statedevice::testGainState(normalized);
        return std::string(bytes.begin(), bytes.end());
    }

    // Ties the module to its counter and the count at the start. TearDown expects the counter to
    // be back at exactly that number.
    struct Module {
        FModule* module;
        testplugin::LiveObjectsHook live;
        int32 liveBefore;
    };
    // Must stay the first of these members: the three below take their paths from it when they are
    // constructed. As members are destroyed in reverse order, the folder also outlives the
    // redirections that point into it.
    TempFolder temp{"pluginpresets"};
    StandardFoldersAt folders{temp.nativeOf("program"), temp.nativeOf("settings")};
    ScopedEnv documents{"XDG_DOCUMENTS_DIR", temp.nativeOf("docs")};
    ScopedEnv data{"XDG_DATA_HOME", temp.nativeOf("data")};
    FComponentRegistry* registry = nullptr;
    std::vector<Module> modules;
};

} // namespace

// Saves at 0.25 and moves the plug-in to another gain before each load, 0.75 before the file and
// 0.5 before the stream. Finding 0.25 again can then only be the work of the load.
TEST_F(PluginPresets, aSavedPresetFileIsOneTheReaderAcceptsAndLoadsBackIntoThePlugin) {
    PluxCtrlInternalEffect* device = loaded(testplugin::kProcessorClass);
    setGain(*device, 0.25);
    FNPath* path = file("Bright Room.pluxpreset");
    ASSERT_TRUE(device->savePresetFile(path));

    // The preset reader sees the class and the meta information that names the plug-in.
    PluxPresetMedium medium(path);
    ASSERT_TRUE(medium.isReadOk());
    EXPECT_EQ(medium.getClassID(), FUID(testplugin::kProcessorClass));
    FTaggedValue name;
    medium.getAttributes()->getAttribute(PluxPresetMedium::kPlugInName, name);
    ASSERT_EQ(name.getKind(), FTaggedValue::kString16);
    EXPECT_TRUE(String(name.value.string16) == u"Test Gain");

    setGain(*device, 0.75);
    ChangeRecorder changes;
    // The recorder is attached around the load alone, so the count of one notification below is
    // not mixed with those of saving or of setGain.
    device->addDependent(&changes);
    EXPECT_TRUE(device->loadPresetFile(path));
    device->removeDependent(&changes);
    EXPECT_EQ(presetProcessorState(*device), gainState(0.25));
    // The program name is the file's name without its extension.
    EXPECT_TRUE(String(device->getProgramNameValue()->getString()) == u"Bright Room");
    ASSERT_NE(device->getLastPresetPath(), nullptr);
    EXPECT_TRUE(device->getLastPresetPath()->isEqual(path));
    EXPECT_EQ(changes.count(PluxCtrlInternalEffect::kChangePresetLoaded), 1);
    // Loading a preset counts as a change to the device, so it is reported as modified afterwards.
    EXPECT_TRUE(device->isModified());

    // A preset stream round trip, as copy and paste use it.
    FMemoryStream copied;
    ASSERT_TRUE(device->writePresetStream(&copied));
    setGain(*device, 0.5);
    // Writing leaves the position at the end of the stream; without the rewind the load would find
    // nothing to read.
    copied.rewind();
    EXPECT_TRUE(device->loadPresetStream(&copied));
    EXPECT_EQ(presetProcessorState(*device), gainState(0.25));
    path->release();
    device->release();
}

TEST_F(PluginPresets, aFileThatIsNoPresetOfThisClassLeavesThePluginAsItWas) {
    // The wrapped plug-in writes a well-formed preset of its own class. It can be refused below
    // for its class id alone, not for its structure.
    PluxCtrlInternalEffect* other = loaded(testlegacy::kProcessorClass);
    FNPath* otherPreset = file("other.pluxpreset");
    ASSERT_TRUE(other->savePresetFile(otherPreset));
    other->release();
    PluxCtrlInternalEffect* device = loaded(testplugin::kProcessorClass);
    FNPath* own = file("own.pluxpreset");
    // The file holds 0.1 while the plug-in is then set to 0.6, so a damaged copy that got through
    // even partly would show in the state.
    setGain(*device, 0.1);
    ASSERT_TRUE(device->savePresetFile(own));
    const std::string ownBytes = temp.readFile("files/own.pluxpreset");
    setGain(*device, 0.6);
    device->getProgramNameValue()->setString(u"Kept");
    std::string listPastTheEnd = ownBytes;
    // Byte 44 lies in the middle of the eight offset bytes, so 0x7F there raises the offset to
    // more than two billion, far beyond the end of this small file.
    listPastTheEnd[44] = char(0x7F); // the chunk list's 64-bit offset at byte 40

    struct Case {
        const char* what;
        std::string name;
        std::string bytes; // empty: the file is not written
    };
    // The cut at 60 keeps the 48 bytes up to the end of the chunk list offset and 12 more, so the
    // reader meets a plausible start whose offset no longer leads to data.
    const Case cases[] = {
        {"a missing file", "missing.pluxpreset", ""},
        {"bytes that are no preset", "noise.pluxpreset", std::string(300, 'x')},
        {"a preset of another class", "other.pluxpreset", temp.readFile("files/other.pluxpreset")},
        {"a preset cut inside its chunks", "cut.pluxpreset", ownBytes.substr(0, 60)},
        {"a preset whose chunk list lies past its end", "nolist.pluxpreset", listPastTheEnd},
    };
    // The rows share one device on purpose: each must leave the gain and name as they were, and
    // SCOPED_TRACE tells which row failed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FNPath* path = c.bytes.empty() ? file(c.name) : fileWith(c.name, c.bytes);
        EXPECT_FALSE(device->loadPresetFile(path));
        EXPECT_EQ(presetProcessorState(*device), gainState(0.6));
        EXPECT_TRUE(String(device->getProgramNameValue()->getString()) == u"Kept");
        // Still null although this device saved own.pluxpreset above: a save does not set the last
        // preset path, and neither does a failed load.
        EXPECT_EQ(device->getLastPresetPath(), nullptr);
        path->release();
    }
    otherPreset->release();
    own->release();
    device->release();
}

TEST_F(PluginPresets, theDefaultPresetLivesInThePresetFolderAndResetsThePluginAlsoOnInsert) {
    PluxCtrlInternalEffect* device = loaded(testplugin::kProcessorClass);
    // Asked before a default has been saved. This class offers no reset value either, so both ways
    // of resetting fail and the result is false.
    EXPECT_FALSE(device->loadDefaultPreset()) << "no default preset and no reset value";

    setGain(*device, 0.3);
    ASSERT_TRUE(device->saveDefaultPreset());
    EXPECT_TRUE(temp.exists("docs/PLX3 Presets/Marrick Live Tests/Test Gain/Default.pluxpreset"));

    // Moves the gain away from the saved 0.3; without this the state check would pass even if
    // nothing were loaded.
    setGain(*device, 0.9);
    EXPECT_TRUE(device->loadDefaultPreset());
    EXPECT_EQ(presetProcessorState(*device), gainState(0.3));
    EXPECT_TRUE(String(device->getProgramNameValue()->getString()) == u"Default");

    // What an insert slot asks of the host when it has taken a new plug-in.
    setGain(*device, 0.9);
    // Goes through the installed insert device functions instead of the device itself, so it also
    // covers that the host has put its own loader in place.
    EXPECT_TRUE(PluxInsertDevices::install().loadDefaultPreset(device));
    EXPECT_EQ(presetProcessorState(*device), gainState(0.3));
    device->release();
}

TEST_F(PluginPresets, withoutADefaultPresetAResetValueIsPressedOnceAndTheResetSucceeds) {
    ResettableDevice* device = loaded<ResettableDevice>(testplugin::kProcessorClass);
    // No preset file exists in this test's fresh folder, so success here comes from the reset
    // value that ResettableDevice offers.
    EXPECT_TRUE(device->loadDefaultPreset());
    // One entry means one edit. The return to 0 is not in the list, hence it did not pass through
    // valueEdited.
    EXPECT_EQ(device->resetValue->edits, std::vector<int32>{1}) << "set to 1 as an edit";
    EXPECT_EQ(device->resetValue->getValue(), 0) << "and back to 0 plainly";
    device->release();
}

TEST_F(PluginPresets, aPresetFileWithProgramDataOfThisClassLoadsIntoTheProgramList) {
    PluxCtrlInternalEffect* device = loaded(testlegacy::kProcessorClass);
    // Program data only, as the conversion writes it: header, "Prog" with the list id, chunk list.
    const std::string program =
        legacyfiles::programParams("From Preset", testlegacy::kOlderPluginId, {0.7f, 0.3f});
    // The streams are reference counted, so they are made with new and released once their bytes
    // are in the file.
    auto* source = new FMemoryStream;
    int32 written = 0;
    source->write(program.data(), int32(program.size()), &written);
    // The archive copies from the current position, which the write has left at the end.
    source->rewind();
    auto* preset = new FMemoryStream;
    Plux::PresetArchive archive(preset);
    archive.setClassId(testlegacy::kProcessorClass);
    // Header, data, chunk list: the list comes last because it records where the chunks before it
    // lie. The class id has to be set before the header is written, since the header carries it.
    ASSERT_TRUE(archive.writeHeader());
    ASSERT_TRUE(archive.storeProgramData(source, testlegacy::kProgramListId));
    ASSERT_TRUE(archive.writeChunkList());
    FNPath* path = fileWith("Second.pluxpreset", presetStreamBytes(*preset));
    source->release();
    preset->release();

    // The call names the list and the program index 1, so the data lands in the second program and
    // the first keeps its name. The stored values 0.7 and 0.3 are level and tone.
    const int32 list = testlegacy::kProgramListId;
    EXPECT_TRUE(device->loadPresetFile(path, &list, 1));
    LegacyState state = presetLegacyState(*device);
    ASSERT_EQ(state.programs.size(), 3u);
    EXPECT_EQ(state.programs[1].name, "From Preset");
    EXPECT_FLOAT_EQ(state.programs[1].level, 0.7f);
    EXPECT_EQ(state.programs[0].name, "Warm Pad") << "the other programs stay";
    EXPECT_TRUE(String(device->getProgramNameValue()->getString()) == u"Second");

    // The same file that has just loaded is refused for list 7, so the refusal comes from the
    // requested list and not from the contents.
    const int32 otherList = 7;
    EXPECT_FALSE(device->loadPresetFile(path, &otherList, 1)) << "a list the plug-in has no data for";
    path->release();
    device->release();
}

// A plug-in without program-list data takes the unit data of a preset file of its class.
TEST_F(PluginPresets, aPresetFileWithUnitDataOfThisClassLoadsIntoThePluginsUnit) {
    const FUID processorClass(kUnitDataClass);
    const FUID controllerClass(kUnitDataControllerClass);
    // Both parts are compiled in, so the device can create them without a module file. They go
    // into the test's own registry, which TearDown deletes.
    registry->registerCompiledIn(PluxCtrlInternalEffect::kPluginCategory, "Unit Data",
                                 FComponentDescription::kManyInstances,
                                 &createUnitDataPart<UnitDataProcessor, IPluxComponent>, &processorClass);
    registry->registerCompiledIn(
        PluxPlugInfoManager::kControllerCategory, "Unit Data", FComponentDescription::kManyInstances,
        &createUnitDataPart<Plux::EditController, IPluxEditController>, &controllerClass);
    PluxCtrlInternalEffect* device = loaded(kUnitDataClass);
    ASSERT_NE(device->getProcessor(), nullptr);

    // Program data of unit 0, as a plug-in's unit data preset holds it.
    auto* source = new FMemoryStream;
    int32 written = 0;
    // Ten bytes is the text without its closing zero, so the string compared below matches
    // exactly.
    source->write("unit sound", 10, &written);
    source->rewind();
    auto* preset = new FMemoryStream;
    Plux::PresetArchive archive(preset);
    archive.setClassId(kUnitDataClass);
    ASSERT_TRUE(archive.writeHeader());
    // The number stored with the data is 0, here meaning the root unit; in the previous test the
    // same field carried a program list id.
    ASSERT_TRUE(archive.storeProgramData(source, 0));
    ASSERT_TRUE(archive.writeChunkList());
    FNPath* path = fileWith("Unit.pluxpreset", presetStreamBytes(*preset));
    source->release();
    preset->release();

    UnitDataProcessor::received.clear();
    // No id is passed, yet the data reaches unit 0, the one that unitDataSupported accepts.
    EXPECT_TRUE(device->loadPresetFile(path));
    EXPECT_EQ(UnitDataProcessor::received, "unit sound");
    const int32 otherUnit = 5;
    // Cleared again, since the text of the successful load would otherwise still be there and hide
    // whether the refused one delivered anything.
    UnitDataProcessor::received.clear();
    EXPECT_FALSE(device->loadPresetFile(path, &otherUnit)) << "a unit without data";
    EXPECT_EQ(UnitDataProcessor::received, "");
    path->release();
    device->release();
}

TEST_F(PluginPresets, olderProgramAndBankFilesImportIntoTheWrappedPlugin) {
    PluxCtrlInternalEffect* device = loaded(testlegacy::kProcessorClass);
    EXPECT_NE(device->getStateFlags() & PluxCtrlEffect::kStateWrapped, 0u) << "a wrapped plug-in";
    EXPECT_TRUE(FUID(testlegacy::kWrappedInterface) == FUID(PluxEditController::kLegacyProgramIid));

    // A program: the current program's data.
    FNPath* program = fileWith(
        "imported.fxp", legacyfiles::programParams("Imported", testlegacy::kOlderPluginId, {0.6f, 0.4f}));
    EXPECT_EQ(device->importLegacyFile(program), PluxCtrlInternalEffect::kLegacyImported);
    LegacyState state = presetLegacyState(*device);
    ASSERT_EQ(state.programs.size(), 3u);
    // The current program is the first at this point, so the import replaces entry 0.
    EXPECT_EQ(state.programs[0].name, "Imported");
    EXPECT_FLOAT_EQ(state.programs[0].level, 0.6f);
    EXPECT_FLOAT_EQ(state.programs[0].tone, 0.4f);

    // A bank: every program, and the selection back at the first.
    UValue* selection = device->getRootUnit()->getProgramValue();
    ASSERT_NE(selection, nullptr);
    // Moves the selection to the third program, so that the 0 expected after the bank import
    // cannot simply be the starting value.
    selection->setValue(2);
    std::vector<std::string> programs;
    for (const char* name : {"One", "Two", "Three"})
        programs.push_back(legacyfiles::programParams(name, testlegacy::kOlderPluginId, {0.1f, 0.9f}));
    FNPath* bank = fileWith("bank.fxb", legacyfiles::bankParams(testlegacy::kOlderPluginId, programs));
    EXPECT_EQ(device->importLegacyFile(bank), PluxCtrlInternalEffect::kLegacyImported);
    state = presetLegacyState(*device);
    ASSERT_EQ(state.programs.size(), 3u);
    EXPECT_EQ(state.programs[0].name, "One");
    EXPECT_EQ(state.programs[2].name, "Three");
    // The selection is checked on both sides, in the plug-in's own state and in the host's program
    // value, because the two must not drift apart.
    EXPECT_EQ(state.current, 0);
    EXPECT_EQ(selection->getValue(), 0);
    program->release();
    bank->release();
    device->release();
}

// "Import FXP/FXB...": the file selector with the program and the bank type; what the user
// chooses is imported, and a cancelled selector imports nothing.
TEST_F(PluginPresets, theImportCommandAsksForAProgramOrBankFile) {
    // Stands in for the file dialog. A null answer acts as a cancelled dialog; otherwise a copy of
    // the answer is added, so the test keeps and releases its own path.
    struct Selector : IFileSelector {
        int32 run(const FileSelectorRequest& request, CmContainer& chosen, int16& chosenType) override {
            titles.push_back(utf8(String(request.title)));
            // Extensions are replaced on each run while titles add up. The checks at the end
            // therefore see two titles for the two runs, but the file types of the last run.
            extensions.clear();
            for (int32 i = 0; request.types && i < request.types->count(); i++)
                extensions.push_back(
                    utf8(static_cast<const FFileType*>(request.types->at(i))->getExtension()));
            if (!answer) return 0;
            chosen.add(new FNPath(*answer));
            chosenType = 1;
            return 1;
        }
        std::vector<std::string> titles;
        std::vector<std::string> extensions;
        FNPath* answer = nullptr;
    } selector;
    IFileSelector* before = FShellActions::getFileSelector();
    FShellActions::setFileSelector(&selector);

    PluxCtrlInternalEffect* device = loaded(testlegacy::kProcessorClass);
    // answer is still null here, so this first call is the cancelled one.
    EXPECT_EQ(device->importLegacyFile(), PluxCtrlInternalEffect::kLegacyCancelled);
    const std::string state = presetProcessorState(*device);
    std::vector<std::string> programs;
    for (const char* name : {"Chosen One", "Chosen Two"})
        programs.push_back(legacyfiles::programParams(name, testlegacy::kOlderPluginId, {0.2f, 0.3f}));
    selector.answer = fileWith("chosen.fxb", legacyfiles::bankParams(testlegacy::kOlderPluginId, programs));
    EXPECT_EQ(device->importLegacyFile(), PluxCtrlInternalEffect::kLegacyImported);
    EXPECT_EQ(selector.titles, (std::vector<std::string>{"Import FXP/FXB", "Import FXP/FXB"}));
    EXPECT_EQ(selector.extensions, (std::vector<std::string>{"fxp", "fxb"}));
    // at() throws if the state could not be read and the list is empty, where plain indexing would
    // be undefined.
    EXPECT_EQ(presetLegacyState(*device).programs.at(1).name, "Chosen Two");
    EXPECT_NE(presetProcessorState(*device), state);

    FShellActions::setFileSelector(before);
    selector.answer->release();
    device->release();
}

// Every file is refused before the plug-in sees a byte of it, but for the last two rows, which the
// plug-in itself refuses; the plug-in's state stays as it was.
TEST_F(PluginPresets, olderFilesThatAreCutForgedTooLargeOrOfTheOtherKindAreRefused) {
    PluxCtrlInternalEffect* device = loaded(testlegacy::kProcessorClass);
    const int32 id = testlegacy::kOlderPluginId;
    const std::string program = legacyfiles::programParams("P", id, {0.5f, 0.5f});
    const std::string bank = legacyfiles::bankParams(id, {program, program});
    std::string forgedSize = program;
    // Byte 7 is the lowest byte of a big-endian size, so adding 4 makes the file claim four bytes
    // more than it has.
    forgedSize[7] = char(uint8(forgedSize[7]) + 4); // the byte size reaches past the end
    std::string forgedCount = program;
    // The count occupies bytes 24 to 27, highest first: 00 00 00 02 becomes 00 00 10 02, which is
    // 4096 + 2.
    forgedCount[26] = 0x10; // 4098 parameters in a file of two
    std::string badMagic = program;
    badMagic[0] = 'X';
    std::string forgedBank = bank;
    // The programs of a bank begin at byte 156, and 27 is the lowest byte of the first one's
    // parameter count, so 2 turns into 127. The bank's own header stays intact, so the inner
    // program has to be checked as well.
    forgedBank[156 + 27] = 0x7F; // a program inside claims more parameters than it holds
    const std::string state = presetProcessorState(*device);

    struct Case {
        const char* what;
        std::string name;
        std::string bytes;
        int32 expected;
    };
    // The file's extension decides which kind is expected, so sound bytes under the other
    // extension give a bad header. The empty file exists with zero bytes and is incomplete, unlike
    // the missing file further down, which cannot be opened.
    const Case cases[] = {
        {"an empty file", "empty.fxp", "", PluxCtrlInternalEffect::kLegacyIncomplete},
        {"a program cut inside its header", "cut.fxp", program.substr(0, 20),
         PluxCtrlInternalEffect::kLegacyIncomplete},
        {"a program cut inside its parameters", "cut2.fxp", program.substr(0, program.size() - 2),
         PluxCtrlInternalEffect::kLegacyIncomplete},
        {"a byte size past the end", "size.fxp", forgedSize, PluxCtrlInternalEffect::kLegacyIncomplete},
        {"a parameter count past the end", "count.fxp", forgedCount,
         PluxCtrlInternalEffect::kLegacyIncomplete},
        {"no file header", "magic.fxp", badMagic, PluxCtrlInternalEffect::kLegacyBadHeader},
        {"a bank named as a program", "bank.fxp", bank, PluxCtrlInternalEffect::kLegacyBadHeader},
        {"a program named as a bank", "program.fxb", program, PluxCtrlInternalEffect::kLegacyBadHeader},
        {"a bank whose program is forged", "forged.fxb", forgedBank,
         PluxCtrlInternalEffect::kLegacyIncomplete},
        {"a bank cut inside a program", "cut.fxb", bank.substr(0, bank.size() - 30),
         PluxCtrlInternalEffect::kLegacyIncomplete},
        {"a program of opaque data", "chunk.fxp", legacyfiles::programChunk("C", id, "opaque"),
         PluxCtrlInternalEffect::kLegacyRefused},
        {"a bank of opaque data", "chunk.fxb", legacyfiles::bankChunk(id, 2, "opaque"),
         PluxCtrlInternalEffect::kLegacyRefused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FNPath* path = fileWith(c.name, c.bytes);
        EXPECT_EQ(device->importLegacyFile(path), c.expected);
        // Compared after each row, so a change of state is reported with the row that caused it.
        EXPECT_EQ(presetProcessorState(*device), state);
        path->release();
    }

    // Above the ceiling: refused by its size alone (a sparse file, nothing of it is read).
    temp.writeFile("files/huge.fxb", bank);
    // Extends the valid bank to one byte above the limit. Since its beginning is still well
    // formed, the size is what the refusal has to rest on.
    ASSERT_EQ(
        truncate(temp.nativeOf("files/huge.fxb").c_str(), PluxCtrlInternalEffect::kMaxLegacyFileSize + 1), 0);
    FNPath* huge = file("huge.fxb");
    EXPECT_EQ(device->importLegacyFile(huge), PluxCtrlInternalEffect::kLegacyTooLarge);
    huge->release();
    FNPath* missing = file("missing.fxp");
    EXPECT_EQ(device->importLegacyFile(missing), PluxCtrlInternalEffect::kLegacyCannotOpen);
    missing->release();
    EXPECT_EQ(presetProcessorState(*device), state);
    device->release();

    // A plug-in without program data refuses an older program.
    PluxCtrlInternalEffect* gain = loaded(testplugin::kProcessorClass);
    FNPath* path = fileWith("gain.fxp", program);
    EXPECT_EQ(gain->importLegacyFile(path), PluxCtrlInternalEffect::kLegacyRefused);
    path->release();
    gain->release();
}

// The header walk over files of every kind and every cut of them: a whole file walks with the
// places of its data, every shorter one is refused.
TEST(LegacyFileWalk, findsTheDataOfEveryKindAndRefusesEveryCut) {
    // Three parameters of four bytes follow a 56-byte header, so this file has 68 bytes. Two of
    // them in a bank give 136 bytes of data from byte 156 on.
    const std::string program = legacyfiles::programParams("P", 1, {0.25f, 0.5f, 0.75f});
    struct Case {
        const char* what;
        std::string bytes;
        bool bank;
        uint32 kind;
        int32 count;
        int64 dataOffset;
        int64 dataSize;
    };
    // Opaque data is preceded by its own four-byte size, so it starts at 60 instead of 56 in a
    // program and at 160 instead of 156 in a bank. A bank without programs is valid: count 0, data
    // size 0, and its data offset equals the file size.
    const Case cases[] = {
        {"program of parameters", program, false, PluxLegacyFile::kProgramParams, 3, 56, 12},
        {"program of data", legacyfiles::programChunk("C", 1, "abcde"), false, PluxLegacyFile::kProgramChunk,
         1, 60, 5},
        {"bank of programs", legacyfiles::bankParams(1, {program, program}), true,
         PluxLegacyFile::kBankParams, 2, 156, int64(2 * program.size())},
        {"bank of data", legacyfiles::bankChunk(1, 4, "xyz"), true, PluxLegacyFile::kBankChunk, 4, 160, 3},
        {"empty bank", legacyfiles::bankParams(1, {}), true, PluxLegacyFile::kBankParams, 0, 156, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8> whole(c.bytes.begin(), c.bytes.end());
        PluxLegacyFile::Header header;
        ASSERT_EQ(PluxLegacyFile::walk(whole.data(), int64(whole.size()), c.bank, header),
                  PluxLegacyFile::kOk);
        EXPECT_EQ(header.kind, c.kind);
        EXPECT_EQ(header.count, c.count);
        EXPECT_EQ(header.dataOffset, c.dataOffset);
        EXPECT_EQ(header.dataSize, c.dataSize);
        EXPECT_EQ(header.fileSize, int64(whole.size()));
        // The same intact bytes with the bank flag reversed: the walk must report the wrong kind
        // rather than some damage.
        EXPECT_EQ(PluxLegacyFile::walk(whole.data(), int64(whole.size()), !c.bank, header),
                  PluxLegacyFile::kWrongKind);
        // Starts at 0, where the vector is empty and its data pointer may be null, and ends one
        // byte short of the whole file.
        for (size_t cut = 0; cut < whole.size(); cut++) {
            // A buffer of exactly the cut's size, so that a read past it shows under ASan.
            std::vector<uint8> part(whole.begin(), whole.begin() + cut);
            // Which error is returned may depend on where the cut falls, so the test asks merely
            // that the result is not kOk.
            EXPECT_NE(PluxLegacyFile::walk(part.data(), int64(cut), c.bank, header), PluxLegacyFile::kOk)
                << "cut at " << cut;
        }
    }
}
