// `Plux::EditControllerEx1`: an edit controller with units and program lists, answering
// `IPluxUnitInfo` from them. It depends on each of its program lists, so that a list's change
// reaches the host as a change of the whole list (`notifyProgramListChange` with -1) through the
// unit handler the component handler offers. Main thread.
#pragma once

#include "sequencer/plugins/sdk/editcontroller.h"
#include "sequencer/plugins/sdk/programlist.h"

namespace Plux {

class EditControllerEx1 : public EditController, public IPluxUnitInfo {
public:
    PLUX_OBJECT_TYPE("EditControllerEx1", EditController)
    PLUX_REFCOUNT
    tresult queryInterface(const TUID& iid, void** obj) override;

    EditControllerEx1();
    ~EditControllerEx1() override;

    // The list's setProgramName; 1 without a list of that id.
    virtual tresult setProgramName(ProgramListID listId, int32 programIndex, const char16* name);
    // Reports the selected unit to the unit handler; 1 without one.
    virtual tresult notifyUnitSelection();

    // Both take over the caller's reference; a list whose id is present already is refused (and
    // released).
    bool addUnit(Unit* unit);
    bool addProgramList(ProgramList* list);
    ProgramList* getProgramList(ProgramListID listId) const;
    // To the unit handler; 1 without one.
    tresult notifyProgramListChange(ProgramListID listId, int32 programIndex);

    // A change of one of its program lists goes to the host for the whole list.
    void update(FUnknown* changed, int32 message) override;

    // Units and lists by index (lists in the order they were added); 1 past the end and for an
    // unknown list id. selectUnit stores the unit without telling anyone; getUnitByBus and
    // setUnitProgramData answer 1.
    int32 getUnitCount() override;
    tresult getUnitInfo(int32 index, UnitInfo* info) override;
    int32 getProgramListCount() override;
    tresult getProgramListInfo(int32 index, ProgramListInfo* info) override;
    tresult getProgramName(ProgramListID listId, int32 programIndex, String128 name) override;
    tresult getProgramInfo(ProgramListID listId, int32 programIndex, const char8* attributeId,
                           String128 value) override;
    tresult hasProgramPitchNames(ProgramListID listId, int32 programIndex) override;
    tresult getProgramPitchName(ProgramListID listId, int32 programIndex, int16 midiPitch,
                                String128 name) override;
    UnitID getSelectedUnit() override;
    tresult selectUnit(UnitID unitId) override;
    tresult getUnitByBus(int32 mediaType, int32 direction, int32 busIndex, int32 channel,
                         UnitID* unitId) override;
    tresult setUnitProgramData(int32 listOrUnitId, int32 programIndex, IPluxStream* data) override;

protected:
    IPluxUnitHandler* queryUnitHandler() const;

    std::vector<Unit*> units;
    std::vector<ProgramList*> programLists;
    UnitID selectedUnit = kRootUnitId;
};

} // namespace Plux
