#include "sequencer/foundation/modules/fplugincomponent.h"

#include "sequencer/base/objects/cmdelegatingunknown.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/foundation/modules/fmodule.h"
#include "sequencer/foundation/modules/fpluginwrapper.h"
#include "sequencer/foundation/modules/iapplicationservices.h"
#include "sequencer/foundation/modules/icomponentclasslistener.h"
#include "sequencer/foundation/settings/fdefaults.h"

#include <algorithm>
#include <cstring>
#include <new>

CMOBJECT_REGISTER(FPluginComponent, FComponentDescription, 0)

namespace {

// The keys of a module's entry in the component cache: the factory's fields, then each class's
// (under the class's own prefix, `classKey`).
constexpr const char8* kCacheVendorKey = "Vendor";
constexpr const char8* kCacheUrlKey = "Url";
constexpr const char8* kCacheEmailKey = "Email";
constexpr const char8* kCacheFlagsKey = "Flags";
constexpr const char8* kCacheNumClassesKey = "NumClasses";
constexpr const char8* kCacheCIDKey = "CID";
constexpr const char8* kCacheCardinalityKey = "Cardinality";
constexpr const char8* kCacheCategoryKey = "Category";
constexpr const char8* kCacheNameKey = "Name";
constexpr const char8* kCacheVersionKey = "Version";
constexpr const char8* kCacheSubCategoriesKey = "SubCategories";
constexpr const char8* kCacheSdkVersionKey = "SdkVersion";
constexpr const char8* kCacheClassFlagsKey = "ClassFlags";

// The text of a fixed-width field (narrow or wide), never reading beyond the field.
template <typename C> String fieldText(const C* field, int32 width) {
    int32 n = 0;
    while (n < width && field[n]) n++;
    return String(field, n, false);
}

// Widens byte by byte, as the older class records hold plain 8-bit names.
void widenField(char16* out, const char8* in, int32 inWidth, int32 outWidth) {
    int32 i = 0;
    for (; i < inWidth && i < outWidth && in[i]; i++) out[i] = static_cast<char16>(static_cast<uint8>(in[i]));
    if (i < outWidth) out[i] = 0;
    out[outWidth - 1] = 0;
}

void copyNarrow(char8* out, int32 width, const ConstString& text) {
    std::memset(out, 0, size_t(width));
    String narrow(text);
    narrow.toMultiByte();
    const char8* bytes = narrow.text8();
    std::strncpy(out, bytes ? bytes : "", size_t(width - 1));
}

void copyWide(char16* out, int32 width, const ConstString& text) {
    std::memset(out, 0, sizeof(char16) * size_t(width));
    text.copyTo16(out, 0, width - 1);
    out[width - 1] = 0;
}

String classKey(int32 index, const char8* word) {
    String key;
    key.printf("Class %02i - %s", index, word);
    return key;
}

// The text of a cache value as wide text; null when missing.
bool readComponentText(FDefaults* entry, const char8* key, String& out) {
    const char16* text = entry->getString(key);
    if (!text) return false;
    out = text;
    return true;
}

template <class T> T* queryFactory(IPluginFactory* factory, const TUID& iid) {
    void* answer = nullptr;
    if (!factory || factory->queryInterface(iid, &answer) != kResultOk) return nullptr;
    return static_cast<T*>(answer);
}

void translatedCategory(const char8* category, String& out) {
    out = category;
    out.toWideString();
    if (FTranslatedString::TranslateHook hook = FTranslatedString::getTranslateHook()) {
        const char16* translated = hook(out.text16());
        if (translated && translated[0]) out = translated;
    }
}

} // namespace

bool getClassInfoWide(IPluginFactory* factory, int32 index, ClassInfoWide& out) {
    std::memset(&out, 0, sizeof(out));
    if (!factory) return false;
    if (auto* factory3 = queryFactory<IPluginFactory3>(factory, IPluginFactory3::iid)) {
        tresult result = factory3->getClassInfoWide(index, &out);
        factory3->release();
        out.name[63] = out.vendor[63] = out.version[63] = out.sdkVersion[63] = 0;
        out.category[31] = out.subCategories[127] = 0;
        return result == kResultOk;
    }
    ClassInfoExtended extended;
    std::memset(&extended, 0, sizeof(extended));
    tresult result;
    if (auto* factory2 = queryFactory<IPluginFactory2>(factory, IPluginFactory2::iid)) {
        result = factory2->getClassInfoExtended(index, &extended);
        factory2->release();
    } else {
        result = factory->getClassInfo(index, reinterpret_cast<ClassInfoBasic*>(&extended));
    }
    if (result != kResultOk) return false;
    std::memcpy(out.cid, extended.cid, 16);
    out.cardinality = extended.cardinality;
    out.classFlags = extended.classFlags;
    std::memcpy(out.category, extended.category, sizeof(out.category));
    out.category[31] = 0;
    std::memcpy(out.subCategories, extended.subCategories, sizeof(out.subCategories));
    out.subCategories[127] = 0;
    widenField(out.name, extended.name, 64, 64);
    widenField(out.vendor, extended.vendor, 64, 64);
    widenField(out.version, extended.version, 64, 64);
    widenField(out.sdkVersion, extended.sdkVersion, 64, 64);
    return true;
}

// ---------------------------------------------------------------------------------------------

FPluginComponent::FPluginComponent(FModule* module, const ClassInfoWide& info, FNPath* ownPath)
    : module(module), ownPath(ownPath) {
    cardinality = info.cardinality == kOneInstance ? kOneInstance : kManyInstances;
    name = fieldText(info.name, 64);
    category = fieldText(info.category, 32);
    classID = FUID(info.cid);
    classFlags = static_cast<int32>(info.classFlags);
    subCategories = fieldText(info.subCategories, 128);
    vendor = fieldText(info.vendor, 64);
    version = fieldText(info.version, 64);
    sdkVersion = fieldText(info.sdkVersion, 64);
    if (module) {
        const FactoryInfo& factoryInfo = module->getFactoryInfo();
        if (vendor.isEmpty()) vendor = fieldText(factoryInfo.vendor, 64);
        if (!vendor.isEmpty()) {
            url = fieldText(factoryInfo.url, 256);
            email = fieldText(factoryInfo.email, 128);
        }
    }
}

FPluginComponent::FPluginComponent(const FPluginComponent& other)
    : FComponentDescription(other), vendor(other.vendor), url(other.url), email(other.email),
      module(other.module), holdsModule(other.module != nullptr) {
    if (module) module->addRef();
    if (other.ownPath) ownPath = static_cast<FNPath*>(other.ownPath->clone());
}

CmObject* FPluginComponent::clone() const {
    return new (std::nothrow) FPluginComponent(*this);
}

FPluginComponent::~FPluginComponent() {
    if (ownPath) ownPath->release();
    if (holdsModule) module->release();
}

String FPluginComponent::getModuleName() const {
    const FPath* path = module ? module->getPath() : nullptr;
    return path ? path->getName() : String();
}

const FPath* FPluginComponent::getModulePath() const {
    if (ownPath) return ownPath;
    return module ? module->getPath() : nullptr;
}

FUnknown* FPluginComponent::createRaw() {
    IPluginFactory* factory = module ? module->getFactory(true) : nullptr;
    if (!factory) return nullptr;
    void* object = nullptr;
    if (factory->createInstance(reinterpret_cast<const char8*>(classID.getTUID().bytes),
                                reinterpret_cast<const char8*>(FUnknown::iid.bytes), &object) != kResultOk)
        return nullptr;
    return static_cast<FUnknown*>(object);
}

FUnknown* FPluginComponent::createInstance(FObject* target) {
    FUnknown* object = createRaw();
    if (!object) return nullptr;
    auto* holder = new CmDelegatingUnknown(object, module);
    object->release();

    bool applied = false;
    for (FPluginWrapper* wrapper : FComponentRegistry::getWrappers()) {
        if (!wrapper->wrapFunction) continue;
        bool applies = !wrapper->category.isEmpty() && wrapper->category == category;
        if (!applies && wrapper->interfaceID.isValid()) {
            void* answer = nullptr;
            if (holder->queryInterface(wrapper->interfaceID.getTUID(), &answer) == kResultOk && answer) {
                static_cast<FUnknown*>(answer)->release();
                applies = true;
            }
        }
        if (!applies) continue;
        applied = true;
        if (FUnknown* wrapped = wrapper->wrapFunction(holder, this, target)) {
            active = true;
            holder->release();
            return wrapped;
        }
    }
    if (applied) {
        holder->release();
        return nullptr;
    }
    active = true;
    return static_cast<FObject*>(holder);
}

FUnknown* FPluginComponent::createInstanceEx(bool wrap) {
    FUnknown* object = createRaw();
    if (!object) return nullptr;
    if (wrap) {
        auto* holder = new CmDelegatingUnknown(object, module);
        object->release();
        return static_cast<FObject*>(holder);
    }
    module->addUser();
    void* identity = nullptr;
    if (object->queryInterface(FUnknown::iid, &identity) == kResultOk && identity) {
        static_cast<FUnknown*>(identity)->release();
        instances.push_back(static_cast<FUnknown*>(identity));
    } else {
        instances.push_back(object);
    }
    return object;
}

bool FPluginComponent::forgetInstance(FUnknown* identity) {
    auto it = std::find(instances.begin(), instances.end(), identity);
    if (it == instances.end()) return false;
    instances.erase(it);
    return true;
}

// ---------------------------------------------------------------------------------------------
// The registry's handling of module classes.

void FComponentRegistry::releaseInstance(FUnknown* object) {
    if (!object) return;
    FUnknown* identity = object;
    void* answer = nullptr;
    if (object->queryInterface(FUnknown::iid, &answer) == kResultOk && answer) {
        identity = static_cast<FUnknown*>(answer);
        identity->release();
    }
    FModule* owner = nullptr;
    for (FComponentDescription* description : components) {
        if (!description->isTypeOf("FPluginComponent", true)) continue;
        auto* component = static_cast<FPluginComponent*>(description);
        if (component->forgetInstance(identity)) {
            owner = component->getModule();
            break;
        }
    }
    // The object goes first: the module may unload when its last user leaves.
    object->release();
    if (owner) owner->removeUser();
}

bool FComponentRegistry::checkAcceptedCategories(IPluginFactory* factory) const {
    if (!factory) return false;
    int32 count = factory->countClasses();
    for (int32 i = 0; i < count; i++) {
        ClassInfoBasic info;
        std::memset(&info, 0, sizeof(info));
        if (factory->getClassInfo(i, &info) != kResultOk) return false;
        String category = fieldText(info.category, 32);
        bool accepted = false;
        for (const String& entry : acceptedCategories)
            if (entry == category) accepted = true;
        if (!accepted) return false;
    }
    return true;
}

bool FComponentRegistry::registerModule(FDefaults* entry, FModuleBase* base) {
    if (!base || !base->isTypeOf("FModule", true)) return false;
    auto* module = static_cast<FModule*>(base);
    if (hasFailed(module->getPath())) return false;

    String moduleName;
    if (module->getPath())
        moduleName = module->getPath()->getName();
    else
        module->getName(moduleName);
    showStartupMessage(moduleName);

    bool result = false;
    IPluginFactory* factory = module->getFactory(true);
    int32 count = factory ? factory->countClasses() : 0;
    if (factory && count > 0) {
        FactoryInfo info;
        std::memset(&info, 0, sizeof(info));
        factory->getFactoryInfo(&info);
        info.vendor[63] = info.url[255] = info.email[127] = 0;
        module->setFactoryInfo(info);
        bool discardable = (info.flags & FactoryInfo::kClassesDiscardable) != 0;
        if (entry) {
            entry->setString(kCacheVendorKey, info.vendor);
            entry->setString(kCacheUrlKey, info.url);
            entry->setString(kCacheEmailKey, info.email);
            entry->setInt(kCacheFlagsKey, info.flags);
            entry->setInt(kCacheNumClassesKey, discardable ? -1 : count);
        }
        if (!(info.flags & FactoryInfo::kUnicode) && !checkAcceptedCategories(factory)) {
            module->removeUser();
            return false;
        }
        String subFolder;
        relativeSubFolder(module->getPath(), subFolder);
        for (int32 i = 0; i < count; i++) {
            ClassInfoWide classInfo;
            if (!getClassInfoWide(factory, i, classInfo)) continue;
            if (findComponent(FUID(classInfo.cid))) continue;
            if (entry && !discardable) {
                char8 cidText[33];
                FUID(classInfo.cid).toString(cidText);
                String wideCid(cidText);
                wideCid.toWideString();
                entry->setString(classKey(i, kCacheCIDKey).text8(), wideCid.text16());
                entry->setInt(classKey(i, kCacheCardinalityKey).text8(), classInfo.cardinality);
                entry->setString(classKey(i, kCacheCategoryKey).text8(),
                                 fieldText(classInfo.category, 32).text8());
                entry->setString(classKey(i, kCacheNameKey).text8(), fieldText(classInfo.name, 64).text16());
                entry->setInt(classKey(i, kCacheClassFlagsKey).text8(),
                              static_cast<int32>(classInfo.classFlags));
                entry->setString(classKey(i, kCacheSubCategoriesKey).text8(),
                                 fieldText(classInfo.subCategories, 128).text8());
                entry->setString(classKey(i, kCacheVendorKey).text8(),
                                 fieldText(classInfo.vendor, 64).text16());
                entry->setString(classKey(i, kCacheVersionKey).text8(),
                                 fieldText(classInfo.version, 64).text16());
                entry->setString(classKey(i, kCacheSdkVersionKey).text8(),
                                 fieldText(classInfo.sdkVersion, 64).text16());
            }
            auto* component = new FPluginComponent(module, classInfo);
            component->subFolder = subFolder;
            addComponent(component);
            String message;
            translatedCategory(component->getCategory().text8(), message);
            message.append(u" -> ");
            message.append(component->getName().text16());
            showStartupMessage(message);
            for (IComponentClassListener* listener : getClassListeners())
                listener->classRegistered(module, classInfo, i, entry);
            result = true;
        }
    }
    String reason;
    if (!result) {
        if (!factory)
            reason = module->getLoadError().isEmpty() ? String("the module offers no factory")
                                                      : module->getLoadError();
        else if (count <= 0)
            reason = "the module offers no classes";
        else
            reason = "every class of the module is registered already";
    }
    module->removeUser();
    if (!result) addFailedModule(module->getPath(), reason);
    return result;
}

bool FComponentRegistry::restoreModule(FDefaults* entry, FModuleBase* base) {
    if (!entry || !base || !base->isTypeOf("FModule", true)) return false;
    auto* module = static_cast<FModule*>(base);

    FactoryInfo info;
    std::memset(&info, 0, sizeof(info));
    String text;
    if (readComponentText(entry, kCacheVendorKey, text)) copyNarrow(info.vendor, sizeof(info.vendor), text);
    if (readComponentText(entry, kCacheUrlKey, text)) copyNarrow(info.url, sizeof(info.url), text);
    if (readComponentText(entry, kCacheEmailKey, text)) copyNarrow(info.email, sizeof(info.email), text);
    int32 flags = 0;
    entry->getInt(kCacheFlagsKey, flags);
    info.flags = flags;
    module->setFactoryInfo(info);
    if (flags & FactoryInfo::kClassesDiscardable) return false;
    if (!(flags & FactoryInfo::kUnicode)) {
        bool accepted = checkAcceptedCategories(module->getFactory(true));
        module->removeUser();
        if (!accepted) return false;
    }

    String moduleName;
    module->getName(moduleName);
    showStartupMessage(moduleName);

    int32 count = 0;
    if (!entry->getInt(kCacheNumClassesKey, count) || count <= 0) return false;

    std::vector<ClassInfoWide> classes;
    for (int32 i = 0; i < count; i++) {
        ClassInfoWide classInfo;
        std::memset(&classInfo, 0, sizeof(classInfo));
        String value;
        FUID cid;
        if (!readComponentText(entry, classKey(i, kCacheCIDKey).text8(), value)) return false;
        value.toMultiByte();
        if (!cid.fromString(value.text8())) return false;
        std::memcpy(classInfo.cid, cid.getTUID().bytes, 16);
        int32 number = 0;
        if (!entry->getInt(classKey(i, kCacheCardinalityKey).text8(), number)) return false;
        classInfo.cardinality = number;
        if (!readComponentText(entry, classKey(i, kCacheCategoryKey).text8(), value)) return false;
        copyNarrow(classInfo.category, sizeof(classInfo.category), value);
        if (!readComponentText(entry, classKey(i, kCacheNameKey).text8(), value)) return false;
        for (const String& always : alwaysLoadClasses)
            if (always == value) return false;
        copyWide(classInfo.name, 64, value);
        if (entry->getInt(classKey(i, kCacheClassFlagsKey).text8(), number))
            classInfo.classFlags = static_cast<uint32>(number);
        if (readComponentText(entry, classKey(i, kCacheSubCategoriesKey).text8(), value))
            copyNarrow(classInfo.subCategories, sizeof(classInfo.subCategories), value);
        if (readComponentText(entry, classKey(i, kCacheVendorKey).text8(), value))
            copyWide(classInfo.vendor, 64, value);
        if (readComponentText(entry, classKey(i, kCacheVersionKey).text8(), value))
            copyWide(classInfo.version, 64, value);
        if (readComponentText(entry, classKey(i, kCacheSdkVersionKey).text8(), value))
            copyWide(classInfo.sdkVersion, 64, value);
        classes.push_back(classInfo);
    }

    String subFolder;
    relativeSubFolder(module->getPath(), subFolder);
    for (size_t i = 0; i < classes.size(); i++) {
        if (findComponent(FUID(classes[i].cid))) continue;
        auto* component = new FPluginComponent(module, classes[i]);
        component->subFolder = subFolder;
        addComponent(component);
        for (IComponentClassListener* listener : getClassListeners())
            listener->classRestored(module, classes[i], static_cast<int32>(i), entry);
    }
    return true;
}

tresult FComponentRegistry::registerFactory(IPluginFactory* factory, FUnknown* locationInfo) {
    if (!factory) return kInvalidArgument;
    FModule* module = nullptr;
    for (FModuleBase* candidate : modules) {
        if (candidate->isTypeOf("FModule", true) &&
            static_cast<FModule*>(candidate)->getFactory(false) == factory) {
            module = static_cast<FModule*>(candidate);
            break;
        }
    }
    if (!module) return kInvalidArgument;
    IComponentLocationInfo* location = nullptr;
    if (locationInfo) {
        void* answer = nullptr;
        if (locationInfo->queryInterface(IComponentLocationInfo::iid, &answer) == kResultOk)
            location = static_cast<IComponentLocationInfo*>(answer);
    }
    int32 count = factory->countClasses();
    for (int32 i = 0; i < count; i++) {
        ClassInfoWide classInfo;
        if (!getClassInfoWide(factory, i, classInfo)) continue;
        if (findComponent(FUID(classInfo.cid))) continue;
        FNPath* ownPath = nullptr;
        String subFolder;
        if (location) {
            char16 text[1024] = {};
            if (location->getLocation(&classInfo, text, 1024) == kResultOk && text[0]) {
                text[1023] = 0;
                ownPath = new FNPath(text, FPath::kFile);
            }
            std::memset(text, 0, sizeof(text));
            if (location->getSubFolder(&classInfo, text, 1024) == kResultOk) {
                text[1023] = 0;
                subFolder = text;
            }
        }
        auto* component = new FPluginComponent(module, classInfo, ownPath);
        component->subFolder = subFolder;
        addComponent(component);
    }
    if (location) location->release();
    return kResultOk;
}
