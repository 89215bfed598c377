#include "sequencer/base/containers/cmdictionary.h"

#include "sequencer/base/containers/cmassociation.h"
#include "sequencer/base/objects/metaclass.h"

CMOBJECT_REGISTER(CmHashDictionary, CmHashTable, 0)
CMOBJECT_REGISTER(CmDictionary, CmDLinkedList, 0)

CmObject* CmDictionary::keyFor(CmObject* value) const {
    if (!value) return nullptr;
    for (CmDLink* node = head; node; node = node->next) {
        auto* association = static_cast<CmAssociation*>(node->object);
        if (association->getValue() && association->getValue()->isEqual(value)) return association->getKey();
    }
    return nullptr;
}
