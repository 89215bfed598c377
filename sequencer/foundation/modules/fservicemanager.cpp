#include "sequencer/foundation/modules/fservicemanager.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/modules/fcomponentdescription.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/foundation/modules/fhostcontext.h"
#include "sequencer/foundation/modules/iapplicationservices.h"
#include "sequencer/foundation/modules/ipluginfactory.h"

#include <new>

CMOBJECT_REGISTER(FServiceCategory, CmObject, 0)
CMOBJECT_REGISTER(FServiceManager, CmObject, 0)

namespace {

FServiceManager* theServiceManager = nullptr;

} // namespace

FRunningService::FRunningService(IPluginBase* plugin, FUnknown* instance, const FUID& classID)
    : plugin(plugin), instance(instance), classID(classID) {
    if (plugin) plugin->addRef();
    if (instance) instance->addRef();
}

FRunningService::~FRunningService() {
    if (plugin) {
        plugin->terminate();
        plugin->release();
    }
    if (instance) instance->release();
}

// ---------------------------------------------------------------------------------------------

FServiceManager* FServiceManager::create(bool withDefaultCategory) {
    if (theServiceManager) return theServiceManager;
    theServiceManager = new FServiceManager(nullptr);
    if (withDefaultCategory) theServiceManager->addCategory("Service", nullptr);
    return theServiceManager;
}

FServiceManager* FServiceManager::instance() {
    return theServiceManager;
}

FServiceManager::FServiceManager(FComponentRegistry* registry) : registry(registry) {}

FServiceManager::FServiceManager(const FServiceManager& other) : CmObject(other), registry(other.registry) {
    categories.reserve(other.categories.size());
    for (FServiceCategory* category : other.categories)
        if (auto* copy = static_cast<FServiceCategory*>(category->clone())) categories.push_back(copy);
}

CmObject* FServiceManager::clone() const {
    return new (std::nothrow) FServiceManager(*this);
}

CmObject* FServiceCategory::clone() const {
    return new (std::nothrow) FServiceCategory(*this);
}

FServiceManager::~FServiceManager() {
    stopAll();
    for (FServiceCategory* category : categories) category->release();
}

FComponentRegistry& FServiceManager::getRegistry() const {
    return registry ? *registry : FComponentRegistry::instance();
}

void FServiceManager::addCategory(const char8* name, FUnknown* context) {
    if (!name) return;
    for (FServiceCategory* category : categories) {
        if (category->name == name) {
            if (context) category->context = context;
            return;
        }
    }
    auto* category = new FServiceCategory;
    category->name = name;
    category->context = context ? context : &FHostContext::instance();
    categories.push_back(category);
}

FServiceCategory* FServiceManager::getCategory(int32 index) const {
    if (index < 0 || index >= countCategories()) return nullptr;
    return categories[size_t(index)];
}

bool FServiceManager::startService(FComponentDescription* description, FUnknown* context) {
    FUnknown* instance = description->createInstance(nullptr);
    if (!instance) return false;
    void* answer = nullptr;
    if (instance->queryInterface(IPluginBase::iid, &answer) != kResultOk || !answer) {
        instance->release();
        return false;
    }
    auto* plugin = static_cast<IPluginBase*>(answer);
    showStartupMessage(description->getName());
    if (plugin->initialize(context) == kResultOk) {
        running.push_back(new FRunningService(plugin, instance, description->getClassID()));
        plugin->release();
        instance->release();
        return true;
    }
    plugin->terminate();
    plugin->release();
    instance->release();
    return false;
}

int32 FServiceManager::startServices() {
    FComponentRegistry& components = getRegistry();
    int32 started = 0;
    for (FServiceCategory* category : categories) {
        const char8* name = category->name.text8();
        int32 count = components.countComponents(name);
        for (int32 i = 0; i < count; i++) {
            FComponentDescription* description = components.getComponent(name, i);
            if (!description || !description->isActive()) continue;
            if (findRunning(description->getClassID()) >= 0) continue;
            if (startService(description, category->context))
                started++;
            else
                description->setActive(false);
        }
    }
    return started;
}

bool FServiceManager::startService(const FUID& cid) {
    if (findRunning(cid) >= 0) return false;
    FComponentDescription* description = getRegistry().findComponent(cid);
    if (!description) return false;
    for (FServiceCategory* category : categories) {
        if (category->name == description->getCategory() && startService(description, category->context))
            return true;
    }
    return false;
}

int32 FServiceManager::findRunning(const FUID& cid) const {
    for (size_t i = 0; i < running.size(); i++)
        if (running[i]->classID == cid) return static_cast<int32>(i);
    return -1;
}

bool FServiceManager::stopService(const FUID& cid) {
    int32 index = findRunning(cid);
    if (index < 0) return false;
    FRunningService* service = running[size_t(index)];
    if (service->plugin) {
        if (service->plugin->terminate() != kResultOk) return false;
        service->plugin->release();
        service->plugin = nullptr;
    }
    running.erase(running.begin() + index);
    service->release();
    return true;
}

IPluginBase* FServiceManager::getService(const FUID& cid) const {
    int32 index = findRunning(cid);
    return index >= 0 ? running[size_t(index)]->plugin : nullptr;
}

bool FServiceManager::stopAll() {
    std::vector<FRunningService*> stopped;
    stopped.swap(running);
    for (FRunningService* service : stopped) service->release();
    return true;
}

void FServiceManager::saveActiveFlags() {
    for (FServiceCategory* category : categories) getRegistry().saveActiveFlags(category->name.text8());
}

void FServiceManager::collectComponents(std::vector<FComponentDescription*>& list) const {
    FComponentRegistry& components = getRegistry();
    for (FServiceCategory* category : categories) {
        const char8* name = category->name.text8();
        int32 count = components.countComponents(name);
        for (int32 i = 0; i < count; i++)
            if (FComponentDescription* description = components.getComponent(name, i))
                list.push_back(description);
    }
}

namespace {

FServiceManager::TableMaker theTableMaker = nullptr;

} // namespace

void FServiceManager::setTableMaker(TableMaker maker) {
    theTableMaker = maker;
}

CmObject* FServiceManager::makeServiceTable(CmObject* parent) {
    if (!theTableMaker) return nullptr;
    std::vector<FComponentDescription*> components;
    collectComponents(components);
    return components.empty() ? nullptr : theTableMaker(*this, parent);
}
