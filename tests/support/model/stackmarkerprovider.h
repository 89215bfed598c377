// `StackMarkerProvider`: the object part of a test's marker provider, which lives on the test's
// stack or in its fixture: it answers its interface id and counts references from 1 without ever
// freeing itself. Tests derive from it and answer the markers.
#pragma once

#include "sequencer/model/markers/imarkerprovider.h"

class StackMarkerProvider : public IMarkerProvider {
public:
    tresult queryInterface(const TUID& iid, void** obj) override {
        if (iid != IMarkerProvider::iid) return kNoInterface;
        addRef();
        *obj = static_cast<IMarkerProvider*>(this);
        return kResultOk;
    }
    uint32 addRef() override { return ++refs; }
    uint32 release() override { return --refs; }

    uint32 refs = 1;
};
