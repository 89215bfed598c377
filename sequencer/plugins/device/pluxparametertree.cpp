// The unit and parameter tree of `PluxCtrlEffect`: building it from the plug-in's parameter and
// unit information, finding values in it, the conversions and the edit protocol.
#include "sequencer/plugins/device/pluxctrleffect.h"

#include "sequencer/base/objects/cmuid.h"
#include "sequencer/base/strings/wideliteralcache.h"
#include "sequencer/mixer/devices/pdeviceparameters.h"
#include "sequencer/plugins/device/pluxparamvalue.h"
#include "sequencer/plugins/device/pluxunitnode.h"
#include "sequencer/plugins/host/pluxeditcontroller.h"
#include "sequencer/ui/localization/ftranslator.h"
#include "sequencer/ui/window/core/iapplicationobserver.h"

#include <algorithm>
#include <cstdlib>
#include <deque>

namespace {

// One flag for all effects, not one per instance. While it is on, tellEditObserver stays silent
// for every one of them.
bool pluginReleaseInProgress = false;

// Units are found by node name, so building and searching must both format the id here: unit 12 is
// the node "12".
String unitNodeName(int32 unitId) {
    String name;
    name.printf("%d", unitId);
    return name;
}

// The unit name a node carries as a number; false when it is not one.
bool unitIdOfName(const char8* name, int32& out) {
    if (!name || !*name) return false;
    char* end = nullptr;
    const long value = std::strtol(name, &end, 10);
    // The whole name has to be a number: "12a" stops at the "a" and is refused.
    if (!end || *end) return false;
    out = static_cast<int32>(value);
    return true;
}

} // namespace

// What building the unit tree reads from the plug-in.
struct PluxUnitBuild {
    // Filled once per build and handed by reference through the makeUnit recursion, so the plug-in
    // is not asked again for each unit.
    PluxUnitInfos infos;
};

bool PluxCtrlEffect::isPluginReleaseInProgress() {
    return pluginReleaseInProgress;
}

void PluxCtrlEffect::setPluginReleaseInProgress(bool on) {
    pluginReleaseInProgress = on;
}

//------------------------------------------------------------------------------------------------
// Building

void PluxCtrlEffect::insertOrdered(FNode* parent, PluxUnitNode* unit) {
    // Keeps sibling units in ascending id order: unit 5 added to 2 and 7 takes the place of 7.
    // Children whose name is not a number are passed over, and a unit with no larger sibling goes
    // to the end.
    for (int32 i = 0; i < parent->countChildren(); ++i) {
        int32 siblingId = 0;
        FNode* sibling = parent->childAt(i);
        if (sibling && unitIdOfName(sibling->getName(), siblingId) && siblingId > unit->getUnitId()) {
            parent->insertChild(unit, i);
            return;
        }
    }
    parent->addChild(unit);
}

// Returns the unit's node, making it and any parents still missing first, so the plug-in may list
// units in any order. Null means the plug-in gave no record for the id. Example of a cycle with
// just units 1 and 2, each the other's parent: 1 asks for 2, 2 asks for 1, and at depth 2 the
// limit puts 1 below the root; 2 then goes below 1, and the outer call for 1 finds it already
// made.
PluxUnitNode* PluxCtrlEffect::makeUnit(PluxUnitNode* root, const PluxUnitBuild& build, int32 unitId,
                                       int32 depth) {
    if (PluxUnitNode* existing = root->findUnit(unitId)) return existing;
    const Plux::UnitInfo* info = build.infos.findUnitInfo(unitId);
    if (!info) return nullptr;
    PluxUnitNode* parent = root;
    // A unit below the root, or one that names itself as its parent, goes straight to the root
    // without a search.
    if (info->parentUnitId != Plux::kRootUnitId && info->parentUnitId != unitId) {
        const String parentName = unitNodeName(info->parentUnitId);
        parent = root->findChildUnit(parentName.text8(), true);
        // A chain of parents longer than the units can only be a cycle: the unit goes below the
        // root then.
        if (!parent && depth < static_cast<int32>(build.infos.getUnits().size()))
            parent = makeUnit(root, build, info->parentUnitId, depth + 1);
        if (!parent) parent = root;
        // Making the parent may have made this unit already (a cycle).
        if (PluxUnitNode* existing = root->findUnit(unitId)) return existing;
    }
    // The record is const, so a copy is taken to force an end onto the name before it is used as a
    // string.
    Plux::UnitInfo named = *info;
    named.name[127] = 0;
    const String name = unitNodeName(unitId);
    auto* unit = new PluxUnitNode(name.text8(), named.name, parent, this, unitId, nullptr);
    insertOrdered(parent, unit);
    return unit;
}

// Always returns a root, even when the plug-in has no unit information: the lists are then empty
// and the root stands alone. The caller has to insert it into the effect.
PluxUnitNode* PluxCtrlEffect::buildUnitTree() {
    const char16* key = WideLiteralCache::instance()->wideString(kRootUnitTitle);
    const FTranslator* translator = FTranslator::instance();
    const char16* title = translator ? translator->translate(key) : key;
    auto* root = new PluxUnitNode("0", title, nullptr, this, Plux::kRootUnitId, nullptr);
    root->setNodeFlag(kNodeHidden, true);
    // The device's plug-in class (the processor's), not the class of a separate edit controller.
    if (getClassID().isValid()) {
        auto* classId = new CmUID(getClassID().getTUID());
        root->addClassId(classId);
        classId->release();
    }

    PluxUnitBuild build;
    if (IPluxUnitInfo* unitInfo = getPluginUnitInfo()) build.infos.readUnitInfos(unitInfo, false);

    std::vector<PluxUnitProgramList*> lists;
    for (const Plux::ProgramListInfo& info : build.infos.getProgramLists())
        lists.push_back(new PluxUnitProgramList(info, this));

    for (const Plux::UnitInfo& info : build.infos.getUnits()) {
        if (info.id < 0) continue;
        // The root node exists already, so the plug-in's own record for it adds nothing but its
        // program list. A unit made earlier as somebody's parent comes back from makeUnit
        // unchanged.
        PluxUnitNode* unit = info.id == Plux::kRootUnitId ? root : makeUnit(root, build, info.id, 0);
        if (!unit || info.programListId < 0) continue;
        for (PluxUnitProgramList* list : lists)
            if (list->getListId() == info.programListId) {
                // Units that name the same list id share one list object.
                unit->setProgramList(list);
                break;
            }
    }
    // Gives back the references from creation, so a list that no unit asked for does not outlive
    // the build.
    for (PluxUnitProgramList* list : lists) list->release();
    return root;
}

// Relies on buildParameterTree inserting the root at index 0; without a tree the result is null.
PluxUnitNode* PluxCtrlEffect::getRootUnit() {
    return countChildren() > 0 ? PluxUnitNode::cast(childAt(0)) : nullptr;
}

// Builds the units first, then hangs each parameter's value below its unit. Returns the plug-in's
// parameter count, which includes parameters whose information it refused, or 0 if no tree was
// made. An earlier tree is not removed here; releaseParameterTree does that.
int32 PluxCtrlEffect::buildParameterTree() {
    const int32 count = editController ? editController->getParameterCount() : 0;
    if (count < 1) return 0;
    PluxUnitNode* root = buildUnitTree();
    insertChild(root, 0);
    // These are plain pointers to values in a tree, so they are emptied before the new one is
    // filled in.
    allValues.clear();
    programChangeParams.clear();
    bypassValue = nullptr;
    lastFlatIndex = -1;
    lastFlat = nullptr;

    int32 readOnly = 0;
    int32 automatable = 0;
    for (int32 i = 0; i < count; ++i) {
        Plux::ParameterInfo info{};
        // Preset so that a plug-in which leaves the unit unfilled gets the parameter placed under
        // the root.
        info.unitId = -1;
        if (!editController->getParameterInfo(i, info)) continue;
        auto* value = new PluxParamValue(this, info, kParamTagBase, i);
        // Starts from the controller's current value, not from the default in the parameter's
        // record.
        value->takeNormalized(editController->getNormalizedValue(info.id));
        // If several parameters call themselves bypass, the last one stays.
        if (value->isBypass()) bypassValue = value;
        PluxUnitNode* unit = nullptr;
        if (info.unitId >= 1) unit = root->findUnit(info.unitId);
        // Unit 0, negative ids and ids without a node all end up at the root, so no parameter is
        // lost.
        if (!unit) unit = root;
        unit->addParamValue(value);
        allValues.push_back(value);
        if (value->isProgramChange()) {
            unit->setProgramValue(value);
            // The order of this list is the index that getProgramChangeParameter takes.
            programChangeParams.push_back(value);
        }
        if (info.flags & PluxParamValue::kReadOnly) ++readOnly;
        if (info.flags & PluxParamValue::kAutomatable) ++automatable;
    }

    // Sizes follow the reported count, not the number of values made, so refused parameters have
    // room too.
    const int32 n = count;
    inputChanges.setCapacity(n + 1);
    // Takes the largest of three needs. With 100 parameters, 3 read-only and 60 automatable, that
    // is max(16, 3, 40) = 40; a plug-in with 4 parameters, all automatable and none read-only,
    // gets 5.
    outputChanges.setCapacity(std::max({std::min(n + 1, 16), readOnly, n - automatable}));
    touchedRing.setCapacity(n + 1);
    paramChangeRing.setCapacity(5 * (n + 1));
    return n;
}

// Forgets the borrowed value pointers before removeAllChildren takes away the nodes they point to.
// A new list or cache of values has to be cleared here as well.
void PluxCtrlEffect::releaseParameterTree() {
    allValues.clear();
    programChangeParams.clear();
    touchedValues.clear();
    bypassValue = nullptr;
    lastFlatIndex = -1;
    lastFlat = nullptr;
    touchedRing.setCapacity(0);
    paramChangeRing.setCapacity(0);
    inputChanges.setCapacity(0);
    outputChanges.setCapacity(0);
    removeAllChildren();
}

//------------------------------------------------------------------------------------------------
// Lookups

UValue* PluxCtrlEffect::getParamValueByTag(int32 tag) {
    // The tag decides who answers: plug-in tags are looked up in the tree, the others belong to
    // the device itself.
    if (!isPluginTag(tag)) return PDeviceNode::getParameterValue(tag);
    return findParameterNode(tag);
}

// Walks the unit trees on every call and keeps no index, so the cost grows with the number of
// parameters. Null means that no value has the tag, which callers have to expect.
PluxParamValue* PluxCtrlEffect::findParameterNode(int32 tag) {
    for (int32 i = 0; i < countChildren(); ++i)
        if (PluxUnitNode* unit = PluxUnitNode::cast(childAt(i)))
            if (PluxParamValue* value = unit->findParamInTree(tag)) return value;
    return nullptr;
}

// Searches breadth first by node name, so the match nearest to start wins. Start itself is not
// tested: from the effect the root "0" can be found, from the root only the units below it. A
// value that was placed under the root because its unit has no node yields null.
PluxUnitNode* PluxCtrlEffect::findUnitNodeOfValue(FNode* start, PluxParamValue* value) {
    if (!start || !value) return nullptr;
    const String name = unitNodeName(value->getUnitId());
    std::deque<FNode*> open{start};
    while (!open.empty()) {
        FNode* node = open.front();
        open.pop_front();
        for (int32 i = 0; i < node->countChildren(); ++i) {
            FNode* child = node->childAt(i);
            if (!child) continue;
            PluxUnitNode* unit = PluxUnitNode::cast(child);
            // Both tests are needed, since a child that is not a unit could carry the same name.
            if (unit && child->getName() && name == child->getName()) return unit;
            open.push_back(child);
        }
    }
    return nullptr;
}

PluxUnitNode* PluxCtrlEffect::findUnitOfBus(bool output, int32 busIndex, int32 channel) {
    (void)output;
    if (!editController || !editController->getUnitInfo()) return nullptr;
    Plux::UnitID unitId = -1;
    Plux::ProgramListID listId = -1;
    // The holder's answer also says whether the unit has a program list; the unit is wanted here
    // with or without one, so only the unit id it was given counts.
    editController->getUnitOfEventBus(busIndex, static_cast<int16>(channel), unitId, listId);
    // The id was preset to -1, so a call that leaves it alone ends here too.
    if (unitId < 0) return nullptr;
    PluxUnitNode* root = getRootUnit();
    if (!root) return nullptr;
    if (root->getUnitId() == unitId) return root;
    return root->findChildUnit(unitNodeName(unitId).text8(), true);
}

PluxParamValue* PluxCtrlEffect::getParameterAtFlatIndex(int32 index) {
    // Remembers the last hit, so repeated calls for one index skip the walk. Misses are not
    // remembered, and the pointer is only good as long as the tree, which is why building and
    // releasing reset it.
    if (index == lastFlatIndex && lastFlat) return lastFlat;
    PluxUnitNode* root = getRootUnit();
    PluxParamValue* value = root ? root->getParamAt(index) : nullptr;
    if (value) {
        lastFlatIndex = index;
        lastFlat = value;
    }
    return value;
}

bool PluxCtrlEffect::getProgramChangeParameter(int32 index, int32& unitId, int32& parameterId,
                                               int32& stepCount) {
    // On false the three results are left untouched.
    if (index < 0 || index >= countProgramChangeParameters()) return false;
    PluxParamValue* value = programChangeParams[static_cast<size_t>(index)];
    unitId = value->getUnitId();
    parameterId = parameterOfTag(value->getTag());
    // The value's range gives the plug-in's step count back: 0..n for n steps, 0..0 for -1, and
    // the continuous range for a parameter without steps.
    if (value->getStyle() == PluxParamValue::kStyleContinuous) {
        stepCount = 0;
    } else {
        const int32 maximum = static_cast<int32>(value->plugGetMaxFloat());
        // A range of 0..127 gives 127 steps; 0..0 gives -1, which keeps it apart from the 0 of a
        // continuous parameter.
        stepCount = maximum > 0 ? maximum : -1;
    }
    return true;
}

tresult PluxCtrlEffect::queryInterface(const TUID& iid, void** obj) {
    if (iid == IPluxFlatParameterList::iid) {
        // The list is a part of the effect without a life of its own, so the reference is counted
        // on the effect.
        addRef();
        *obj = static_cast<IPluxFlatParameterList*>(&flatListPart);
        return kResultOk;
    }
    return PDevice::queryInterface(iid, obj);
}

int32 PluxCtrlEffect::FlatListPart::countFlatParameters() {
    PluxUnitNode* root = owner->getRootUnit();
    return root ? root->countParams() : 0;
}

IValuePlug* PluxCtrlEffect::FlatListPart::getFlatParameter(int32 index) {
    return UValue::getPlugInterface(owner->getParameterAtFlatIndex(index));
}

//------------------------------------------------------------------------------------------------
// Conversions

double PluxCtrlEffect::normalizedToPlain(int32 tag, double normalized) {
    if (!isPluginTag(tag)) return PDevice::normalizedToPlain(tag, normalized);
    // Without a controller the number passes through unchanged, here and in plainToNormalized, so
    // a round trip still returns what went in.
    if (!editController || !editController->getController()) return normalized;
    return editController->getController()->normalizedParamToPlain(
        static_cast<Plux::ParamID>(parameterOfTag(tag)), normalized);
}

double PluxCtrlEffect::plainToNormalized(int32 tag, double plain) {
    if (!isPluginTag(tag)) return PDevice::plainToNormalized(tag, plain);
    if (!editController || !editController->getController()) return plain;
    return editController->getController()->plainParamToNormalized(
        static_cast<Plux::ParamID>(parameterOfTag(tag)), plain);
}

bool PluxCtrlEffect::getTitleText(int32 tag, String& out, int32 maximum) {
    // The device's own values keep the titles of its parameter table.
    if (!isPluginTag(tag)) return PDevice::getParameterTitle(tag, out);
    PluxParamValue* value = findParameterNode(tag);
    if (!value) {
        // An unknown plug-in tag still counts as answered, with a dash as its title;
        // getPluginParameterTitle returns an empty string for it.
        out.assign("-");
        return true;
    }
    out = value->getTitle();
    // A maximum of 0 or less means no limit.
    if (maximum > 0 && maximum < out.length()) out.remove(static_cast<uint32>(maximum));
    return true;
}

String PluxCtrlEffect::getPluginParameterTitle(int32 tag) {
    PluxParamValue* value = isPluginTag(tag) ? findParameterNode(tag) : nullptr;
    return value ? value->getTitle() : String();
}

bool PluxCtrlEffect::isParameterAutomatable(int32 tag) {
    // This switch comes before both kinds of tag, so it turns off automation of the device's own
    // parameters too.
    if (!automationEnabled) return false;
    if (isPluginTag(tag)) {
        if (PluxParamValue* value = findParameterNode(tag)) return value->isAutomatable();
        return false;
    }
    return PDevice::isParameterAutomatable(tag);
}

bool PluxCtrlEffect::isParameterAssignable(int32 tag) {
    if (!isPluginTag(tag)) return false;
    PluxParamValue* value = findParameterNode(tag);
    // A plug-in tag without a value counts as assignable; only a known program change or bypass
    // parameter is refused.
    return !value || (!value->isProgramChange() && !value->isBypass());
}

const char8* PluxCtrlEffect::getParameterIdName(int32 tag) {
    PDeviceNode* parent = PDeviceNode::cast(getParent());
    return parent ? parent->getParameterIdName(tag) : nullptr;
}

//------------------------------------------------------------------------------------------------
// The edit protocol

void PluxCtrlEffect::tellEditObserver(PluxParamValue* value) {
    if (pluginReleaseInProgress) return;
    if (IApplicationObserver* observer = getApplicationObserver()) observer->onValueChanged(value->getPlug());
}

// An edit takes exactly one way: an automatable value goes to the automation if there is one,
// otherwise it is queued. The value must already hold the new number, since it is read from the
// value object.
void PluxCtrlEffect::forwardEdit(PluxParamValue* value) {
    IDeviceAutomation* automation = getAutomation();
    if (automation && value->isAutomatable())
        automation->recordValue(getGroupEditTime(), this, value);
    else
        queueValue(value, 0);
}

void PluxCtrlEffect::takeControllerValue(PluxParamValue* value) {
    if (!editController) return;
    value->takeNormalized(
        editController->getNormalizedValue(static_cast<Plux::ParamID>(value->getParameterId())));
}

tresult PluxCtrlEffect::beginEdit(Plux::ParamID id) {
    PluxParamValue* value = findParameterNode(tagOfParameter(static_cast<int32>(id)));
    // An id without a value is answered with success in all three edit calls, and nothing happens.
    if (!value) return kResultOk;
    value->setInEditingState(true);
    // The number has not changed yet, so forwarding is off while the starting point is recorded
    // and on again right after.
    value->setForwardToProcessor(false);
    IDeviceAutomation* automation = getAutomation();
    if (automation && value->isAutomatable()) automation->recordValue(getGroupEditTime(), this, value);
    value->setForwardToProcessor(true);
    tellEditObserver(value);
    return kResultOk;
}

tresult PluxCtrlEffect::performEdit(Plux::ParamID id, Plux::ParamValue normalized) {
    PluxParamValue* value = findParameterNode(tagOfParameter(static_cast<int32>(id)));
    if (!value) return kResultOk;
    value->setForwardToProcessor((getStateFlags() & kStateWrapped) == 0);
    IDeviceAutomation* automation = getAutomation();
    // Covers a plug-in that calls performEdit without beginEdit while automation is being written
    // during recording. The value is then put into the editing state here and remembered in
    // touchedValues.
    if (!value->isInEditingState() && !(value->getStateFlags() & PluxParamValue::kEditBegun) && automation &&
        value->isAutomatable() && automation->isWriting() && getTransportState() == kTransportRecording) {
        value->setInEditingState(true);
        // Checked before the push, so the listener is registered for the first touched value only.
        if (touchedValues.empty()) registerTransportListener();
        touchedValues.push_back(value);
    }
    // Has to come before forwardEdit, which passes on whatever the value holds.
    value->takeNormalized(normalized);
    forwardEdit(value);
    value->setForwardToProcessor(true);
    // Of the three edit calls only this one marks the document as modified; beginning or ending an
    // edit does not.
    setModified();
    tellEditObserver(value);
    return kResultOk;
}

tresult PluxCtrlEffect::endEdit(Plux::ParamID id) {
    PluxParamValue* value = findParameterNode(tagOfParameter(static_cast<int32>(id)));
    // An end without a begun edit is ignored, so nothing is recorded or queued for it.
    if (!value || !value->isInEditingState()) return kResultOk;
    value->setForwardToProcessor((getStateFlags() & kStateWrapped) == 0);
    // The closing number is read from the controller, as the call brings none with it, and must be
    // taken before it is forwarded.
    takeControllerValue(value);
    value->setInEditingState(false);
    forwardEdit(value);
    value->setForwardToProcessor(true);
    tellEditObserver(value);
    return kResultOk;
}

tresult PluxCtrlEffect::startGroupEdit() {
    // Records made by the edit calls take their time from getGroupEditTime(), so the group has to
    // be opened before them.
    beginGroupEdit(-1.);
    return kResultOk;
}

tresult PluxCtrlEffect::finishGroupEdit() {
    endGroupEdit();
    return kResultOk;
}

tresult PluxCtrlEffect::restartComponent(int32) {
    return kNotImplemented;
}

tresult PluxCtrlEffect::setDirty(bool state) {
    // The plug-in can mark the state as modified but cannot take the mark back: false has no
    // effect.
    if (state) setModified();
    return kResultOk;
}

tresult PluxCtrlEffect::requestOpenEditor(const char8*) {
    return kNotImplemented;
}

tresult PluxCtrlEffect::notifyUnitSelection(Plux::UnitID) {
    return kNotImplemented;
}

tresult PluxCtrlEffect::notifyProgramListChange(Plux::ProgramListID, int32) {
    return kNotImplemented;
}
