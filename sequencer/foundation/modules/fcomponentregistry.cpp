/*
 * Keeps a sorted list of component descriptions and creates instances from them. Registration
 * builds a description and hands it to `addComponent`, which reads its stored active flag and
 * inserts it by category and name; lookups by index, name, class id, number or target object then
 * end in the description's own create function. Views, adapters and failed modules are kept in
 * separate lists of the registry, while wrappers and class listeners sit in lists outside it that
 * a copied registry shares. The process-wide registry comes into being on first use and is never
 * destroyed. Nothing here takes a lock.
 */
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/foundation/modules/fcomponentdescription.h"
#include "sequencer/foundation/modules/fpluginwrapper.h"
#include "sequencer/foundation/modules/fviewcomponent.h"
#include "sequencer/foundation/modules/icomponentclasslistener.h"
#include "sequencer/foundation/modules/icomponentregistry.h"

#include "sequencer/base/objects/cmdelegatingunknown.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/foundation/files/ffiletype.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/modules/fmodule.h"
#include "sequencer/foundation/modules/fplugincomponent.h"
#include "sequencer/foundation/modules/iapplicationservices.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/foundation/settings/fdefaults.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <unistd.h>

CMOBJECT_REGISTER(FComponentDescription, CmObject, 0)
CMOBJECT_REGISTER(FCompiledInComponentDescription, FComponentDescription, 0)

namespace {

// The message of a change of the component list.
constexpr int32 kComponentsChanged = 1;

// The last number given out by `getNumber`, which increments before use, so the first description
// asked gets 1. Copies of a registry draw from the same counter.
int32 numberCounter = 0;

// Holds until `setProductInfo` replaces it; the web address and e-mail are empty until then.
String productVendor("Tolvane");
String productUrl;
String productEmail;

// Made on the first call, so static initialisers elsewhere may add wrappers before this file's own
// statics are set up, and never deleted, so late calls at exit still find it. The list owns one
// reference on each wrapper.
std::vector<FPluginWrapper*>& wrapperList() {
    static std::vector<FPluginWrapper*>* list = new std::vector<FPluginWrapper*>;
    return *list;
}

// Same lifetime as the wrapper list, but the entries are borrowed: a listener has to be taken out
// before it goes away.
std::vector<IComponentClassListener*>& listenerList() {
    static std::vector<IComponentClassListener*>* list = new std::vector<IComponentClassListener*>;
    return *list;
}

// True when object answers iid; the reference the query added is given back at once.
bool answersInterface(FUnknown* object, const FUID& iid) {
    // Success with a null answer counts as no, so the release below always has an object to work
    // on.
    void* answer = nullptr;
    if (object->queryInterface(iid.getTUID(), &answer) != kResultOk || !answer) return false;
    static_cast<FUnknown*>(answer)->release();
    return true;
}

// Answers what call makes of object, handed over in a holder that keeps a reference on it for
// the call.
template <class Call> FUnknown* callWithHolder(FUnknown* object, Call call) {
    // The holder's own reference is dropped right after the call. Whatever `call` returns must
    // therefore hold its own reference on the holder or the object if it goes on using them.
    auto* holder = new CmDelegatingUnknown(object, nullptr);
    FUnknown* result = call(holder);
    holder->release();
    return result;
}

// No reference is added for the caller: the process-wide registry does not count references. The
// cast picks the interface part, whose address may differ from that of the registry object.
FUnknown* newRegistryInterface() {
    return static_cast<IComponentRegistry*>(&FComponentRegistry::instance());
}

// Modules get the registry from the host's service provider under its interface id.
MetaClass registryById(nullptr, &newRegistryInterface, &IComponentRegistry::iid, nullptr, 0);

bool registerModuleFileType() {
    FComponentRegistry& registry = FComponentRegistry::instance();
    registerFileType(const_cast<FFileType*>(&registry.getModuleFileType()));
    return true;
}

OneTimeProcedure registryStartup(true, &registerModuleFileType, "FComponentRegistry", 0);

// The registry exists from static initialisation on.
struct RegistryMaker {
    RegistryMaker() { FComponentRegistry::instance(); }
} registryMaker;

// The active flags live in the global defaults pool.
bool readComponentDefault(const String& group, const String& name, int32& value) {
    // Without a pool or a group the answer is false and value stays as it was, so the caller's
    // preset serves as the default. The key is the 8-bit name, so two components with the same
    // category and name share one flag.
    FDefaultPool* pool = FDefaultPool::instance();
    FDefaults* defaults = pool ? pool->getDefaults(group.text8(), 0, false) : nullptr;
    if (!defaults) return false;
    String narrow(name);
    narrow.toMultiByte();
    return defaults->getInt(narrow.text8(), value);
}

// Group and key have to be formed exactly as in `readComponentDefault`, or the flag is not found
// again. When no group can be had, the value is dropped silently.
void writeComponentDefault(const String& group, const String& name, int32 value) {
    FDefaultPool* pool = FDefaultPool::instance();
    FDefaults* defaults = pool ? pool->getDefaults(group.text8(), 0, true) : nullptr;
    if (!defaults) return;
    String narrow(name);
    narrow.toMultiByte();
    defaults->setInt(narrow.text8(), value);
}

// A null wanted category matches nothing, not even components whose category is empty.
bool sameCategory(const String& category, const char8* wanted) {
    return wanted && category == wanted;
}

} // namespace

// ---------------------------------------------------------------------------------------------

FComponentDescription::FComponentDescription() = default;

// Null category and name become empty strings, and without cid the class id keeps its default
// value. Such a component can be found by name, but `removeComponent` does not take it out.
FComponentDescription::FComponentDescription(const char8* category, const char16* name, int32 cardinality,
                                             ComponentCreateFunction create, const FUID* cid)
    : createFunction(create), cardinality(cardinality), name(name ? name : u""),
      category(category ? category : "") {
    if (cid) classID = *cid;
}

FComponentDescription::~FComponentDescription() = default;

// The copy also takes over the number and the active flag. A description numbered 5 gives a copy
// that answers 5 too; one not yet numbered gives a copy that draws its own number later.
CmObject* FComponentDescription::clone() const {
    return new (std::nothrow) FComponentDescription(*this);
}

void FComponentDescription::setName(const char8* text) {
    name.assign(text ? text : "");
    // Names are kept wide, as every constructor makes them; lookups compare them either way.
    name.toWideString();
}

// The order the registry's list is sorted by. Both sides must be descriptions, of any derived
// class, before the cast is valid; anything else goes to the base comparison. The result is
// brought down to -1, 0 or 1.
int32 FComponentDescription::compare(const CmObject* other) const {
    if (!other || !other->isTypeOf("FComponentDescription", true)) return CmObject::compare(other);
    auto* description = static_cast<const FComponentDescription*>(other);
    int32 result = category.compare(description->category);
    if (result == 0) result = name.compare(description->name);
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

void FComponentDescription::setSubCategories(const char8* text) {
    subCategories = text ? text : "";
}

// Null clears a value instead of keeping the earlier one, the preset vendor included.
void FComponentDescription::setProductInfo(const char16* vendor, const char16* url, const char16* email) {
    productVendor = vendor ? vendor : u"";
    productUrl = url ? url : u"";
    productEmail = email ? email : u"";
}

String FComponentDescription::getVendor() const {
    return productVendor;
}
String FComponentDescription::getURL() const {
    return productUrl;
}
String FComponentDescription::getEmail() const {
    return productEmail;
}

// Goes through the virtual `getModulePath`, so a derived description that overrides only the path
// gets a matching name as well.
String FComponentDescription::getModuleName() const {
    const FPath* path = getModulePath();
    return path ? path->getName() : String();
}

// One path object serves all descriptions that do not override this, and each call rewrites it.
// Callers must not release it, and should clone it if they keep it.
const FPath* FComponentDescription::getModulePath() const {
    // The program file, refreshed on each call: the application folder may be set late.
    static FNPath* programPath = new FNPath(FPath::kFile);
    String folder;
    FNPath programFolder(nullptr, FNPath::kProgramFolder, FPath::kFolder);
    programFolder.getFullPath(folder);
    programPath->setFolder(folder.text16());
    programPath->setName(programFileName().text16());
    return programPath;
}

// Read once and then kept. When the link cannot be read, the empty name is kept as well and no
// later call tries again.
const String& FComponentDescription::programFileName() {
    static String* name = nullptr;
    if (!name) {
        name = new String;
        // `readlink` writes no terminating zero, so one byte is left free for it. For a link to
        // /opt/seq/bin/app the last slash is found before "app", and the name becomes "app".
        char buffer[4096];
        ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
        if (n > 0) {
            buffer[n] = 0;
            const char* slash = std::strrchr(buffer, '/');
            name->fromUTF8(slash ? slash + 1 : buffer);
        }
    }
    return *name;
}

// The create function's reference passes straight to the caller. A successful creation also
// switches an inactive component on again, and the next `saveActiveFlags` for its category stores
// that.
FUnknown* FComponentDescription::createInstance(FObject* target) {
    if (!createFunction) return nullptr;
    FUnknown* object = createFunction(target, this);
    if (object) active = true;
    return object;
}

// There is no holder at this level, so wrap makes no difference and the create function gets a
// null target.
FUnknown* FComponentDescription::createInstanceEx(bool) {
    return createInstance(nullptr);
}

// -1 marks a description not yet numbered. Numbers follow the order of first requests, not the
// list order, so they can differ from one run to the next.
int32 FComponentDescription::getNumber() {
    if (number == -1) number = ++numberCounter;
    return number;
}

// The text belongs to the description and is rebuilt on each call. A pointer from an earlier call
// on the same description must not be used after the next one.
const char8* FComponentDescription::getName8() const {
    name8 = name;
    name8.toMultiByte();
    return name8.text8();
}

FCompiledInComponentDescription::FCompiledInComponentDescription(const char8* category, const char16* name,
                                                                 int32 cardinality, const FUID* cid,
                                                                 ComponentCreateWithDataFunction create,
                                                                 void* userData)
    : FComponentDescription(category, name, cardinality, nullptr, cid), createFunction2(create),
      userData(userData) {}

CmObject* FCompiledInComponentDescription::clone() const {
    return new (std::nothrow) FCompiledInComponentDescription(*this);
}

CmObject* FPluginWrapper::clone() const {
    return new (std::nothrow) FPluginWrapper(*this);
}

CmObject* FViewComponent::clone() const {
    return new (std::nothrow) FViewComponent(*this);
}

// The target is not used, since this kind of create function takes only the user data.
FUnknown* FCompiledInComponentDescription::createInstance(FObject*) {
    if (!createFunction2) return nullptr;
    FUnknown* object = createFunction2(userData);
    if (!object) return nullptr;
    auto* holder = new CmDelegatingUnknown(object, nullptr);
    // The holder keeps its own reference on the object, so the one from the create function is
    // given back here. The object then lives as long as the holder; without this release it would
    // outlive it.
    object->release();
    active = true;
    return static_cast<FObject*>(holder);
}

// The unwrapped way leaves the active flag alone, unlike `createInstance`. The caller gets the
// create function's own reference.
FUnknown* FCompiledInComponentDescription::createInstanceEx(bool wrap) {
    if (wrap) return createInstance(nullptr);
    return createFunction2 ? createFunction2(userData) : nullptr;
}

// ---------------------------------------------------------------------------------------------

FComponentRegistry& FComponentRegistry::instance() {
    // Whichever static initialiser calls first makes the registry, so components can be registered
    // from any of them whatever their order.
    static FComponentRegistry* registry = new FComponentRegistry;
    return *registry;
}

// The settings group for the active flags of one category: "Audio" gives Components\Category
// Audio\Available. Reading and saving both come through here, so a change of the format makes
// flags stored earlier unreachable.
void FComponentRegistry::activeFlagsGroup(const ConstString& category, String& out) {
    String narrow(category);
    narrow.toMultiByte();
    out.printf("Components\\Category %s\\Available", narrow.text8());
}

FComponentRegistry::FComponentRegistry() : FModuleManager(u"Components") {}

// A copy sets `countsReferences`, so unlike the process-wide registry it goes away with its last
// reference. Adapters and the name lists are copied by value.
FComponentRegistry::FComponentRegistry(const FComponentRegistry& other)
    : FModuleManager(other), IComponentRegistry(), acceptedCategories(other.acceptedCategories),
      alwaysLoadClasses(other.alwaysLoadClasses), adapters(other.adapters), countsReferences(true) {
    // Each record is copied, so the copy and the original release only what they hold.
    components.reserve(other.components.size());
    // The clones are made in list order, so the copy is sorted without further work. A description
    // that cannot be cloned is left out.
    for (FComponentDescription* description : other.components)
        if (auto* copy = static_cast<FComponentDescription*>(description->clone()))
            components.push_back(copy);
    viewComponents.reserve(other.viewComponents.size());
    for (FViewComponent* view : other.viewComponents)
        if (auto* copy = static_cast<FViewComponent*>(view->clone())) viewComponents.push_back(copy);
    for (const FailedModule& failed : other.failedModules)
        if (auto* path = static_cast<FPath*>(failed.path->clone()))
            failedModules.push_back({path, failed.reason});
}

CmObject* FComponentRegistry::clone() const {
    return new (std::nothrow) FComponentRegistry(*this);
}

// Only a copy counts. The process-wide registry answers 1 to both calls, so unbalanced references
// from its users cannot destroy it.
uint32 FComponentRegistry::addRef() {
    return countsReferences ? FModuleManager::addRef() : 1;
}

uint32 FComponentRegistry::release() {
    return countsReferences ? FModuleManager::release() : 1;
}

// Gives back the one reference the registry holds on each record. Wrappers and listeners are not
// touched, as other registry objects use the same lists.
FComponentRegistry::~FComponentRegistry() {
    for (FComponentDescription* description : components) description->release();
    for (FViewComponent* view : viewComponents) view->release();
    for (FailedModule& failed : failedModules) failed.path->release();
}

tresult FComponentRegistry::queryInterface(const TUID& iid, void** obj) {
    if (iid == IComponentRegistry::iid) {
        // Has an effect only in a copy. The cast below matters because the caller treats the
        // pointer as an `IComponentRegistry`, not as the start of the whole object.
        addRef();
        *obj = static_cast<IComponentRegistry*>(this);
        return kResultOk;
    }
    return FModuleManager::queryInterface(iid, obj);
}

bool FComponentRegistry::registerCompiledIn(const char8* category, const char16* name, int32 cardinality,
                                            ComponentCreateFunction create, const FUID* cid) {
    return addComponent(new FComponentDescription(category, name, cardinality, create, cid));
}

// Widens the name first, so both overloads store it in the same form; a null name becomes empty.
bool FComponentRegistry::registerCompiledIn(const char8* category, const char8* name, int32 cardinality,
                                            ComponentCreateFunction create, const FUID* cid) {
    String wide(name ? name : "");
    wide.toWideString();
    return registerCompiledIn(category, wide.text16(), cardinality, create, cid);
}

bool FComponentRegistry::registerCompiledInWithData(int32 cardinality, const char8* category,
                                                    const char16* name, const FUID* cid,
                                                    ComponentCreateWithDataFunction create, void* userData) {
    return addComponent(
        new FCompiledInComponentDescription(category, name, cardinality, cid, create, userData));
}

// Takes over the caller's reference to description, which is given back by `removeComponent`,
// `unloadAll` or the destructor. Duplicates are accepted, so the answer is false only for null.
bool FComponentRegistry::addComponent(FComponentDescription* description) {
    if (!description) return false;
    String group;
    activeFlagsGroup(description->getCategory(), group);
    // Preset to 1, so a component without a stored flag starts active.
    int32 value = 1;
    if (readComponentDefault(group, description->getName(), value)) description->active = value != 0;
    // The stored flag is already set when the application hears of the component, but the
    // description is not yet in the list, so a lookup made from this call does not find it. The
    // insert position is searched only afterwards and stays valid even if the call registers
    // further components.
    if (IApplicationServices* application = getApplicationServices())
        application->componentAdded(description);
    notifyChangedLater(kComponentsChanged);
    // Behind all equal entries, so components with the same category and name stay in order of
    // registration. With A/x, A/z and B/x in the list, A/y goes to index 2, and a second A/x to
    // index 1.
    auto at = std::upper_bound(
        components.begin(), components.end(), description,
        [](const FComponentDescription* a, const FComponentDescription* b) { return a->compare(b) < 0; });
    components.insert(at, description);
    return true;
}

void FComponentRegistry::removeComponent(const FUID& cid) {
    // Components registered without a class id all share the empty one: removing by it would take
    // out whichever such entry comes first, of any category.
    if (!cid.isValid()) return;
    // Takes out the first entry with this id only. It leaves the list before its release, and the
    // loop must end there because the erase made its iterator invalid. cid may refer into the
    // description itself, so it must not be read after the release.
    for (auto it = components.begin(); it != components.end(); ++it) {
        if ((*it)->getClassID() == cid) {
            FComponentDescription* description = *it;
            components.erase(it);
            description->release();
            notifyChangedLater(kComponentsChanged);
            return;
        }
    }
}

// Entries stay in order of registration, which decides the indices of `createView`. Duplicates are
// kept as separate views, and each needs its own removal.
void FComponentRegistry::addViewComponent(const char8* className, const char8* viewName,
                                          ViewCreateFunction create) {
    auto* view = new FViewComponent;
    view->className = className ? className : "";
    view->viewName = viewName ? viewName : "";
    view->createFunction = create;
    viewComponents.push_back(view);
}

bool FComponentRegistry::hasViewComponent(const char8* className, const char8* viewName) const {
    for (FViewComponent* view : viewComponents)
        if (view->className == (className ? className : "") && view->viewName == (viewName ? viewName : ""))
            return true;
    return false;
}

// Null names stand for empty ones, as in `addViewComponent`. Of several equal entries only the
// earliest goes.
bool FComponentRegistry::removeViewComponent(const char8* className, const char8* viewName) {
    for (auto it = viewComponents.begin(); it != viewComponents.end(); ++it) {
        FViewComponent* view = *it;
        if (view->className == (className ? className : "") && view->viewName == (viewName ? viewName : "")) {
            viewComponents.erase(it);
            view->release();
            return true;
        }
    }
    return false;
}

// The interface id stays unset, which is what marks this as a category wrapper for
// `removeCategoryWrapper` and `wrapObject`.
void FComponentRegistry::addCategoryWrapper(const char8* category, PluginWrapFunction wrap) {
    auto* wrapper = new FPluginWrapper;
    wrapper->category = category ? category : "";
    wrapper->wrapFunction = wrap;
    wrapperList().push_back(wrapper);
}

void FComponentRegistry::removeCategoryWrapper(const char8* category, PluginWrapFunction wrap) {
    std::vector<FPluginWrapper*>& list = wrapperList();
    for (auto it = list.begin(); it != list.end(); ++it) {
        FPluginWrapper* wrapper = *it;
        // Interface wrappers are passed over. Their category is never set, so a null or empty
        // category with the same function could otherwise take one of them out.
        if (wrapper->wrapFunction != wrap || wrapper->interfaceID.isValid()) continue;
        if (wrapper->category != (category ? category : "")) continue;
        list.erase(it);
        wrapper->release();
        return;
    }
}

// Leaves the category unset; `wrapObject` tries these entries in the order they were added.
void FComponentRegistry::addInterfaceWrapper(const TUID& iid, PluginWrapFunction wrap) {
    auto* wrapper = new FPluginWrapper;
    wrapper->interfaceID = iid;
    wrapper->wrapFunction = wrap;
    wrapperList().push_back(wrapper);
}

const std::vector<FPluginWrapper*>& FComponentRegistry::getWrappers() {
    return wrapperList();
}

void FComponentRegistry::addClassListener(IComponentClassListener* listener) {
    // A listener added twice is listed twice, while one `removeClassListener` takes out both
    // entries.
    if (listener) listenerList().push_back(listener);
}

void FComponentRegistry::removeClassListener(IComponentClassListener* listener) {
    auto& list = listenerList();
    list.erase(std::remove(list.begin(), list.end(), listener), list.end());
}

const std::vector<IComponentClassListener*>& FComponentRegistry::getClassListeners() {
    return listenerList();
}

void FComponentRegistry::addAcceptedCategory(const char8* category) {
    if (category) acceptedCategories.emplace_back(category);
}

void FComponentRegistry::addAlwaysLoadClass(const char16* name) {
    if (name) alwaysLoadClasses.emplace_back(name);
}

// The components of one category lie side by side because the list is sorted by category first.
// With categories A, A, B, asking for B gives the range from index 2 to 3, one entry; an unknown
// or null category gives an empty range. The span points into the list, so adding or removing a
// component makes it invalid.
std::span<FComponentDescription* const> FComponentRegistry::categoryRun(const char8* category) const {
    auto inCategory = [category](const FComponentDescription* description) {
        return sameCategory(description->getCategory(), category);
    };
    auto first = std::find_if(components.begin(), components.end(), inCategory);
    auto last = std::find_if_not(first, components.end(), inCategory);
    return {first, last};
}

int32 FComponentRegistry::countComponents(const char8* category) {
    return static_cast<int32>(categoryRun(category).size());
}

// The index counts within the category: with A, A, B, index 0 of B is the third entry of the whole
// list. It shifts when a component that sorts earlier in the category is added or removed, so it
// should not be stored.
FComponentDescription* FComponentRegistry::getComponent(const char8* category, int32 index) const {
    std::span<FComponentDescription* const> run = categoryRun(category);
    if (index < 0 || size_t(index) >= run.size()) return nullptr;
    return run[size_t(index)];
}

FComponentDescription* FComponentRegistry::getComponentAt(int32 index) const {
    if (index < 0 || index >= countAllComponents()) return nullptr;
    return components[size_t(index)];
}

// Ignores case although the list is sorted with case, so a binary search would not do. When names
// differ only in case, the one sorted first is answered.
FComponentDescription* FComponentRegistry::findComponent(const char8* category,
                                                         const ConstString& name) const {
    for (FComponentDescription* description : categoryRun(category))
        if (description->getName().compare(name, ConstString::kCaseInsensitive) == 0) return description;
    return nullptr;
}

// Searches all categories; if several components share the id, the first in list order is
// answered.
FComponentDescription* FComponentRegistry::findComponent(const FUID& cid) const {
    for (FComponentDescription* description : components)
        if (description->getClassID() == cid) return description;
    return nullptr;
}

// Asking for the numbers also gives them out: each description passed on the way that had none
// gets the next one.
FComponentDescription* FComponentRegistry::findComponentByNumber(const char8* category, int32 number) const {
    for (FComponentDescription* description : categoryRun(category))
        if (description->getNumber() == number) return description;
    return nullptr;
}

// Treats component names as class names. The first loop looks for the target's own class, the
// second for its base classes. For a target of class B derived from A, with components "A" and
// "B", one loop over base classes would stop at "A"; the two loops answer "B". Among several base
// classes the first in list order wins, not the nearest.
FComponentDescription* FComponentRegistry::findComponentFor(FObject* target, const char8* category) const {
    if (!target) return nullptr;
    std::span<FComponentDescription* const> run = categoryRun(category);
    for (FComponentDescription* description : run)
        if (target->isA(description->getName8())) return description;
    for (FComponentDescription* description : run)
        if (target->isTypeOf(description->getName8(), true)) return description;
    return nullptr;
}

// An unknown class id counts as inactive.
bool FComponentRegistry::isActive(const FUID& cid) const {
    FComponentDescription* description = findComponent(cid);
    return description && description->isActive();
}

// Stores the flags that `addComponent` reads when the components are registered again. Changes
// made with `setActive` are lost unless this is called; a null category writes nothing.
void FComponentRegistry::saveActiveFlags(const char8* category) {
    String group;
    activeFlagsGroup(String(category ? category : ""), group);
    for (FComponentDescription* description : categoryRun(category))
        writeComponentDefault(group, description->getName(), description->isActive() ? 1 : 0);
}

// The text is borrowed from the description, with the lifetime `getName8` gives it.
const char8* FComponentRegistry::getComponentName(const char8* category, int32 index) {
    FComponentDescription* description = getComponent(category, index);
    return description ? description->getName8() : nullptr;
}

const char8* FComponentRegistry::getComponentName(const FUID& cid) const {
    FComponentDescription* description = findComponent(cid);
    return description ? description->getName8() : nullptr;
}

// An unknown component answers 1, the same value as `kOneInstance`.
int32 FComponentRegistry::getCardinality(const char8* category, int32 index) const {
    FComponentDescription* description = getComponent(category, index);
    return description ? description->getCardinality() : 1;
}

// Null stands both for an index out of range and for a create function that made nothing.
// Otherwise the caller owns one reference.
FUnknown* FComponentRegistry::createInstance(FObject* target, const char8* category, int32 index) {
    FComponentDescription* description = getComponent(category, index);
    return description ? description->createInstance(target) : nullptr;
}

FUnknown* FComponentRegistry::createInstance(FObject* target, const char8* category,
                                             const ConstString& name) {
    FComponentDescription* description = findComponent(category, name);
    return description ? description->createInstance(target) : nullptr;
}

FUnknown* FComponentRegistry::createInstance(FObject* target, const FUID& cid) {
    FComponentDescription* description = findComponent(cid);
    return description ? description->createInstance(target) : nullptr;
}

FUnknown* FComponentRegistry::createComponentFor(FObject* target, const char8* category) {
    FComponentDescription* description = findComponentFor(target, category);
    return description ? description->createInstance(target) : nullptr;
}

namespace {

// The object itself when it passes the type test (a compiled-in holder has no module to keep
// loaded, so it is dropped); otherwise the reference is given back.
FObject* keepIfOfClass(FUnknown* created, const char8* className) {
    if (!created) return nullptr;
    CmObject* object = castToCmObject(created);
    if (!object || !object->isTypeOf(className, true)) {
        created->release();
        return nullptr;
    }
    // The order matters: created may be a holder with the only reference on the object, and
    // releasing it first would destroy the object before the caller gets it.
    object->addRef();
    created->release();
    return object;
}

} // namespace

FObject* FComponentRegistry::createInstanceOfClass(const char8* className, FObject* target,
                                                   const char8* category, int32 index) {
    return keepIfOfClass(createInstance(target, category, index), className);
}

FObject* FComponentRegistry::createInstanceOfClass(const char8* className, FObject* target,
                                                   const char8* category, const ConstString& name) {
    return keepIfOfClass(createInstance(target, category, name), className);
}

FObject* FComponentRegistry::createInstanceOfClass(const char8* className, FObject* target, const FUID& cid) {
    return keepIfOfClass(createInstance(target, cid), className);
}

FUnknown* FComponentRegistry::createInstanceEx(const FUID& cid, bool wrap) {
    FComponentDescription* description = findComponent(cid);
    return description ? description->createInstanceEx(wrap) : nullptr;
}

// With the category "UID" the second text is read as a class id and searched in all categories;
// with any other it is a name in that category. The instance gets no target and, if compiled in
// with user data, no holder.
FUnknown* FComponentRegistry::createInstance(const char8* category, const char8* nameOrClassId) {
    if (!category || !nameOrClassId) return nullptr;
    FComponentDescription* description = nullptr;
    if (std::strcmp(category, "UID") == 0) {
        FUID cid;
        if (!cid.fromString(nameOrClassId)) return nullptr;
        description = findComponent(cid);
    } else {
        description = findComponent(category, String(nameOrClassId));
    }
    return description ? description->createInstanceEx(false) : nullptr;
}

void FComponentRegistry::registerAdapter(const TUID& iid, ObjectAdapterFunction adapter) {
    if (adapter) adapters.push_back({FUID(iid), adapter});
}

// Adapters are tried in order of registration, and the first whose interface the object answers
// decides. If that adapter returns null, the result is null and later ones are not asked.
FUnknown* FComponentRegistry::adaptObject(FUnknown* object) const {
    if (!object) return nullptr;
    for (const Adapter& adapter : adapters)
        if (answersInterface(object, adapter.iid))
            return callWithHolder(object, [&](CmDelegatingUnknown* holder) { return adapter.adapt(holder); });
    return nullptr;
}

FUnknown* FComponentRegistry::wrapObject(FUnknown* object) {
    if (!object) return nullptr;
    for (FPluginWrapper* wrapper : wrapperList()) {
        // The list also holds category wrappers, which have no interface id to test the object
        // for.
        if (!wrapper->interfaceID.isValid() || !wrapper->wrapFunction) continue;
        if (answersInterface(object, wrapper->interfaceID))
            return callWithHolder(object, [&](CmDelegatingUnknown* holder) {
                // The other two arguments are null here, so a function given to
                // `addInterfaceWrapper` must be able to do without them.
                return wrapper->wrapFunction(holder, nullptr, nullptr);
            });
    }
    return nullptr;
}

bool FComponentRegistry::setKeepLoaded(const FUID& cid, bool keep) {
    FComponentDescription* description = findComponent(cid);
    // The type test has to come before the cast, since only an `FPluginComponent` has a module to
    // ask for. Compiled-in components answer false.
    if (!description || !description->isTypeOf("FPluginComponent", true)) return false;
    FModule* module = static_cast<FPluginComponent*>(description)->getModule();
    if (!module) return false;
    module->setKeepLoaded(keep);
    return true;
}

// Counts views of the target's own class and of its base classes alike, the same ones `createView`
// numbers. Its valid indices therefore run from 0 to this count less one.
int32 FComponentRegistry::countViews(FObject* target, const char8* viewName) const {
    if (!target) return 0;
    int32 count = 0;
    for (FViewComponent* view : viewComponents) {
        String className(view->className);
        if (view->viewName == (viewName ? viewName : "") && target->isTypeOf(className.text8(), true))
            count++;
    }
    return count;
}

// Numbers the views of the target's own class first, then those of its base classes, each in order
// of registration. With views for A, B and A and a target of class B derived from A, index 0 is
// the B view, 1 and 2 are the two A views, and 3 gives null.
FObject* FComponentRegistry::createView(FObject* target, void* userData, const char8* viewName,
                                        int32 index) const {
    if (!target || index < 0) return nullptr;
    const String wanted(viewName ? viewName : "");
    int32 found = 0;
    for (int pass = 0; pass < 2; pass++) {
        for (FViewComponent* view : viewComponents) {
            if (view->viewName != wanted) continue;
            String className(view->className);
            bool exact = target->isA(className.text8());
            // The second pass counts on past the exact matches of the first; counting them again
            // would answer one view twice and never reach the last base-class view.
            bool match = pass == 0 ? exact : !exact && target->isTypeOf(className.text8(), true);
            if (!match) continue;
            // found is not reset between the passes, so the second continues the numbering of the
            // first. A matching view without a create function still uses up its index and answers
            // null.
            if (found == index)
                return view->createFunction ? view->createFunction(target, userData) : nullptr;
            found++;
        }
    }
    return nullptr;
}

FModuleBase* FComponentRegistry::createModule(FPath* path) {
    return path ? new FModule(path) : nullptr;
}

// The descriptions go before the base class unloads the modules, because a plug-in's description
// refers to its module. The failed modules, adapters, wrappers and listeners stay.
void FComponentRegistry::unloadAll() {
    for (FComponentDescription* description : components) description->release();
    components.clear();
    for (FViewComponent* view : viewComponents) view->release();
    viewComponents.clear();
    FModuleManager::unloadAll();
}

bool FComponentRegistry::hasFailed(const FPath* path) const {
    String reason;
    return getFailureReason(path, reason);
}

// reason is written only when the path is found; on false it keeps what the caller had in it.
// Paths are compared by content, not by pointer.
bool FComponentRegistry::getFailureReason(const FPath* path, String& reason) const {
    if (!path) return false;
    for (const FailedModule& failed : failedModules) {
        if (failed.path->isEqual(path)) {
            reason = failed.reason;
            return true;
        }
    }
    return false;
}

// The first reason recorded for a path stays, and later ones are ignored. The path is cloned, so
// the caller keeps its own, and the clone is released by the destructor.
void FComponentRegistry::addFailedModule(const FPath* path, const ConstString& reason) {
    if (path && !hasFailed(path))
        failedModules.push_back({static_cast<FPath*>(path->clone()), String(reason)});
}
