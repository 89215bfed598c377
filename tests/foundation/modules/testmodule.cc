// A small plug-in module for the module tests: two service classes of the category "Service",
// "TestService" and "StubbornService" (whose terminate refuses while the test asks it to),
// behind a factory with wide class information. It links nothing of the program and counts its
// entry calls and created objects so that the tests can see what the host called.
#include "sequencer/foundation/modules/ipluginfactory.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

std::atomic<int> initCalls{0};
std::atomic<int> exitCalls{0};
std::atomic<int> liveObjects{0};
std::atomic<int> createCalls{0};
std::atomic<bool> refuseTerminate{false};
FUnknown* receivedContext = nullptr;

constexpr TUID serviceCid = makeTUID(0x5E1F0C2A, 0x7B3D4E11, 0x8A9B0C1D, 0x2E3F4051);
constexpr TUID stubbornCid = makeTUID(0x5E1F0C2B, 0x7B3D4E11, 0x8A9B0C1D, 0x2E3F4052);

struct ClassRecord {
    const TUID* cid;
    const char* name;
};
constexpr ClassRecord classes[] = {{&serviceCid, "TestService"}, {&stubbornCid, "StubbornService"}};
constexpr int classCount = 2;

bool sameId(const TUID& a, const TUID& b) {
    return std::memcmp(a.bytes, b.bytes, 16) == 0;
}

class TestService : public IPluginBase {
public:
    explicit TestService(bool stubborn = false) : stubborn(stubborn) { liveObjects++; }
    virtual ~TestService() { liveObjects--; }
    tresult queryInterface(const TUID& iid, void** obj) override {
        if (sameId(iid, FUnknown::iid) || sameId(iid, IPluginBase::iid)) {
            addRef();
            *obj = static_cast<IPluginBase*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return ++refs; }
    uint32 release() override {
        uint32 left = --refs;
        if (left == 0) delete this;
        return left;
    }
    tresult initialize(FUnknown* context) override {
        initialized = context != nullptr;
        return initialized ? kResultOk : kResultFalse;
    }
    tresult terminate() override {
        if (stubborn && refuseTerminate) return kResultFalse;
        initialized = false;
        return kResultOk;
    }

private:
    std::atomic<uint32> refs{1};
    bool initialized = false;
    bool stubborn;
};

void copyWide(char16* out, const char* text, int size) {
    int i = 0;
    for (; text[i] && i < size - 1; i++) out[i] = static_cast<char16>(text[i]);
    out[i] = 0;
}

class Factory : public IPluginFactory3 {
public:
    tresult queryInterface(const TUID& iid, void** obj) override {
        if (sameId(iid, FUnknown::iid) || sameId(iid, IPluginFactory2::iid) ||
            sameId(iid, IPluginFactory3::iid)) {
            addRef();
            *obj = static_cast<IPluginFactory3*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return ++refs; }
    uint32 release() override { return --refs; }
    tresult getFactoryInfo(FactoryInfo* info) override {
        std::memset(info, 0, sizeof(*info));
        std::strcpy(info->vendor, "Test Vendor");
        std::strcpy(info->url, "http://www.example.com");
        std::strcpy(info->email, "mailto:test@example.com");
        info->flags = FactoryInfo::kUnicode;
        return kResultOk;
    }
    int32 countClasses() override { return classCount; }
    tresult getClassInfo(int32 index, ClassInfoBasic* info) override {
        if (index < 0 || index >= classCount) return kInvalidArgument;
        std::memset(info, 0, sizeof(*info));
        std::memcpy(info->cid, classes[index].cid->bytes, 16);
        info->cardinality = ClassInfoBasic::kManyInstances;
        std::strcpy(info->category, "Service");
        std::strcpy(info->name, classes[index].name);
        return kResultOk;
    }
    tresult getClassInfoExtended(int32 index, ClassInfoExtended* info) override {
        if (index < 0 || index >= classCount) return kInvalidArgument;
        std::memset(info, 0, sizeof(*info));
        ClassInfoBasic basic;
        getClassInfo(index, &basic);
        std::memcpy(info, &basic, sizeof(basic));
        std::strcpy(info->version, "1.0");
        return kResultOk;
    }
    tresult getClassInfoWide(int32 index, ClassInfoWide* info) override {
        if (index < 0 || index >= classCount) return kInvalidArgument;
        std::memset(info, 0, sizeof(*info));
        std::memcpy(info->cid, classes[index].cid->bytes, 16);
        info->cardinality = ClassInfoBasic::kManyInstances;
        std::strcpy(info->category, "Service");
        copyWide(info->name, classes[index].name, 64);
        copyWide(info->version, "1.0", 64);
        return kResultOk;
    }
    tresult createInstance(const char8* cid, const char8* iid, void** object) override {
        *object = nullptr;
        bool stubborn = std::memcmp(cid, stubbornCid.bytes, 16) == 0;
        if (!stubborn && std::memcmp(cid, serviceCid.bytes, 16) != 0) return kInvalidArgument;
        createCalls++;
        TestService* service = new TestService(stubborn);
        TUID wanted;
        std::memcpy(wanted.bytes, iid, 16);
        tresult result = service->queryInterface(wanted, object);
        service->release();
        return result;
    }
    tresult setHostContext(FUnknown* context) override {
        receivedContext = context;
        return kResultOk;
    }

private:
    std::atomic<uint32> refs{1};
};

Factory factory;

} // namespace

extern "C" {
__attribute__((visibility("default"))) bool InitDll() {
    initCalls++;
    return std::getenv("SEQ_TEST_MODULE_REFUSE_INIT") == nullptr;
}
__attribute__((visibility("default"))) bool ExitDll() {
    exitCalls++;
    return true;
}
__attribute__((visibility("default"))) IPluginFactory* GetPluginFactory() {
    factory.addRef();
    return &factory;
}
__attribute__((visibility("default"))) int TestModuleInitCalls() {
    return initCalls;
}
__attribute__((visibility("default"))) int TestModuleExitCalls() {
    return exitCalls;
}
__attribute__((visibility("default"))) int TestModuleLiveObjects() {
    return liveObjects;
}
__attribute__((visibility("default"))) void* TestModuleContext() {
    return receivedContext;
}
__attribute__((visibility("default"))) int TestModuleCreateCalls() {
    return createCalls;
}
__attribute__((visibility("default"))) void TestModuleRefuseTerminate(bool refuse) {
    refuseTerminate = refuse;
}
}
