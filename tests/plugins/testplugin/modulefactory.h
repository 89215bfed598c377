// The factory of a test plug-in module and the module's entry points, shared by the test modules'
// .cc files: a table of classes (class id, name, category, sub-categories) described by the
// factory's class queries and made by the module's maker. Each module includes this header from
// exactly one .cc file, since it defines the module's exported entry points "InitDll", "ExitDll",
// "GetPluginFactory" and "TestPluginLiveObjects"; the module defines `testmodule::moduleFactory`
// and `testmodule::moduleLiveObjects`.
#pragma once

#include "sequencer/plugins/sdk/ipluxinterfaces.h"
#include "sequencer/plugins/sdk/pluxobject.h"
#include "sequencer/plugins/sdk/pluxtext.h"

#include <atomic>
#include <cstring>

namespace testmodule {

struct ClassRecord {
    const TUID* cid;
    const char8* name;
    const char8* category;
    const char8* subCategories;
};

// What the factory tells of the module as a whole and of each class.
struct ModuleTexts {
    const char8* vendor;
    const char8* url;
    const char8* email;
    const char8* sdkVersion;
};

inline void copyNarrow(char8* out, size_t size, const char8* text) {
    std::strncpy(out, text, size - 1);
    out[size - 1] = 0;
}

class ModuleFactory final : public IPluginFactory3 {
public:
    // The object of a class id of the table (the caller's reference), null for another id.
    using Maker = Plux::FObject* (*)(const TUID& classId);

    ModuleFactory(const ClassRecord* classes, int32 classCount, const ModuleTexts& texts, Maker maker)
        : classes(classes), classCount(classCount), texts(texts), maker(maker) {}

    tresult queryInterface(const TUID& iid, void** obj) override {
        if (iid == FUnknown::iid || iid == IPluginFactory2::iid || iid == IPluginFactory3::iid) {
            addRef();
            *obj = static_cast<IPluginFactory3*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    // The factory is a static object: counting keeps the protocol, nothing is deleted.
    uint32 addRef() override { return ++refs; }
    uint32 release() override { return --refs; }

    tresult getFactoryInfo(FactoryInfo* info) override {
        if (!info) return kInvalidArgument;
        std::memset(info, 0, sizeof(*info));
        copyNarrow(info->vendor, sizeof(info->vendor), texts.vendor);
        copyNarrow(info->url, sizeof(info->url), texts.url);
        copyNarrow(info->email, sizeof(info->email), texts.email);
        info->flags = FactoryInfo::kUnicode;
        return kResultOk;
    }
    int32 countClasses() override { return classCount; }
    tresult getClassInfo(int32 index, ClassInfoBasic* info) override {
        if (index < 0 || index >= classCount || !info) return kInvalidArgument;
        std::memset(info, 0, sizeof(*info));
        std::memcpy(info->cid, classes[index].cid->bytes, 16);
        info->cardinality = ClassInfoBasic::kManyInstances;
        copyNarrow(info->category, sizeof(info->category), classes[index].category);
        copyNarrow(info->name, sizeof(info->name), classes[index].name);
        return kResultOk;
    }
    tresult getClassInfoExtended(int32 index, ClassInfoExtended* info) override {
        if (index < 0 || index >= classCount || !info) return kInvalidArgument;
        std::memset(info, 0, sizeof(*info));
        ClassInfoBasic basic{};
        getClassInfo(index, &basic);
        std::memcpy(info->cid, basic.cid, 16);
        info->cardinality = basic.cardinality;
        std::memcpy(info->category, basic.category, sizeof(info->category));
        std::memcpy(info->name, basic.name, sizeof(info->name));
        copyNarrow(info->subCategories, sizeof(info->subCategories), classes[index].subCategories);
        copyNarrow(info->vendor, sizeof(info->vendor), texts.vendor);
        copyNarrow(info->version, sizeof(info->version), "1.0.0");
        copyNarrow(info->sdkVersion, sizeof(info->sdkVersion), texts.sdkVersion);
        return kResultOk;
    }
    tresult getClassInfoWide(int32 index, ClassInfoWide* info) override {
        if (index < 0 || index >= classCount || !info) return kInvalidArgument;
        std::memset(info, 0, sizeof(*info));
        std::memcpy(info->cid, classes[index].cid->bytes, 16);
        info->cardinality = ClassInfoBasic::kManyInstances;
        copyNarrow(info->category, sizeof(info->category), classes[index].category);
        Plux::copyAscii(info->name, 64, classes[index].name);
        copyNarrow(info->subCategories, sizeof(info->subCategories), classes[index].subCategories);
        Plux::copyAscii(info->vendor, 64, texts.vendor);
        Plux::copyAscii(info->version, 64, "1.0.0");
        Plux::copyAscii(info->sdkVersion, 64, texts.sdkVersion);
        return kResultOk;
    }
    tresult createInstance(const char8* cid, const char8* iid, void** object) override {
        if (!object) return kInvalidArgument;
        *object = nullptr;
        if (!cid || !iid) return kInvalidArgument;
        TUID classId, interfaceId;
        std::memcpy(classId.bytes, cid, 16);
        std::memcpy(interfaceId.bytes, iid, 16);
        Plux::FObject* made = maker(classId);
        if (!made) return kInvalidArgument;
        tresult result = made->queryInterface(interfaceId, object);
        made->release();
        return result;
    }
    tresult setHostContext(FUnknown*) override { return kResultOk; }

private:
    const ClassRecord* classes;
    int32 classCount;
    ModuleTexts texts;
    Maker maker;
    std::atomic<uint32> refs{1};
};

// Defined by the module.
ModuleFactory& moduleFactory();
int moduleLiveObjects();

} // namespace testmodule

extern "C" {
__attribute__((visibility("default"))) bool InitDll() {
    return true;
}
__attribute__((visibility("default"))) bool ExitDll() {
    return true;
}
__attribute__((visibility("default"))) IPluginFactory* GetPluginFactory() {
    testmodule::ModuleFactory& factory = testmodule::moduleFactory();
    factory.addRef();
    return &factory;
}
__attribute__((visibility("default"))) int TestPluginLiveObjects() {
    return testmodule::moduleLiveObjects();
}
}
