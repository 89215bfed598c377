// The slot order of the plug-in interfaces, as a module built elsewhere calls them: each
// operation is reached through its fixed position in the interface's table of virtual functions,
// not by name, so that a declaration moved to another place fails here.
#include "sequencer/plugins/sdk/audioeffect.h"
#include "sequencer/plugins/sdk/cpluginview.h"
#include "sequencer/plugins/sdk/editcontrollerex1.h"

#include "tests/support/plugins/fakeplughost.h"

#include <gtest/gtest.h>

namespace {

// Calls the operation in slot of the interface at pointer, the way compiled callers do.
template <class R, class... Args> R callSlot(void* pointer, int slot, Args... args) {
    // On the usual C++ ABIs the first word of an object with virtual functions holds the address
    // of its table. The pointer must therefore be the one to the interface part itself, since a
    // pointer to another part of the same object would select another interface's table.
    void** table = *static_cast<void***>(pointer);
    using Function = R (*)(void*, Args...);
    // The object is passed as an ordinary first argument, where these ABIs expect the hidden this.
    // Callers spell out Args because a bare nullptr or literal would otherwise deduce a type that
    // differs from the interface's signature.
    return reinterpret_cast<Function>(table[slot])(pointer, args...);
}

// Asks the object for one interface and at once gives back the reference that the query took. The
// result is borrowed: it stays valid while the test keeps its own reference from new.
template <class Interface> Interface* interfacePart(Plux::FObject* object) {
    void* answer = nullptr;
    object->queryInterface(Interface::iid, &answer);
    // A cast from void* applies no offset, so this relies on FUnknown sitting at the very start of
    // the interface part.
    static_cast<FUnknown*>(answer)->release();
    return static_cast<Interface*>(answer);
}

// An effect whose answers tell its operations apart.
class DistinctEffect : public Plux::AudioEffect {
public:
    uint32 getLatencySamples() override { return 7; }
    uint32 getTailSamples() override { return 11; }
    // The tresult answers are 100 plus the slot expected in the operation's own interface: 108 for
    // slot 8 of the processor, 111 for slot 11 of the component. A wrong answer thus names the
    // slot that was really reached.
    tresult setProcessing(bool) override { return 108; }
    tresult process(Plux::ProcessData*) override { return 109; }
    tresult setActive(bool) override { return 111; }
    tresult setState(IPluxStream*) override { return 112; }
    tresult getState(IPluxStream*) override { return 113; }
    tresult setMode(int32) override { return 106; }
};

// The three state operations answer 100 plus their slot. The rest, apart from createView, run the
// base class on one parameter, one program list and one unit, so they are recognised by the data
// they return.
class DistinctController : public Plux::EditControllerEx1 {
public:
    DistinctController() {
        // The ids 4, 9 and 3 differ from each other and from index 0, so an operation that mixes
        // up an id with an index, or one record with another, gives a visible mismatch.
        parameters.addParameter(new Plux::RangeParameter(u"Range", 4, nullptr, 0., 10., 5.));
        auto* list = new Plux::ProgramList(u"List", 9, 0);
        list->addProgram(u"One");
        addProgramList(list);
        addUnit(new Plux::Unit(u"Unit", 3));
    }
    tresult setComponentState(IPluxStream*) override { return 105; }
    tresult setState(IPluxStream*) override { return 106; }
    tresult getState(IPluxStream*) override { return 107; }
    // The controller's own address serves as a marker to compare with. It is no view, so nothing
    // may be called through it.
    IPluxPlugView* createView(const char8*) override { return reinterpret_cast<IPluxPlugView*>(this); }
};

} // namespace

// Walks three interfaces of one effect. Slots 0 to 2 belong to FUnknown in each of them, so their
// own operations start at 3. Slot 4 of the component, terminate, is called last because it removes
// the buses that the earlier calls read.
TEST(PluxInterfaceSlots, componentAndProcessorOperationsSitInTheirSlots) {
    auto* effect = new DistinctEffect;
    // An arrangement has one bit per speaker: 3 is two channels and 0x3F is six. The different
    // widths show below which of the two buses was described.
    effect->addAudioInput(u"In", 3);
    effect->addAudioOutput(u"Out", 0x3F);
    effect->setControllerClass(IPluxMessage::iid);
    IPluxComponent* component = interfacePart<IPluxComponent>(effect);
    fakeplughost::FakeHostApplication host;

    // The count goes from 1 to 2 and back, which also shows that interfacePart kept no reference.
    // With the two slots exchanged, release would run first and delete the effect.
    EXPECT_EQ((callSlot<uint32>(component, 1)), 2u) << "addRef";
    EXPECT_EQ((callSlot<uint32>(component, 2)), 1u) << "release";
    EXPECT_EQ((callSlot<tresult, FUnknown*>(component, 3, &host)), kResultOk) << "initialize";
    EXPECT_EQ(effect->getHostContext(), &host);
    TUID controllerClass{};
    EXPECT_EQ((callSlot<tresult, TUID*>(component, 5, &controllerClass)), kResultOk)
        << "getControllerClassId";
    EXPECT_EQ(controllerClass, IPluxMessage::iid);
    EXPECT_EQ((callSlot<tresult, int32>(component, 6, 0)), 106) << "setMode";
    EXPECT_EQ((callSlot<int32, int32, int32>(component, 7, Plux::kAudio, Plux::kOutput)), 1) << "getBusCount";
    Plux::BusInfo info{};
    // Media type 0, direction 1 and index 0 select the audio output, hence the six channels
    // expected next; the input would give two.
    EXPECT_EQ((callSlot<tresult, int32, int32, int32, Plux::BusInfo*>(component, 8, 0, 1, 0, &info)),
              kResultOk);
    EXPECT_EQ(info.channelCount, 6) << "getBusInfo";
    EXPECT_EQ((callSlot<tresult, void*, void*>(component, 9, nullptr, nullptr)), kNotImplemented);
    // Here the direction is 0, so it is the input bus whose active flag is looked up by name
    // afterwards.
    EXPECT_EQ((callSlot<tresult, int32, int32, int32, bool>(component, 10, 0, 0, 0, true)), kResultOk);
    EXPECT_TRUE(effect->getAudioInput(0)->isActive()) << "activateBus";
    EXPECT_EQ((callSlot<tresult, bool>(component, 11, true)), 111) << "setActive";
    EXPECT_EQ((callSlot<tresult, IPluxStream*>(component, 12, nullptr)), 112) << "setState";
    EXPECT_EQ((callSlot<tresult, IPluxStream*>(component, 13, nullptr)), 113) << "getState";

    // The processor part has a table of its own; slot 3 here and slot 3 of the component are
    // different operations.
    IPluxAudioProcessor* processor = interfacePart<IPluxAudioProcessor>(effect);
    Plux::SpeakerArrangement mono = 1;
    // Both buses become mono. The output had 0x3F before, so reading back 1 through slot 4 proves
    // that this call took effect and that the getter looked at the right bus.
    EXPECT_EQ((callSlot<tresult, Plux::SpeakerArrangement*, int32, Plux::SpeakerArrangement*, int32>(
                  processor, 3, &mono, 1, &mono, 1)),
              kResultOk);
    Plux::SpeakerArrangement got = 0;
    EXPECT_EQ((callSlot<tresult, int32, int32, Plux::SpeakerArrangement*>(processor, 4, 1, 0, &got)),
              kResultOk);
    EXPECT_EQ(got, 1u) << "setBusArrangements and getBusArrangement";
    EXPECT_EQ((callSlot<tresult, int32>(processor, 5, Plux::kSample64)), kResultFalse)
        << "canProcessSampleSize";
    EXPECT_EQ((callSlot<uint32>(processor, 6)), 7u) << "getLatencySamples";
    Plux::ProcessSetup setup{0, Plux::kSample32, 32, 8000.};
    EXPECT_EQ((callSlot<tresult, Plux::ProcessSetup*>(processor, 7, &setup)), kResultOk);
    EXPECT_EQ(effect->getProcessSetup().maxSamplesPerBlock, 32) << "setupProcessing";
    EXPECT_EQ((callSlot<tresult, bool>(processor, 8, true)), 108) << "setProcessing";
    EXPECT_EQ((callSlot<tresult, Plux::ProcessData*>(processor, 9, nullptr)), 109) << "process";
    EXPECT_EQ((callSlot<uint32>(processor, 10)), 11u) << "getTailSamples";

    IPluxConnectionPoint* point = interfacePart<IPluxConnectionPoint>(effect);
    // A null peer or message is refused as an invalid argument, while disconnecting a peer that
    // was not connected answers kResultFalse. The differing codes separate slot 4 from its
    // neighbours.
    EXPECT_EQ((callSlot<tresult, IPluxConnectionPoint*>(point, 3, nullptr)), kInvalidArgument) << "connect";
    EXPECT_EQ((callSlot<tresult, IPluxConnectionPoint*>(point, 4, point)), kResultFalse) << "disconnect";
    EXPECT_EQ((callSlot<tresult, IPluxMessage*>(point, 5, nullptr)), kInvalidArgument) << "notify";

    EXPECT_EQ((callSlot<tresult>(component, 4)), kResultOk) << "terminate";
    EXPECT_EQ(effect->getBusCount(Plux::kAudio, Plux::kInput), 0);
    effect->release();
}

// The null streams passed to the state slots are harmless here because the overrides ignore their
// argument.
TEST(PluxInterfaceSlots, controllerAndUnitOperationsSitInTheirSlots) {
    auto* controller = new DistinctController;
    IPluxEditController* edit = interfacePart<IPluxEditController>(controller);
    EXPECT_EQ((callSlot<tresult, IPluxStream*>(edit, 5, nullptr)), 105) << "setComponentState";
    EXPECT_EQ((callSlot<tresult, IPluxStream*>(edit, 6, nullptr)), 106) << "setState";
    EXPECT_EQ((callSlot<tresult, IPluxStream*>(edit, 7, nullptr)), 107) << "getState";
    EXPECT_EQ((callSlot<int32>(edit, 8)), 1) << "getParameterCount";
    Plux::ParameterInfo info{};
    EXPECT_EQ((callSlot<tresult, int32, Plux::ParameterInfo*>(edit, 9, 0, &info)), kResultOk);
    EXPECT_EQ(info.id, 4u) << "getParameterInfo";
    Plux::String128 text{};
    // Parameter 4 spans 0 to 10, so normalized 0.5 is plain 5, written with four decimals.
    EXPECT_EQ((callSlot<tresult, Plux::ParamID, double, char16*>(edit, 10, 4, 0.5, text)), kResultOk);
    EXPECT_EQ(std::u16string(text), u"5.0000") << "getParamStringByValue";
    double value = 0;
    // The opposite way: the text 2.5 is a plain value, and 2.5 / 10 gives 0.25.
    EXPECT_EQ((callSlot<tresult, Plux::ParamID, const char16*, double*>(edit, 11, 4, u"2.5", &value)),
              kResultOk);
    EXPECT_DOUBLE_EQ(value, 0.25) << "getParamValueByString";
    EXPECT_DOUBLE_EQ((callSlot<double, Plux::ParamID, double>(edit, 12, 4, 0.5)), 5.)
        << "normalizedParamToPlain";
    EXPECT_DOUBLE_EQ((callSlot<double, Plux::ParamID, double>(edit, 13, 4, 2.)), 0.2)
        << "plainParamToNormalized";
    // Slot 15 runs before slot 14 so that the getter has a new value to report; 0.75 differs from
    // the default of 0.5.
    EXPECT_EQ((callSlot<tresult, Plux::ParamID, double>(edit, 15, 4, 0.75)), kResultOk)
        << "setParamNormalized";
    EXPECT_DOUBLE_EQ((callSlot<double, Plux::ParamID>(edit, 14, 4)), 0.75) << "getParamNormalized";
    auto* handler = new fakeplughost::RecordingComponentHandler;
    EXPECT_EQ((callSlot<tresult, IPluxComponentHandler*>(edit, 16, handler)), kResultOk);
    EXPECT_EQ(controller->getComponentHandler(), handler) << "setComponentHandler";
    EXPECT_EQ((callSlot<void*, const char8*>(edit, 17, "editor")), static_cast<void*>(controller))
        << "createView";

    IPluxUnitInfo* units = interfacePart<IPluxUnitInfo>(controller);
    EXPECT_EQ((callSlot<int32>(units, 3)), 1) << "getUnitCount";
    Plux::UnitInfo unit{};
    EXPECT_EQ((callSlot<tresult, int32, Plux::UnitInfo*>(units, 4, 0, &unit)), kResultOk);
    EXPECT_EQ(unit.id, 3) << "getUnitInfo";
    EXPECT_EQ((callSlot<int32>(units, 5)), 1) << "getProgramListCount";
    Plux::ProgramListInfo list{};
    EXPECT_EQ((callSlot<tresult, int32, Plux::ProgramListInfo*>(units, 6, 0, &list)), kResultOk);
    EXPECT_EQ(list.id, 9) << "getProgramListInfo";
    EXPECT_EQ((callSlot<tresult, int32, int32, char16*>(units, 7, 9, 0, text)), kResultOk);
    EXPECT_EQ(std::u16string(text), u"One") << "getProgramName";
    // Called by name to give slot 8 something to find. The buffer still holds One from the call
    // before, so Pop can come from slot 8 alone.
    controller->getProgramList(9)->setProgramInfo(0, "style", u"Pop");
    EXPECT_EQ((callSlot<tresult, int32, int32, const char8*, char16*>(units, 8, 9, 0, "style", text)),
              kResultOk);
    EXPECT_EQ(std::u16string(text), u"Pop") << "getProgramInfo";
    EXPECT_EQ((callSlot<tresult, int32, int32>(units, 9, 9, 0)), kResultFalse) << "hasProgramPitchNames";
    EXPECT_EQ((callSlot<tresult, int32, int32, int16, char16*>(units, 10, 9, 0, int16(60), text)),
              kResultFalse);
    // Unit 6 was not added, yet selecting it succeeds: the selection is stored without a check
    // against the list of units. Setting it first gives slot 11 a value to return.
    EXPECT_EQ((callSlot<tresult, int32>(units, 12, 6)), kResultOk) << "selectUnit";
    EXPECT_EQ((callSlot<int32>(units, 11)), 6) << "getSelectedUnit";
    Plux::UnitID byBus = 0;
    EXPECT_EQ((callSlot<tresult, int32, int32, int32, int32, Plux::UnitID*>(units, 13, 1, 0, 0, 0, &byBus)),
              kResultFalse);
    EXPECT_EQ((callSlot<tresult, int32, int32, IPluxStream*>(units, 14, 9, 0, nullptr)), kResultFalse);

    // The controller is terminated while the test still holds its reference to the handler, so the
    // handler is alive during whatever terminate does with it.
    controller->terminate();
    handler->release();
    controller->release();
}

TEST(PluxInterfaceSlots, viewOperationsSitInTheirSlots) {
    ViewRect rect{0, 0, 40, 20};
    auto* view = new CPluginView(&rect);
    IPluxPlugView* plugView = interfacePart<IPluxPlugView>(view);
    // The address of this int serves as the parent window handle. The test compares it and does
    // not read through it.
    int parent = 0;
    EXPECT_EQ((callSlot<tresult, void*, const char8*>(plugView, 4, &parent, "XID")), kResultOk);
    EXPECT_EQ(view->getParent(), &parent) << "attached";
    ViewRect size{};
    EXPECT_EQ((callSlot<tresult, ViewRect*>(plugView, 9, nullptr)), kInvalidArgument) << "getSize";
    EXPECT_EQ((callSlot<tresult, ViewRect*>(plugView, 9, &size)), kResultOk);
    EXPECT_EQ(size.right, 40);
    // The new width of 80 differs from the 40 given to the constructor, so the rectangle read back
    // must come from slot 10.
    ViewRect bigger{0, 0, 80, 30};
    EXPECT_EQ((callSlot<tresult, ViewRect*>(plugView, 10, &bigger)), kResultOk);
    EXPECT_EQ(view->getRect().right, 80) << "onSize";
    // An int has no table of virtual functions, so the view may store and return this frame
    // pointer but must not call through it, not even to count a reference.
    auto* frame = reinterpret_cast<IPluxPlugFrame*>(&parent);
    EXPECT_EQ((callSlot<tresult, IPluxPlugFrame*>(plugView, 12, frame)), kResultOk);
    EXPECT_EQ(view->getFrame(), frame) << "setFrame";
    EXPECT_EQ((callSlot<tresult, ViewRect*>(plugView, 14, &size)), kResultFalse) << "checkSizeConstraint";
    // Slot 5 undoes slot 4: the parent set above is cleared before the view is released.
    EXPECT_EQ((callSlot<tresult>(plugView, 5)), kResultOk);
    EXPECT_EQ(view->getParent(), nullptr) << "removed";
    view->release();
}
