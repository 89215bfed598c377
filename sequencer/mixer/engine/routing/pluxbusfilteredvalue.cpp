/*
 * Offers one routing value through two narrower controls, both registered with it as dependents.
 * The menu value stores no selection of its own: reads and writes pass to the target, and its
 * entries are built in beforePopup and removed in afterPopup. The flat value translates an index
 * into a bus id through a list taken from the target's menu at construction, and moves its index
 * when the target changes. Neither holds a reference, so both drop their pointer on kDestroyed.
 */
#include "sequencer/mixer/engine/routing/pluxbusfilteredvalue.h"

#include "sequencer/audio/graph/busses/pluxopbus.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/base/strings/wideliteralcache.h"
#include "sequencer/mixer/engine/channels/pluxchannel.h"
#include "sequencer/mixer/engine/routing/pluxbusvalue.h"
#include "sequencer/ui/values/menus/umenu.h"

#include <algorithm>

// Registered under the integer value's meta class, as the routing value is.
CMOBJECT_REGISTER(PLUXBusFilteredValue, UIntValue, 0)
CMOBJECT_REGISTER(PLUXBusProxyValue, UIntValue, 0)

namespace {

FTranslatedString kFilteredGroupsText = {WideLiteralCache::instance()->wideString("Groups"), nullptr};
FTranslatedString kFilteredFxText = {WideLiteralCache::instance()->wideString("FX"), nullptr};
FTranslatedString kFilteredOutputsText = {WideLiteralCache::instance()->wideString("Outputs"), nullptr};
FTranslatedString kDisabledText = {WideLiteralCache::instance()->wideString("Disabled"), nullptr};

} // namespace

//------------------------------------------------------------------------------------------------
// Category value

PLUXBusFilteredValue::PLUXBusFilteredValue(PLUXBusValue* newTarget, int32 newCategory)
    : UMenuValue(nullptr, kTagMode), category(newCategory) {
    setTarget(newTarget);
}

PLUXBusFilteredValue::~PLUXBusFilteredValue() {
    // Ends the registration, so that the target does not notify a destroyed object.
    setTarget(nullptr);
}

void PLUXBusFilteredValue::setTarget(PLUXBusValue* newTarget) {
    if (newTarget == target) return;
    if (target) target->removeDependent(this);
    target = newTarget;
    if (!target) return;
    target->addDependent(this);
    // Edits reach the routing value's controller under its tag.
    setController(target->getController(), target->getTag(), false);
}

int32 PLUXBusFilteredValue::getValue() const {
    return target ? target->getValue() : 0;
}

void PLUXBusFilteredValue::setValue(int32 id) {
    if (target) target->setValue(id);
}

void PLUXBusFilteredValue::plugSetValueEdited(int32 id) {
    if (target) target->plugSetValueEdited(id);
}

void PLUXBusFilteredValue::valueEdited() {
    if (target) target->valueEdited();
}

void PLUXBusFilteredValue::toString(String& out) {
    if (target)
        target->toString(out);
    else
        out = PLUXBusValue::getNoBusText();
}

// The argument is dropped, so this setter cannot push the lower end above 0, the value getValue
// answers without a target.
void PLUXBusFilteredValue::setMin(int32 /*minimum*/) {
    UMenuValue::setMin(0);
}

void PLUXBusFilteredValue::beforePopup() {
    UMenu* items = getMenu();
    // Cleared even without a target, which then leaves an empty menu instead of old choices.
    if (items) items->removeAllItems();
    if (target && items) {
        // Used by the input categories only; the output categories select by bus kind through
        // fillMenu.
        const int32 width = target->getChannelWidth();
        switch (category) {
        case PLUXBusValue::kCategoryInputMix:
            target->addInputEntries(items, width, false);
            break;
        case PLUXBusValue::kCategoryInputGroup:
            target->addChannelOutputEntries(items, PLUXChannel::kKindGroup, width,
                                            FTranslatedString::get(kFilteredGroupsText), false);
            break;
        case PLUXBusValue::kCategoryInputFx:
            target->addChannelOutputEntries(items, PLUXChannel::kKindFx, width,
                                            FTranslatedString::get(kFilteredFxText), false);
            break;
        case PLUXBusValue::kCategoryInputOutput:
            target->addChannelOutputEntries(items, PLUXChannel::kKindOutput, width,
                                            FTranslatedString::get(kFilteredOutputsText), false);
            break;
        case PLUXBusValue::kCategoryOutputMix:
            target->fillMenu(items, PLUXBusValue::kBusOutput, false);
            break;
        case PLUXBusValue::kCategoryOutputGroup:
            target->fillMenu(items, PLUXBusValue::kBusGroup, false);
            break;
        case PLUXBusValue::kCategoryOutputFx:
            target->fillMenu(items, PLUXBusValue::kBusFx, false);
            break;
        case PLUXBusValue::kCategoryOutputSideChain:
            target->fillMenu(items, PLUXBusValue::kBusSideChain, false);
            break;
        default:
            break;
        }
    }
    // The range follows the tags, and always includes 0.
    updateRange();
    // A minimum of 12 is lowered to 0 here, while a negative one is kept.
    if (min > 0) min = 0;
    // The base class runs last, when entries and range are complete.
    UMenuValue::beforePopup();
}

void PLUXBusFilteredValue::afterPopup() {
    if (UMenu* items = getMenu()) items->removeAllItems();
    UMenuValue::afterPopup();
}

void PLUXBusFilteredValue::notify(CmObject* sender, int32 message) {
    // Messages from other senders, and all messages once the target is gone, belong to the base
    // class.
    if (!target || sender != static_cast<CmObject*>(target)) {
        UMenuValue::notify(sender, message);
        return;
    }
    if (message == kDestroyed) {
        target->removeDependent(this);
        target = nullptr;
    } else if (message == kChanged) {
        // Sent on as this value's own change, because controls bound here observe this object and
        // not the target. Other target messages stop here.
        notifyChanged(kChanged);
    }
}

//------------------------------------------------------------------------------------------------
// Flat value

PLUXBusProxyValue::PLUXBusProxyValue() : UIntValue(0, 1) {}

// The menu serves only to list the choices and is released again. Busses added later do not appear
// in busIds.
PLUXBusProxyValue::PLUXBusProxyValue(PLUXBusValue* newTarget) : UIntValue(0, 5), target(newTarget) {
    if (!target) return;
    auto* items = new UMenu;
    target->fillMenu(items, -1, true);
    const int32 leaves = items->countLeaves();
    // A negative count would turn into a huge size in the cast.
    busIds.reserve(static_cast<size_t>(std::max(leaves, 0)));
    for (int32 i = 0; i < leaves; ++i) {
        UMenuItem* leaf = items->getLeaf(i);
        // Separators take no index: leaves 12, separator, 15 give the ids 12 and 15 and a maximum
        // of 1. An index is therefore a position in busIds, not a leaf number.
        if (leaf && !leaf->isSeparator()) busIds.push_back(leaf->getTag());
    }
    items->release();
    // Keeps the range equal to the valid positions of busIds, which setValue and
    // plugSetValueEdited rely on when they index with value.
    max = busIds.empty() ? 0 : static_cast<int32>(busIds.size()) - 1;
    if (value > max) value = max;
    followTarget();
    target->addDependent(this);
}

PLUXBusProxyValue::PLUXBusProxyValue(const PLUXBusProxyValue& other)
    : UIntValue(other), target(other.target), busIds(other.busIds) {
    // Each copy registers itself, as its destructor removes its own registration.
    if (target) target->addDependent(this);
}

PLUXBusProxyValue::~PLUXBusProxyValue() {
    forgetTarget();
}

void PLUXBusProxyValue::forgetTarget() {
    if (target) target->removeDependent(this);
    target = nullptr;
}

void PLUXBusProxyValue::setValue(int32 index) {
    UIntValue::setValue(index);
    // Reads the stored value, not the argument, because the base setter has limited it: with three
    // ids, index 9 is stored as 2 and selects the third id.
    if (target && !busIds.empty()) target->setValue(busIds[static_cast<size_t>(value)]);
}

void PLUXBusProxyValue::plugSetValueEdited(int32 index) {
    if (!target || busIds.empty()) {
        UIntValue::plugSetValueEdited(index);
        return;
    }
    // The base setter only moves the index; the edit itself is reported once, by the target in the
    // next call.
    UIntValue::setValue(index);
    target->plugSetValueEdited(busIds[static_cast<size_t>(value)]);
}

void PLUXBusProxyValue::valueEdited() {
    if (target)
        target->valueEdited();
    else
        UIntValue::valueEdited();
}

void PLUXBusProxyValue::toString(String& out) {
    if (!target) return;
    // Tested before the drag state, so a disabled target shows this text during a drag too.
    if (target->getValue() == PLUXBusValue::kDisabled) {
        out = "[";
        out.append(FTranslatedString::get(kDisabledText));
        out.append("]");
        return;
    }
    // Outside a drag the target's own text is used, which is also right for a selection that
    // busIds does not list.
    if (!isEditing()) {
        target->toString(out);
        return;
    }
    PluxOpBus* bus =
        busIds.empty() ? nullptr : target->findBus(busIds[static_cast<size_t>(limitValue(value))]);
    // The list dates from construction, so an id in it may no longer lead to a bus.
    if (!bus) {
        out = PLUXBusValue::getNoBusText();
        return;
    }
    out = bus->getName();
    PluxProcessNode* parent = bus->getParent();
    // A bus "A" inside a node "B" reads "A - B"; a recorder as parent is left out of the text.
    if (parent && !parent->isTypeOf("PluxProcessRecorder", true)) {
        out.append(" - ");
        out.append(parent->getName());
    }
}

// With ids 0, 12 and 15 a selection of 15 gives index 2. An unlisted id leaves the index alone,
// and the lowest position wins for an id listed twice.
void PLUXBusProxyValue::followTarget() {
    if (!target) return;
    const int32 selection = target->getValue();
    if (selection == PLUXBusValue::kDisabled) return;
    for (size_t i = 0; i < busIds.size() && static_cast<int32>(i) <= max; ++i) {
        if (busIds[i] == selection) {
            // Calls the base setter directly, since this class's own setValue would write the id
            // back to the target while it is being followed.
            UIntValue::setValue(static_cast<int32>(i));
            return;
        }
    }
}

void PLUXBusProxyValue::notify(CmObject* sender, int32 message) {
    // Unlike the category value, messages from other senders are dropped and do not reach the base
    // class.
    if (!target || sender != static_cast<CmObject*>(target)) return;
    if (message == kDestroyed)
        forgetTarget();
    else if (message == kChanged)
        followTarget();
    else
        notifyChanged(kChanged);
}
