// `FPluginWrapper`: a wrapper function that the component registry applies to the objects
// created from plug-in modules, chosen by the component's category or by an interface the
// object answers. The registry keeps them for the whole run; main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/objects/fuid.h"
#include "sequencer/base/strings/fstring.h"

class CmDelegatingUnknown;
class FComponentDescription;

// Turns a created plug-in object (its holder) into a host object with one reference, or null.
using PluginWrapFunction = FUnknown* (*)(CmDelegatingUnknown* holder, FComponentDescription* description,
                                         FObject* argument);

class FPluginWrapper : public CmObject {
public:
    FOBJECT_TYPE(FPluginWrapper, CmObject)

    CmObject* clone() const override;

    // Empty for interface wrappers.
    String category;
    // Zero for category wrappers.
    FUID interfaceID;
    PluginWrapFunction wrapFunction = nullptr;
};
