// Service components for the service manager's and service table's tests: a fake service whose
// name decides how it behaves ("Broken" fails to start, "Stubborn" refuses to stop while
// stubbornRefuses is set, any other runs) and which counts what it was asked, and a component
// description of the category "RLiveService" with its own web and mail addresses. Main thread.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/modules/fcomponentdescription.h"
#include "sequencer/foundation/modules/ipluginfactory.h"

struct FakeServiceCalls {
    int initialized = 0;
    int terminated = 0;
    FUnknown* context = nullptr;
};

class FakeService : public FObject, public IPluginBase {
public:
    explicit FakeService(const String& name) : name(name) {}
    tresult queryInterface(const TUID& iid, void** obj) override {
        if (iid == IPluginBase::iid) {
            addRef();
            *obj = static_cast<IPluginBase*>(this);
            return kResultOk;
        }
        return FObject::queryInterface(iid, obj);
    }
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }
    tresult initialize(FUnknown* context) override {
        calls.initialized++;
        calls.context = context;
        return name == u"Broken" ? kResultFalse : kResultOk;
    }
    tresult terminate() override {
        if (name == u"Stubborn" && stubbornRefuses) return kResultFalse;
        calls.terminated++;
        return kResultOk;
    }

    // What the fake services were asked since the last reset (tests reset it in their set-up).
    static inline FakeServiceCalls calls;
    // Whether "Stubborn" refuses to terminate; tests that change it set it back.
    static inline bool stubbornRefuses = true;

    static FUnknown* make(FObject*, FComponentDescription* description) {
        return static_cast<FObject*>(new FakeService(description->getName()));
    }
    // The class id of the n-th fake component.
    static FUID classId(uint32 n) { return FUID(0x7A7A7A7A, 0x11112222, 0x33334444, n); }

private:
    String name;
};

class LinkedDescription : public FComponentDescription {
public:
    LinkedDescription(const char16* name, const char16* url, const char16* email, const FUID& cid)
        : FComponentDescription("RLiveService", name, 1, &FakeService::make, &cid), url(url), email(email) {}
    String getURL() const override { return url; }
    String getEmail() const override { return email; }
    String url;
    String email;
};
