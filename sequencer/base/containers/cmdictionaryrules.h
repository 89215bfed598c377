// The rules that every dictionary of associations shares (hash, list and B-tree dictionaries),
// written once over the base container's own operations. Internal to those three classes.
#pragma once

#include "sequencer/base/containers/cmassociation.h"
#include "sequencer/foundation/containers/cmcontainer.h"

#include <memory>

namespace cmdictionary {

inline bool isAssociation(const CmObject* object) {
    return object && object->isTypeOf("CmAssociation");
}

inline bool holdsContents(int16 mode) {
    return mode == CmContainer::kOwning || mode == CmContainer::kSharing;
}

// Modes 1 and 2: the dictionary releases key and value itself, except what the association holds
// a reference to (one read from a file or copied holds its own and releases it when it dies), so
// each is released once, also when several dictionaries share one association.
inline void releaseContents(CmAssociation* association) {
    CmObject* key = association->getKey();
    CmObject* value = association->getValue();
    if (key && !association->holdsKeyReference()) key->release();
    if (value && !association->holdsValueReference()) value->release();
}

// The operations both dictionaries share, over the base container's own operations.
template <class Dictionary, class Base> struct DictionaryRules {
    static CmAssociation* lookup(const Dictionary& d, CmObject* key) {
        if (!key) return nullptr;
        CmAssociation probe(key, nullptr);
        return static_cast<CmAssociation*>(d.Base::find(&probe));
    }

    static bool addAssociation(Dictionary& d, CmObject* object) {
        if (!isAssociation(object) || lookup(d, static_cast<CmAssociation*>(object)->getKey())) return false;
        return d.Base::add(object);
    }

    static bool add(Dictionary& d, CmObject* key, CmObject* value) {
        auto* association = new CmAssociation(key, value);
        if (!key || lookup(d, key) || !d.Base::add(association)) {
            association->release();
            return false;
        }
        // Mode 2 retained the new association; the dictionary keeps just that one reference.
        if (d.ownership == CmContainer::kSharing) association->release();
        return true;
    }

    static bool remove(Dictionary& d, CmObject* key) {
        CmAssociation* association = lookup(d, key);
        if (!association) return false;
        // Keep the association alive over its removal: its contents are released after it.
        association->addRef();
        bool removed = d.Base::remove(static_cast<CmObject*>(association));
        if (removed && holdsContents(d.ownership)) releaseContents(association);
        association->release();
        if (removed && !holdsContents(d.ownership)) {
            // An association read in mode 0 is held aside by the container; releasing it here
            // stands for that reference, which must not be released a second time later.
            d.forgetReadReference(association);
            association->release();
        }
        return removed;
    }

    static void removeAll(Dictionary& d) {
        int16 mode = d.ownership;
        if (holdsContents(mode)) {
            std::unique_ptr<CmIterator> it(d.newIterator());
            while (!it->isDone()) releaseContents(static_cast<CmAssociation*>(it->next()));
        }
        d.ownership = CmContainer::kOwning;
        d.Base::removeAll();
        d.ownership = mode;
    }

    static bool replace(Dictionary& d, CmObject* key, CmObject* value) {
        CmAssociation* association = lookup(d, key);
        if (!association) return false;
        // Modes 1 and 2 release the old value; one the association holds it releases itself as
        // it gives it up, in every mode.
        if (holdsContents(d.ownership) && association->getValue() && !association->holdsValueReference())
            association->getValue()->release();
        association->setValue(value);
        return true;
    }
};

} // namespace cmdictionary
