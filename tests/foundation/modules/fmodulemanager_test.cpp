/*
 * Follows modules through whole program starts: each start makes a fresh FComponentRegistry that
 * scans the module folder, registers the classes found and notes them in a module cache, which
 * unloadAll saves for the next start. While an entry is fresh, a later start registers from the
 * cache and leaves the module unloaded until a class is created. The tests tell loading from
 * restoring by counters the test module exports, read through a handle the fixture keeps open.
 * Standard folders, host context, application and wrapper mode are global, so a start needs the
 * fixture's folders in place first.
 */
#include "sequencer/foundation/modules/fmodulemanager.h"

#include "sequencer/base/objects/cmdelegatingunknown.h"
#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/base/time/cmtime.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/modules/fcomponentdescription.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/foundation/modules/fhostcontext.h"
#include "sequencer/foundation/modules/fmodule.h"
#include "sequencer/foundation/modules/fplugincomponent.h"
#include "sequencer/foundation/modules/fservicemanager.h"
#include "sequencer/foundation/modules/iapplicationservices.h"
#include "sequencer/foundation/modules/icomponentregistry.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/foundation/settings/fdefaults.h"
#include "sequencer/foundation/settings/fregistry.h"
#include "tests/support/scopedenv.h"
#include "tests/support/tempfolder.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dlfcn.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

namespace {

constexpr TUID managerServiceCid = makeTUID(0x5E1F0C2A, 0x7B3D4E11, 0x8A9B0C1D, 0x2E3F4051);
constexpr TUID stubbornCid = makeTUID(0x5E1F0C2B, 0x7B3D4E11, 0x8A9B0C1D, 0x2E3F4052);

// A wrapper for the category "Service" that the wrapper test steers; otherwise it hands the
// holder back as it is, so the other tests see plain holders.
enum class WrapMode { pass, refuse, replace };
WrapMode wrapMode = WrapMode::pass;
// Both record the latest wrapper call, so a test can check which description and argument the
// registry passed on.
FComponentDescription* wrappedDescription = nullptr;
FObject* wrappedArgument = nullptr;

// The returned object carries a reference for the caller, who drops the holder's own one whatever
// comes back. That is why passing the holder through needs an extra addRef, a replacement comes
// with its first reference, and a refusal returns null without releasing the holder.
FUnknown* wrapService(CmDelegatingUnknown* holder, FComponentDescription* description, FObject* argument) {
    wrappedDescription = description;
    wrappedArgument = argument;
    switch (wrapMode) {
    case WrapMode::refuse:
        return nullptr;
    case WrapMode::replace:
        return static_cast<FObject*>(new CmLinkedList);
    case WrapMode::pass:
        break;
    }
    holder->addRef();
    return static_cast<FObject*>(holder);
}

// The program folder and the settings folder of a test run, both in a temporary folder.
class ModuleManagerFolders : public IStandardFolders {
public:
    explicit ModuleManagerFolders(const TempFolder& temp) : temp(temp) {}
    // The native temporary paths are converted to the notation FNPath uses. Folders other than
    // these two answer false and leave out untouched.
    bool getStandardFolder(int32 which, String& out) override {
        if (which == FNPath::kProgramFolder) {
            out = FNFileSystem::fromNativePath(temp.nativeOf("program").c_str());
            return true;
        }
        if (which == FNPath::kUserDataFolder) {
            out = FNFileSystem::fromNativePath(temp.nativeOf("settings").c_str());
            return true;
        }
        return false;
    }
    const TempFolder& temp;
};

// Collects the start-up messages a scan shows.
class RecordingApplication : public IApplicationServices {
public:
    void showStartupMessage(const ConstString& text) override { messages.push_back(utf8(text)); }
    std::vector<std::string> messages;
};

// A program folder with "Components" holding a copy of the test module; the test keeps the
// library mapped itself so that the module's call counters survive the registry's unloads.
class FModuleManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.ok());
        temp.makeFolder("program");
        temp.makeFolder("settings");
        temp.makeFolder("program/Components");
        FNPath::setStandardFolders(&folders);
        FModule::setHostContext(&FHostContext::instance());
        copyModule("program/Components/testmodule.so");
        // Opening the same file a second time gives the same loaded library, so calls through this
        // handle see the state the registry's own load changes.
        keep = dlopen(temp.nativeOf("program/Components/testmodule.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(keep, nullptr);
    }
    void TearDown() override {
        FNPath::setStandardFolders(nullptr);
        setApplicationServices(nullptr);
        // TearDown also runs when SetUp stopped at a failed assertion, so the handle may still be
        // null.
        if (keep) dlclose(keep);
    }
    void copyModule(const std::string& relative) {
        std::ifstream in(SEQ_TEST_MODULE_FILE, std::ios::binary);
        ASSERT_TRUE(in.good());
        std::ofstream out(temp.nativeOf(relative), std::ios::binary);
        out << in.rdbuf();
        out.close();
        chmod(temp.nativeOf(relative).c_str(), 0755);
    }
    // A missing export gives -1, which no real count equals. The counts are not reset between
    // loads while the handle is open, so tests compare against a value read beforehand.
    int counter(const char* name) {
        auto function = reinterpret_cast<int (*)()>(dlsym(keep, name));
        return function ? function() : -1;
    }
    // One start of the program: a fresh registry scans the module folder.
    std::unique_ptr<FComponentRegistry> start() {
        auto registry = std::make_unique<FComponentRegistry>();
        registry->loadModules();
        return registry;
    }
    // Passing false looks the entry up without creating it, so null means that the module has
    // none.
    FDefaults* cacheEntry(FComponentRegistry& registry, const char8* key) {
        return registry.getCache()->getDefaults(key, FModuleManager::kCacheVersion, false);
    }

    // Members are built in this order: folders keeps a reference to temp and so must come after
    // it.
    TempFolder temp;
    ModuleManagerFolders folders{temp};
    void* keep = nullptr;
};

TEST_F(FModuleManagerTest, secondStartRegistersFromTheCacheWithoutLoading) {
    int initCalls = counter("TestModuleInitCalls");
    {
        auto first = start();
        ASSERT_EQ(first->countComponents("Service"), 2);
        // The first start has no cache and must load the module to learn its classes, which costs
        // one InitDll call.
        EXPECT_EQ(counter("TestModuleInitCalls"), initCalls + 1);
        FDefaults* entry = cacheEntry(*first, "Components\\testmodule");
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->getInt("NumClasses"), 2);
        ASSERT_NE(entry->getString("Class 01 - Name"), nullptr);
        EXPECT_EQ(utf8(String(entry->getString("Class 01 - Name"))), "StubbornService");
        // Saves the cache; the block then destroys the registry, so the second start has only the
        // file to go by.
        first->unloadAll();
    }
    ASSERT_TRUE(temp.exists("settings/Module Cache.xml")) << "the cache is saved at shut-down";

    auto second = start();
    ASSERT_EQ(second->countModules(), 1);
    EXPECT_FALSE(second->getModule(0)->isLoaded());
    EXPECT_EQ(counter("TestModuleInitCalls"), initCalls + 1);
    // The name is found although its case differs from TestService.
    FComponentDescription* service = second->findComponent("Service", String(u"testservice"));
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(service->getClassID(), FUID(managerServiceCid));
    EXPECT_EQ(utf8(service->getVendor()), "Test Vendor");
    EXPECT_EQ(utf8(service->getURL()), "http://www.example.com");
    EXPECT_EQ(utf8(service->version), "1.0");

    // Created by class name, which loads the module now, and run as a service.
    int created = counter("TestModuleCreateCalls");
    FUnknown* object = second->createInstance(nullptr, "Service", String(u"TestService"));
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(second->getModule(0)->isLoaded());
    // The +2 is one call from the scan of the first start and one from this creation; restoring
    // from the cache added none.
    EXPECT_EQ(counter("TestModuleInitCalls"), initCalls + 2);
    EXPECT_EQ(counter("TestModuleCreateCalls"), created + 1);
    EXPECT_EQ(second->getModule(0)->getUserCount(), 1);
    object->release();
    EXPECT_EQ(second->getModule(0)->getUserCount(), 0);

    {
        // The service manager works on the registry and ends with this block, before unloadAll.
        FServiceManager services(second.get());
        services.addCategory("Service", nullptr);
        EXPECT_EQ(services.startServices(), 2);
        IPluginBase* running = services.getService(FUID(managerServiceCid));
        ASSERT_NE(running, nullptr);
        EXPECT_EQ(counter("TestModuleLiveObjects"), 2);
        auto receivedContext = reinterpret_cast<void* (*)()>(dlsym(keep, "TestModuleContext"));
        ASSERT_NE(receivedContext, nullptr);
        EXPECT_EQ(receivedContext(), static_cast<void*>(&FHostContext::instance()));
        EXPECT_TRUE(services.stopService(FUID(managerServiceCid)));
        EXPECT_EQ(services.getService(FUID(managerServiceCid)), nullptr);
        EXPECT_TRUE(services.stopAll());
        EXPECT_EQ(counter("TestModuleLiveObjects"), 0);
    }
    second->unloadAll();
}

TEST_F(FModuleManagerTest, refusesAModuleThatFailsTheOwnershipCheckWithItsReason) {
    chmod(temp.nativeOf("program/Components/testmodule.so").c_str(), 0775);
    auto registry = start();
    EXPECT_EQ(registry->countModules(), 0);
    EXPECT_EQ(registry->countComponents("Service"), 0);
    FNPath path = temp.path("program/Components/testmodule.so");
    String reason;
    ASSERT_TRUE(registry->getFailureReason(&path, reason));
    EXPECT_NE(utf8(reason).find("writable by group or others"), std::string::npos) << utf8(reason);
    EXPECT_EQ(cacheEntry(*registry, "Components\\testmodule"), nullptr) << "no entry survives a failure";
    // A module that failed is not tried again in this run.
    chmod(temp.nativeOf("program/Components/testmodule.so").c_str(), 0755);
    // The mode is in order again, so the 0 can come only from the remembered failure.
    EXPECT_EQ(registry->reloadModules(), 0);
    registry->unloadAll();
}

TEST_F(FModuleManagerTest, refusesACachedModuleThatLaterFailsTheOwnershipCheck) {
    start()->unloadAll();
    // chmod leaves the modification time alone, so the cache entry still counts as fresh and the
    // second start does not load the module.
    chmod(temp.nativeOf("program/Components/testmodule.so").c_str(), 0775);
    auto second = start();
    // The classes come from the cache, but the file is refused when the module is used.
    FUnknown* object = second->createInstance(nullptr, "Service", String(u"TestService"));
    EXPECT_EQ(object, nullptr);
    // The module stays in the list after the refusal and holds the reason in its load error,
    // unlike one refused during the scan, which is not listed at all.
    FModuleBase* module = second->getModule(0);
    ASSERT_NE(module, nullptr);
    EXPECT_NE(utf8(module->getLoadError()).find("writable by group or others"), std::string::npos);
    second->unloadAll();
}

TEST_F(FModuleManagerTest, aTouchedModuleIsLoadedAgainAndItsEntryRewritten) {
    start()->unloadAll();
    struct utimbuf times;
    // One hour back, not forward: a time older than the stored one also makes the entry stale, so
    // the check is not for newer files alone.
    times.actime = times.modtime = std::time(nullptr) - 3600;
    ASSERT_EQ(utime(temp.nativeOf("program/Components/testmodule.so").c_str(), &times), 0);

    int initCalls = counter("TestModuleInitCalls");
    auto second = start();
    EXPECT_EQ(counter("TestModuleInitCalls"), initCalls + 1);
    EXPECT_EQ(second->countComponents("Service"), 2);
    FDefaults* entry = cacheEntry(*second, "Components\\testmodule");
    ASSERT_NE(entry, nullptr);
    // The entry holds the file's seconds since 1970 shifted by kUnixEpoch, so the time zone plays
    // no part in the value.
    EXPECT_EQ(entry->getInt("LastModified"), int64(times.modtime) + CmTime::kUnixEpoch);
    second->unloadAll();
}

TEST_F(FModuleManagerTest, lastModifiedIgnoresTheTimeZoneAndDaylightSaving) {
    ScopedEnv zone("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
    tzset();
    start()->unloadAll();
    // The next start runs in summer time of another zone: the entry stays fresh.
    zone.set("EST5EDT,M3.2.0,M11.1.0");
    // The C library takes over a changed TZ when tzset runs, so each change of the variable is
    // followed by it.
    tzset();
    int initCalls = counter("TestModuleInitCalls");
    auto second = start();
    EXPECT_EQ(second->countComponents("Service"), 2);
    EXPECT_EQ(counter("TestModuleInitCalls"), initCalls) << "restored, not loaded";
    second->unloadAll();
    // Restored by hand and not left to the destructor, because tzset has to run after the old
    // value is back.
    zone.restore();
    tzset();
}

TEST_F(FModuleManagerTest, cacheKeysTellModulesOfOneNameApart) {
    temp.makeFolder("program/Components/sub");
    temp.makeFolder("outside1");
    temp.makeFolder("outside2");
    // No scan is needed: the key is worked out from the module's path, and the files named below
    // need not exist.
    FComponentRegistry registry;
    struct Case {
        const char* file;
        const char* key;
    };
    const std::string outside1 = temp.nativeOf("outside1/testmodule.so");
    const std::string outside2 = temp.nativeOf("outside2/testmodule.so");
    // The table stores plain character pointers, so these strings must live as long as the table
    // does.
    std::string outsideKey1 = utf8(FNFileSystem::fromNativePath(outside1.c_str()));
    std::string outsideKey2 = utf8(FNFileSystem::fromNativePath(outside2.c_str()));
    // Below the program folder the key is the relative path without the extension. Outside it the
    // key is the full path with the extension, so two files called testmodule.so in different
    // folders do not share an entry.
    const Case cases[] = {
        {"program/Components/testmodule.so", "Components\\testmodule"},
        {"program/Components/sub/testmodule.so", "Components\\sub\\testmodule"},
        {"outside1/testmodule.so", outsideKey1.c_str()},
        {"outside2/testmodule.so", outsideKey2.c_str()},
    };
    for (const Case& c : cases) {
        FNPath path = temp.path(c.file);
        FModule module(&path);
        String key;
        registry.cacheKey(&module, key);
        EXPECT_EQ(std::string(key.text8()), c.key) << c.file;
    }
    EXPECT_NE(outsideKey1, outsideKey2);
}

TEST_F(FModuleManagerTest, modulesInSubFoldersKeepTheirSubFolder) {
    temp.makeFolder("program/Components/sub");
    ASSERT_EQ(rename(temp.nativeOf("program/Components/testmodule.so").c_str(),
                     temp.nativeOf("program/Components/sub/testmodule.so").c_str()),
              0);
    RecordingApplication application;
    setApplicationServices(&application);
    auto registry = start();
    FComponentDescription* service = registry->findComponent(FUID(managerServiceCid));
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(utf8(service->subFolder), "sub");
    EXPECT_EQ(utf8(service->getModuleName()), "testmodule.so");
    ASSERT_NE(cacheEntry(*registry, "Components\\sub\\testmodule"), nullptr);
    ASSERT_FALSE(application.messages.empty());
    // The scan announces the folder first, then classes as category and name, and ends with an
    // empty text.
    EXPECT_EQ(application.messages.front(), "Components");
    EXPECT_NE(std::find(application.messages.begin(), application.messages.end(), "Service -> TestService"),
              application.messages.end());
    EXPECT_EQ(application.messages.back(), "");
    registry->unloadAll();
}

TEST_F(FModuleManagerTest, loadsOnceUntilAReload) {
    auto registry = start();
    EXPECT_EQ(registry->loadModules(), 0);
    EXPECT_EQ(registry->countModules(), 1);
    // The module is known already: a rescan adds nothing.
    EXPECT_EQ(registry->reloadModules(), 0);
    EXPECT_EQ(registry->countModules(), 1);
    EXPECT_NE(registry->findModule(String(u"testmodule")), nullptr);
    EXPECT_EQ(registry->indexOfModule(String(u"other")), -1);
    // takeModule removes the module from the list and hands its reference to the caller, so adopt
    // takes it over without adding another. The list is then empty, and index 0 gives null.
    SharedPtr<FModuleBase> taken = SharedPtr<FModuleBase>::adopt(registry->takeModule(0));
    EXPECT_NE(taken.get(), nullptr);
    EXPECT_EQ(registry->takeModule(0), nullptr);
    registry->unloadAll();
}

TEST_F(FModuleManagerTest, aRegistryCopyHoldsItsOwnReferencesOnTheModulesAndOutlivesTheOriginal) {
    auto registry = start();
    ASSERT_EQ(registry->countModules(), 1);
    FModuleBase* module = registry->getModule(0);
    // This reference keeps the module alive to the end, so its count can still be read after both
    // registries are gone; held leaves it out.
    module->addRef();
    const int32 held = module->getRefCount() - 1;

    auto* copy = static_cast<FComponentRegistry*>(registry->clone());
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->countModules(), 1);
    EXPECT_EQ(copy->getModule(0), module);
    // One reference for the copy's list and one for each plug-in component it copied.
    const int32 components = copy->countComponents("Service");
    ASSERT_GT(components, 0);
    // With two components the copy adds 1 + 2 = 3 references.
    EXPECT_EQ(module->getRefCount() - 1, held + 1 + components);

    auto* original = static_cast<FPluginComponent*>(registry->findComponent(FUID(managerServiceCid)));
    auto* copied = static_cast<FPluginComponent*>(copy->findComponent(FUID(managerServiceCid)));
    ASSERT_NE(original, nullptr);
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, original);
    EXPECT_TRUE(copied->isA("FPluginComponent"));
    EXPECT_EQ(copied->getModule(), original->getModule());

    // An unwrapped instance stays the original's: the copy starts with none.
    FUnknown* instance = original->createInstanceEx(false);
    ASSERT_NE(instance, nullptr);
    auto* copiedAgain = static_cast<FPluginComponent*>(original->clone());
    ASSERT_NE(copiedAgain, nullptr);
    FUnknown* identity = nullptr;
    ASSERT_EQ(instance->queryInterface(FUnknown::iid, reinterpret_cast<void**>(&identity)), kResultOk);
    // The pointer is needed just as an identity to compare; instance still holds the object, so
    // this reference can go at once.
    identity->release();
    // False shows that the copied component has no record of an instance the original created.
    EXPECT_FALSE(copiedAgain->forgetInstance(identity));
    copiedAgain->release();
    registry->releaseInstance(instance);

    // The original goes first; the copy still reaches the module through its own references.
    registry->unloadAll();
    registry.reset();
    EXPECT_EQ(copy->getModule(0), module);
    EXPECT_EQ(utf8(copied->getModuleName()), "testmodule.so");
    copy->release();
    EXPECT_EQ(module->getRefCount(), 1) << "the copy released every reference it took";
    module->release();
}

TEST_F(FModuleManagerTest, aSecondCopyOfTheSameClassesCountsAsFailed) {
    temp.makeFolder("program/Components/copy");
    // A separate file with the same class ids: the loader treats it as another library, so it is
    // the ids that show the clash.
    copyModule("program/Components/copy/again.so");
    auto registry = start();
    EXPECT_EQ(registry->countModules(), 1);
    EXPECT_EQ(registry->countComponents("Service"), 2);
    FNPath copy = temp.path("program/Components/copy/again.so");
    FNPath original = temp.path("program/Components/testmodule.so");
    // The order in which a folder is read is not fixed, so either file may be registered first.
    // The check asks only that exactly one of the two failed.
    EXPECT_NE(registry->hasFailed(&copy), registry->hasFailed(&original));
    registry->unloadAll();
}

TEST_F(FModuleManagerTest, unwrappedInstancesComeBackThroughTheRegistryInterface) {
    auto registry = start();
    IComponentRegistry* face = registry.get();
    // Two hex digits for each of the 16 bytes make 32 characters, plus the terminating zero.
    char8 cidText[33];
    FUID(managerServiceCid).toString(cidText);
    // With the category UID the second argument is read as a class id in text form; text that is
    // no id gives null.
    FUnknown* object = face->createInstance("UID", cidText);
    ASSERT_NE(object, nullptr);
    FModuleBase* module = registry->getModule(0);
    EXPECT_EQ(module->getUserCount(), 1);
    EXPECT_EQ(counter("TestModuleLiveObjects"), 1);
    // An object created this way has no delegating wrapper to count it out of the module, so it
    // must go back through releaseInstance instead of release.
    face->releaseInstance(object);
    EXPECT_EQ(module->getUserCount(), 0);
    EXPECT_EQ(counter("TestModuleLiveObjects"), 0);
    EXPECT_EQ(face->createInstance("UID", "not a class id"), nullptr);
    registry->unloadAll();
}

TEST_F(FModuleManagerTest, wrapperFunctionsTurnCreatedObjectsIntoHostObjects) {
    // The registration belongs to the class and not to one registry, so the flag keeps a repeated
    // run of this test from adding it twice.
    static bool added = false;
    if (!added) FComponentRegistry::addCategoryWrapper("Service", &wrapService);
    added = true;
    auto registry = start();
    CmObject target;
    struct Case {
        WrapMode mode;
        bool made;
        const char* className;
    };
    const Case cases[] = {
        {WrapMode::pass, true, "CmDelegatingUnknown"},
        {WrapMode::replace, true, "CmLinkedList"},
        {WrapMode::refuse, false, nullptr},
    };
    for (const Case& c : cases) {
        wrapMode = c.mode;
        FUnknown* made = registry->createInstance(&target, FUID(managerServiceCid));
        EXPECT_EQ(made != nullptr, c.made);
        EXPECT_EQ(wrappedDescription, registry->findComponent(FUID(managerServiceCid)));
        EXPECT_EQ(wrappedArgument, &target);
        if (made) {
            EXPECT_TRUE(static_cast<CmObject*>(static_cast<FObject*>(made))->isTypeOf(c.className));
            made->release();
        }
        EXPECT_EQ(counter("TestModuleLiveObjects"), 0) << "a refused or replaced object is released";
        EXPECT_EQ(registry->getModule(0)->getUserCount(), 0);
    }
    // Later tests in this process still go through the wrapper and expect plain holders.
    wrapMode = WrapMode::pass;
    registry->unloadAll();
}

TEST_F(FModuleManagerTest, followsLinksToModulesAndScansTheSharedFolder) {
    temp.makeFolder("shared");
    temp.makeFolder("store");
    ASSERT_EQ(rename(temp.nativeOf("program/Components/testmodule.so").c_str(),
                     temp.nativeOf("shared/testmodule.so").c_str()),
              0);
    ASSERT_EQ(symlink(temp.nativeOf("shared/testmodule.so").c_str(),
                      temp.nativeOf("program/Components/linked.so").c_str()),
              0);
    {
        auto registry = start();
        // The scan resolves the link and loads its target, while an FModule given the link's own
        // path would refuse it.
        EXPECT_EQ(registry->countComponents("Service"), 2) << "the link's target is the module";
        ASSERT_EQ(registry->countModules(), 1);
        EXPECT_EQ(utf8(registry->getModule(0)->getPath()->getName()), "testmodule.so");
        registry->unloadAll();
    }
    // Without the link the module can be reached only through the shared folder.
    ASSERT_EQ(unlink(temp.nativeOf("program/Components/linked.so").c_str()), 0);

    // The shared folder comes from the registry value "Path"; the default is written when missing.
    FRegistry::setStoreFolder(temp.nativeOf("store").c_str());
    FNPath value(u"Software\\Tolvane\\Shared Components\\Path", FPath::kFile);
    FComponentRegistry first;
    // The missing value is replaced by the default, whose folder gives no modules, hence 0.
    EXPECT_EQ(first.scanSharedComponents(), 0);
    String stored;
    ASSERT_TRUE(FRegistry::instance().readString(kRegLocalMachine, value, stored));
    EXPECT_FALSE(stored.isEmpty());

    String shared = FNFileSystem::fromNativePath(temp.nativeOf("shared").c_str());
    ASSERT_TRUE(FRegistry::instance().writeString(kRegLocalMachine, value, shared.text16()));
    FComponentRegistry second;
    EXPECT_EQ(second.scanSharedComponents(), 1);
    EXPECT_EQ(second.countComponents("Service"), 2);
    String key;
    second.cacheKey(second.getModule(0), key);
    // The shared folder lies outside the program folder, so the key is the full path.
    EXPECT_EQ(std::string(key.text8()),
              utf8(FNFileSystem::fromNativePath(temp.nativeOf("shared/testmodule.so").c_str())));
    second.unloadAll();
    FRegistry::setStoreFolder(nullptr);
}

} // namespace
