/*
 * Holds a plug-in's edit controller with the optional interfaces it answers, and turns result
 * codes and raw text buffers into bools, floats and strings. A holder is made from a class id,
 * around a controller that already exists, or as a copy; in each case it takes its own references
 * and the destructor drops them. Some interfaces are queried once at construction and kept in
 * members, where null means the plug-in lacks them; others are queried and released within a
 * single call. Methods that need a missing interface answer a default.
 */
#include "sequencer/plugins/host/pluxeditcontroller.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/plugins/sdk/ipluxnoteexpression.h"

#include <algorithm>

CMOBJECT_REGISTER(PluxEditController, PlugInstance, 0)

int32 PluxEditController::knobMode = PluxEditController::kDefaultKnobMode;

namespace {

// Takes the pointer by reference so that the member itself becomes null and cannot be released
// twice.
template <class Interface> void releaseControllerPart(Interface*& pointer) {
    if (pointer) pointer->release();
    pointer = nullptr;
}

template <class Interface> Interface* addControllerPartRef(Interface* pointer) {
    if (pointer) pointer->addRef();
    return pointer;
}

// For interfaces kept only as FUnknown: the result can be held, copied and released, but their own
// methods cannot be called through it. The caller owns the returned reference.
FUnknown* queryOptional(FUnknown* object, const TUID& iid) {
    void* answer = nullptr;
    if (!object || object->queryInterface(iid, &answer) != kResultOk) return nullptr;
    return static_cast<FUnknown*>(answer);
}

// Overwrites the last unit whatever it holds, so a text that fills the whole buffer loses its
// final unit and a shorter one is unchanged.
void terminateText(Plux::String128 text) {
    text[Plux::kString128Units - 1] = 0;
}

} // namespace

PluxEditController* PluxEditController::createForClassID(const FUID& classID, FComponentRegistry* registry) {
    FComponentRegistry& components = registry ? *registry : FComponentRegistry::instance();
    FUnknown* object = components.createInstanceEx(classID, true);
    if (!object) object = components.createInstance(nullptr, classID);
    if (!object) return nullptr;
    // The plain creation goes through the class's category creator, which may make something
    // else for the class (the program makes a controller device for plug-in classes): only an object
    // of the plug-in's edit controller half is held.
    if (FUnknown* half = queryObject<IPluxEditController>(object)) {
        // The query was only a test; the holder's constructor queries again for the reference it
        // keeps.
        half->release();
    } else {
        object->release();
        return nullptr;
    }
    auto* holder = new PluxEditController(object, components.findComponent(classID));
    // The holder has its own reference by now. Releasing the creation reference any earlier could
    // destroy the object before the holder took hold of it.
    object->release();
    return holder;
}

PluxEditController::PluxEditController(FUnknown* controllerObject, FComponentDescription* classDescription)
    : PlugInstance(controllerObject, classDescription) {
    // Without an object the interface members stay null and isValid answers false.
    if (!controllerObject) return;
    controller = queryObject<IPluxEditController>(controllerObject);
    queryInterfaces(controllerObject);
}

PluxEditController* PluxEditController::createShared(IPluxEditController* sharedController,
                                                     FComponentDescription* classDescription) {
    return new PluxEditController(sharedController, classDescription, SharedTag());
}

PluxEditController::PluxEditController(IPluxEditController* sharedController,
                                       FComponentDescription* classDescription, SharedTag)
    : PlugInstance(nullptr, classDescription), shared(true) {
    controller = addControllerPartRef(sharedController);
    queryInterfaces(sharedController);
    // createView refuses to work until the instance counts as initialized, so a shared holder is
    // marked as such from the start.
    setInitialized(true);
}

// The copy talks to the same controller object: it gets further references, not a second
// controller with its own state.
PluxEditController::PluxEditController(const PluxEditController& other)
    : PlugInstance(other), controller(addControllerPartRef(other.controller)),
      parameterText(addControllerPartRef(other.parameterText)),
      connectionPoint(addControllerPartRef(other.connectionPoint)),
      hostEditing(addControllerPartRef(other.hostEditing)),
      noteExpression(addControllerPartRef(other.noteExpression)),
      keyswitches(addControllerPartRef(other.keyswitches)), unitInfo(addControllerPartRef(other.unitInfo)),
      further(addControllerPartRef(other.further)), parameterCount(other.parameterCount),
      shared(other.shared) {}

// These references go before the base class destructor runs, so PlugInstance lets go of its part
// last.
PluxEditController::~PluxEditController() {
    releaseControllerPart(controller);
    releaseControllerPart(connectionPoint);
    releaseControllerPart(keyswitches);
    releaseControllerPart(further);
    releaseControllerPart(parameterText);
    releaseControllerPart(hostEditing);
    releaseControllerPart(noteExpression);
    releaseControllerPart(unitInfo);
}

// Overwrites the members without releasing them, so it must run once, on a newly constructed
// holder; a second call would leak the first set of references.
void PluxEditController::queryInterfaces(FUnknown* object) {
    connectionPoint = queryObject<IPluxConnectionPoint>(object);
    unitInfo = queryObject<IPluxUnitInfo>(object);
    hostEditing = queryObject<IPluxHostEditing>(object);
    noteExpression = queryOptional(object, kNoteExpressionIid);
    keyswitches = queryObject<IPluxKeyswitchController>(object);
    further = queryOptional(object, kFurtherIid);
    parameterText = queryObject<IPluxParameterText>(object);
}

bool PluxEditController::isValid() const {
    if (!controller) return false;
    // The base was given no object for a shared controller, so the class description decides
    // instead.
    return shared ? getClassDescription() != nullptr : PlugInstance::isValid();
}

bool PluxEditController::setComponentHandler(IPluxComponentHandler* handler) {
    return controller && controller->setComponentHandler(handler) == kResultOk;
}

bool PluxEditController::setComponentState(IPluxStream* stream) {
    // Having no controller or no stream counts as success: there is nothing to transfer.
    if (!controller || !stream) return true;
    return controller->setComponentState(stream) == kResultOk;
}

bool PluxEditController::setState(IPluxStream* stream) {
    if (!controller || !stream) return true;
    return Plux::isAccepted(controller->setState(stream));
}

bool PluxEditController::getState(IPluxStream* stream) {
    if (!controller || !stream) return true;
    return Plux::isAccepted(controller->getState(stream));
}

int32 PluxEditController::getParameterCount() {
    if (!controller) return 0;
    // Only a positive count is cached. A plug-in that answers 0, or -3 clamped to 0, is asked
    // again on the next call; once it has answered 12, that 12 is kept.
    if (parameterCount <= 0)
        parameterCount = std::clamp(controller->getParameterCount(), 0, kMaxParameterCount);
    return parameterCount;
}

bool PluxEditController::getParameterInfo(int32 index, Plux::ParameterInfo& info) {
    // Checked against the clamped count, so an index at or beyond kMaxParameterCount never reaches
    // the plug-in.
    if (!controller || index < 0 || index >= getParameterCount()) return false;
    if (controller->getParameterInfo(index, &info) != kResultOk) return false;
    terminateText(info.title);
    terminateText(info.shortTitle);
    terminateText(info.units);
    return true;
}

float PluxEditController::getNormalizedValue(Plux::ParamID id) const {
    return controller ? float(controller->getParamNormalized(id)) : 0.f;
}

bool PluxEditController::setNormalizedValue(Plux::ParamID id, float value) {
    return controller && controller->setParamNormalized(id, double(value)) == kResultOk;
}

bool PluxEditController::getTextOfValue(Plux::ParamID id, float value, String& text) const {
    if (!controller) return false;
    Plux::String128 buffer = {};
    if (controller->getParamStringByValue(id, double(value), buffer) != kResultOk) return false;
    terminateText(buffer);
    text = String(buffer);
    return true;
}

bool PluxEditController::getValueOfText(Plux::ParamID id, const String& text, float& value) const {
    if (!controller || text.isEmpty()) return false;
    Plux::ParamValue answer = 0;
    if (controller->getParamValueByString(id, text.text16(), &answer) != kResultOk) return false;
    // A NaN is no value of the range.
    if (!(answer >= 0.)) answer = 0.;
    // The lower bound has to be handled first: std::min(NaN, 1.) returns NaN, whereas the negated
    // test above turns NaN into 0. So -0.2 gives 0, 1.7 gives 1 and 0.4 stays.
    value = float(std::min(answer, 1.));
    return true;
}

bool PluxEditController::getExtraText(Plux::ParamID id, String& text) const {
    if (!parameterText) return false;
    Plux::String128 buffer = {};
    if (parameterText->getParamExtraText(id, buffer) != kResultOk) return false;
    terminateText(buffer);
    text = String(buffer);
    return true;
}

bool PluxEditController::getExtraValueOfText(Plux::ParamID id, const String& text, float& value) const {
    if (!parameterText || text.isEmpty()) return false;
    Plux::ParamValue answer = 0;
    if (parameterText->getParamExtraValueByString(id, text.text16(), &answer) != kResultOk) return false;
    // Unlike getValueOfText, this does not limit the answer to the range 0 to 1.
    value = float(answer);
    return true;
}

bool PluxEditController::getMidiControllerAssignment(int32 busIndex, int16 channel, int16 controllerNumber,
                                                     Plux::ParamID& id) {
    auto* mapping = queryObject<IPluxMidiMapping>(controller);
    if (!mapping) return false;
    tresult result = kResultFalse;
    try {
        result = mapping->getMidiControllerAssignment(busIndex, channel, controllerNumber, id);
    } catch (...) {
        result = kResultFalse;
    }
    mapping->release();
    return result == kResultOk || result == kResultFalse;
}

bool PluxEditController::beginHostEdit(Plux::ParamID id) {
    return hostEditing && hostEditing->beginEditFromHost(id) == kResultOk;
}

bool PluxEditController::endHostEdit(Plux::ParamID id) {
    return hostEditing && hostEditing->endEditFromHost(id) == kResultOk;
}

bool PluxEditController::openHelp(bool onlyCheck) {
    auto* second = queryObject<IPluxEditController2>(controller);
    if (!second) return false;
    bool done = second->openHelp(onlyCheck) == kResultOk;
    second->release();
    return done;
}

bool PluxEditController::openAboutBox(bool onlyCheck) {
    auto* second = queryObject<IPluxEditController2>(controller);
    if (!second) return false;
    bool done = second->openAboutBox(onlyCheck) == kResultOk;
    second->release();
    return done;
}

bool PluxEditController::applyKnobMode() {
    auto* second = queryObject<IPluxEditController2>(controller);
    if (!second) return false;
    // knobMode is static and so shared by all controllers; each gets the current value when this
    // runs.
    bool done = second->setKnobMode(knobMode) == kResultOk;
    second->release();
    return done;
}

IPluxPlugView* PluxEditController::createView(const char8* name) {
    if (!controller || !isInitialized()) return nullptr;
    // Repeated before every view, so a mode changed since the last one takes effect. The result is
    // ignored, since a plug-in without this interface can still have an editor.
    applyKnobMode();
    return controller->createView(name);
}

bool PluxEditController::getUnitOfEventBus(int32 busIndex, int16 channel, Plux::UnitID& unitId,
                                           Plux::ProgramListID& listId) {
    // Both outputs are set before anything can fail, so the caller never reads stale ids.
    unitId = -1;
    listId = -1;
    if (!unitInfo) return false;
    Plux::UnitID found = -1;
    if (unitInfo->getUnitByBus(Plux::kEvent, Plux::kInput, busIndex, channel, &found) != kResultOk)
        return false;
    unitId = found;
    int32 count = unitInfo->getUnitCount();
    for (int32 i = 0; i < count; i++) {
        Plux::UnitInfo info{};
        // A unit whose info cannot be read is skipped like one with another id; the search goes
        // on.
        if (unitInfo->getUnitInfo(i, &info) != kResultOk || info.id != found) continue;
        listId = info.programListId;
        // False does not mean that no unit was found. If the channel maps to unit 7 and that unit
        // has no program list, unitId is 7 and the answer is false.
        return listId != Plux::kNoProgramListId;
    }
    return false;
}

bool PluxEditController::answers(const TUID& iid) const {
    FUnknown* answer = queryOptional(controller, iid);
    if (answer) answer->release();
    // The pointer is only compared with null after the release, never used to reach the object.
    return answer != nullptr;
}

bool PluxEditController::offersLegacyPrograms() const {
    return answers(kLegacyProgramIid);
}

bool PluxEditController::offersOffline() const {
    return answers(kOfflineIid);
}

bool PluxEditController::connect(IPluxConnectionPoint* other) {
    // False covers three cases: the plug-in has no connection point, the peer is null, or the
    // plug-in refused.
    return connectionPoint && other && connectionPoint->connect(other) == kResultOk;
}

bool PluxEditController::disconnect(IPluxConnectionPoint* other) {
    return connectionPoint && other && connectionPoint->disconnect(other) == kResultOk;
}
