#include "sequencer/mixer/devices/pdeviceeditstep.h"

#include "sequencer/foundation/attributes/fattributelist.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/mixer/devices/pdevicenode.h"
#include "sequencer/mixer/studio/pstudio.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gactionprocessor.h"

#include <vector>

namespace {

// The flags describe the live editor and history of this node only: a copy starts without them
// and no stored form carries them.
constexpr int32 kActionFlagsCreation = FAttributeValue::kCreateNotStored | FAttributeValue::kCreateNotCopied;

// Accepts one object by identity.
class SameObjectFilter : public FObjectFilter {
public:
    explicit SameObjectFilter(FObject* object) : object(object) {}
    bool matches(FObject* candidate) override { return candidate == object; }

private:
    FObject* object;
};

} // namespace

//------------------------------------------------------------------------------------------------
// PDeviceEditStep

bool PDeviceEditStep::getDescription(String& out) {
    if (!node) return false;
    std::vector<PDeviceNode*> path{node};
    while (PDeviceNode* above = PDeviceNode::cast(path.back()->getParent())) path.push_back(above);
    // The outermost device node is the tree's root and names nothing.
    path.pop_back();
    bool first = true;
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        if (!first) out.append(u'\\');
        if (const char16* title = (*it)->getTitle()) out.append(title);
        first = false;
    }
    return true;
}

bool PDeviceEditStep::concerns(FObjectFilter* filter, int32 mode, CmContainer* collector) {
    if (filter && node && filter->matches(node)) return true;
    return GActionTarget::concerns(filter, mode, collector);
}

//------------------------------------------------------------------------------------------------
// Plux::UndoStep

namespace Plux {

UndoStep::UndoStep(PluxUndoObject* undoObject, PDeviceNode* node)
    : PDeviceEditStep(node), undoObject(undoObject) {
    if (undoObject) undoObject->addRef();
}

UndoStep::UndoStep(const UndoStep& other) : PDeviceEditStep(other), undoObject(other.undoObject) {
    if (undoObject) undoObject->addRef();
}

UndoStep::~UndoStep() {
    if (undoObject) undoObject->release();
}

bool UndoStep::merge(IActionTarget* other) {
    GActionTarget* target = GActionTarget::fromInterface(other);
    if (!target || target == this || !target->isTypeOf("UndoStep", true)) return false;
    auto* newer = static_cast<UndoStep*>(target);
    return node && newer->node == node && undoObject && newer->undoObject &&
           undoObject->getId() == newer->undoObject->getId();
}

//------------------------------------------------------------------------------------------------
// Plux::UndoPackage

UndoPackage::~UndoPackage() {
    clearObjects();
}

tresult UndoPackage::queryInterface(const TUID& id, void** obj) {
    if (id == IUndoPackage::iid || id == FUnknown::iid) {
        addRef();
        *obj = static_cast<IUndoPackage*>(&part);
        return kResultOk;
    }
    return FObject::queryInterface(id, obj);
}

int32 UndoPackage::add(FUnknown* undoObject) {
    void* found = nullptr;
    // The query adds the reference the package holds.
    if (!undoObject || undoObject->queryInterface(PluxUndoObject::iid, &found) != kResultOk || !found)
        return kResultFalse;
    objects.push_back(static_cast<PluxUndoObject*>(found));
    return kResultOk;
}

int32 UndoPackage::commit(const char16* title) {
    int32 result = kResultFalse;
    if (!objects.empty() && node && canRecordUndo(node)) {
        GActionProcessor* history = PStudio::instance()->getUndoHistory();
        auto* action = new GAction;
        for (PluxUndoObject* object : objects) {
            auto* step = new UndoStep(object, node);
            action->addTarget(step->getInterface(), false);
        }
        if (history->perform(action, title)) {
            setActionFlag(node, kActionEntriesRecorded, true);
            result = kResultOk;
        }
        action->release();
    }
    clearObjects();
    return result;
}

void UndoPackage::clearObjects() {
    std::vector<PluxUndoObject*> released;
    released.swap(objects);
    for (PluxUndoObject* object : released) object->release();
}

} // namespace Plux

//------------------------------------------------------------------------------------------------
// Recording state of a node

IUndoPackage* createUndoPackage(PDeviceNode* node) {
    if (!canRecordUndo(node)) return nullptr;
    auto* package = new Plux::UndoPackage(node);
    return package->getInterface(); // the package's own reference goes with it
}

bool canRecordUndo(PDeviceNode* node) {
    PStudio* studio = PStudio::instance();
    GActionProcessor* history = studio ? studio->getUndoHistory() : nullptr;
    return history && node && (getActionFlags(node) & kActionRecordingOpen) != 0 && !history->isBusy() &&
           !node->isAutomationActive();
}

void purgeUndo(PDeviceNode* node) {
    if (!node) return;
    const int32 flags = getActionFlags(node);
    if (flags & kActionEntriesRecorded) {
        SameObjectFilter filter(node);
        // Every history, also those of projects that are not active: none may keep a step
        // that points at the node once it is gone.
        GActionProcessor::removeActionsEverywhere(&filter);
    }
    if (flags < kActionRecordingOpen)
        removeAttributeValue(*node->getAttributeList(), PDeviceEditStep::kActionFlagsKey);
    else
        setActionFlag(node, kActionEntriesRecorded, false);
}

void setActionFlag(PDeviceNode* node, int32 mask, bool on) {
    if (!node) return;
    const int32 before = getActionFlags(node);
    const int32 flags = on ? (before | mask) : (before & ~mask);
    if (flags == 0)
        removeAttributeValue(*node->getAttributeList(), PDeviceEditStep::kActionFlagsKey);
    else if (flags != before)
        setAttributeValueInt(node->getAttributeList(), PDeviceEditStep::kActionFlagsKey, flags,
                             kActionFlagsCreation);
}

int32 getActionFlags(PDeviceNode* node) {
    if (!node) return 0;
    FStringIDAttribute* cell =
        findAttributeValue(*node->getAttributeList(), PDeviceEditStep::kActionFlagsKey);
    return cell ? static_cast<int32>(cell->getInt()) : 0;
}

void installDeviceEditUndo() {
    PDeviceNode::setUndoHooks(&purgeUndo, &setActionFlag);
}
