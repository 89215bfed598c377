// `FViewComponent`: a view factory kept by the component registry, found by the class name of
// the target object and a view name. Owned by the registry; main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/strings/fstring.h"

using ViewCreateFunction = FObject* (*)(FObject* target, void* userData);

class FViewComponent : public CmObject {
public:
    FOBJECT_TYPE(FViewComponent, CmObject)

    CmObject* clone() const override;

    String className;
    String viewName;
    ViewCreateFunction createFunction = nullptr;
};
