// The preset choice value of device nodes and its maker hook.
#include "sequencer/mixer/devices/ppresetchoicevalue.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/containers/cmcontainer.h"
#include "sequencer/mixer/devices/pdevicenode.h"

CMOBJECT_REGISTER(PPresetChoiceValue, UValue, 0)

namespace {

// Installed by the area that owns the banks; main thread only.
PPresetChoiceValue::Maker installedPresetChoiceMaker = nullptr;

} // namespace

PPresetChoiceValue::PPresetChoiceValue(PDeviceNode* node, PPresetBank* bank, int32 index)
    : node(node), bank(bank), index(index) {
    if (bank) {
        bank->addRef();
        bank->addDependent(this);
    }
}

PPresetChoiceValue::PPresetChoiceValue() = default;

PPresetChoiceValue::PPresetChoiceValue(const PPresetChoiceValue& other)
    : UValue(other), node(other.node), bank(other.bank), index(other.index) {
    if (bank) {
        bank->addRef();
        bank->addDependent(this);
    }
}

PPresetChoiceValue::~PPresetChoiceValue() {
    // Leaves the dependents before the reference goes, since that release may be the bank's last
    // and no call may follow it.
    if (bank) {
        bank->removeDependent(this);
        bank->release();
    }
}

// The index is flat, so the range counts the presets of the whole tree: 7 presets give 6. An empty
// tree gives 0, not -1, so the maximum does not fall below getMin.
int32 PPresetChoiceValue::getMax() const {
    const int32 count = bank ? bank->getTotalPresetCount() : 0;
    return count > 0 ? count - 1 : 0;
}

void PPresetChoiceValue::setValue(int32 value) {
    const int32 limited = limitValue(value);
    if (limited == index) return;
    index = limited;
    notifyChanged(kChanged);
}

void PPresetChoiceValue::toString(String& out) {
    out.assign(u"");
    int32 local = -1;
    if (PPresetBank* holder = locateCurrent(local)) out = holder->getPresetName(local);
}

// The index stays as it is; the dependents are still told, because the text they show comes from
// the renamed preset. A null text is passed on as an empty name.
void PPresetChoiceValue::plugSetText(const char16* text) {
    int32 local = -1;
    PPresetBank* holder = locateCurrent(local);
    if (!holder || !holder->canRenamePresets()) return;
    if (holder->renamePreset(text ? text : u"", local)) notifyChanged(kChanged);
}

void PPresetChoiceValue::notify(CmObject* sender, int32 message) {
    if (!bank || sender != static_cast<CmObject*>(bank)) {
        UValue::notify(sender, message);
        return;
    }
    if (message == kDestroyed) {
        // The bank goes: it holds no more dependents, and the reference went with it.
        bank = nullptr;
        return;
    }
    if (message != PPresetBank::kBankChanged) return;
    int32 first = 0;
    int32 delta = 0;
    // The hint has to be read during this message: notifyBankChanged clears it as soon as the
    // dependents have been told.
    bank->getChangeHint(first, delta);
    if (delta == 0) return;
    // With first 3 and delta -2, presets 3 and 4 are gone: an index of 4 asks the bank for its
    // current one, 5 becomes 3 and 2 stays. With first 3 and delta 1, an index of 3 becomes 4.
    if (delta < 0 && index >= first && index < first - delta)
        index = node ? bank->getCurrentIndex(node) : 0;
    else if (index >= first)
        index += delta;
    notifyChanged(kChanged);
}

void PPresetChoiceValue::attachBank(PPresetBank* newBank, int32 number) {
    if (!node) return;
    // The new reference is taken before the old one is released, so attaching the bank already
    // held cannot destroy it in between.
    if (newBank) newBank->addRef();
    if (bank) {
        bank->removeDependent(this);
        bank->release();
    }
    bank = newBank;
    if (bank) bank->addDependent(this);
    index = number;
    notifyChanged(kChanged);
}

PPreset* PPresetChoiceValue::getSelectedPreset() const {
    return bank ? bank->getPreset(index) : nullptr;
}

PPresetBank* PPresetChoiceValue::locateCurrent(int32& localIndex) const {
    localIndex = -1;
    if (!bank || bank->getTotalPresetCount() <= 0) return nullptr;
    return bank->locatePreset(index, localIndex);
}

PPresetChoiceValue* PPresetChoiceValue::cast(CmObject* object) {
    return object && object->isTypeOf("PPresetChoiceValue", true) ? static_cast<PPresetChoiceValue*>(object)
                                                                  : nullptr;
}

PPresetChoiceValue* PPresetChoiceValue::make(PDeviceNode* node, PPresetBank* bank, int32 index) {
    PPresetChoiceValue* value =
        installedPresetChoiceMaker ? installedPresetChoiceMaker(node, bank, index) : nullptr;
    // A maker may answer null; the plain value then takes its place, and either kind gets the node
    // as controller below.
    if (!value) value = new PPresetChoiceValue(node, bank, index);
    value->setController(node, 0, false);
    return value;
}

void PPresetChoiceValue::setMaker(Maker maker) {
    installedPresetChoiceMaker = maker;
}

//------------------------------------------------------------------------------------------------
// PPresetBank

PPresetBank::PPresetBank(const PPresetBank& other) : FNode(other), name(other.name) {}

PPresetBank* PPresetBank::cast(FNode* node) {
    return node && node->isTypeOf("PPresetBank", true) ? static_cast<PPresetBank*>(node) : nullptr;
}

bool PPresetBank::storeAttributes(FAttributes& attributes) {
    attributes.setString(kNameKey, name.text16());
    return FNode::storeAttributes(attributes);
}

bool PPresetBank::restoreAttributes(FAttributes& attributes) {
    // The node part comes first because the fallback below reads the node name that it restores.
    const bool restored = FNode::restoreAttributes(attributes);
    String stored;
    if (attributes.getString(kNameKey, stored))
        name = stored;
    else
        name.assign(FNode::getName());
    return restored;
}

bool PPresetBank::renameBank(const char16* text) {
    if (!isEditable()) return false;
    setName(text);
    return true;
}

void PPresetBank::setName(const char16* text) {
    name.assign(text ? text : u"");
    FNode::setName(name.text8());
}

String PPresetBank::getPresetNameOf(FAttributes* data) {
    const int32 index = indexOfPreset(data);
    return index >= 0 ? getPresetName(index) : String();
}

bool PPresetBank::recallPreset(int32 index, PDeviceNode* node) {
    // A bank of preset objects applies the one at index itself.
    if (node)
        if (PPreset* preset = getPreset(index)) preset->applyTo(node);
    // The choice value counts over the whole tree, so the bank's own index is converted: index 1
    // in a bank with flat offset 5 sets 6.
    if (index >= 0 && node)
        if (PPresetChoiceValue* value = node->getPresetChoiceValue()) value->setValue(getFlatIndex(index));
    return true;
}

bool PPresetBank::beforeRecall(int32 index, PDeviceNode* node, CmObject* data) {
    return node ? node->beforePresetRecall(index, data, this) : true;
}

bool PPresetBank::afterRecall(int32 index, PDeviceNode* node, CmObject* data) {
    return node ? node->afterPresetRecall(index, data, this) : true;
}

bool PPresetBank::removePresets(CmContainer* collection) {
    if (!collection || collection->isEmpty()) return false;
    bool all = true;
    for (int32 i = 0; i < collection->count(); ++i) {
        CmObject* member = collection->at(i);
        if (!member || !member->isTypeOf("FAttributes", true)) continue;
        // Looked up anew for each member, since a removal may shift the presets behind it. A
        // member that is not found leaves the answer as it is.
        const int32 index = indexOfPreset(static_cast<FAttributes*>(member));
        // The removal stands left of the && so that it still runs after an earlier one has failed.
        if (index >= 0) all = removePreset(index) && all;
    }
    return all;
}

PPresetBank* PPresetBank::getSubBank(int32 index) {
    return cast(childAt(index));
}

int32 PPresetBank::getTotalPresetCount() {
    int32 total = countPresets();
    for (int32 i = 0; i < countChildren(); ++i)
        if (PPresetBank* sub = cast(childAt(i))) total += sub->getTotalPresetCount();
    return total;
}

// Adds up what precedes this bank in the flat order: the parent's own presets, the totals of the
// earlier siblings, then the parent's own offset, up to the root. Under a root with 2 presets, a
// bank behind a sub-bank of 3 gets 5.
int32 PPresetBank::getFlatOffset() {
    PPresetBank* parentBank = cast(getParent());
    if (!parentBank) return 0;
    int32 offset = parentBank->countPresets();
    for (int32 i = 0; i < parentBank->countChildren(); ++i) {
        FNode* sibling = parentBank->childAt(i);
        if (sibling == this) break;
        if (PPresetBank* bank = cast(sibling)) offset += bank->getTotalPresetCount();
    }
    return offset + parentBank->getFlatOffset();
}

int32 PPresetBank::getFlatIndex(int32 index) {
    return index >= 0 && index < countPresets() ? index + getFlatOffset() : -1;
}

PPresetBank* PPresetBank::locatePreset(int32 flatIndex, int32& localIndex) {
    localIndex = -1;
    if (flatIndex < 0) return nullptr;
    PPresetBank* current = this;
    int32 start = countPresets();
    int32 rest = flatIndex;
    // Each round goes down one level, with start as the first flat index behind the presets passed
    // so far. With 2 own presets and sub-banks of 3 and 4, index 6 passes the first sub-bank (2 to
    // 4), falls in the second (5 to 8) and goes on there as 1.
    while (rest >= start) {
        PPresetBank* holder = nullptr;
        for (int32 i = 0; i < current->countChildren(); ++i) {
            PPresetBank* sub = cast(current->childAt(i));
            if (!sub) continue;
            const int32 total = sub->getTotalPresetCount();
            if (rest < start + total) {
                holder = sub;
                break;
            }
            start += total;
        }
        if (!holder) return nullptr;
        rest -= start;
        current = holder;
        start = holder->countPresets();
    }
    localIndex = rest;
    return current;
}

// Only the root's dependents are told, so a choice value must be attached to the root to follow
// changes in sub-banks. The hint is passed on as given and compared with flat indexes, so first
// has to be a flat index too.
void PPresetBank::notifyBankChanged(int32 first, int32 delta) {
    PPresetBank* root = this;
    while (PPresetBank* up = cast(root->getParent())) root = up;
    root->hintFirst = first;
    root->hintDelta = delta;
    root->notifyChanged(kBankChanged);
    root->hintFirst = 0;
    root->hintDelta = 0;
}
