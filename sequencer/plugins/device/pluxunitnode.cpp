/*
 * Builds the tree of plug-in units from reference-counted parameter values and optional program
 * lists, and answers lookups by tag, index, unit id or name. A unit's current program lives in its
 * program value: the program list reads and writes that value through the node it is handed, and
 * the update message copies it into the preset selector. Enabling, activation and the update
 * message travel down through child unit nodes. Unit and program-list records are copied out of
 * the plug-in separately and searched by id.
 */
#include "sequencer/plugins/device/pluxunitnode.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/plugins/device/pluxctrleffect.h"
#include "sequencer/plugins/device/pluxparamvalue.h"
#include "sequencer/plugins/sdk/pluxtext.h"

#include <cstring>

CMOBJECT_REGISTER(PluxUnitNode, PDeviceNode, 0)

namespace {

// Lists longer than this are searched from the end when the wanted tag lies past the middle.
constexpr size_t kBackwardSearchLength = 1000;

} // namespace

//------------------------------------------------------------------------------------------------
// PluxUnitProgramList

PluxUnitProgramList::PluxUnitProgramList(const Plux::ProgramListInfo& info, PluxCtrlEffect* owner)
    : owner(owner), listId(info.id), programCount(info.programCount < 0 ? 0 : info.programCount) {}

// The base is default-constructed, so only the owner, the list id and the program count carry over
// from the other list.
PluxUnitProgramList::PluxUnitProgramList(const PluxUnitProgramList& other)
    : PPresetBank(), owner(other.owner), listId(other.listId), programCount(other.programCount) {}

// The list keeps no selection of its own, so several nodes can share it and each still reports its
// own program. A node of another type or one without a program value reads as program 0.
int32 PluxUnitProgramList::getCurrentIndex(PDeviceNode* node) {
    auto* unit = node && node->isTypeOf("PluxUnitNode", true) ? static_cast<PluxUnitNode*>(node) : nullptr;
    if (!unit || !unit->getProgramValue()) return 0;
    return unit->getProgramValue()->getValue();
}

String PluxUnitProgramList::getPresetName(int32 index) {
    IPluxUnitInfo* unitInfo = owner ? owner->getPluginUnitInfo() : nullptr;
    if (!unitInfo) return String();
    Plux::String128 name{};
    if (unitInfo->getProgramName(listId, index, name) != kResultOk) return String();
    // The plug-in fills a fixed array of 128 characters. Ending it at index 127 keeps the String
    // constructor from reading past the array if the plug-in left out the terminator.
    name[127] = 0;
    return String(name);
}

bool PluxUnitProgramList::canReadPresetData() {
    return owner && owner->getPluginProgramListData();
}

bool PluxUnitProgramList::readPresetData(int32 index, IPluxStream* stream) {
    IPluxProgramListData* data = owner ? owner->getPluginProgramListData() : nullptr;
    if (!data || !stream) return false;
    return data->getProgramData(listId, index, stream) == kResultOk;
}

// The index goes to the program value as given, without a check against the program count. True
// means that the value was set, not that the plug-in has loaded the program.
bool PluxUnitProgramList::selectPreset(int32 index, PDeviceNode* node) {
    auto* unit = node && node->isTypeOf("PluxUnitNode", true) ? static_cast<PluxUnitNode*>(node) : nullptr;
    if (!unit || !unit->getProgramValue()) return false;
    unit->getProgramValue()->setValue(index);
    return true;
}

// The change is announced even when the count stays the same, so listeners also hear of an update
// that left the number of programs alone. A negative count is stored as 0, as in the constructor.
bool PluxUnitProgramList::updateFromInfo(const Plux::ProgramListInfo& info) {
    if (info.id != listId) return false;
    const int32 count = info.programCount < 0 ? 0 : info.programCount;
    if (count != programCount) programCount = count;
    notifyChanged(1);
    return true;
}

//------------------------------------------------------------------------------------------------
// PluxUnitNode

PluxUnitNode::PluxUnitNode() = default;

PluxUnitNode::PluxUnitNode(const char8* name, const char16* title, FNode* parent, PluxCtrlEffect* owner,
                           int32 unitId, const Plux::ProgramListInfo* programListInfo)
    : PDeviceNode(name, title, parent), owner(owner), unitId(unitId) {
    if (programListInfo) {
        // The reference that comes with the new list is the node's own; the destructor gives it
        // back.
        programList = new PluxUnitProgramList(*programListInfo, owner);
    }
}

PluxUnitNode::PluxUnitNode(const PluxUnitNode& other)
    : PDeviceNode(other), params(other.params), owner(other.owner), programList(other.programList),
      programValue(other.programValue), unitId(other.unitId), enabled(other.enabled), active(other.active),
      sharesValues(true) {
    // Copying the vector copied bare pointers. Each value needs a reference for this node, because
    // the destructor of a copy releases them just as the original's does. The program value is not
    // owned and gets none.
    for (PluxParamValue* value : params) value->addRef();
    if (programList) programList->addRef();
}

PluxUnitNode::~PluxUnitNode() {
    // A copy shares its values with the node it was made from, which still uses them: only the
    // node that made the list detaches them.
    for (PluxParamValue* value : params) {
        // Detaching comes before the release, which may drop the last reference and destroy the
        // value.
        if (!sharesValues) value->detach();
        value->release();
    }
    params.clear();
    if (programList) programList->release();
}

PluxUnitNode* PluxUnitNode::cast(FNode* node) {
    return node && node->isTypeOf("PluxUnitNode", true) ? static_cast<PluxUnitNode*>(node) : nullptr;
}

// Both directions scan the whole list, so an unsorted list still gives a hit; the middle tag only
// picks the end that is likely nearer. With 1500 values and tag 4000 at index 750, a search for
// 9000 starts at index 1499, one for 200 at index 0. Should a tag occur twice, the forward scan
// returns its first place and the backward scan its last.
int32 PluxUnitNode::indexOfTag(int32 tag) const {
    const size_t n = params.size();
    if (n > kBackwardSearchLength && params[n / 2]->getTag() < tag) {
        for (size_t i = n; i-- > 0;)
            if (params[i]->getTag() == tag) return static_cast<int32>(i);
        return -1;
    }
    for (size_t i = 0; i < n; ++i)
        if (params[i]->getTag() == tag) return static_cast<int32>(i);
    return -1;
}

// A result of 0 is ambiguous: the parameter may stand at 0, be unknown to this node, or the node
// may be disabled. Child units are not searched.
double PluxUnitNode::getParamValue(int32 tag) {
    if (!enabled) return 0.;
    const int32 i = indexOfTag(tag);
    return i < 0 ? 0. : params[static_cast<size_t>(i)]->getNormalizedValue();
}

double PluxUnitNode::getParamValueAt(int32 index, int32& tag) {
    if (index < 0 || index >= countParamValues()) {
        tag = -1;
        return 0.;
    }
    PluxParamValue* value = params[static_cast<size_t>(index)];
    tag = value->getTag();
    return enabled ? value->getNormalizedValue() : 0.;
}

bool PluxUnitNode::getParamTitle(int32 tag, String& out) {
    const int32 i = indexOfTag(tag);
    if (i < 0) return false;
    out = params[static_cast<size_t>(i)]->getTitle();
    return true;
}

bool PluxUnitNode::getParamTitleAt(int32 index, String& out) {
    if (index < 0 || index >= countParamValues()) return false;
    out = params[static_cast<size_t>(index)]->getTitle();
    return true;
}

bool PluxUnitNode::getParamShortTitle(int32 tag, String& out, int32 maximum) {
    if (!getParamTitle(tag, out)) return false;
    // With a maximum of 4, "Resonance" becomes "Reso"; with 0, or with 9 and more, it stays whole.
    if (maximum > 0 && maximum < out.length()) out.remove(static_cast<uint32>(maximum));
    return true;
}

void PluxUnitNode::addParamValue(PluxParamValue* value) {
    if (value) params.push_back(value);
}

// Not a pure lookup: it may hand the value a new controller. Code that only needs to know whether
// a tag is here uses indexOfTag instead, as findUnitOfParam does.
PluxParamValue* PluxUnitNode::findParam(int32 tag) {
    const int32 i = indexOfTag(tag);
    if (i < 0) return nullptr;
    PluxParamValue* value = params[static_cast<size_t>(i)];
    // Written only when it differs: the audio thread reads the value's tag (its parameter id)
    // while the UI looks values up.
    if (owner && (value->getController() != owner || value->getTag() != tag))
        value->setController(owner, tag, false);
    return value;
}

int32 PluxUnitNode::getParamTagAt(int32 index) const {
    if (index < 0 || index >= countParamValues()) return -1;
    return params[static_cast<size_t>(index)]->getTag();
}

// The pointer is lent: no reference is added, so a caller that keeps it beyond the node's life
// needs its own.
PluxParamValue* PluxUnitNode::getParamValueObjectAt(int32 index) const {
    if (index < 0 || index >= countParamValues()) return nullptr;
    return params[static_cast<size_t>(index)];
}

void PluxUnitNode::setProgramList(PluxUnitProgramList* list) {
    // Setting the same list again must leave the reference count alone. Otherwise the new list is
    // referenced before the old one is released.
    if (list == programList) return;
    if (list) list->addRef();
    if (programList) programList->release();
    programList = list;
}

// Unlike setActive, this does not stop when the state is unchanged, so child units that were
// switched on their own are brought into line too.
void PluxUnitNode::setEnabled(bool on) {
    enabled = on;
    for (int32 i = 0; i < countChildren(); ++i)
        if (PluxUnitNode* child = cast(childAt(i))) child->setEnabled(on);
}

void PluxUnitNode::setActive(bool on) {
    // An unchanged state ends the call here, before the children: a child unit whose state differs
    // from its parent's keeps it until the parent really changes.
    if (on == active) return;
    active = on;
    for (int32 i = 0; i < countChildren(); ++i)
        if (PluxUnitNode* child = cast(childAt(i))) child->setActive(on);
    // A read-only parameter stays disabled even in an active unit.
    for (PluxParamValue* value : params) value->setFlag(UValue::kValueEnabled, on && !value->isReadOnly());
    if (programList && !getPresetChoice()) setPresetChoice(PPresetChoiceValue::make(this, programList, 0));
    if (UValue* selector = getPresetChoice()) selector->setFlag(UValue::kValueEnabled, on);
}

// Child units are updated before this node, and their results are ignored. The selector takes its
// index from the program value, or 0 when the node has none, and then both the selector and the
// list announce the change. Other messages go to the base class.
int32 PluxUnitNode::handleMessage(FMessage* message) {
    if (message && message->isMessage(kUpdateParamValuesMessage)) {
        for (int32 i = 0; i < countChildren(); ++i)
            if (PluxUnitNode* child = cast(childAt(i))) child->handleMessage(message);
        UValue* selector = getPresetChoice();
        if (selector && programList) {
            selector->setValue(programList->getCurrentIndex(this));
            selector->notifyChanged(UValue::kChanged);
            programList->notifyChanged(UValue::kChanged);
        }
        return 1;
    }
    return PDeviceNode::handleMessage(message);
}

int32 PluxUnitNode::countParams() {
    int32 count = countParamValues();
    for (int32 i = 0; i < countChildren(); ++i)
        if (PluxUnitNode* child = cast(childAt(i))) count += child->countParams();
    return count;
}

// Counts index down while walking, in the same order as countParams. With 3 own values and two
// child units of 2 and 4, index 6 becomes 3 after the own values and 1 after the first child, so
// the second child returns its value at 1. Because index is a reference, what a subtree used up is
// already subtracted when the next child is asked.
PluxParamValue* PluxUnitNode::getParamAt(int32& index, bool& found) {
    if (index < countParamValues()) {
        found = true;
        return params[static_cast<size_t>(index)];
    }
    index -= countParamValues();
    for (int32 i = 0; i < countChildren() && !found; ++i)
        if (PluxUnitNode* child = cast(childAt(i))) {
            PluxParamValue* value = child->getParamAt(index, found);
            if (found) return value;
        }
    return nullptr;
}

PluxParamValue* PluxUnitNode::getParamAt(int32 index) {
    // The recursive overload tests only the upper bound, so a negative index has to be stopped
    // here.
    if (index < 0) return nullptr;
    bool found = false;
    return getParamAt(index, found);
}

// The node itself is not tested: asking a node for its own unit id searches only below it.
PluxUnitNode* PluxUnitNode::findUnit(int32 wanted) {
    for (int32 i = 0; i < countChildren(); ++i)
        if (PluxUnitNode* child = cast(childAt(i))) {
            if (child->unitId == wanted) return child;
            if (PluxUnitNode* below = child->findUnit(wanted)) return below;
        }
    return nullptr;
}

PluxUnitNode* PluxUnitNode::findChildUnit(const char8* name, bool recursive) {
    if (!name) return nullptr;
    // Only direct children are looked at, and a child of that name that is not a unit node gives
    // null.
    if (!recursive) return cast(FNode::findChild(name));
    for (int32 i = 0; i < countChildren(); ++i)
        if (PluxUnitNode* child = cast(childAt(i))) {
            const char8* childName = child->getName();
            if (childName && std::strcmp(childName, name) == 0) return child;
            if (PluxUnitNode* below = child->findChildUnit(name, true)) return below;
        }
    return nullptr;
}

PluxParamValue* PluxUnitNode::findParamInTree(int32 tag) {
    if (PluxParamValue* value = findParam(tag)) return value;
    for (int32 i = 0; i < countChildren(); ++i)
        if (PluxUnitNode* child = cast(childAt(i)))
            if (PluxParamValue* value = child->findParamInTree(tag)) return value;
    return nullptr;
}

PluxUnitNode* PluxUnitNode::findUnitOfParam(int32 tag) {
    if (indexOfTag(tag) >= 0) return this;
    for (int32 i = 0; i < countChildren(); ++i)
        if (PluxUnitNode* child = cast(childAt(i)))
            if (PluxUnitNode* unit = child->findUnitOfParam(tag)) return unit;
    return nullptr;
}

PluxUnitProgramList* PluxUnitNode::findProgramList(int32 listId) {
    if (programList && programList->getListId() == listId) return programList;
    for (int32 i = 0; i < countChildren(); ++i)
        if (PluxUnitNode* child = cast(childAt(i)))
            if (child->programList && child->programList->getListId() == listId) return child->programList;
    return nullptr;
}

//------------------------------------------------------------------------------------------------
// PluxUnitInfos

bool PluxUnitInfos::readUnitInfos(IPluxUnitInfo* unitInfo, bool programListsOnly) {
    // Both lists are emptied first, so after a call with programListsOnly the unit list is empty.
    // Pointers handed out by the find methods end here as well.
    units.clear();
    programLists.clear();
    if (!unitInfo) return false;
    if (!programListsOnly) {
        const int32 count = unitInfo->getUnitCount();
        for (int32 i = 0; i < count && i < kMaxRecords; ++i) {
            Plux::UnitInfo info{};
            if (unitInfo->getUnitInfo(i, &info) != kResultOk) {
                // A partly read list is never left behind. If a program-list record fails later,
                // the units already read stay, although the answer is false.
                units.clear();
                return false;
            }
            info.name[127] = 0;
            units.push_back(info);
        }
    }
    const int32 lists = unitInfo->getProgramListCount();
    for (int32 i = 0; i < lists && i < kMaxRecords; ++i) {
        Plux::ProgramListInfo info{};
        if (unitInfo->getProgramListInfo(i, &info) != kResultOk) {
            programLists.clear();
            return false;
        }
        info.name[127] = 0;
        programLists.push_back(info);
    }
    return true;
}

// The pointer leads into the vector and holds only until the next readUnitInfos call.
const Plux::UnitInfo* PluxUnitInfos::findUnitInfo(int32 id) const {
    for (const Plux::UnitInfo& info : units)
        if (info.id == id) return &info;
    return nullptr;
}

const Plux::ProgramListInfo* PluxUnitInfos::findProgramListInfo(int32 id) const {
    for (const Plux::ProgramListInfo& info : programLists)
        if (info.id == id) return &info;
    return nullptr;
}
