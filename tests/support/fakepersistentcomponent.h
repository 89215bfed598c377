// `FakePersistentComponent`: a component known only by its class id, for tests of what keeps
// and makes components again. It answers its id and a state that is empty unless a subclass
// keeps one. Main thread of the test.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/objects/ipersistentcomponent.h"

class FakePersistentComponent : public FObject, public IPersistentComponent {
public:
    explicit FakePersistentComponent(const TUID& classId) : id(classId) {}

    tresult queryInterface(const TUID& iid, void** obj) override {
        if (iid == IPersistentComponent::iid) {
            addRef();
            *obj = static_cast<IPersistentComponent*>(this);
            return kResultOk;
        }
        return FObject::queryInterface(iid, obj);
    }
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }
    tresult getClassId(TUID& classId) override {
        classId = id;
        return kResultOk;
    }
    tresult getState(IAttributeStore*) override { return kResultOk; }
    tresult setState(IAttributeStore*) override { return kResultOk; }

private:
    TUID id;
};
