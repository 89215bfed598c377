/*
 * Switches a set of values to one enabled state and later undoes it, using one bit per list
 * position to mark the values it really changed.
 */
#include "sequencer/ui/values/controllers/uvalueenablegroup.h"

#include "sequencer/ui/values/controllers/uvaluecontainer.h"
#include "sequencer/ui/values/uvalue.h"

void UValueEnableGroup::add(UValue* value) {
    if (!value) return;
    values.push_back(value);
    changed.setSize(uint32(values.size()));
}

void UValueEnableGroup::addAll(UValueContainer& container) {
    const int32 n = container.countValues();
    for (int32 i = 0; i < n; ++i)
        if (UValue* value = container.getValueAt(i)) values.push_back(value);
    changed.setSize(uint32(values.size()));
}

void UValueEnableGroup::apply(bool enabled) {
    changed.clearAll();
    for (size_t i = 0; i < values.size(); ++i) {
        IValuePlug* plug = values[i]->getPlug();
        // A value already in the wanted state gets no bit, so every marked value had the opposite
        // state: restore can rebuild it as !appliedState. A second apply clears the earlier marks.
        if (plug->isEnabled() == enabled) continue;
        plug->setEnabled(enabled);
        changed.setBit(uint32(i));
    }
    appliedState = enabled;
}

void UValueEnableGroup::restore() {
    for (size_t i = 0; i < values.size(); ++i)
        if (changed.getBit(uint32(i))) values[i]->getPlug()->setEnabled(!appliedState);
    changed.clearAll();
}
