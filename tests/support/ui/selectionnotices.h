// `SelectionNotices`: a dependent of a selection that counts its change notices
// (`GSelection::kChanged`); the test adds and removes it.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/ui/tools/gselection.h"

struct SelectionNotices : public IDependent {
    tresult queryInterface(const TUID&, void**) override { return kNoInterface; }
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    void update(FUnknown*, int32 message) override {
        if (message == GSelection::kChanged) ++changes;
    }
    int32 changes = 0;
};
