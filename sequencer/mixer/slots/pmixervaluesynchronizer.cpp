#include "sequencer/mixer/slots/pmixervaluesynchronizer.h"

#include "sequencer/mixer/slots/pmixerchannel.h"
#include "sequencer/mixer/slots/pmixerdevice.h"
#include "sequencer/ui/values/uvalue.h"

#include <algorithm>

PMixerValueSynchronizer& PMixerValueSynchronizer::instance() {
    static PMixerValueSynchronizer synchronizer;
    return synchronizer;
}

bool PMixerValueSynchronizer::setLinkMode(int32 mode) {
    return instance().changeLinkMode(mode);
}

bool PMixerValueSynchronizer::changeLinkMode(int32 mode) {
    if (mode < kLinkSuspended || mode > kLinkSelected) return false;
    linkMode = mode;
    return true;
}

std::vector<PMixerChannel*> PMixerValueSynchronizer::collectLinkedChannels(PMixerChannel& channel) const {
    std::vector<PMixerChannel*> linked;
    if (linkMode != kLinkSelected || !channel.isSelected()) return linked;
    PMixerDevice* mixer = channel.getMixerDevice();
    if (!mixer) return linked;
    for (int32 n = 0; PMixerChannel* selected = mixer->getSelectedChannel(n); ++n) {
        if (selected != &channel && std::find(linked.begin(), linked.end(), selected) == linked.end())
            linked.push_back(selected);
    }
    return linked;
}

int32 PMixerValueSynchronizer::followEdit(PMixerChannel& channel, int32 tag) {
    if (busy) return 0;
    UValue* master = channel.getParameterValue(tag);
    if (!master) return 0;
    busy = true;
    int32 followed = 0;
    for (PMixerChannel* follower : collectLinkedChannels(channel)) {
        UValue* value = follower->getParameterValue(tag);
        if (!value || value == master || value->getValue() == master->getValue()) continue;
        value->setValue(master->getValue());
        ++followed;
    }
    busy = false;
    return followed;
}
