// `IMixerChannelPropertyProvider`: what every mixer channel asks by name once its own lookups
// found nothing: an object (the asking channel given as requester), a value, a condition. One
// provider for the whole program (the product's main window controller, installed with
// `PMixerChannel::setPropertyProvider`), or none. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

class UValue;

class IMixerChannelPropertyProvider {
public:
    virtual FUnknown* getChannelObject(const char8* name, FUnknown* requester) = 0;
    virtual UValue* getChannelValue(const char8* name) = 0;
    virtual bool hasChannelCondition(const char8* name) = 0;

protected:
    ~IMixerChannelPropertyProvider() = default;
};
