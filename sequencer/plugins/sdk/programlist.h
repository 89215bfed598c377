// The units and program lists of a plug-in controller: `Plux::Unit` (a named group of parameters
// in a tree), `Plux::ProgramList` (named programs with optional per-program attributes, and the
// program-change parameter that stands for the list) and `Plux::ProgramListWithPitchNames`
// (names for MIDI pitches per program). Names are cut to 127 units. Main thread; a list tells its
// dependents of pitch-name changes with message 1.
#pragma once

#include "sequencer/plugins/sdk/parameter.h"

#include <map>
#include <string>
#include <vector>

namespace Plux {

class Unit : public FObject {
public:
    PLUX_OBJECT_TYPE("Unit", FObject)

    Unit();
    explicit Unit(const UnitInfo& info);
    Unit(const char16* name, UnitID unitId, UnitID parentUnitId = kRootUnitId,
         ProgramListID programListId = kNoProgramListId);

    void setName(const char16* name);
    const UnitInfo& getInfo() const { return info; }
    UnitID getID() const { return info.id; }

private:
    UnitInfo info{};
};

class ProgramList : public FObject {
public:
    PLUX_OBJECT_TYPE("ProgramList", FObject)

    // The program-change parameter's flags: automatable list of the unit's programs.
    static constexpr int32 kParameterFlags =
        ParameterInfo::kIsProgramChange | ParameterInfo::kIsList | ParameterInfo::kCanAutomate;

    ProgramList(const char16* name, ProgramListID listId, UnitID unitId);
    // Copies the record, the unit and the names; the attributes start empty, the parameter is not
    // copied.
    ProgramList(const ProgramList& other);
    ~ProgramList() override;

    // Indexes at or above the program count answer 1 (false).
    virtual tresult getProgramName(int32 index, String128 name);
    virtual tresult setProgramName(int32 index, const char16* name);
    // 1 also when the program has no value for the attribute.
    virtual tresult getProgramInfo(int32 index, const char8* attributeId, String128 value);
    virtual tresult hasPitchNames(int32 index);
    virtual tresult getPitchName(int32 index, int16 midiPitch, String128 name);
    // Answers the new program's index.
    virtual int32 addProgram(const char16* name);
    virtual bool setProgramInfo(int32 index, const char8* attributeId, const char16* value);
    // The list as a string-list parameter with every program name at the time it is first asked
    // for (later programs are not added); the list keeps it.
    virtual StringListParameter* getParameter();

    const ProgramListInfo& getInfo() const { return info; }
    ProgramListID getID() const { return info.id; }
    UnitID getUnitId() const { return unitId; }
    int32 getCount() const { return static_cast<int32>(programNames.size()); }

protected:
    ProgramListInfo info{};
    UnitID unitId;
    std::vector<std::u16string> programNames;
    std::vector<std::map<std::string, std::u16string>> programInfos;
    StringListParameter* parameter = nullptr;
};

class ProgramListWithPitchNames : public ProgramList {
public:
    PLUX_OBJECT_TYPE("ProgramListWithPitchNames", ProgramList)

    ProgramListWithPitchNames(const char16* name, ProgramListID listId, UnitID unitId);

    int32 addProgram(const char16* name) override;
    // 0 when the program has at least one pitch name.
    tresult hasPitchNames(int32 index) override;
    tresult getPitchName(int32 index, int16 midiPitch, String128 name) override;

    // Both false for an index at or above the program count; a change tells the dependents.
    bool setPitchName(int32 index, int16 midiPitch, const char16* name);
    bool removePitchName(int32 index, int16 midiPitch);

private:
    std::vector<std::map<int16, std::u16string>> pitchNames;
};

} // namespace Plux
