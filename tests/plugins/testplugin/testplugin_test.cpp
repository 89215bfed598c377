// The test plug-in module, loaded from its "PLX3" folder through the program's module loading:
// its factory's classes, its processor and controller as a host drives them (busses, messages,
// state, parameters, units), and a process call on a buffer.
#include "tests/plugins/testplugin/testplugin.h"

#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/modules/fmodule.h"
#include "sequencer/plugins/sdk/pluxobject.h"
#include "tests/support/allocationcount.h"
#include "tests/support/plugins/fakeplughost.h"
#include "tests/support/plugins/hostedplugin.h"
#include "tests/support/sanitizedbuild.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <unistd.h>

using fakeplughost::FakeHostApplication;
using fakeplughost::FakeParameterChanges;
using fakeplughost::FakeStream;

namespace {

// Queries an object for an interface and returns null both for a null object and for a refusal, so
// a call can be nested around a pointer that may be missing. A successful answer carries its own
// reference: callers in this file release it separately from the object they asked.
template <class Interface> Interface* queryPlugin(FUnknown* object) {
    void* answer = nullptr;
    if (!object || object->queryInterface(Interface::iid, &answer) != kResultOk) return nullptr;
    return static_cast<Interface*>(answer);
}

// Cuts at the last slash: "/a/PLX3/testplugin.so" gives "/a/PLX3". A name without a slash comes
// back whole, since rfind then yields npos and substr takes everything.
std::string folderOf(const std::string& file) {
    return file.substr(0, file.rfind('/'));
}

std::string ownFolder() {
    char buffer[4096];
    // readlink writes no terminating zero, so the string below is built from the returned length.
    // A failure returns -1, which the test for n > 0 turns into an empty string.
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    return n > 0 ? folderOf(std::string(buffer, size_t(n))) : std::string();
}

// The module loaded once for the suite, with its factory.
class TestPluginModule : public ::testing::Test {
protected:
    // GoogleTest runs this once before the first test of the suite. A missing factory is not
    // reported here but by the assertion in SetUp, which can print the module's load error.
    static void SetUpTestSuite() {
        module = hostedplugin::loadModule(SEQ_TEST_PLUGIN_FILE);
        factory = module->getFactory(true);
    }
    static void TearDownTestSuite() {
        // The keep-loaded setting is cleared while the reference is still held, because the module
        // pointer must not be used after release. The factory pointer is merely forgotten: it came
        // from the module and has no release of its own here.
        module->setKeepLoaded(false);
        module->release();
        module = nullptr;
        factory = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(factory, nullptr) << module->getLoadError().text8();
        // The exports are found by name and arrive untyped, so the compiler cannot check these
        // casts. The function types in testplugin.h and the functions in the module have to be
        // changed together.
        fail = reinterpret_cast<testplugin::FailHook>(module->getProcAddress(testplugin::kFailHook));
        live = reinterpret_cast<testplugin::LiveObjectsHook>(
            module->getProcAddress(testplugin::kLiveObjectsHook));
        received = reinterpret_cast<testplugin::ReceivedTextHook>(
            module->getProcAddress(testplugin::kReceivedTextHook));
        ASSERT_TRUE(fail && live && received);
        // The baseline is taken anew for each test. An object leaked by one test therefore fails
        // that test alone, and the next one starts from the raised count.
        liveBefore = live();
    }
    void TearDown() override {
        // The failure switches live in the module, which stays loaded between tests, so one left
        // on would reach the next test. The failure test relies on this loop: it ends with
        // "setState" still switched on.
        for (const char* what : {"initialize", "setState", "setupProcessing"}) fail(what, false);
        EXPECT_EQ(live(), liveBefore) << "the module's objects were all released";
    }

    // Asks the factory for one interface of a new object and returns null if the factory refuses,
    // which some tests expect. The cast from void* is right only because the id passed is that of
    // the same Interface. The caller owns the returned reference and must release it, or TearDown
    // finds a live object too many.
    template <class Interface> Interface* create(const TUID& cid) {
        void* object = nullptr;
        tresult result =
            factory->createInstance(reinterpret_cast<const char8*>(cid.bytes),
                                    reinterpret_cast<const char8*>(Interface::iid.bytes), &object);
        return result == kResultOk ? static_cast<Interface*>(object) : nullptr;
    }

    // Static because GoogleTest makes a new fixture object for each test, while the module and its
    // factory have to last for the whole suite.
    static FModule* module;
    static IPluginFactory* factory;
    testplugin::FailHook fail = nullptr;
    testplugin::LiveObjectsHook live = nullptr;
    testplugin::ReceivedTextHook received = nullptr;
    int liveBefore = 0;
    // Plug-in objects get the address of this host in initialize. As a fixture member it outlives
    // the test body and TearDown, so objects ended within the test do not outlast it.
    FakeHostApplication host;
};

FModule* TestPluginModule::module = nullptr;
IPluginFactory* TestPluginModule::factory = nullptr;

// A processor and its controller, made, initialised and connected as a host does it.
struct Instance {
    // Each pointer that is set stands for one reference, given back by release(). Null means that
    // the part was not obtained.
    IPluxComponent* component = nullptr;
    IPluxAudioProcessor* processor = nullptr;
    IPluxEditController* controller = nullptr;
    IPluxConnectionPoint* componentPoint = nullptr;
    IPluxConnectionPoint* controllerPoint = nullptr;

    // Introduces the two halves to each other in both directions, as texts are to travel both
    // ways. Both objects must exist before. The method has to stay void, because the ASSERT macros
    // return without a value; a failure leaves this method only, and the caller goes on.
    void connect() {
        componentPoint = queryPlugin<IPluxConnectionPoint>(component);
        controllerPoint = queryPlugin<IPluxConnectionPoint>(controller);
        ASSERT_TRUE(componentPoint && controllerPoint);
        ASSERT_EQ(componentPoint->connect(controllerPoint), kResultOk);
        ASSERT_EQ(controllerPoint->connect(componentPoint), kResultOk);
    }
    // Gives back whatever was obtained, skipping null pointers, so it also serves a half-built
    // instance. The connection points go first, then the controller, then the component; terminate
    // comes before the release of the same object, since the pointer may be dead afterwards.
    void release() {
        if (componentPoint) componentPoint->release();
        if (controllerPoint) controllerPoint->release();
        if (controller) {
            controller->terminate();
            controller->release();
        }
        if (processor) processor->release();
        if (component) {
            component->terminate();
            component->release();
        }
    }
};

// Saves into a fresh stream and returns a copy of the bytes, so states can be compared as plain
// vectors. The check is an EXPECT because an ASSERT cannot be used in a function that returns a
// value.
std::vector<uint8> stateOf(IPluxComponent* component) {
    FakeStream stream;
    EXPECT_EQ(component->getState(&stream), kResultOk);
    return stream.bytes;
}

} // namespace

TEST_F(TestPluginModule, liesInThePlx3FolderBesideTheTestProgram) {
    std::string file = SEQ_TEST_PLUGIN_FILE;
    EXPECT_EQ(folderOf(file), ownFolder() + "/" + testplugin::kModuleFolder);
    EXPECT_EQ(file.substr(file.rfind('/') + 1), testplugin::kModuleFileName);
}

TEST_F(TestPluginModule, offersItsFourClassesWithTheirCategories) {
    // Asserted rather than expected, because the loop below indexes the classes and the table up
    // to 3. Adding a class to the module means extending both.
    ASSERT_EQ(factory->countClasses(), 4);
    void* answer = nullptr;
    ASSERT_EQ(factory->queryInterface(IPluginFactory3::iid, &answer), kResultOk);
    auto* wide = static_cast<IPluginFactory3*>(answer);
    struct Case {
        const TUID* cid;
        std::u16string name;
        std::string category, subCategories;
    };
    const Case cases[] = {
        {&testplugin::kProcessorClass, u"Test Gain", "Audio Module Class", "Fx|Dynamics|Stereo"},
        {&testplugin::kControllerClass, u"Test Gain Controller", "Component Controller Class", ""},
        {&testplugin::kSingleClass, u"Test Gain Single", "Audio Module Class", "Fx"},
        {&testplugin::kSynthClass, u"Test Synth", "Audio Module Class", "Instrument|Synth"},
    };
    for (int32 i = 0; i < 4; i++) {
        // Zeroed on each pass, so a field the factory leaves unset cannot show the text of the
        // class before.
        ClassInfoWide info{};
        ASSERT_EQ(wide->getClassInfoWide(i, &info), kResultOk);
        EXPECT_EQ(std::memcmp(info.cid, cases[i].cid->bytes, 16), 0) << i;
        EXPECT_EQ(std::u16string(info.name), cases[i].name) << i;
        EXPECT_EQ(std::string(info.category), cases[i].category) << i;
        EXPECT_EQ(std::string(info.subCategories), cases[i].subCategories) << i;
        EXPECT_EQ(std::u16string(info.sdkVersion), u"PLUX 3.1") << i;
    }
    ClassInfoWide info{};
    // The indices run from 0 to 3, so 4 is the first one out of range.
    EXPECT_EQ(wide->getClassInfoWide(4, &info), kInvalidArgument);
    wide->release();

    // The module keeps its own copy of the object base: its objects never pass for the program's.
    auto* component = create<IPluxComponent>(testplugin::kProcessorClass);
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(Plux::FObject::fromUnknown(component), nullptr);
    component->release();

    const TUID unknown = makeTUID(1, 2, 3, 4);
    EXPECT_EQ(create<IPluxComponent>(unknown), nullptr);
    // The class id is known here but the interface is not offered: the factory must refuse the
    // pair instead of returning an object that lacks the interface.
    EXPECT_EQ(create<IPluxEditController>(testplugin::kProcessorClass), nullptr) << "a separate controller";
}

TEST_F(TestPluginModule, aHostSetsItUpAndTheHalvesExchangeTextMessages) {
    Instance plug;
    plug.component = create<IPluxComponent>(testplugin::kProcessorClass);
    ASSERT_NE(plug.component, nullptr);
    ASSERT_EQ(plug.component->initialize(&host), kResultOk);
    TUID controllerClass{};
    // The controller is created from the id the component reports, not from the constant, so the
    // test follows the path a host has to take.
    ASSERT_EQ(plug.component->getControllerClassId(&controllerClass), kResultOk);
    EXPECT_EQ(controllerClass, testplugin::kControllerClass);
    plug.controller = create<IPluxEditController>(controllerClass);
    ASSERT_NE(plug.controller, nullptr);
    ASSERT_EQ(plug.controller->initialize(&host), kResultOk);
    // Connecting comes after both halves are initialised and before any state or activation, as
    // the texts expected below need the connection.
    plug.connect();

    struct BusCase {
        int32 media, direction, count, channels;
    };
    const BusCase busses[] = {{Plux::kAudio, Plux::kInput, 1, 2},
                              {Plux::kAudio, Plux::kOutput, 1, 2},
                              {Plux::kEvent, Plux::kInput, 1, 16},
                              {Plux::kEvent, Plux::kOutput, 0, 0}};
    for (const BusCase& c : busses) {
        EXPECT_EQ(plug.component->getBusCount(c.media, c.direction), c.count) << c.media << c.direction;
        Plux::BusInfo info{};
        // A count of zero leaves no bus 0 to describe, so the event output is checked by its count
        // alone.
        if (c.count == 0) continue;
        ASSERT_EQ(plug.component->getBusInfo(c.media, c.direction, 0, &info), kResultOk);
        EXPECT_EQ(info.channelCount, c.channels);
    }

    // The controller takes the processor's state and tells it so; the processor reports its
    // activation back.
    FakeStream state(stateOf(plug.component));
    EXPECT_EQ(plug.controller->setComponentState(&state), kResultOk);
    // Side 0 is the processor, so this text was sent by the controller. Side 1 below shows the
    // opposite direction.
    EXPECT_STREQ(received(0), "Controller has the state");
    EXPECT_EQ(plug.component->setActive(true), kResultOk);
    EXPECT_STREQ(received(1), "Processing on");
    // Two texts have arrived by now, one each way. The lower bound leaves the plug-in free to have
    // the host create more.
    EXPECT_GE(host.created, 2);
    plug.component->setActive(false);
    EXPECT_STREQ(received(1), "Processing off");
    plug.release();
}

TEST_F(TestPluginModule, itsControllerPublishesGainModeBypassAndOneUnitWithThreePrograms) {
    auto* controller = create<IPluxEditController>(testplugin::kControllerClass);
    ASSERT_NE(controller, nullptr);
    ASSERT_EQ(controller->initialize(&host), kResultOk);
    ASSERT_EQ(controller->getParameterCount(), 4);

    struct Case {
        Plux::ParamID id;
        std::u16string title;
        int32 stepCount;
        int32 flags;
    };
    // The step count is one less than the number of values: three modes give 2, bypass on or off
    // gives 1, three programs give 2, and 0 marks the continuous gain. The rows stand in index
    // order, which here equals the order of the ids.
    const Case cases[] = {
        {testplugin::kGainId, u"Gain", 0, Plux::ParameterInfo::kCanAutomate},
        {testplugin::kModeId, u"Mode", 2, Plux::ParameterInfo::kCanAutomate | Plux::ParameterInfo::kIsList},
        {testplugin::kBypassId, u"Bypass", 1,
         Plux::ParameterInfo::kCanAutomate | Plux::ParameterInfo::kIsBypass},
        {testplugin::kProgramId, u"Programs", 2, 0x8009},
    };
    for (int32 i = 0; i < 4; i++) {
        Plux::ParameterInfo info{};
        ASSERT_EQ(controller->getParameterInfo(i, &info), kResultOk);
        EXPECT_EQ(info.id, cases[i].id) << i;
        EXPECT_EQ(std::u16string(info.title), cases[i].title) << i;
        EXPECT_EQ(info.stepCount, cases[i].stepCount) << i;
        EXPECT_EQ(info.flags, cases[i].flags) << i;
    }
    Plux::String128 text;
    // The default is 0 dB, which is (0 + 60) / 72, about 0.833 on the normalized scale.
    EXPECT_EQ(controller->getParamNormalized(testplugin::kGainId), testplugin::gainToNormalized(0.));
    // -6 dB is 54 / 72 = 0.75 normalized; the text shows one decimal and no unit.
    controller->getParamStringByValue(testplugin::kGainId, testplugin::gainToNormalized(-6.), text);
    EXPECT_EQ(std::u16string(text), u"-6.0");
    // Three modes share the range 0 to 1 as 0, 0.5 and 1, so 1.0 is the last, "Hard".
    controller->getParamStringByValue(testplugin::kModeId, 1.0, text);
    EXPECT_EQ(std::u16string(text), u"Hard");
    EXPECT_DOUBLE_EQ(controller->normalizedParamToPlain(testplugin::kGainId, 1.), 12.);

    auto* units = queryPlugin<IPluxUnitInfo>(controller);
    ASSERT_NE(units, nullptr);
    EXPECT_EQ(units->getUnitCount(), 1);
    Plux::UnitInfo unit{};
    units->getUnitInfo(0, &unit);
    EXPECT_EQ(unit.programListId, testplugin::kProgramListId);
    ASSERT_EQ(units->getProgramListCount(), 1);
    Plux::ProgramListInfo list{};
    units->getProgramListInfo(0, &list);
    EXPECT_EQ(list.programCount, 3);
    // Program indices count from 0, so 1 is the second of "Unity", "Half" and "Quiet".
    units->getProgramName(testplugin::kProgramListId, 1, text);
    EXPECT_EQ(std::u16string(text), u"Half");
    units->release();

    // Choosing a program sets the gain to the program's.
    controller->setParamNormalized(testplugin::kProgramId, 1.0);
    // 1.0 selects the last of the three programs, "Quiet" at -20 dB, which is 40 / 72 or about
    // 0.556 normalized.
    EXPECT_DOUBLE_EQ(controller->getParamNormalized(testplugin::kGainId), testplugin::gainToNormalized(-20.));

    auto* view = controller->createView("editor");
    ASSERT_NE(view, nullptr);
    ViewRect size{};
    EXPECT_EQ(view->getSize(&size), kResultOk);
    EXPECT_GT(size.right, 0);
    view->release();
    EXPECT_EQ(controller->createView("other"), nullptr);

    // The controller's own state carries the program.
    FakeStream saved;
    ASSERT_EQ(controller->getState(&saved), kResultOk);
    // Moves the program away from the saved value; without this the check after setState would
    // pass even if nothing were restored.
    controller->setParamNormalized(testplugin::kProgramId, 0.);
    // Rewinds the stream, as setState has to read from the first byte and not from where getState
    // stopped writing.
    saved.position = 0;
    EXPECT_EQ(controller->setState(&saved), kResultOk);
    EXPECT_EQ(controller->getParamNormalized(testplugin::kProgramId), 1.0);

    controller->terminate();
    controller->release();
}

TEST_F(TestPluginModule, itsStateRoundTripsAndAForeignStateIsRefused) {
    auto* component = create<IPluxComponent>(testplugin::kProcessorClass);
    ASSERT_NE(component, nullptr);
    component->initialize(&host);
    auto* processor = queryPlugin<IPluxAudioProcessor>(component);
    ASSERT_NE(processor, nullptr);

    // -6 dB and "Warm" through a parameter flush, then saved.
    FakeParameterChanges changes;
    changes.change(testplugin::kGainId, testplugin::gainToNormalized(-6.));
    changes.change(testplugin::kModeId, 0.5);
    // The block is zeroed and gets parameter changes but no samples or buffers: process must take
    // over the values without touching audio. Both values differ from a new processor's, so the
    // saved state can be told from the defaults.
    Plux::ProcessData flush{};
    flush.inputParameterChanges = &changes;
    ASSERT_EQ(processor->process(&flush), kResultOk);
    const std::vector<uint8> saved = stateOf(component);
    // The header takes 12 bytes: tag at 0, version at 4, payload length at 8. The edits and the
    // cut below rely on at least that many.
    ASSERT_GE(saved.size(), 12u);

    // Returns a copy of the saved state with one 32-bit word replaced, lowest byte first:
    // 0x12345678 is written as 78 56 34 12. The saved bytes stay intact for the other cases.
    auto withWord = [&](size_t at, uint32 value) {
        std::vector<uint8> bytes = saved;
        for (int i = 0; i < 4; i++) bytes[at + size_t(i)] = uint8(value >> (8 * i));
        return bytes;
    };
    struct Case {
        const char* what;
        std::vector<uint8> bytes;
        tresult expected;
    };
    // Each refused row damages one thing. A length of 4 cannot hold the gain, a double of 8 bytes;
    // 0xFFFFFFF0 would be -16 if read as signed and so pass for a small length; the cut after 6
    // bytes falls inside the version word.
    const Case cases[] = {
        {"its own state", saved, kResultOk},
        {"another plug-in's tag", withWord(0, 0x12345678), kResultFalse},
        {"the controller's tag", withWord(0, testplugin::kControllerStateTag), kResultFalse},
        {"a later version", withWord(4, 2), kResultFalse},
        {"a length past the stream", withWord(8, 1000), kResultFalse},
        {"a huge length", withWord(8, 0xFFFFFFF0u), kResultFalse},
        {"a payload too short", withWord(8, 4), kResultFalse},
        {"cut in the header", std::vector<uint8>(saved.begin(), saved.begin() + 6), kResultFalse},
        {"empty", {}, kResultFalse},
    };
    // This processor is not initialised, so saving and loading must work before initialize. It is
    // accordingly released at the end without terminate.
    auto* fresh = create<IPluxComponent>(testplugin::kProcessorClass);
    ASSERT_NE(fresh, nullptr);
    const std::vector<uint8> defaults = stateOf(fresh);
    for (const Case& c : cases) {
        FakeStream stream(c.bytes);
        EXPECT_EQ(fresh->setState(&stream), c.expected) << c.what;
        // A refused state must leave no trace: the processor still has to save exactly its
        // defaults. This catches a reader that applies some values before it finds the error.
        EXPECT_EQ(stateOf(fresh), c.expected == kResultOk ? saved : defaults) << c.what;
        // After the accepted state the defaults are loaded again, so that each later refusal is
        // compared with a known starting point.
        if (c.expected == kResultOk) {
            FakeStream back(defaults);
            fresh->setState(&back);
        }
    }

    auto* controller = create<IPluxEditController>(testplugin::kControllerClass);
    controller->initialize(&host);
    FakeStream foreign(withWord(0, 0x12345678));
    EXPECT_EQ(controller->setComponentState(&foreign), kResultFalse);
    // The controller reads the processor's bytes here, not its own state format, and must arrive
    // at the values flushed into the processor above: 0.75 for the gain and 0.5 for the mode.
    FakeStream own(saved);
    EXPECT_EQ(controller->setComponentState(&own), kResultOk);
    EXPECT_DOUBLE_EQ(controller->getParamNormalized(testplugin::kGainId), testplugin::gainToNormalized(-6.));
    EXPECT_EQ(controller->getParamNormalized(testplugin::kModeId), 0.5);
    controller->terminate();
    controller->release();

    processor->release();
    component->terminate();
    component->release();
    fresh->release();
}

TEST_F(TestPluginModule, theFailureHookMakesTheChosenStepFail) {
    auto* component = create<IPluxComponent>(testplugin::kProcessorClass);
    auto* processor = queryPlugin<IPluxAudioProcessor>(component);
    ASSERT_TRUE(component && processor);
    // Saved while no failure is switched on. The bytes are therefore valid, and the refusal
    // further down can only come from the hook.
    const std::vector<uint8> state = stateOf(component);
    Plux::ProcessSetup setup{0, Plux::kSample32, 64, 48000.};

    fail("initialize", true);
    EXPECT_EQ(component->initialize(&host), kResultFalse);
    fail("initialize", false);
    // The same object is tried again: a failed initialize must leave it able to succeed later.
    EXPECT_EQ(component->initialize(&host), kResultOk);
    fail("setState", true);
    FakeStream stream(state);
    EXPECT_EQ(component->setState(&stream), kResultFalse);
    fail("setupProcessing", true);
    EXPECT_EQ(processor->setupProcessing(&setup), kResultFalse);
    fail("setupProcessing", false);
    EXPECT_EQ(processor->setupProcessing(&setup), kResultOk);

    processor->release();
    component->terminate();
    component->release();
}

TEST_F(TestPluginModule, processAppliesTheGainAfterA64SampleRampWithoutAllocating) {
    auto* component = create<IPluxComponent>(testplugin::kProcessorClass);
    auto* processor = queryPlugin<IPluxAudioProcessor>(component);
    ASSERT_TRUE(component && processor);
    component->initialize(&host);
    Plux::SpeakerArrangement stereo = 3, surround = 0x3F;
    // Six speaker bits are refused and two are accepted, on both sides at once. The refusal must
    // not stop the following stereo request from succeeding.
    EXPECT_EQ(processor->setBusArrangements(&surround, 1, &surround, 1), kResultFalse);
    EXPECT_EQ(processor->setBusArrangements(&stereo, 1, &stereo, 1), kResultOk);
    Plux::ProcessSetup setup{0, Plux::kSample32, 256, 48000.};
    // The steps follow the host's order: set up, activate, start processing, then process. The end
    // of the test undoes them in reverse.
    ASSERT_EQ(processor->setupProcessing(&setup), kResultOk);
    ASSERT_EQ(component->setActive(true), kResultOk);
    ASSERT_EQ(processor->setProcessing(true), kResultOk);

    constexpr int32 kSamples = 256;
    float left[kSamples], right[kSamples], outLeft[kSamples], outRight[kSamples];
    for (int32 s = 0; s < kSamples; s++) {
        // A 1000 Hz sine at 48000 samples per second repeats every 48 samples, so the 256 samples
        // hold a little over five periods with a peak of 0.8.
        left[s] = 0.8f * std::sin(2. * M_PI * 1000. * s / 48000.);
        right[s] = left[s];
    }
    float* inChannels[2] = {left, right};
    float* outChannels[2] = {outLeft, outRight};
    FakeParameterChanges changes;
    // -6.0206 dB is a factor of 10^(-6.0206 / 20), almost exactly 0.5, which lets the expected
    // output be written as half the input.
    changes.change(testplugin::kGainId, testplugin::gainToNormalized(-6.0206));
    fakeplughost::StereoBlock block(inChannels, outChannels, kSamples, &changes);
    // These are references into the block, so changing a flag or a buffer pointer through them
    // changes what the next process call receives.
    Plux::AudioBusBuffers& in = block.in;
    Plux::AudioBusBuffers& out = block.out;
    Plux::ProcessData& data = block.data;

    {
        // A control measurement: creating an object must be seen by the counter. Without it, a
        // count of zero for process could merely mean that the module's allocations go unnoticed.
        AllocationCount count;
        auto* other = create<IPluxComponent>(testplugin::kProcessorClass);
        // Under a sanitizer the module's operator new binds to the sanitizer's, which the counter
        // does not see.
        if (!kSanitizedBuild) {
            ASSERT_GT(count.made(), 0) << "the counter does not see the module's allocations";
        }
        other->release();
    }
    {
        // A new counter in its own scope, so the object created above does not count. Anything
        // added inside this scope that allocates would be blamed on process.
        AllocationCount count;
        ASSERT_EQ(processor->process(&data), kResultOk);
        EXPECT_EQ(count.made(), 0) << "process allocated";
    }
    // The first sample still has unity gain, the ramp reaches half the amplitude after 64.
    EXPECT_FLOAT_EQ(outLeft[0], left[0]);
    // From sample 64 on the gain has settled. The tolerance covers the rounding of the decibel
    // value and of float arithmetic.
    for (int32 s = testplugin::kRampSamples; s < kSamples; s++) {
        ASSERT_NEAR(outLeft[s], 0.5f * left[s], 1e-4f) << s;
        ASSERT_NEAR(outRight[s], 0.5f * right[s], 1e-4f) << s;
    }
    // Sample 32 of the sine is about -0.69, far enough from zero for the reduced gain to show.
    EXPECT_LT(std::fabs(outLeft[32]), std::fabs(left[32])) << "the ramp is under way at sample 32";
    EXPECT_EQ(out.silenceFlags, 0u);

    // A silent right input gives a silent, flagged right output; the left keeps its gain. In place.
    changes.clear();
    // The flags hold one bit per channel: 2 is bit 1, the right channel, and the left stays
    // audible.
    in.silenceFlags = 2;
    // The outputs now point at the input arrays, so this call overwrites left and right.
    out.channelBuffers32 = inChannels;
    // The buffer deliberately holds 0.25 although it is flagged silent. Finding 0 afterwards shows
    // that the processor acts on the flag and clears the output instead of passing on the old
    // contents.
    for (int32 s = 0; s < kSamples; s++) right[s] = 0.25f;
    ASSERT_EQ(processor->process(&data), kResultOk);
    EXPECT_EQ(out.silenceFlags, 2u);
    EXPECT_EQ(right[17], 0.f);
    // Computed from the sine formula, because the in-place call has overwritten the input it would
    // otherwise be compared with.
    EXPECT_NEAR(left[100], 0.5f * 0.8f * std::sin(2. * M_PI * 1000. * 100 / 48000.), 1e-4f);

    // Bypass passes the input through.
    changes.change(testplugin::kBypassId, 1.);
    in.silenceFlags = 0;
    // Filled again because the in-place call left zeros here; the flag above is cleared to match.
    for (int32 s = 0; s < kSamples; s++) right[s] = 0.25f;
    out.channelBuffers32 = outChannels;
    ASSERT_EQ(processor->process(&data), kResultOk);
    // With the gain still applied this would be 0.125. Sample 5 lies inside the 64 samples of a
    // gain ramp, so bypass has to act at once.
    EXPECT_EQ(outRight[5], 0.25f);

    processor->setProcessing(false);
    component->setActive(false);
    processor->release();
    component->terminate();
    component->release();
}

TEST_F(TestPluginModule, theSingleClassIsItsOwnEditController) {
    auto* component = create<IPluxComponent>(testplugin::kSingleClass);
    ASSERT_NE(component, nullptr);
    ASSERT_EQ(component->initialize(&host), kResultOk);
    TUID none{};
    // With no separate class to name, the call fails, and the edit controller is obtained by
    // querying the component itself.
    EXPECT_EQ(component->getControllerClassId(&none), kResultFalse);
    auto* controller = queryPlugin<IPluxEditController>(component);
    ASSERT_NE(controller, nullptr);
    // The same object is initialised a second time through its other interface and must accept it.
    // The two terminate calls below pair with the two initialize calls.
    ASSERT_EQ(controller->initialize(&host), kResultOk);
    EXPECT_EQ(controller->getParameterCount(), 4);
    auto* processor = queryPlugin<IPluxAudioProcessor>(component);
    ASSERT_NE(processor, nullptr);
    processor->release();

    controller->terminate();
    controller->release();
    component->terminate();
    component->release();
}

// Two different modules loaded one after the other, each through a descriptor the loader closed
// again (so through the same descriptor number), are two libraries: the second one is not
// answered with the first. A module loaded a second time is still the same library.
TEST(TestPluginModules, twoModulesLoadedOneAfterTheOtherKeepTheirOwnFactories) {
    FModule* gain = hostedplugin::loadModule(SEQ_TEST_PLUGIN_FILE);
    FModule* legacy = hostedplugin::loadModule(SEQ_TEST_LEGACY_PLUGIN_FILE);
    // The first file is loaded again after the other one, so the answer has to be found by the
    // library's identity and not by which was loaded last.
    FModule* gainAgain = hostedplugin::loadModule(SEQ_TEST_PLUGIN_FILE);
    IPluginFactory* gainFactory = gain->getFactory(true);
    IPluginFactory* legacyFactory = legacy->getFactory(true);
    IPluginFactory* againFactory = gainAgain->getFactory(true);
    ASSERT_NE(gainFactory, nullptr);
    ASSERT_NE(legacyFactory, nullptr);
    EXPECT_NE(legacyFactory, gainFactory);
    EXPECT_EQ(gainFactory->countClasses(), 4);
    // The differing class counts show that each factory really belongs to its own library, beyond
    // the pointers being unequal.
    EXPECT_EQ(legacyFactory->countClasses(), 2);
    EXPECT_EQ(againFactory, gainFactory);
    // Three loads need three releases, including the two that share one library. The first load is
    // given back last, and the factories are not used after this.
    for (FModule* module : {gainAgain, legacy, gain}) {
        module->setKeepLoaded(false);
        module->release();
    }
}
