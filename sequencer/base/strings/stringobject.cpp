/*
 * Answers queries for the two text receiver interfaces, adding a reference for each, and leaves
 * other ids to `FObject`.
 */
#include "sequencer/base/strings/stringobject.h"

tresult StringObject::queryInterface(const TUID& iid, void** obj) {
    if (iid == IStringResult::iid) {
        addRef();
        *obj = static_cast<IStringResult*>(this);
        return kResultOk;
    }
    if (iid == IString::iid) {
        addRef();
        *obj = static_cast<IString*>(this);
        return kResultOk;
    }
    return FObject::queryInterface(iid, obj);
}
