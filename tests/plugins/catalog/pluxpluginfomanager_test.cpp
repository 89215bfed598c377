/*
 * Tests the plug-in catalogue: how entries are measured, listed and stored, how older id strings
 * become class ids, and how instances, global delegates and held-back editor requests are tracked.
 * A MeasuredProcessor plays the live plug-in, and tests change its fields to steer what a
 * measurement finds. Classes reach a catalogue through a component registry, declared before it
 * and so destroyed after it. The defer scopes and the information service work on process-wide
 * instances, so those tests have to leave them as they found them.
 */
#include "sequencer/plugins/catalog/pluxpluginfomanager.h"

#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/foundation/modules/fservicemanager.h"
#include "sequencer/foundation/streams/uprogressnotifier.h"
#include "sequencer/plugins/sdk/ipluxinterfaces.h"
#include "sequencer/ui/window/core/idialogs.h"
#include "tests/support/plugins/fakeinfoservice.h"
#include "tests/support/progressdialogs.h"
#include "tests/support/text.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace {

// The buffer takes 32 hex digits and the terminating zero.
std::string uidText(const FUID& id) {
    char8 text[33];
    id.toString(text);
    return text;
}

// The processing half of a plug-in as the catalogue measures it.
class MeasuredProcessor : public FObject, public IPluxComponent, public IPluxAudioProcessor {
public:
    // The casts matter: with several interface bases, the caller reads the void pointer back as
    // the interface it asked for, so it must point at exactly that base. A reference is added
    // before the pointer goes out, which the caller has to release. Other ids fall through to
    // FObject.
    tresult queryInterface(const TUID& iid, void** obj) override {
        if (iid == IPluxComponent::iid || iid == IPluginBase::iid) {
            addRef();
            *obj = static_cast<IPluxComponent*>(this);
            return kResultOk;
        }
        if (iid == IPluxAudioProcessor::iid) {
            addRef();
            *obj = static_cast<IPluxAudioProcessor*>(this);
            return kResultOk;
        }
        return FObject::queryInterface(iid, obj);
    }
    // One override serves the interface bases together and leads to FObject's single count, so a
    // release through any of the pointers counts against the same object.
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    tresult initialize(FUnknown*) override { return kResultOk; }
    tresult terminate() override { return kResultOk; }
    tresult getControllerClassId(TUID*) override { return kNotImplemented; }
    tresult setMode(int32) override { return kNotImplemented; }
    // Only audio busses exist here. The input count is the size of inputTypes, while outputs is
    // returned as it stands, even negative, so a test can report a nonsensical count.
    int32 getBusCount(int32 mediaType, int32 direction) override {
        if (mediaType != Plux::kAudio) return 0;
        return direction == Plux::kInput ? int32(inputTypes.size()) : outputs;
    }
    tresult getBusInfo(int32, int32 direction, int32 index, Plux::BusInfo* info) override {
        // Counted before the arguments are checked, so refused questions count too.
        asked++;
        if (direction != Plux::kInput || index < 0 || index >= int32(inputTypes.size()))
            return kInvalidArgument;
        info->busType = inputTypes[size_t(index)];
        return kResultOk;
    }
    tresult reservedSlot9(void*, void*) override { return kNotImplemented; }
    tresult activateBus(int32, int32, int32, bool) override { return kResultOk; }
    tresult setActive(bool) override { return kResultOk; }
    tresult setState(IPluxStream*) override { return kResultOk; }
    tresult getState(IPluxStream*) override { return kResultOk; }

    tresult setBusArrangements(Plux::SpeakerArrangement*, int32, Plux::SpeakerArrangement*, int32) override {
        return kResultOk;
    }
    // The two directions answer with different values, so an entry that mixed them up would show
    // it.
    tresult getBusArrangement(int32 direction, int32, Plux::SpeakerArrangement* arrangement) override {
        *arrangement = direction == Plux::kInput ? 0x80000 : 3;
        return kResultOk;
    }
    // Reads as (size is 32-bit) or doubles: 32-bit is accepted in either case, other sizes only
    // with doubles set.
    tresult canProcessSampleSize(int32 size) override {
        return size == Plux::kSample32 || doubles ? kResultOk : kResultFalse;
    }
    uint32 getLatencySamples() override { return latency; }
    tresult setupProcessing(Plux::ProcessSetup*) override { return kResultOk; }
    tresult setProcessing(bool) override { return kResultOk; }
    tresult process(Plux::ProcessData*) override { return kResultOk; }
    uint32 getTailSamples() override { return 0; }

    // One main and two auxiliary inputs: a measured entry shows 3 input busses, 2 of them side
    // chains.
    std::vector<int32> inputTypes{Plux::kMain, Plux::kAux, Plux::kAux};
    int32 outputs = 1;
    uint32 latency = 64;
    bool doubles = false;
    // Keeps growing over several measurements, so a test that checks it sets it to 0 first.
    int32 asked = 0;
};

// The null create function makes a class that the registry knows but cannot instantiate, which is
// enough for tests that bring their own processor. The description is looked up again by its id,
// so the result is what the registry holds.
FComponentDescription* addClass(FComponentRegistry& registry, const char16* name, const char8* subCategories,
                                const FUID& cid) {
    auto* description = new FComponentDescription(PluxPlugInfoManager::kAudioModuleCategory, name,
                                                  FComponentDescription::kManyInstances, nullptr, &cid);
    description->setSubCategories(subCategories);
    registry.addComponent(description);
    return registry.findComponent(cid);
}

// A live processor of the registry's class, as the update of incomplete entries makes one.
FUnknown* createMeasuredProcessor(FObject*, FComponentDescription*) {
    // The cast picks one interface base, because the object can be seen as an FUnknown in more
    // than one way.
    return static_cast<IPluxComponent*>(new MeasuredProcessor);
}

// A class whose plain instance is a device without the plug-in interfaces (the controller device
// the "Audio Module Class" creator makes), while its unwrapped instance is the plug-in itself.
class WrappedPlugInClass : public FComponentDescription {
public:
    explicit WrappedPlugInClass(const FUID& cid)
        : FComponentDescription(PluxPlugInfoManager::kAudioModuleCategory, u"Test Gain",
                                FComponentDescription::kManyInstances, &createDevice, &cid) {}
    // Gives a processor for true and null for false. The plain instance from createDevice is a
    // bare FObject with nothing to measure, so Test Gain can only be updated through this call.
    FUnknown* createInstanceEx(bool wrap) override {
        return wrap ? static_cast<IPluxComponent*>(new MeasuredProcessor) : nullptr;
    }

private:
    static FUnknown* createDevice(FObject*, FComponentDescription*) {
        return static_cast<FObject*>(new FObject);
    }
};

} // namespace

// Both cases share the registry but build a new catalogue, so the entries start afresh and only
// the abort differs.
TEST(PluxPlugInfoManager, updatingMeasuresEachIncompleteEntryInAProgressDialog) {
    FComponentRegistry registry;
    const FUID gainId(0x7E570330, 1, 2, 3), goneId(0x7E570331, 1, 2, 3), echoId(0x7E570332, 1, 2, 3);
    const FUID doneId(0x7E570333, 1, 2, 3);
    // "Test Gain" is made as a module class is: a plain instance is the device wrapped around the
    // plug-in, the plug-in object itself comes unwrapped. "Echo" has only the plain instance.
    auto* wrapped = new WrappedPlugInClass(gainId);
    wrapped->setSubCategories("Fx|Dynamics");
    registry.addComponent(wrapped);
    auto* plain =
        new FComponentDescription(PluxPlugInfoManager::kAudioModuleCategory, u"Echo",
                                  FComponentDescription::kManyInstances, &createMeasuredProcessor, &echoId);
    plain->setSubCategories("Fx|Delay");
    registry.addComponent(plain);
    // A class that was measured once and can no longer be made.
    addClass(registry, u"Gone", "Fx|EQ", goneId);
    addClass(registry, u"Done", "Fx|EQ", doneId);

    struct Case {
        const char* name;
        // 0 means that nobody aborts, 2 that the dialog is aborted at its second step.
        int32 cancelAt;
        std::vector<int32> steps;
        std::vector<std::string> texts;
        // Echo comes third, so it is the entry that an abort at step 2 leaves unmeasured.
        bool echoMeasured;
    };
    // The expected order is that in which the entries are made below, not that of the registry,
    // where Echo was added before Gone.
    const Case cases[] = {
        {"every incomplete entry in list order", 0, {1, 2, 3}, {"Test Gain", "Gone", "Echo"}, true},
        {"aborted in the dialog", 2, {1, 2}, {"Test Gain", "Gone"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PluxPlugInfoManager catalogue(&registry);
        auto* processor = new MeasuredProcessor;
        // A first measurement lists the entry as complete with latency 64. Clearing the flag puts
        // it up for another one, and 7 stands for the old value: 64 after the update means
        // measured again, 7 means kept.
        for (const FUID& id : {gainId, goneId, echoId}) {
            PluxPlugInfo* entry = catalogue.updatePlugInfoFromProcessor(processor, id);
            ASSERT_NE(entry, nullptr);
            entry->flags &= ~uint32(PluxPlugInfo::kComplete);
            entry->latency = 7;
        }
        // A complete entry is left alone and not counted.
        ASSERT_NE(catalogue.updatePlugInfoFromProcessor(processor, doneId), nullptr);
        // The update makes instances of its own, so this processor is no longer needed.
        processor->release();

        ProgressDialogs dialogs;
        // Set before the update, because the dialog opens, runs and closes within that one call.
        dialogs.cancelAt = c.cancelAt;
        catalogue.updatePlugInformation();
        ASSERT_EQ(dialogs.titles, std::vector<std::string>{"Updating Plug-in Information"});
        ASSERT_NE(dialogs.shown, nullptr);
        // The maximum is the number of entries to do, not of those done, so it stays 3 in the
        // aborted case too.
        EXPECT_EQ(dialogs.shown->getMaximum(), 3);
        EXPECT_EQ(dialogs.shown->steps, c.steps);
        EXPECT_EQ(dialogs.shown->texts, c.texts);
        EXPECT_EQ(dialogs.shown->begun, 1);
        EXPECT_FALSE(dialogs.shown->isActive()) << "the dialog is closed at the end";

        // Test Gain is measured in step 1, so it is complete even when the dialog is aborted at
        // step 2.
        PluxPlugInfo* gainEntry = catalogue.findPlugInfo(gainId);
        EXPECT_EQ(gainEntry->latency, 64);
        EXPECT_TRUE(gainEntry->hasFlag(PluxPlugInfo::kComplete));
        EXPECT_EQ(catalogue.findPlugInfo(goneId)->latency, 7)
            << "a class that cannot be made keeps its entry";
        EXPECT_EQ(catalogue.findPlugInfo(echoId)->latency, c.echoMeasured ? 64 : 7);
        EXPECT_EQ(catalogue.findPlugInfo(doneId)->latency, 64);

        // With every entry complete there is nothing to do, and no dialog opens.
        if (c.echoMeasured) {
            // Gone could not be made and is still incomplete; without this flag it would open the
            // dialog again.
            catalogue.findPlugInfo(goneId)->flags |= PluxPlugInfo::kComplete;
            // A second recorder, so the title of the first dialog is not in the list that must
            // stay empty.
            ProgressDialogs none;
            catalogue.updatePlugInformation();
            EXPECT_TRUE(none.titles.empty());
        }
    }
}

// A valid string has two characters of version, 32 of id and then the name, which may be empty. In
// the rows below V3 and V5 hold the whole class id in another byte order, while V1 and V2 ids are
// rebuilt from a short id and the name.
TEST(PluxPlugInfoManager, turnsTheIdStringsOfOlderProjectsIntoClassIds) {
    struct Case {
        const char* idString;
        bool valid;
        const char* classId;
        const char* name;
    };
    // In the first row 01020304 becomes 04030201, 0506 becomes 0605, 0708 becomes 0807, and the
    // last eight bytes stay. In the Echo rows 12345678 becomes 78563412 behind the fixed bytes
    // 504C58, followed by "echo" as 6563686F and five zero bytes: 3 + 4 + 9 = 16. Both spellings
    // give one id, while the name keeps its case. The 24 characters after the short id play no
    // part.
    const Case cases[] = {
        // Current format: byte order, the first four bytes reversed and two pairs swapped.
        {"V3"
         "0102030405060708090A0B0C0D0E0F10"
         "Test Gain",
         true, "0403020106050807090A0B0C0D0E0F10", "Test Gain"},
        {"V5"
         "AABBCCDDEEFF00112233445566778899",
         true, "DDCCBBAAFFEE11002233445566778899", ""},
        // Older format: a 32-bit id with its bytes reversed and the first nine characters of the
        // name in lower case, 00 past its end.
        {"V1"
         "12345678"
         "XXXXXXXXXXXXXXXXXXXXXXXX"
         "Echo",
         true, "504C58785634126563686F0000000000", "Echo"},
        {"V1"
         "12345678"
         "XXXXXXXXXXXXXXXXXXXXXXXX"
         "ECHO",
         true, "504C58785634126563686F0000000000", "ECHO"},
        {"V2"
         "0000ABCD"
         "........................"
         "LongNameHere",
         true, "504C58CDAB00006C6F6E676E616D6568", "LongNameHere"},
        {"V3"
         "0102",
         false, "", ""},
        {"V3"
         "zz02030405060708090A0B0C0D0E0F10",
         false, "", ""},
        {"", false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.idString);
        // No row expects this id, so a refused string that still wrote to the id is caught. The
        // refused rows are an id cut short, one with characters that are not hex digits, and an
        // empty string.
        FUID unchanged(1, 2, 3, 4);
        FUID id = unchanged;
        String name;
        EXPECT_EQ(PluxPlugInfoManager::idStringToPluginUID(String(c.idString), id, name), c.valid);
        if (c.valid) {
            EXPECT_EQ(uidText(id), c.classId);
        } else {
            EXPECT_EQ(id, unchanged);
        }
        // Checked for refused strings as well: the name must then be empty.
        EXPECT_EQ(utf8(name), c.name);
    }
}

// Two numbers are kept per class: the instances alive now, and those created since the class last
// had none. A removal lowers only the first, until the last instance goes and both return to 0.
TEST(PluxPlugInfoManager, countsLoadedAndUnloadedInstancesPerClass) {
    FComponentRegistry registry;
    FComponentDescription* gain =
        addClass(registry, u"Test Gain", "Fx|Dynamics|Stereo", FUID(0x7E570300, 1, 2, 3));
    FComponentDescription* echo = addClass(registry, u"Echo", "Fx|Delay", FUID(0x7E570301, 1, 2, 3));
    PluxPlugInfoManager catalogue(&registry);
    // The rows build on one another, as one catalogue lives through all of them. The fields
    // current and created are read for gain in every row, even where the step acts on echo.
    struct Step {
        const char* what;
        // Null stands for addInstance, which takes a second argument and so does not fit this
        // pointer type.
        int32 (PluxPlugInfoManager::*change)(FComponentDescription*);
        FComponentDescription* description;
        int32 answer;
        int32 current;
        int32 created;
    };
    // Three adds give 3 alive and 3 created, two removals 1 and 3, the last removal 0 and 0. The
    // next add starts at 1 and 1 rather than 1 and 4. Removing where nothing was counted answers
    // 0.
    const Step steps[] = {
        {"remove without counter", &PluxPlugInfoManager::removeInstance, gain, 0, 0, 0},
        {"first", nullptr, gain, 1, 1, 1},
        {"second", nullptr, gain, 2, 2, 2},
        {"third", nullptr, gain, 3, 3, 3},
        {"another class", nullptr, echo, 1, 3, 3},
        {"one removed", &PluxPlugInfoManager::removeInstance, gain, 2, 2, 3},
        {"two left go", &PluxPlugInfoManager::removeInstance, gain, 1, 1, 3},
        {"the counter goes", &PluxPlugInfoManager::removeInstance, gain, 0, 0, 0},
        {"counted afresh", nullptr, gain, 1, 1, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        int32 answer = step.change ? (catalogue.*step.change)(step.description)
                                   : catalogue.addInstance(step.description, nullptr);
        EXPECT_EQ(answer, step.answer);
        EXPECT_EQ(catalogue.countInstances(gain), step.current);
        EXPECT_EQ(catalogue.countCreatedInstances(gain), step.created);
    }
    // The removals of gain have left the count of echo alone.
    EXPECT_EQ(catalogue.countInstances(echo), 1);

    EXPECT_EQ(catalogue.addUnloadedInstance(gain), 1);
    EXPECT_EQ(catalogue.addUnloadedInstance(gain), 2);
    EXPECT_EQ(catalogue.countCreatedUnloadedInstances(gain), 2);
    EXPECT_EQ(catalogue.countInstances(gain), 1) << "unloaded instances are counted apart";
    // Two were added, so the removals answer 1 and 0, and a third stays at 0 instead of going to
    // -1. The created count is gone with the last one, as it is for loaded instances.
    EXPECT_EQ(catalogue.removeUnloadedInstance(gain), 1);
    EXPECT_EQ(catalogue.removeUnloadedInstance(gain), 0);
    EXPECT_EQ(catalogue.removeUnloadedInstance(gain), 0);
    EXPECT_EQ(catalogue.countCreatedUnloadedInstances(gain), 0);
}

namespace {

// Plays the new instance and keeps the delegate ids in the order they were attached.
class DelegateRecorder : public IPluxDelegateReceiver {
public:
    void attachGlobalDelegate(const FUID& id, FUnknown*) override { attached.push_back(uidText(id)); }
    std::vector<std::string> attached;
};

// Counts its runs in itself and, when given one, in a counter of the test, which must outlive the
// request. The outside counter is for a request that may be destroyed before the test can read
// performed.
class OpenEditorRequest : public PluxDeferredRequest {
public:
    explicit OpenEditorRequest(int* counter = nullptr) : counter(counter) {}
    void perform() override {
        performed++;
        if (counter) ++*counter;
    }
    int performed = 0;
    int* counter;
};

} // namespace

// Delegates are handed over in addInstance: the receiver passed to it gets those registered for
// all classes and those registered for its own class.
TEST(PluxPlugInfoManager, handsGlobalDelegatesToNewInstancesOfTheirClasses) {
    FComponentRegistry registry;
    FUID gainId(0x7E570310, 1, 2, 3);
    FComponentDescription* gain = addClass(registry, u"Test Gain", "Fx|Dynamics", gainId);
    FComponentDescription* echo = addClass(registry, u"Echo", "Fx|Delay", FUID(0x7E570311, 1, 2, 3));
    PluxPlugInfoManager catalogue(&registry);
    auto* everyClass = new OpenEditorRequest;
    auto* gainOnly = new OpenEditorRequest;
    const FUID allId(0xA, 0, 0, 1);
    const FUID gainDelegateId(0xA, 0, 0, 2);
    // A default-built class id registers the delegate for all classes.
    EXPECT_TRUE(catalogue.addGlobalDelegate(FUID(), allId, everyClass));
    EXPECT_TRUE(catalogue.addGlobalDelegate(gainId, gainDelegateId, gainOnly));
    // Refused although allId was registered under another class id: the delegate id alone has to
    // be unique.
    EXPECT_FALSE(catalogue.addGlobalDelegate(gainId, allId, gainOnly)) << "one delegate per id";
    // One reference from new, one taken by the catalogue.
    EXPECT_EQ(everyClass->getRefCount(), 2);

    DelegateRecorder forGain;
    catalogue.addInstance(gain, &forGain);
    EXPECT_EQ(forGain.attached, (std::vector<std::string>{uidText(allId), uidText(gainDelegateId)}));
    DelegateRecorder forEcho;
    catalogue.addInstance(echo, &forEcho);
    EXPECT_EQ(forEcho.attached, (std::vector<std::string>{uidText(allId)}));

    // allId was registered under the default-built class id, so asking for it under gainId finds
    // nothing.
    EXPECT_FALSE(catalogue.removeGlobalDelegate(gainId, allId)) << "both ids must match";
    EXPECT_TRUE(catalogue.removeGlobalDelegate(FUID(), allId));
    EXPECT_EQ(everyClass->getRefCount(), 1);
    everyClass->release();
    // This delegate is still registered; the test gives up only its own reference.
    gainOnly->release();
}

// Requests wait in a set while the flag is on, and switching it off runs them. The set holds
// references, and a request that nobody else refers to by then is dropped without running.
TEST(PluxPlugInfoManager, editorRequestsHeldBackWhileDeferringRunOnceIfStillWanted) {
    PluxPlugInfoManager catalogue;
    auto* kept = new OpenEditorRequest;
    int droppedRuns = 0;
    auto* dropped = new OpenEditorRequest(&droppedRuns);
    catalogue.performOrDefer(kept);
    EXPECT_EQ(kept->performed, 1) << "carried out at once when not deferring";

    // Switching on twice does not count up: the single false further down ends the deferring.
    catalogue.setDeferring(true);
    catalogue.setDeferring(true);
    catalogue.performOrDefer(kept);
    // Held back twice but run once: performed goes from 1 to 2, not to 3.
    catalogue.performOrDefer(kept);
    catalogue.performOrDefer(dropped);
    EXPECT_EQ(kept->performed, 1);
    // Everybody else lets go of the second request meanwhile: only the held-back set keeps it.
    dropped->release();
    // Runs what was held back before it returns, so the counts can be read right after it.
    catalogue.setDeferring(false);
    EXPECT_EQ(kept->performed, 2);
    // Read from the test's own variable, since the request itself is gone by now.
    EXPECT_EQ(droppedRuns, 0);
    // The set has let go of its reference after the run.
    EXPECT_EQ(kept->getRefCount(), 1);
    kept->release();
}

// The scopes take no argument and act on the shared instance, so its flag has to be off before the
// first one opens.
TEST(PluxPlugInfoManager, deferScopesNestAndRestoreTheFlag) {
    PluxPlugInfoManager* catalogue = PluxPlugInfoManager::instance();
    ASSERT_NE(catalogue, nullptr);
    EXPECT_EQ(PluxPlugInfoManager::instance(), catalogue);
    EXPECT_FALSE(catalogue->isDeferring());
    {
        PlugInfoDeferScope outer;
        {
            PlugInfoDeferScope inner;
            EXPECT_TRUE(catalogue->isDeferring());
        }
        // The inner scope puts back the value it found, true, instead of switching off; otherwise
        // requests would run while the outer scope is still open.
        EXPECT_TRUE(catalogue->isDeferring());
    }
    EXPECT_FALSE(catalogue->isDeferring());
}

// One processor serves all measurements here, and its fields are changed in between to show which
// calls really ask it.
TEST(PluxPlugInfoManager, measuresAClassFromItsLiveProcessorAndListsIt) {
    FComponentRegistry registry;
    FUID synthId(0x7E570320, 1, 2, 3);
    // Despite the spaces around the subcategories the entry must get kInstrument below.
    addClass(registry, u"Test Synth", " Instrument|Synth ", synthId);
    PluxPlugInfoManager catalogue(&registry);
    auto* processor = new MeasuredProcessor;

    EXPECT_EQ(catalogue.updatePlugInfoFromProcessor(processor, FUID(9, 9, 9, 9)), nullptr)
        << "a class the registry does not know is not listed";
    EXPECT_EQ(catalogue.countPlugInfos(), 0);

    PluxPlugInfo* entry = catalogue.updatePlugInfoFromProcessor(processor, synthId);
    ASSERT_NE(entry, nullptr);
    // The pointer returned is the listed entry itself, and the caller does not release it.
    EXPECT_EQ(catalogue.findPlugInfo(synthId), entry);
    EXPECT_EQ(entry->latency, 64);
    EXPECT_EQ(entry->inputBusCount, 3);
    EXPECT_EQ(entry->outputBusCount, 1);
    EXPECT_EQ(entry->sideChainInputBusses, 2);
    EXPECT_EQ(entry->inputArrangement, 0x80000);
    EXPECT_EQ(entry->outputArrangement, 3);
    // kSample64 is missing because doubles is off. The comparison is for equality, so a surplus
    // flag fails too.
    EXPECT_EQ(entry->flags,
              uint32(PluxPlugInfo::kSample32 | PluxPlugInfo::kInstrument | PluxPlugInfo::kComplete));
    EXPECT_FALSE(catalogue.isPrefetchExcluded(synthId));
    EXPECT_TRUE(catalogue.isUserPrefetchEnabled(synthId));

    // A complete entry is not measured again.
    processor->latency = 512;
    EXPECT_EQ(catalogue.updatePlugInfoFromProcessor(processor, synthId), entry);
    EXPECT_EQ(entry->latency, 64);
    // One that is not complete is measured again and replaces the listed one.
    entry->flags &= ~uint32(PluxPlugInfo::kComplete);
    processor->doubles = true;
    // From here on the test reads only the new pointer, as the earlier entry has been replaced. A
    // count of 1 shows that nothing was added beside it.
    PluxPlugInfo* again = catalogue.updatePlugInfoFromProcessor(processor, synthId);
    EXPECT_EQ(catalogue.countPlugInfos(), 1);
    EXPECT_EQ(again->latency, 512);
    EXPECT_TRUE(again->hasFlag(PluxPlugInfo::kSample64));

    // Bus counts a plug-in reports are bounded before they are used.
    FUID wildId(0x7E570321, 1, 2, 3);
    addClass(registry, u"Wild", "Fx|External", wildId);
    processor->inputTypes.assign(size_t(PluxPlugInfoManager::kMaxMeasuredBusses + 40), Plux::kAux);
    processor->outputs = -7;
    // The earlier measurements have asked too, and only the next one is to count.
    processor->asked = 0;
    PluxPlugInfo* wild = catalogue.updatePlugInfoFromProcessor(processor, wildId);
    // Forty busses more than the limit are on offer, yet getBusInfo is called just
    // kMaxMeasuredBusses times, and -7 outputs end up as 0.
    EXPECT_EQ(processor->asked, PluxPlugInfoManager::kMaxMeasuredBusses);
    EXPECT_EQ(wild->outputBusCount, 0);
    EXPECT_TRUE(catalogue.isPrefetchExcluded(wildId));
    // A class without an entry gets the cautious answers: excluded from prefetch, and not enabled
    // for it.
    EXPECT_TRUE(catalogue.isPrefetchExcluded(FUID(9, 9, 9, 9)));
    EXPECT_FALSE(catalogue.isUserPrefetchEnabled(FUID(9, 9, 9, 9)));
    processor->release();
}

// Stored entries are found again by these keys, so their spelling is fixed here; reading them by
// index fixes their order too.
TEST(PluxPlugInfo, storesItsFieldsUnderTheirKeysAndRestoresThem) {
    PluxPlugInfo entry(FUID(0x7E570330, 0x11112222, 0x33334444, 0x55556666));
    entry.latency = 32;
    entry.sideChainInputBusses = 1;
    entry.flags = 0x2D;
    entry.inputArrangement = 0x80000;
    // 38 bits wide, so an arrangement cut to 32 bits on the way would not compare equal.
    entry.outputArrangement = int64(0x3FFFFFFFFFLL);
    entry.inputBusCount = 2;
    entry.outputBusCount = 1;
    FAttributes attributes;
    ASSERT_TRUE(entry.storeAttributes(attributes));
    std::vector<std::string> keys;
    for (int32 i = 0; i < attributes.countAttributes(); i++) keys.push_back(attributes.getAttributeID(i));
    EXPECT_EQ(keys, (std::vector<std::string>{"Number of Input Busses", "Number of Output Busses",
                                              "Input Speaker Arrangement", "Output Speaker Arrangement",
                                              "Latency", "Side chain input busses", "Flags", "uid"}));
    String uid;
    ASSERT_TRUE(attributes.getString("uid", uid));
    EXPECT_EQ(utf8(uid), "7E570330111122223333444455556666");
    // Starts without the class id, so the id compared below must have come from the attributes.
    PluxPlugInfo back;
    ASSERT_TRUE(back.restoreAttributes(attributes));
    EXPECT_EQ(back.classId, entry.classId);
    EXPECT_EQ(back.outputArrangement, entry.outputArrangement);
    EXPECT_EQ(back.flags, entry.flags);
    EXPECT_EQ(back.sideChainInputBusses, 1);
}

namespace {

using plugininfoservice::createFakeInfoService;
using plugininfoservice::FakeInfoService;

} // namespace

// A listed entry answers first; failing that, the service may supply one, which goes to the caller
// alone. The classes are added to the process-wide registry, which the catalogue uses when it is
// given none, so they have to be removed at the end.
TEST(PluxPlugInfoManager, entriesFromTheInformationServiceAreHandedOutButNeverListed) {
    FComponentRegistry& registry = FComponentRegistry::instance();
    FComponentDescription* known =
        addClass(registry, u"Known DSP", "Fx|DSPBased|Stereo", FakeInfoService::known);
    FComponentDescription* unknown = addClass(registry, u"Unknown", "Fx|EQ", FUID(0x7E570341, 1, 2, 3));
    PluxPlugInfoManager catalogue;
    // No service ships with the program: nothing is known of a class never measured.
    EXPECT_EQ(catalogue.getPlugInfo(known), nullptr);

    FUID serviceId(IPluginInfoService::classId);
    ASSERT_TRUE(registry.registerCompiledIn("Service", u"Plug-in Information",
                                            FComponentDescription::kOneInstance, &createFakeInfoService,
                                            &serviceId));
    FServiceManager* services = FServiceManager::create(true);
    ASSERT_TRUE(services->startService(serviceId));

    // The running service does not know this class, so the answer is still null.
    EXPECT_EQ(catalogue.getPlugInfo(unknown), nullptr);
    PluxPlugInfo* built = catalogue.getPlugInfo(known);
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->latency, 256);
    EXPECT_EQ(built->inputBusCount, 2);
    // kComplete is absent, as nothing has been measured yet.
    EXPECT_EQ(built->flags,
              uint32(PluxPlugInfo::kSample32 | PluxPlugInfo::kSample64 | PluxPlugInfo::kNotPrefetchable));
    EXPECT_EQ(catalogue.findPlugInfo(FakeInfoService::known), nullptr);
    EXPECT_EQ(catalogue.countPlugInfos(), 0);
    // The caller holds the only reference, so the release below destroys the entry.
    EXPECT_EQ(built->getRefCount(), 1);
    built->release();

    // Once measured, the listed entry answers, whatever the service says.
    auto* processor = new MeasuredProcessor;
    PluxPlugInfo* listed = catalogue.updatePlugInfoFromProcessor(processor, FakeInfoService::known);
    // getPlugInfo hands out a reference for a listed entry as well, so its caller releases in both
    // cases. The pointer from updatePlugInfoFromProcessor is borrowed, and listed is not released.
    PluxPlugInfo* answered = catalogue.getPlugInfo(known);
    EXPECT_EQ(answered, listed);
    // 64 is the processor's latency; the service would have said 256.
    EXPECT_EQ(answered->latency, 64);
    answered->release();
    processor->release();

    // The reverse of the setup: the service stops before its class leaves the registry.
    services->stopService(serviceId);
    registry.removeComponent(serviceId);
    registry.removeComponent(FakeInfoService::known);
    registry.removeComponent(FUID(0x7E570341, 1, 2, 3));
}
