// Parameters of device nodes: the static table each node class describes its parameters in, the
// one query that answers from it, the standard tags, the process-wide group edit that stamps the
// automation points of one gesture with one time, and the capture of automatable values that an
// automation punch writes as a jump.
//
// A node class keeps its table as a function-local static (built once, thread-safe) and answers
// `PDeviceNode::getParameterInfo` with `queryParameterTable`:
//
//     int64 MyNode::getParameterInfo(int32 request, int32 tagOrIndex, const char8* name) {
//         static const PParameterEntry entries[] = {
//             {kTagGain, &parameterMember<MyNode, &MyNode::gain>, "gain", &kGainTitle, nullptr, true, false},
//         };
//         static const PParameterTable table{entries, 1};
//         return queryParameterTable(table, request, tagOrIndex, name);
//     }
//
// Everything here runs on the main thread; the group-edit depth changes with locked operations,
// but it is read plainly.
#pragma once

#include "sequencer/base/objects/ftypes.h"

#include <type_traits>

struct FTranslatedString;
class IGroupEditTimeSource;
class PDeviceNode;
class UValue;

// The standard parameter tags.
enum PDeviceParameterTag : int32 {
    kTagTitle = 1024,
    kTagVolume = 1025,
    kTagPan = 1026,
    kTagMute = 1027,
    kTagPanAlt = 1032,
    kTagWriteEnable = 4013,
    kTagReadEnable = 4014,
};

// The names of the standard volume and mute (the names a channel publishes them under and the
// linking categories of their tags), of every node's automation switches and of the bypass
// switch of a processor, a plug-in slot or a rack.
struct PDeviceParameterName {
    static constexpr const char8* kBypass = "bypass";
    static constexpr const char8* kVolume = "volume";
    static constexpr const char8* kMute = "mute";
    static constexpr const char8* kWriteEnable = "writeEnable";
    static constexpr const char8* kReadEnable = "readEnable";
};

// The requests of `PDeviceNode::getParameterInfo`.
enum PParameterRequest : int32 {
    kParamCount = 0,       // number of parameters
    kParamTagAt = 1,       // tag at index, -1 past the end
    kParamName = 2,        // const char8* name
    kParamTitle = 3,       // const char16* translated title, else the name widened (shared buffer)
    kParamLabel = 4,       // const char16* translated label, else the title answer
    kParamValue = 5,       // UValue* by tag, attached
    kParamValueByName = 6, // UValue* by name (byte for byte), attached
    kParamAutomatable = 7, // 0 or 1
    kParamOptionB = 8,     // 0 or 1
};

// Where a parameter's value lives in its node: a function answering the value of a node of the
// table's class (the node is always of that class).
using PParameterMember = UValue* (*)(PDeviceNode& node);

// The member accessor for a value held by Member of Node, either as a pointer or in place.
template <class Node, auto Member> UValue* parameterMember(PDeviceNode& node) {
    auto& held = static_cast<Node&>(node).*Member;
    if constexpr (std::is_pointer_v<std::remove_reference_t<decltype(held)>>)
        return held;
    else
        return &held;
}

struct PParameterEntry {
    int32 tag;
    PParameterMember member;
    const char8* name;
    FTranslatedString* title; // null: the name stands in
    FTranslatedString* label; // null: the title stands in
    bool automatable;
    bool optionB; // the value carries option flag 2
};

struct PParameterTable {
    const PParameterEntry* entries;
    int32 count;
};

// The table answer of getParameterInfo for node (see PParameterRequest). Values handed out by
// requests 5 and 6 are attached first: option 1 when automatable, option 2 with optionB, and the
// node as controller with the entry's tag when the value has none (not retained).
int64 queryParameterTable(const PParameterTable& table, PDeviceNode& node, int32 request, int32 tagOrIndex,
                          const char8* name);

//------------------------------------------------------------------------------------------------
// Group edit (process-wide)

// At depth 0 the edit time becomes time (or the source's time when time < 0, 0 without a source);
// nested calls keep it.
void beginGroupEdit(double time);
// Nothing at depth 0.
void endGroupEdit();
bool isGroupEditActive();
// The edit time while a group edit runs, else the source's time, else 0.
double getGroupEditTime();
// The transport device registers itself when made and clears the source (null) when destroyed.
void setGroupEditTimeSource(IGroupEditTimeSource* source);
IGroupEditTimeSource* getGroupEditTimeSource();

//------------------------------------------------------------------------------------------------
// Value capture

// One captured automatable value: the automation root that owns the automation, the value and its
// normalized state before and after.
struct PCapturedValue {
    PDeviceNode* owner = nullptr;
    UValue* value = nullptr;
    float normalizedBefore = 0.f;
    float normalizedAfter = 0.f;
};

// A list of captured values; holds no references (the nodes own their values).
class PCapturedValueList {
public:
    PCapturedValueList() = default;
    ~PCapturedValueList();
    PCapturedValueList(const PCapturedValueList&) = delete;
    PCapturedValueList& operator=(const PCapturedValueList&) = delete;

    int32 count() const { return size; }
    PCapturedValue& at(int32 index) { return items[index]; }
    const PCapturedValue& at(int32 index) const { return items[index]; }
    bool append(const PCapturedValue& item);
    void clear() { size = 0; }

private:
    PCapturedValue* items = nullptr;
    int32 size = 0;
    int32 capacity = 0;
};

// Captures the automatable values of root and of its device-node children (not descending into
// automation roots) whose nodes have an owning automation object. False with an empty list when
// limit > 0 and the list would grow beyond it, or when nothing was captured.
bool captureAutomatableValues(PCapturedValueList& list, PDeviceNode* root, int32 limit);

// Captures at construction; at destruction writes for every captured value two automation points
// at the punch time, the state before and the state now: a jump.
class AutomationPunch {
public:
    AutomationPunch(PDeviceNode* root, double time, int32 limit);
    ~AutomationPunch();
    AutomationPunch(const AutomationPunch&) = delete;
    AutomationPunch& operator=(const AutomationPunch&) = delete;

    const PCapturedValueList& getCaptured() const { return captured; }

private:
    PCapturedValueList captured;
    double time;
};
