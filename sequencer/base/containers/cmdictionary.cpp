#include "sequencer/base/containers/cmdictionary.h"

#include "sequencer/base/containers/cmassociation.h"
#include "sequencer/base/containers/cmdictionaryrules.h"
#include "sequencer/base/objects/metaclass.h"

CMOBJECT_REGISTER(CmHashDictionary, CmHashTable, 0)
CMOBJECT_REGISTER(CmDictionary, CmDLinkedList, 0)

using HashRules = cmdictionary::DictionaryRules<CmHashDictionary, CmHashTable>;
using ListRules = cmdictionary::DictionaryRules<CmDictionary, CmDLinkedList>;

// CmHashDictionary

CmHashDictionary::~CmHashDictionary() {
    HashRules::removeAll(*this);
}

bool CmHashDictionary::add(CmObject* association) {
    return HashRules::addAssociation(*this, association);
}

bool CmHashDictionary::add(CmObject* key, CmObject* value) {
    return HashRules::add(*this, key, value);
}

bool CmHashDictionary::remove(CmObject* key) {
    return HashRules::remove(*this, key);
}

void CmHashDictionary::removeAll() {
    HashRules::removeAll(*this);
}

CmObject* CmHashDictionary::find(CmObject* key) const {
    CmAssociation* association = HashRules::lookup(*this, key);
    return association ? association->getKey() : nullptr;
}

bool CmHashDictionary::containsEqual(CmObject* key) const {
    return HashRules::lookup(*this, key) != nullptr;
}

int32 CmHashDictionary::countEqual(CmObject* key) const {
    if (!key) return 0;
    CmAssociation probe(key, nullptr);
    return CmHashTable::countEqual(&probe);
}

bool CmHashDictionary::replace(CmObject* key, CmObject* value) {
    return HashRules::replace(*this, key, value);
}

CmObject* CmHashDictionary::valueFor(CmObject* key) const {
    CmAssociation* association = HashRules::lookup(*this, key);
    return association ? association->getValue() : nullptr;
}

CmAssociation* CmHashDictionary::associationFor(CmObject* key) const {
    return HashRules::lookup(*this, key);
}

// CmDictionary

CmDictionary::~CmDictionary() {
    ListRules::removeAll(*this);
}

bool CmDictionary::add(CmObject* association) {
    return ListRules::addAssociation(*this, association);
}

bool CmDictionary::add(CmObject* key, CmObject* value) {
    return ListRules::add(*this, key, value);
}

bool CmDictionary::remove(CmObject* key) {
    return ListRules::remove(*this, key);
}

void CmDictionary::removeAll() {
    ListRules::removeAll(*this);
}

CmObject* CmDictionary::find(CmObject* key) const {
    CmAssociation* association = ListRules::lookup(*this, key);
    return association ? association->getKey() : nullptr;
}

bool CmDictionary::containsEqual(CmObject* key) const {
    return ListRules::lookup(*this, key) != nullptr;
}

int32 CmDictionary::countEqual(CmObject* key) const {
    if (!key) return 0;
    CmAssociation probe(key, nullptr);
    return CmDLinkedList::countEqual(&probe);
}

bool CmDictionary::replace(CmObject* key, CmObject* value) {
    return ListRules::replace(*this, key, value);
}

CmObject* CmDictionary::valueFor(CmObject* key) const {
    CmAssociation* association = ListRules::lookup(*this, key);
    return association ? association->getValue() : nullptr;
}

CmAssociation* CmDictionary::associationFor(CmObject* key) const {
    return ListRules::lookup(*this, key);
}

CmObject* CmDictionary::keyFor(CmObject* value) const {
    if (!value) return nullptr;
    for (CmDLink* node = head; node; node = node->next) {
        auto* association = static_cast<CmAssociation*>(node->object);
        if (association->getValue() && association->getValue()->isEqual(value)) return association->getKey();
    }
    return nullptr;
}
