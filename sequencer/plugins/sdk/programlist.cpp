/*
 * Keeps the programs of a list in parallel vectors: a program's index selects its name, its
 * attribute map and, in the derived list, its pitch-name map. Adding a program must therefore
 * extend them together, and the methods that use the index check it first. Texts are cut when
 * stored and copied out with a terminator on request. The list also builds a parameter from its
 * names on first request and holds it until destruction.
 */
#include "sequencer/plugins/sdk/programlist.h"

#include "sequencer/plugins/sdk/pluxtext.h"

namespace Plux {

Unit::Unit() = default;

Unit::Unit(const UnitInfo& source) : info(source) {}

Unit::Unit(const char16* name, UnitID unitId, UnitID parentUnitId, ProgramListID programListId) {
    info.id = unitId;
    info.parentUnitId = parentUnitId;
    info.programListId = programListId;
    setName(name);
}

void Unit::setName(const char16* name) {
    copyText(info.name, kString128Units, name);
}

ProgramList::ProgramList(const char16* name, ProgramListID listId, UnitID unitId) : unitId(unitId) {
    info.id = listId;
    copyText(info.name, kString128Units, name);
}

// The copy gets one empty attribute map per name, so both vectors have equal length and addProgram
// can go on from there. Its parameter stays null, so each list releases only the one it made
// itself.
ProgramList::ProgramList(const ProgramList& other)
    : FObject(), info(other.info), unitId(other.unitId), programNames(other.programNames),
      programInfos(other.programNames.size()) {}

ProgramList::~ProgramList() {
    if (parameter) parameter->release();
}

tresult ProgramList::getProgramName(int32 index, String128 name) {
    if (index < 0 || index >= getCount()) return kResultFalse;
    copyText(name, kString128Units, programNames[size_t(index)]);
    return kResultOk;
}

tresult ProgramList::setProgramName(int32 index, const char16* name) {
    if (index < 0 || index >= getCount()) return kResultFalse;
    // One unit less than the buffer size is stored, so getProgramName can hand out the whole
    // stored name with its terminator.
    programNames[size_t(index)] = boundedText(name, kString128Units - 1);
    return kResultOk;
}

tresult ProgramList::getProgramInfo(int32 index, const char8* attributeId, String128 value) {
    if (index < 0 || index >= getCount() || !attributeId) return kResultFalse;
    const auto& attributes = programInfos[size_t(index)];
    auto found = attributes.find(attributeId);
    // An empty stored value counts as absent, so setting an attribute to null or empty text makes
    // it answer kResultFalse here.
    if (found == attributes.end() || found->second.empty()) return kResultFalse;
    copyText(value, kString128Units, found->second);
    return kResultOk;
}

tresult ProgramList::hasPitchNames(int32) {
    return kResultFalse;
}

tresult ProgramList::getPitchName(int32, int16, String128) {
    return kResultFalse;
}

int32 ProgramList::addProgram(const char16* name) {
    programNames.push_back(boundedText(name, kString128Units - 1));
    programInfos.emplace_back();
    // The count in the record has to follow the vector: the pitch-name methods check their index
    // against it, while the base methods use getCount().
    info.programCount++;
    return getCount() - 1;
}

bool ProgramList::setProgramInfo(int32 index, const char8* attributeId, const char16* value) {
    if (index < 0 || index >= getCount() || !attributeId) return false;
    programInfos[size_t(index)][attributeId] = boundedText(value, kString128Units - 1);
    return true;
}

StringListParameter* ProgramList::getParameter() {
    if (parameter) return parameter;
    // The reference made here belongs to the list until its destructor; callers get the pointer
    // without a reference of their own.
    parameter =
        new StringListParameter(info.name, static_cast<ParamID>(info.id), nullptr, kParameterFlags, unitId);
    for (const std::u16string& name : programNames) parameter->appendString(name.c_str());
    return parameter;
}

ProgramListWithPitchNames::ProgramListWithPitchNames(const char16* name, ProgramListID listId, UnitID unitId)
    : ProgramList(name, listId, unitId) {}

int32 ProgramListWithPitchNames::addProgram(const char16* name) {
    // The base adds the name and the attributes first, then the matching pitch map is appended, so
    // the returned index fits all three.
    int32 index = ProgramList::addProgram(name);
    if (index >= 0) pitchNames.emplace_back();
    return index;
}

tresult ProgramListWithPitchNames::hasPitchNames(int32 index) {
    if (index < 0 || index >= info.programCount || size_t(index) >= pitchNames.size()) return kResultFalse;
    return pitchNames[size_t(index)].empty() ? kResultFalse : kResultOk;
}

tresult ProgramListWithPitchNames::getPitchName(int32 index, int16 midiPitch, String128 name) {
    if (index < 0 || index >= info.programCount || size_t(index) >= pitchNames.size()) return kResultFalse;
    const auto& names = pitchNames[size_t(index)];
    auto found = names.find(midiPitch);
    if (found == names.end() || found->second.empty()) return kResultFalse;
    copyText(name, kString128Units, found->second);
    return kResultOk;
}

bool ProgramListWithPitchNames::setPitchName(int32 index, int16 midiPitch, const char16* name) {
    if (index < 0 || index >= info.programCount || size_t(index) >= pitchNames.size()) return false;
    pitchNames[size_t(index)][midiPitch] = boundedText(name, kString128Units - 1);
    notifyChanged(Parameter::kChanged);
    return true;
}

bool ProgramListWithPitchNames::removePitchName(int32 index, int16 midiPitch) {
    if (index < 0 || index >= info.programCount || size_t(index) >= pitchNames.size()) return false;
    // Removing a pitch that has no name still succeeds, but the dependents hear only of a real
    // removal.
    if (pitchNames[size_t(index)].erase(midiPitch) > 0) notifyChanged(Parameter::kChanged);
    return true;
}

} // namespace Plux
