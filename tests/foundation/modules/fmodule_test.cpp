/*
 * Checks loading of a shared library at three levels: FDynLibrary loads a file, FModule refuses
 * files that fail the ownership check, calls InitDll and binds the plug-in factory, and the
 * IHostLibrary object offers loading through an interface. The fixture gives every test its own
 * copy of the test module, whose exported functions report its context, its live objects and its
 * InitDll count. getFactory(true) or load brings a module in, and the user count lets it go once
 * keep-loaded is off. The host context is shared by all modules and is put back by the test that
 * changes it.
 */
#include "sequencer/foundation/modules/fmodule.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/files/fpathinterface.h"
#include "sequencer/foundation/modules/fhostlibrary.h"
#include "tests/support/scopedenv.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr TUID moduleServiceCid = makeTUID(0x5E1F0C2A, 0x7B3D4E11, 0x8A9B0C1D, 0x2E3F4051);

// A "Components" folder in a temporary directory with a copy of the test module.
class FModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.ok());
        ASSERT_EQ(mkdir(temp.nativeOf("Components").c_str(), 0755), 0);
        std::ifstream in(SEQ_TEST_MODULE_FILE, std::ios::binary);
        ASSERT_TRUE(in.good());
        std::ofstream out(moduleFile(), std::ios::binary);
        out << in.rdbuf();
        out.close();
        // The mode is set after the copy because a new file's mode depends on the umask, and write
        // permission for group or others makes the module refuse to load.
        chmod(moduleFile().c_str(), 0755);
    }
    std::string moduleFile() const { return temp.nativeOf("Components/testmodule.so"); }
    FNPath modulePath() const { return temp.path("Components/testmodule.so"); }
    // The export is called as a function without arguments that returns T, which the compiler
    // cannot check, so T must match the module's declaration. A missing export yields T(), that is
    // 0 or null.
    template <typename T> T call(FModuleBase& module, const char8* name) {
        auto function = reinterpret_cast<T (*)()>(module.getProcAddress(name));
        return function ? function() : T();
    }

    TempFolder temp;
};

TEST_F(FModuleTest, bindsTheFactoryAndCreatesTheServiceClass) {
    int hostContextDummy = 0;
    FUnknown* previousContext = FModule::getHostContext();
    // The integer serves as a recognisable address: the module must hand back the same pointer it
    // was given as its context.
    FModule::setHostContext(reinterpret_cast<FUnknown*>(&hostContextDummy));
    FNPath path = modulePath();
    FModule module(&path);
    String name;
    module.getName(name);
    EXPECT_EQ(name.compare(String(u"testmodule")), 0);

    IPluginFactory* factory = module.getFactory(true);
    ASSERT_NE(factory, nullptr) << module.getLoadError().text8();
    EXPECT_TRUE(module.getLoadError().isEmpty());
    EXPECT_TRUE(module.getFlags() & FModuleBase::kKeepLoaded);
    EXPECT_EQ(call<void*>(module, "TestModuleContext"), &hostContextDummy);
    EXPECT_EQ(factory->countClasses(), 2);

    void* object = nullptr;
    ASSERT_EQ(factory->createInstance(reinterpret_cast<const char8*>(moduleServiceCid.bytes),
                                      reinterpret_cast<const char8*>(IPluginBase::iid.bytes), &object),
              kResultOk);
    IPluginBase* service = static_cast<IPluginBase*>(object);
    EXPECT_EQ(service->initialize(reinterpret_cast<FUnknown*>(&hostContextDummy)), kResultOk);
    EXPECT_EQ(service->terminate(), kResultOk);
    // terminate does not destroy the object; the live count goes from 1 to 0 at the release that
    // drops the last reference.
    EXPECT_EQ(call<int>(module, "TestModuleLiveObjects"), 1);
    service->release();
    EXPECT_EQ(call<int>(module, "TestModuleLiveObjects"), 0);

    // The user count follows the delegating wrappers; keep-loaded holds the module at 0.
    {
        CmDelegatingUnknown* holder = new CmDelegatingUnknown(nullptr, &module);
        EXPECT_EQ(module.getUserCount(), 1);
        holder->release();
    }
    EXPECT_EQ(module.getUserCount(), 0);
    EXPECT_TRUE(module.isLoaded());
    module.setKeepLoaded(false);
    // With keep-loaded off, one user is added and removed, 0 to 1 to 0, and reaching 0 is what
    // unloads the module.
    module.addUser();
    EXPECT_EQ(module.removeUser(), 0);
    EXPECT_FALSE(module.isLoaded());
    FModule::setHostContext(previousContext);
}

TEST_F(FModuleTest, refusesModulesThatFailTheOwnershipCheck) {
    struct Case {
        const char* what;
        mode_t mode;
        bool link;
        const char* reason;
    };
    // 0775 sets the write bit of the group and 0757 that of others, so one bit is enough to be
    // refused. The link row keeps 0755, which leaves the link itself as the only ground.
    const Case cases[] = {
        {"group writable", 0775, false, "writable by group or others"},
        {"world writable", 0757, false, "writable by group or others"},
        {"symbolic link", 0755, true, "symbolic link"},
    };
    for (const Case& c : cases) {
        chmod(moduleFile().c_str(), c.mode);
        FNPath path = modulePath();
        if (c.link) {
            ASSERT_EQ(symlink(moduleFile().c_str(), temp.nativeOf("Components/linked.so").c_str()), 0);
            path = temp.path("Components/linked.so");
        }
        FModule module(&path);
        EXPECT_EQ(module.getFactory(true), nullptr) << c.what;
        EXPECT_FALSE(module.isLoaded());
        EXPECT_NE(std::string(module.getLoadError().text8()).find(c.reason), std::string::npos)
            << c.what << ": " << module.getLoadError().text8();
    }
    chmod(moduleFile().c_str(), 0755);
    FNPath missing = temp.path("Components/missing.so");
    FModule module(&missing);
    EXPECT_FALSE(module.load());
    EXPECT_FALSE(module.getLoadError().isEmpty());
}

TEST_F(FModuleTest, initDllRefusalLeavesTheModuleUnloaded) {
    FNPath path = modulePath();
    FModule module(&path);
    {
        // The variable is set in this process, where the module's InitDll can read it, and the
        // block ends its life right after the load.
        ScopedEnv refuse("SEQ_TEST_MODULE_REFUSE_INIT", "1");
        EXPECT_FALSE(module.load());
    }
    EXPECT_FALSE(module.isLoaded());
    EXPECT_EQ(module.getLoadError().compare(String("InitDll failed")), 0);
}

TEST_F(FModuleTest, dynLibraryLoadsOnceAndAppendsTheSuffix) {
    FDynLibrary plain;
    FNPath path = modulePath();
    EXPECT_TRUE(plain.load(&path, false));
    // Repeated loads are not counted: the second answers true without effect, so one unload is
    // enough and the next one answers false.
    EXPECT_TRUE(plain.load(&path, false));
    EXPECT_NE(plain.getProcAddress("InitDll"), nullptr);
    EXPECT_TRUE(plain.unload());
    EXPECT_FALSE(plain.unload());

    // The stem has no extension; passing true makes the library try it with the suffix added.
    FNPath stem = temp.path("Components/testmodule");
    FDynLibrary suffixed(&stem, true);
    EXPECT_TRUE(suffixed.isLoaded()) << suffixed.getLoadError().text8();

    // A module that is not a native path never loads.
    FPath abstractPath(u"x.so", u"\\nowhere\\", FPath::kFile);
    FModuleBase base(&abstractPath);
    EXPECT_FALSE(base.load());
}

TEST_F(FModuleTest, modulesAreEqualByPathAndMadeByName) {
    FNPath path = modulePath();
    FModule a(&path);
    FModule b(&path);
    // No such file exists, which does not matter: equality looks at the path and nothing here is
    // loaded.
    FNPath other = temp.path("Components/other.so");
    FModule c(&other);
    EXPECT_TRUE(a.isEqual(&b));
    EXPECT_FALSE(a.isEqual(&c));
    FUnknown* made = ClassFactory::instance()->createInstance("FModule");
    ASSERT_NE(made, nullptr);
    made->release();
}

TEST_F(FModuleTest, secondLoadOfALoadedModuleRunsNoInitDllAgain) {
    // A second InitDll would pair with no ExitDll, and a second binding would lose the first
    // factory's reference: a loaded module answers true and stays as it is.
    FNPath path = modulePath();
    FModule module(&path);
    ASSERT_TRUE(module.load()) << module.getLoadError().text8();
    // Read after the first load and used as the baseline, so the test asks for no further call
    // instead of a fixed total.
    const int initCalls = call<int>(module, "TestModuleInitCalls");
    IPluginFactory* factory = module.getFactory(false);
    ASSERT_NE(factory, nullptr);
    EXPECT_TRUE(module.load());
    EXPECT_EQ(call<int>(module, "TestModuleInitCalls"), initCalls);
    EXPECT_EQ(module.getFactory(false), factory);
}

TEST_F(FModuleTest, hostLibraryObjectLoadsOneLibraryByItsClassId) {
    FUnknown* made = ClassFactory::instance()->createInstance(IHostLibrary::iid);
    ASSERT_NE(made, nullptr);
    auto* library = static_cast<IHostLibrary*>(made);
    void* asked = nullptr;
    ASSERT_EQ(library->queryInterface(IHostLibrary::iid, &asked), kResultOk);
    EXPECT_EQ(asked, library);
    // Gives back the reference from the query; the one from createInstance stays until the end of
    // the test.
    library->release();
    EXPECT_EQ(library->getHandle(), nullptr);
    EXPECT_EQ(library->getProcAddress("InitDll"), nullptr);

    FNPath missing = temp.path("Components/missing.so");
    IPath* missingPath = FPathInterface::make(&missing);
    // A failed load leaves the object empty and usable, which is why the load of the real module
    // further down still succeeds.
    EXPECT_EQ(library->load(missingPath), kResultFalse);
    EXPECT_EQ(library->getHandle(), nullptr);
    EXPECT_EQ(library->load(nullptr), kResultFalse);

    FNPath path = modulePath();
    IPath* modulePathInterface = FPathInterface::make(&path);
    EXPECT_EQ(library->load(modulePathInterface), kResultOk);
    EXPECT_NE(library->getHandle(), nullptr);
    EXPECT_NE(library->getProcAddress("GetPluginFactory"), nullptr);
    EXPECT_EQ(library->getProcAddress("NoSuchExport"), nullptr);
    EXPECT_EQ(library->load(modulePathInterface), kResultFailed) << "one library per object";
    // Once a library is held the path no longer matters: the missing file gives kResultFailed
    // here, where the empty object answered kResultFalse.
    EXPECT_EQ(library->load(missingPath), kResultFailed);
    missingPath->release();
    modulePathInterface->release();
    library->release();
}

} // namespace
