// The host's edit-controller holder: its answers over a fake controller (cached count, bounded
// texts and values, the holder over a processor that is its own controller, clones), and the test
// plug-in module's controller driven through it, with edits from another thread reaching the
// host's component handler on the main thread.
#include "sequencer/plugins/host/pluxeditcontroller.h"

#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/foundation/modules/fcomponentdescription.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/foundation/modules/fhostcontext.h"
#include "sequencer/foundation/modules/fmodule.h"
#include "sequencer/plugins/catalog/pluxpluginfomanager.h"
#include "sequencer/plugins/host/pluxaudiocomponent.h"
#include "sequencer/plugins/host/pluxcomponenthandler.h"
#include "tests/plugins/testplugin/testplugin.h"
#include "tests/support/plugins/fakeplughost.h"
#include "tests/support/plugins/hostedplugin.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using fakeplughost::FakeStream;

namespace {

// A controller that logs its calls and fills every text without a terminator. Its MIDI mapping
// answers mappingAnswer (and throws when that is -1).
class FakeController : public IPluxEditController, public IPluxParameterText, public IPluxMidiMapping {
public:
    // The log is held by reference, so it has to outlive the fake. The tests declare it before the
    // fake, which lets them still read the "terminate" that arrives while the last holder goes.
    explicit FakeController(std::vector<std::string>& log) : log(log) {}
    virtual ~FakeController() = default;

    // Answers the base interfaces through the IPluxEditController part and leaves any other id
    // with a null pointer and kNoInterface. That refusal is what makes beginHostEdit and openHelp
    // fail in the first test. Each successful answer adds a reference that the caller has to give
    // back.
    tresult queryInterface(const TUID& iid, void** obj) override {
        if (iid == FUnknown::iid || iid == IPluginBase::iid || iid == IPluxEditController::iid) {
            addRef();
            *obj = static_cast<IPluxEditController*>(this);
            return kResultOk;
        }
        // The two optional interfaces are found only while extras is set. The holder asks for them
        // when it is constructed, so setting the flag later has no effect on a holder that already
        // exists.
        if (iid == IPluxParameterText::iid && extras) {
            addRef();
            *obj = static_cast<IPluxParameterText*>(this);
            return kResultOk;
        }
        if (iid == IPluxMidiMapping::iid && extras) {
            addRef();
            *obj = static_cast<IPluxMidiMapping*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return ++references; }
    uint32 release() override {
        // The count is copied before the delete because the member is gone once the object has
        // deleted itself.
        uint32 left = --references;
        if (left == 0) delete this;
        return left;
    }
    tresult initialize(FUnknown*) override { return note("initialize"); }
    tresult terminate() override { return note("terminate"); }
    tresult setComponentState(IPluxStream*) override { return note("setComponentState"); }
    // kNotImplemented here lets a test check that the holder reports a state call the plug-in does
    // not support as a success.
    tresult setState(IPluxStream*) override { return note("setState", kNotImplemented); }
    tresult getState(IPluxStream*) override { return note("getState", kNotImplemented); }
    // Each call is logged, so a cached count shows up as a missing second entry in the log.
    int32 getParameterCount() override {
        note("getParameterCount");
        return count;
    }
    tresult getParameterInfo(int32 index, Plux::ParameterInfo* info) override {
        note("getParameterInfo " + std::to_string(index));
        info->id = Plux::ParamID(index);
        // The loops run over the whole arrays, last unit included, so the terminator has to come
        // from the holder.
        for (char16& unit : info->title) unit = u't';
        for (char16& unit : info->shortTitle) unit = u's';
        for (char16& unit : info->units) unit = u'u';
        return kResultOk;
    }
    tresult getParamStringByValue(Plux::ParamID, Plux::ParamValue, Plux::String128 text) override {
        for (int32 i = 0; i < Plux::kString128Units; i++) text[i] = u'v';
        return kResultOk;
    }
    // By default writes 1.7, which lies above the normalized range of 0 to 1, so a caller that
    // limits the value can be told from one that passes it through.
    tresult getParamValueByString(Plux::ParamID, const char16*, Plux::ParamValue* value) override {
        *value = valueOfText;
        return kResultOk;
    }
    double normalizedParamToPlain(Plux::ParamID, Plux::ParamValue value) override { return value; }
    Plux::ParamValue plainParamToNormalized(Plux::ParamID, double value) override { return value; }
    Plux::ParamValue getParamNormalized(Plux::ParamID) override { return 0.375; }
    // std::to_string prints six decimals, so id 1 with value 0.5 is logged as "setParamNormalized
    // 1 0.500000".
    tresult setParamNormalized(Plux::ParamID id, Plux::ParamValue value) override {
        return note("setParamNormalized " + std::to_string(id) + " " + std::to_string(value));
    }
    tresult setComponentHandler(IPluxComponentHandler*) override { return note("setComponentHandler"); }
    IPluxPlugView* createView(const char8* name) override {
        note(std::string("createView ") + name);
        return nullptr;
    }

    tresult getParamExtraText(Plux::ParamID, Plux::String128 text) override {
        for (int32 i = 0; i < Plux::kString128Units; i++) text[i] = u'e';
        return kResultOk;
    }
    tresult getParamExtraValueByString(Plux::ParamID, const char16*, Plux::ParamValue* value) override {
        *value = valueOfText;
        return kResultOk;
    }
    // Writes the id only for kResultOk: controller 5 gives 5 + 100 = 105. Any other answer leaves
    // the caller's id as it was, and -1 throws an int before anything is returned. Calls to this
    // method are not logged.
    tresult getMidiControllerAssignment(int32, int16, int16 controller, Plux::ParamID& id) override {
        if (mappingAnswer == -1) throw 1;
        if (mappingAnswer == kResultOk) id = Plux::ParamID(controller) + 100;
        return mappingAnswer;
    }

    int32 count = 3;
    // Shared by getParamValueByString and getParamExtraValueByString, so the same 1.7 comes back
    // as 1.0 from the holder's getValueOfText and as 1.7 from its getExtraValueOfText.
    double valueOfText = 1.7;
    bool extras = false;
    tresult mappingAnswer = kResultOk;

private:
    tresult note(const std::string& call, tresult answer = kResultOk) {
        log.push_back(call);
        return answer;
    }
    std::vector<std::string>& log;
    // Starts at one for the test that makes the fake, which therefore owes one release. A holder
    // takes its own reference, so the test may release before or after the holder does.
    uint32 references = 1;
};

// The fake inherits three interfaces, each with its own FUnknown base, so a direct conversion
// would be ambiguous. Going through IPluxEditController gives the same pointer that queryInterface
// returns for FUnknown.
FUnknown* asUnknown(FakeController* fake) {
    return static_cast<IPluxEditController*>(fake);
}

// The caller owns the returned description and releases it once its holders have been made.
FComponentDescription* controllerDescription() {
    FUID cid(0x7E5702B0, 1, 2, 3);
    return new FComponentDescription(PluxPlugInfoManager::kControllerCategory, u"Fake Controller",
                                     FComponentDescription::kManyInstances, nullptr, &cid);
}

using Calls = std::vector<std::string>;

} // namespace

TEST(PluxEditController, boundsWhatThePluginAnswersAndCachesTheParameterCount) {
    Calls log;
    auto* fake = new FakeController(log);
    FComponentDescription* description = controllerDescription();
    auto* holder = new PluxEditController(asUnknown(fake), description);
    // The holder has its own reference by now, so the fake lives on until the holder is released
    // at the end. The fake pointer is not used after this.
    fake->release();
    description->release();
    ASSERT_TRUE(holder->isValid());
    ASSERT_TRUE(holder->initialize());

    EXPECT_EQ(holder->getParameterCount(), 3);
    EXPECT_EQ(holder->getParameterCount(), 3);
    Plux::ParameterInfo info{};
    // Neither refused index leaves a "getParameterInfo" line in the log checked below, which shows
    // that the holder turns them down before reaching the plug-in. With a count of 3 the valid
    // indices are 0 to 2.
    EXPECT_FALSE(holder->getParameterInfo(3, info)) << "an index beyond the count is not asked";
    EXPECT_FALSE(holder->getParameterInfo(-1, info));
    ASSERT_TRUE(holder->getParameterInfo(2, info));
    // The fake wrote a letter into index 127 of each text, so a zero there can only have been put
    // in by the holder.
    EXPECT_EQ(info.title[127], 0);
    EXPECT_EQ(info.shortTitle[127], 0);
    EXPECT_EQ(info.units[127], 0);
    String text;
    ASSERT_TRUE(holder->getTextOfValue(0, 0.5f, text));
    EXPECT_EQ(text.length(), 127) << "a text the plug-in left open ends at 127 units";
    float value = 0;
    ASSERT_TRUE(holder->getValueOfText(0, String(u"loud"), value));
    EXPECT_EQ(value, 1.f) << "1.7 is delivered as 1.0";
    EXPECT_FALSE(holder->getValueOfText(0, String(), value)) << "an empty text";
    EXPECT_FLOAT_EQ(holder->getNormalizedValue(1), 0.375f);
    EXPECT_TRUE(holder->setNormalizedValue(1, 0.5f));
    auto* stream = new FakeStream;
    EXPECT_TRUE(holder->setState(stream)) << "not implemented counts as success";
    stream->release();
    EXPECT_FALSE(holder->beginHostEdit(1)) << "no host-editing interface";
    EXPECT_FALSE(holder->openHelp(true)) << "no second controller interface";
    // The comparison covers the whole log: one "getParameterCount" for two questions and one
    // "getParameterInfo" for three. The text and value conversions are absent because the fake
    // does not log them.
    EXPECT_EQ(log, (Calls{"initialize", "getParameterCount", "getParameterInfo 2",
                          "setParamNormalized 1 0.500000", "setState"}));
    log.clear();
    holder->release();
    // The log outlives both the holder and the fake, so it can still be read after the release
    // that ended them.
    EXPECT_EQ(log, Calls{"terminate"});
}

TEST(PluxEditController, aCountOfZeroIsAskedAgain) {
    Calls log;
    auto* fake = new FakeController(log);
    // Zero is not kept as the cached count: the first question gives 0, the second reaches the
    // plug-in and gives 2, and the third is answered from the cache. That makes two
    // "getParameterCount" entries for three questions.
    fake->count = 0;
    FComponentDescription* description = controllerDescription();
    auto* holder = new PluxEditController(asUnknown(fake), description);
    description->release();
    EXPECT_EQ(holder->getParameterCount(), 0);
    fake->count = 2;
    EXPECT_EQ(holder->getParameterCount(), 2);
    EXPECT_EQ(holder->getParameterCount(), 2);
    fake->release();
    holder->release();
    // "terminate" is expected although this test never calls initialize, so an ordinary holder
    // ends its controller on the last release either way.
    EXPECT_EQ(log, (Calls{"getParameterCount", "getParameterCount", "terminate"}));
}

// The device sizes its realtime tables from the parameter count: a count no plug-in can mean is
// cut to the most parameters the host takes (or read as none when negative) before anything is
// sized from it.
TEST(PluxEditController, boundsTheParameterCountThePluginAnswers) {
    // Each row pairs the plug-in's answer with the count the holder reports: one above the maximum
    // becomes the maximum, and -5 becomes 0.
    struct Row {
        int32 answered;
        int32 count;
    } rows[] = {{7, 7},
                {PluxEditController::kMaxParameterCount, PluxEditController::kMaxParameterCount},
                {PluxEditController::kMaxParameterCount + 1, PluxEditController::kMaxParameterCount},
                {0x7FFFFFFF, PluxEditController::kMaxParameterCount},
                {-5, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.answered);
        Calls log;
        // Each row needs a new fake and holder, because a holder that has cached a count would
        // repeat the previous row's answer.
        auto* fake = new FakeController(log);
        fake->count = row.answered;
        FComponentDescription* description = controllerDescription();
        auto* holder = new PluxEditController(asUnknown(fake), description);
        fake->release();
        description->release();
        EXPECT_EQ(holder->getParameterCount(), row.count);
        Plux::ParameterInfo info{};
        // row.count is the first index past the end. For the row answering -5 it is 0, so even
        // index 0 is refused.
        EXPECT_FALSE(holder->getParameterInfo(row.count, info)) << "nothing beyond the bound is asked";
        holder->release();
    }
}

// The extra texts and values of the parameter text interface, and the MIDI controller
// assignment: 0 and 1 are answers, an exception escaping the plug-in counts as 1.
TEST(PluxEditController, passesOnExtraTextsAndMidiAssignments) {
    Calls log;
    auto* fake = new FakeController(log);
    FComponentDescription* description = controllerDescription();
    auto* holder = new PluxEditController(asUnknown(fake), description);
    String text;
    float value = 0;
    Plux::ParamID id = 7;
    EXPECT_FALSE(holder->getExtraText(0, text)) << "queried at construction, absent then";
    EXPECT_FALSE(holder->getMidiControllerAssignment(0, 0, 1, id));
    // This holder goes, but the fake stays alive through the test's own reference, which is
    // released at the very end, and can be given to a second holder.
    holder->release();

    fake->extras = true;
    // A second holder is needed because the first one looked for the optional interfaces when it
    // was constructed and found none.
    holder = new PluxEditController(asUnknown(fake), description);
    ASSERT_TRUE(holder->getExtraText(0, text));
    EXPECT_EQ(text.length(), 127);
    ASSERT_TRUE(holder->getExtraValueOfText(0, String(u"x"), value));
    EXPECT_FLOAT_EQ(value, 1.7f) << "the extra value is not limited";
    EXPECT_FALSE(holder->getExtraValueOfText(0, String(), value));
    struct Case {
        tresult answer;
        bool result;
        Plux::ParamID id;
    };
    // An answer of kResultOk maps controller 5 to id 105. kResultFalse also returns true but
    // leaves the id at 7, and so does -1, where the fake throws and the holder catches it.
    // kInvalidArgument is the one row reported as a failure.
    const Case cases[] = {
        {kResultOk, true, 105}, {kResultFalse, true, 7}, {-1, true, 7}, {kInvalidArgument, false, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        fake->mappingAnswer = c.answer;
        // Set again for each row, since the first row leaves 105 behind and an untouched id could
        // not be recognised otherwise.
        id = 7;
        EXPECT_EQ(holder->getMidiControllerAssignment(0, 1, 5, id), c.result);
        EXPECT_EQ(id, c.id);
    }
    holder->release();
    fake->release();
    description->release();
}

// The holder over a processor that is its own controller is valid, counts as initialised and
// never initialises or terminates the shared object; a clone of an ordinary holder does not
// terminate what the original still uses.
TEST(PluxEditController, sharedAndClonedHoldersNeverTerminateWhatOthersUse) {
    Calls log;
    auto* fake = new FakeController(log);
    FComponentDescription* description = controllerDescription();
    auto* shared = PluxEditController::createShared(fake, description);
    EXPECT_TRUE(shared->isShared());
    EXPECT_TRUE(shared->isValid());
    EXPECT_TRUE(shared->isInitialized());
    // Returns true without calling the plug-in: the log checked below has no "initialize".
    EXPECT_TRUE(shared->initialize());
    EXPECT_EQ(shared->getParameterCount(), 3);
    shared->release();
    // The count is the sole call that reached the object, so releasing the shared holder did not
    // terminate it. The fake itself is kept by the test's reference.
    EXPECT_EQ(log, Calls{"getParameterCount"});
    log.clear();

    auto* holder = new PluxEditController(asUnknown(fake), description);
    ASSERT_TRUE(holder->initialize());
    EXPECT_EQ(holder->getParameterCount(), 3);
    auto* clone = static_cast<PluxEditController*>(holder->clone());
    EXPECT_EQ(clone->getController(), holder->getController());
    EXPECT_EQ(clone->getParameterCount(), 3) << "the clone keeps the cached count";
    clone->release();
    // Read after the clone is gone: there is no "terminate", and no second "getParameterCount"
    // from the clone's own question.
    EXPECT_EQ(log, (Calls{"initialize", "getParameterCount"}));
    EXPECT_TRUE(holder->setComponentHandler(nullptr));
    holder->release();
    // Looks at the last entry only, because passing the null handler may add a line of its own
    // before it.
    EXPECT_EQ(log.back(), "terminate");
    fake->release();
    description->release();
}

namespace {

// Gives each test a new registry with the test plug-in's module added, so the holders run against
// a real plug-in and not the fake. Both tests release their holders before they return, so the
// registry is the last to go.
class TestGainController : public ::testing::Test {
protected:
    void SetUp() override {
        // Made before the assertion because TearDown still runs after a fatal failure in SetUp and
        // uses the pointer.
        registry = new FComponentRegistry;
        ASSERT_TRUE(hostedplugin::addModule(*registry, SEQ_TEST_PLUGIN_FILE));
    }
    void TearDown() override {
        registry->unloadAll();
        delete registry;
    }
    FComponentRegistry* registry = nullptr;
};

// Records each edit on the main thread.
class EditLog : public IPluxCallbackTarget {
public:
    // A begin or end has no value, so 0 is recorded in its place: for id 0 the line reads "begin 0
    // 0.000000".
    tresult beginEdit(Plux::ParamID id) override { return note("begin", id, 0); }
    tresult performEdit(Plux::ParamID id, Plux::ParamValue value) override {
        return note("perform", id, value);
    }
    tresult endEdit(Plux::ParamID id) override { return note("end", id, 0); }
    tresult restartComponent(int32) override { return kResultOk; }
    tresult setDirty(bool) override { return kResultOk; }
    tresult requestOpenEditor(const char8*) override { return kResultOk; }
    tresult startGroupEdit() override { return kResultOk; }
    tresult finishGroupEdit() override { return kResultOk; }
    tresult notifyUnitSelection(Plux::UnitID) override { return kResultOk; }
    tresult notifyProgramListChange(Plux::ProgramListID, int32) override { return kResultOk; }

    std::vector<std::string> edits;
    // Taken when the object is constructed, so the log has to be made on the thread that is to
    // receive the edits.
    std::thread::id main = std::this_thread::get_id();
    bool offMain = false;

private:
    tresult note(const char* what, Plux::ParamID id, double value) {
        // The flag is never set back, so a single delivery on another thread is still visible at
        // the end of the test.
        if (std::this_thread::get_id() != main) offMain = true;
        edits.push_back(std::string(what) + " " + std::to_string(id) + " " + std::to_string(value));
        return kResultOk;
    }
};

} // namespace

TEST_F(TestGainController, theHostDrivesTheTestGainControllerAndItsEditsArriveOnTheMainThread) {
    PluxAudioComponent* processor =
        PluxAudioComponent::createByClassID(FUID(testplugin::kProcessorClass), registry);
    ASSERT_TRUE(processor && processor->initialize());
    FUID controllerId;
    // The processor names the class of its separate controller, and that id is what the registry
    // is then asked for.
    ASSERT_TRUE(processor->getControllerClassID(controllerId));
    PluxEditController* controller = PluxEditController::createForClassID(controllerId, registry);
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(PluxEditController::createForClassID(FUID(1, 1, 1, 1), registry), nullptr);
    EXPECT_EQ(controller->createView("editor"), nullptr) << "no view before initialisation";
    ASSERT_TRUE(controller->initialize());
    // The link is made in both directions, each side receiving the other's connection point. Both
    // are undone below before either holder is released.
    EXPECT_TRUE(controller->connect(processor->getConnectionPoint()));
    EXPECT_TRUE(processor->connect(controller->getConnectionPoint()));

    auto* state = new FakeStream;
    ASSERT_TRUE(processor->getState(state));
    // Writing the state leaves the stream at its end, so it has to go back to the start before the
    // controller can read what the processor wrote.
    state->seek(0, 0, nullptr);
    EXPECT_TRUE(controller->setComponentState(state));
    state->release();

    EXPECT_EQ(controller->getParameterCount(), 4);
    Plux::ParameterInfo info{};
    ASSERT_TRUE(controller->getParameterInfo(0, info));
    EXPECT_EQ(String(info.title), String(u"Gain"));
    // Sets the gain through its normalized form of -6; the text is then asked for the value read
    // back from the controller, which takes the round trip through the plug-in.
    ASSERT_TRUE(
        controller->setNormalizedValue(testplugin::kGainId, float(testplugin::gainToNormalized(-6.))));
    String text;
    ASSERT_TRUE(controller->getTextOfValue(testplugin::kGainId,
                                           controller->getNormalizedValue(testplugin::kGainId), text));
    EXPECT_NE(text.text8(), std::string()) << "the gain's text";
    float value = 0;
    EXPECT_TRUE(controller->getValueOfText(testplugin::kModeId, String(u"Hard"), value));
    EXPECT_FLOAT_EQ(value, 1.f);
    Plux::UnitID unit = 0;
    Plux::ProgramListID list = 0;
    controller->getUnitOfEventBus(0, 0, unit, list);
    if (unit == Plux::kRootUnitId) {
        EXPECT_EQ(list, testplugin::kProgramListId);
    }

    // The controller's edits, made from another thread as its editor makes them, reach the
    // target on the main thread once the main loop runs.
    EditLog target;
    auto* handler = new PluxComponentHandler(&target);
    ASSERT_TRUE(controller->setComponentHandler(handler));
    // The thread calls the handler directly, in the place of an editor. The join below makes sure
    // the three calls have been queued before the target is looked at.
    std::thread editor([&] {
        handler->beginEdit(testplugin::kGainId);
        handler->performEdit(testplugin::kGainId, 0.5);
        handler->endEdit(testplugin::kGainId);
    });
    editor.join();
    EXPECT_TRUE(target.edits.empty());
    FMessenger::instance()->dispatchMessages();
    // The first number is the parameter id and the second the value, so "perform 0 0.500000" is
    // the gain set to 0.5.
    EXPECT_EQ(target.edits,
              (std::vector<std::string>{"begin 0 0.000000", "perform 0 0.500000", "end 0 0.000000"}));
    EXPECT_FALSE(target.offMain);

    // The controller lets go of the handler first, then detach cuts the handler off from the
    // target, which lives on this test's stack, and last the test gives up its own reference.
    EXPECT_TRUE(controller->setComponentHandler(nullptr));
    handler->detach();
    handler->release();
    controller->disconnect(processor->getConnectionPoint());
    processor->disconnect(controller->getConnectionPoint());
    controller->release();
    processor->release();
}

// "Test Gain Single": the processor holder initialises the object; the controller holder over
// its controller interface shares it and leaves its life cycle to the processor holder.
TEST_F(TestGainController, theSingleClassGetsASharedControllerHolder) {
    PluxAudioComponent* processor =
        PluxAudioComponent::createByClassID(FUID(testplugin::kSingleClass), registry);
    ASSERT_TRUE(processor && processor->initialize());
    // The query hands over a counted reference, released as soon as the shared holder has been
    // made from it.
    auto* own = processor->queryPlugin<IPluxEditController>();
    ASSERT_NE(own, nullptr);
    auto* controller = PluxEditController::createShared(own, processor->getClassDescription());
    own->release();
    EXPECT_TRUE(controller->isValid());
    EXPECT_TRUE(controller->isInitialized());
    EXPECT_NE(controller->getController(), nullptr);
    controller->release();
    // Checked after the controller holder is gone: had its release terminated the shared object,
    // the processor side could no longer be relied on to accept a setup.
    EXPECT_TRUE(processor->setupProcessing({0, Plux::kSample32, 64, 48000.})) << "the object still runs";
    processor->release();
}
