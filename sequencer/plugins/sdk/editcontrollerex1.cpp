#include "sequencer/plugins/sdk/editcontrollerex1.h"

namespace Plux {

EditControllerEx1::EditControllerEx1() = default;

EditControllerEx1::~EditControllerEx1() {
    for (ProgramList* list : programLists) {
        list->removeDependent(static_cast<IDependent*>(static_cast<FObject*>(this)));
        list->release();
    }
    for (Unit* unit : units) unit->release();
}

tresult EditControllerEx1::queryInterface(const TUID& iid, void** obj) {
    PLUX_QUERY(iid, obj, IPluxUnitInfo)
    return EditController::queryInterface(iid, obj);
}

bool EditControllerEx1::addUnit(Unit* unit) {
    if (!unit) return false;
    units.push_back(unit);
    return true;
}

bool EditControllerEx1::addProgramList(ProgramList* list) {
    if (!list) return false;
    if (getProgramList(list->getID())) {
        list->release();
        return false;
    }
    programLists.push_back(list);
    list->addDependent(static_cast<IDependent*>(static_cast<FObject*>(this)));
    return true;
}

ProgramList* EditControllerEx1::getProgramList(ProgramListID listId) const {
    for (ProgramList* list : programLists) {
        if (list->getID() == listId) return list;
    }
    return nullptr;
}

IPluxUnitHandler* EditControllerEx1::queryUnitHandler() const {
    if (!componentHandler) return nullptr;
    void* answer = nullptr;
    if (componentHandler->queryInterface(IPluxUnitHandler::iid, &answer) != kResultOk) return nullptr;
    return static_cast<IPluxUnitHandler*>(answer);
}

tresult EditControllerEx1::notifyProgramListChange(ProgramListID listId, int32 programIndex) {
    IPluxUnitHandler* handler = queryUnitHandler();
    if (!handler) return kResultFalse;
    tresult result = handler->notifyProgramListChange(listId, programIndex);
    handler->release();
    return result;
}

tresult EditControllerEx1::notifyUnitSelection() {
    IPluxUnitHandler* handler = queryUnitHandler();
    if (!handler) return kResultFalse;
    tresult result = handler->notifyUnitSelection(selectedUnit);
    handler->release();
    return result;
}

tresult EditControllerEx1::setProgramName(ProgramListID listId, int32 programIndex, const char16* name) {
    ProgramList* list = getProgramList(listId);
    return list ? list->setProgramName(programIndex, name) : kResultFalse;
}

void EditControllerEx1::update(FUnknown* changed, int32 message) {
    FObject* object = FObject::fromUnknown(changed);
    if (object && object->isTypeOf("ProgramList", true))
        notifyProgramListChange(static_cast<ProgramList*>(object)->getID(), -1);
    EditController::update(changed, message);
}

int32 EditControllerEx1::getUnitCount() {
    return static_cast<int32>(units.size());
}

tresult EditControllerEx1::getUnitInfo(int32 index, UnitInfo* info) {
    if (index < 0 || index >= getUnitCount() || !info) return kResultFalse;
    *info = units[size_t(index)]->getInfo();
    return kResultOk;
}

int32 EditControllerEx1::getProgramListCount() {
    return static_cast<int32>(programLists.size());
}

tresult EditControllerEx1::getProgramListInfo(int32 index, ProgramListInfo* info) {
    if (index < 0 || index >= getProgramListCount() || !info) return kResultFalse;
    *info = programLists[size_t(index)]->getInfo();
    return kResultOk;
}

tresult EditControllerEx1::getProgramName(ProgramListID listId, int32 programIndex, String128 name) {
    ProgramList* list = getProgramList(listId);
    return list ? list->getProgramName(programIndex, name) : kResultFalse;
}

tresult EditControllerEx1::getProgramInfo(ProgramListID listId, int32 programIndex, const char8* attributeId,
                                          String128 value) {
    ProgramList* list = getProgramList(listId);
    return list ? list->getProgramInfo(programIndex, attributeId, value) : kResultFalse;
}

tresult EditControllerEx1::hasProgramPitchNames(ProgramListID listId, int32 programIndex) {
    ProgramList* list = getProgramList(listId);
    return list ? list->hasPitchNames(programIndex) : kResultFalse;
}

tresult EditControllerEx1::getProgramPitchName(ProgramListID listId, int32 programIndex, int16 midiPitch,
                                               String128 name) {
    ProgramList* list = getProgramList(listId);
    return list ? list->getPitchName(programIndex, midiPitch, name) : kResultFalse;
}

UnitID EditControllerEx1::getSelectedUnit() {
    return selectedUnit;
}

tresult EditControllerEx1::selectUnit(UnitID unitId) {
    selectedUnit = unitId;
    return kResultOk;
}

tresult EditControllerEx1::getUnitByBus(int32, int32, int32, int32, UnitID*) {
    return kResultFalse;
}

tresult EditControllerEx1::setUnitProgramData(int32, int32, IPluxStream*) {
    return kResultFalse;
}

} // namespace Plux
