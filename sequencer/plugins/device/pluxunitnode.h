// A plug-in's units as device nodes: `PluxUnitNode` stands for one unit and lists the
// `PluxParamValue`s of its parameters; a unit with a program list references a
// `PluxUnitProgramList`, the preset bank whose presets are the plug-in's programs. The tree
// searches run depth first (own values, then each child unit's subtree in child order); children
// that are not unit nodes are skipped. `PluxUnitInfos` reads the unit and program-list records
// of a plug-in.
//
// The node owns one reference on each value it lists and one on its program list; the owner (the
// controller device) is not referenced. Main thread only.
#pragma once

#include "sequencer/mixer/devices/pdevicenode.h"
#include "sequencer/mixer/devices/ppresetchoicevalue.h"
#include "sequencer/plugins/sdk/ipluxinterfaces.h"

#include <vector>

class IPluxStream;
class IPluxUnitInfo;
class PluxCtrlEffect;
class PluxParamValue;
class UValue;

class PluxUnitProgramList : public PPresetBank {
public:
    FOBJECT_TYPE(PluxUnitProgramList, PPresetBank)

    PluxUnitProgramList(const Plux::ProgramListInfo& info, PluxCtrlEffect* owner);
    PluxUnitProgramList(const PluxUnitProgramList& other);

    int32 countPresets() override { return programCount; }
    // The programs are the plug-in's: there are no preset objects.
    PPreset* getPreset(int32) override { return nullptr; }
    // The value of the node's program value, 0 when none.
    int32 getCurrentIndex(PDeviceNode* node) override;

    // The plug-in's name of the program (an empty text when the plug-in or the call fails).
    String getPresetName(int32 index);
    // The owner's plug-in offers program data.
    bool canReadPresetData();
    bool readPresetData(int32 index, IPluxStream* stream);
    // Sets a unit node's program value to index.
    bool selectPreset(int32 index, PDeviceNode* node);
    // False when info names another list; else adopts the program count and announces a change.
    bool updateFromInfo(const Plux::ProgramListInfo& info);

    int32 getListId() const { return listId; }
    PluxCtrlEffect* getOwner() const { return owner; }
    void forgetOwner() { owner = nullptr; }

private:
    PluxCtrlEffect* owner;
    int32 listId;
    int32 programCount;
};

class PluxUnitNode : public PDeviceNode {
public:
    CMOBJECT_CLASS(PluxUnitNode, PDeviceNode)

    // The message that brings the program selectors up to date, down the tree.
    static constexpr const char8* kUpdateParamValuesMessage = "updateParamValues";

    PluxUnitNode(const char8* name, const char16* title, FNode* parent, PluxCtrlEffect* owner, int32 unitId,
                 const Plux::ProgramListInfo* programListInfo);
    PluxUnitNode();
    // Shares the values (a reference each), the program list and the program value.
    PluxUnitNode(const PluxUnitNode& other);
    // Detaches each value (not a copy, whose values its original still uses), then drops the
    // values and the program list.
    ~PluxUnitNode() override;

    CmObject* clone() const override { return new PluxUnitNode(*this); }
    int32 handleMessage(FMessage* message) override;
    bool hasPresetBank() override { return programList != nullptr; }
    PPresetBank* getPresetBank(bool) override { return programList; }

    // The normalised value of the tag's parameter; 0 when there is none or the node is disabled.
    double getParamValue(int32 tag);
    // The value at index and its tag; tag -1 and 0 out of range, 0 (tag given) when disabled.
    double getParamValueAt(int32 index, int32& tag);
    bool getParamTitle(int32 tag, String& out);
    bool getParamTitleAt(int32 index, String& out);
    // The title cut to maximum when 0 < maximum < its length.
    bool getParamShortTitle(int32 tag, String& out, int32 maximum);
    // Takes over the caller's reference.
    void addParamValue(PluxParamValue* value);
    // The value with the tag (the owner made its controller under it), null when none.
    PluxParamValue* findParam(int32 tag);
    int32 countParamValues() const { return static_cast<int32>(params.size()); }
    // -1 out of range.
    int32 getParamTagAt(int32 index) const;
    PluxParamValue* getParamValueObjectAt(int32 index) const;

    bool hasProgramList() const { return programList != nullptr; }
    PluxUnitProgramList* getProgramList(bool none) const { return none ? nullptr : programList; }
    // Replaces the referenced program list (a reference is added).
    void setProgramList(PluxUnitProgramList* list);
    // Not owned.
    UValue* getProgramValue() const { return programValue; }
    void setProgramValue(UValue* value) { programValue = value; }

    int32 getUnitId() const { return unitId; }
    PluxCtrlEffect* getOwner() const { return owner; }
    bool isEnabled() const { return enabled; }
    bool isActiveUnit() const { return active; }
    // This node and every unit node below.
    void setEnabled(bool on);
    // On a change: every unit node below, the controls of the own values, and the program
    // selector (made when there is a program list but no selector yet).
    void setActive(bool on);

    // --- tree searches ---
    int32 countParams();
    PluxParamValue* getParamAt(int32 index);
    PluxUnitNode* findUnit(int32 unitId);
    PluxUnitNode* findChildUnit(const char8* name, bool recursive);
    PluxParamValue* findParamInTree(int32 tag);
    PluxUnitNode* findUnitOfParam(int32 tag);
    PluxUnitProgramList* findProgramList(int32 listId);

    // The object when its type test accepts "PluxUnitNode", else null.
    static PluxUnitNode* cast(FNode* node);

private:
    // The index of the value with the tag, -1 when none (from the end for long lists whose middle
    // tag is smaller).
    int32 indexOfTag(int32 tag) const;
    PluxParamValue* getParamAt(int32& index, bool& found);

    std::vector<PluxParamValue*> params;
    PluxCtrlEffect* owner = nullptr;
    PluxUnitProgramList* programList = nullptr;
    UValue* programValue = nullptr;
    int32 unitId = 0;
    bool enabled = true;
    bool active = true;
    // Made as a copy: the values are its original's.
    bool sharesValues = false;
};

// The unit and program-list records of a plug-in, read through its unit information.
class PluxUnitInfos {
public:
    // A plug-in's unit and program-list counts are taken up to this many records.
    static constexpr int32 kMaxRecords = 4096;

    // Unless programListsOnly, every unit record (cleared before each call), then every
    // program-list record. The first failing call empties the list being filled and answers false.
    bool readUnitInfos(IPluxUnitInfo* unitInfo, bool programListsOnly);
    const Plux::UnitInfo* findUnitInfo(int32 id) const;
    const Plux::ProgramListInfo* findProgramListInfo(int32 id) const;
    const std::vector<Plux::UnitInfo>& getUnits() const { return units; }
    const std::vector<Plux::ProgramListInfo>& getProgramLists() const { return programLists; }

private:
    std::vector<Plux::UnitInfo> units;
    std::vector<Plux::ProgramListInfo> programLists;
};
