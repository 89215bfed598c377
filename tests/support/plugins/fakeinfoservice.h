// The plug-in information service outside the program, as a service of a test run: it knows one
// class (FakeInfoService::known) and no shared folder. Register createFakeInfoService under
// IPluginInfoService::classId and start it through the service manager. Header-only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/plugins/catalog/pluxpluginfomanager.h"

#include <cstring>

class FComponentDescription;

namespace plugininfoservice {

class FakeInfoService : public FObject, public IPluginBase, public IPluginInfoService {
public:
    // The two plug-in interfaces are answered here and any other id goes to FObject. A void
    // pointer carries no type, so each branch must cast to the exact base asked for; a plain this
    // could point at the wrong subobject. Each successful branch takes a reference that the caller
    // has to release.
    tresult queryInterface(const TUID& iid, void** obj) override {
        if (iid == IPluginBase::iid) {
            addRef();
            *obj = static_cast<IPluginBase*>(this);
            return kResultOk;
        }
        if (iid == IPluginInfoService::iid) {
            addRef();
            *obj = static_cast<IPluginInfoService*>(this);
            return kResultOk;
        }
        return FObject::queryInterface(iid, obj);
    }
    // One override serves all the bases, so references taken through either interface land in
    // FObject's single count.
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }
    tresult initialize(FUnknown*) override { return kResultOk; }
    tresult terminate() override { return kResultOk; }
    FUnknown* getPathList() override { return nullptr; }
    tresult resetPaths() override { return kResultFalse; }
    tresult reserved1() override { return kNotImplemented; }
    tresult reserved2() override { return kNotImplemented; }
    tresult getInfo(const uint8* classId, Info* info) override {
        // All 16 bytes must match, in the byte order of TUID; for another class the call returns
        // kResultFalse and leaves info as the caller had it.
        if (std::memcmp(classId, known.getTUID().bytes, 16) != 0) return kResultFalse;
        info->latency = 256;
        info->processes64Bit = 1;
        info->inputBusCount = 2;
        info->outputBusCount = 1;
        info->inputArrangement = 3;
        info->outputArrangement = 3;
        return kResultOk;
    }
    tresult pluginsRescanned() override { return kResultOk; }
    tresult getSharedPath(char16*) override { return kResultFalse; }
    tresult setSharedPath(const char16*) override { return kResultFalse; }

    static inline const FUID known{0x7E570340, 1, 2, 3};
};

inline FUnknown* createFakeInfoService(FObject*, FComponentDescription*) {
    // Several bases lead to FUnknown, so the cast picks the FObject path; without it the
    // conversion would be ambiguous.
    return static_cast<FObject*>(new FakeInfoService);
}

} // namespace plugininfoservice
