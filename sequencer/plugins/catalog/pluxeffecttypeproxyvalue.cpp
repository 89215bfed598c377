/*
 * Maps a dense index to the sparse menu tags that the target value uses, and back. `rebuildTable`
 * collects the tags, `setValue` writes the tag behind an index to the target, and `update` turns
 * the target's changes into an index again. The proxy's own index is set through
 * `UIntValue::setValue`, since the override would write to the target.
 */
#include "sequencer/plugins/catalog/pluxeffecttypeproxyvalue.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/plugins/catalog/pluxeffecttypevalue.h"
#include "sequencer/ui/values/menus/umenu.h"

CMOBJECT_REGISTER(PluxEffectTypeProxyValue, UIntValue, 0)

namespace {

// The leaves of the menu that can be chosen; submenus are entered, never taken themselves (their
// tag is no class).
void collectTags(UMenu* menu, std::vector<int32>& tags) {
    for (int32 i = 0; i < menu->countItems(); i++) {
        UMenuItem* item = menu->getItem(i);
        if (UMenu* sub = item->getSubMenu()) {
            collectTags(sub, tags);
            continue;
        }
        // Separators and items with negative tags get no index.
        if (!item->isSeparator() && item->getTag() >= 0) tags.push_back(item->getTag());
    }
}

} // namespace

PluxEffectTypeProxyValue::PluxEffectTypeProxyValue(PluxEffectTypeValue* value)
    : UIntValue(0, 1), target(value) {
    if (!target) return;
    rebuildTable();
    // Needs the table and range made just before, as the index is looked up in the one and must
    // fit the other.
    UIntValue::setValue(indexOfTarget());
    target->addDependent(this);
}

PluxEffectTypeProxyValue::PluxEffectTypeProxyValue(const PluxEffectTypeProxyValue& other)
    : UIntValue(other), target(other.target), table(other.table) {
    if (target) target->addDependent(this);
}

PluxEffectTypeProxyValue::~PluxEffectTypeProxyValue() {
    if (target) target->removeDependent(this);
}

void PluxEffectTypeProxyValue::rebuildTable() {
    table.clear();
    if (!target) return;
    target->rebuildMenu();
    collectTags(target->getMenu(), table);
    // The menu is filled only to read its tags and is emptied again. Five tags give a maximum of
    // 4. The current index is not looked up again here.
    target->getMenu()->removeAllItems();
    setMax(table.empty() ? 0 : int32(table.size()) - 1);
}

int32 PluxEffectTypeProxyValue::indexOfTarget() const {
    // Target value 0 is index 0 without a search, and a value not in the table also gives 0.
    if (!target || target->getValue() == 0) return 0;
    for (size_t i = 0; i < table.size(); i++)
        if (table[i] == target->getValue()) return int32(i);
    return 0;
}

void PluxEffectTypeProxyValue::setValue(int32 value) {
    if (!target) {
        UIntValue::setValue(value);
        return;
    }
    int32 entry = value > 0 && size_t(value) < table.size() ? table[size_t(value)] : 0;
    // Keeps `update` from reacting to changes the target reports during these calls; the index is
    // set once, afterwards.
    following = true;
    // The target's range is widened first so that the entry lies within it.
    if (target->getMax() < entry) target->setMax(entry);
    target->setValue(entry);
    following = false;
    // Read back from the target: with table {0, 7, 3}, index 2 writes 3 and finds 2 again, while
    // index 9 writes 0 and ends at 0.
    UIntValue::setValue(indexOfTarget());
}

void PluxEffectTypeProxyValue::update(FUnknown* changed, int32 message) {
    if (target && changed == static_cast<FUnknown*>(static_cast<FObject*>(target))) {
        if (message == UValue::kDestroyed) {
            target->removeDependent(this);
            // From here on the proxy is a plain integer value that keeps its last index.
            target = nullptr;
            return;
        }
        if (!following) UIntValue::setValue(indexOfTarget());
        return;
    }
    UIntValue::update(changed, message);
}

void PluxEffectTypeProxyValue::toString(String& out) {
    if (!target) {
        UIntValue::toString(out);
        return;
    }
    int32 index = getValue();
    // Index 0 stands for entry 0 without consulting the table, as in `setValue`.
    int32 entry = index > 0 && size_t(index) < table.size() ? table[size_t(index)] : 0;
    target->textForValue(entry, out);
}
