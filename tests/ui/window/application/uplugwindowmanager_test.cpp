/*
 * Drives the plug-in window manager through its interface, as a module would: factories on the
 * test's stack are added and removed, and their reference counts and recorded calls show how the
 * registered wrappers use them. The fixture makes a manager instance for the test and compares the
 * registry's factory count before and after, so a factory still registered at the end fails the
 * test. The second test continues into a layout's capture and restore, where the wrapper asks the
 * module what may be stored and closed and gets new windows from it.
 */
#include "sequencer/ui/window/application/uplugwindowmanager.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/ui/window/application/uwindowlayout.h"
#include "sequencer/ui/window/application/uwindowmanager.h"
#include "tests/support/ui/uwindowfixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A module's factory: counts its references, records its calls, opens journal windows named with
// its ID, and answers isDisposable as told.
class ModuleWindowFactory : public IPlugWindowFactory {
public:
    ModuleWindowFactory(const char* id, const char* module) : id(id), module(module) {}
    // Clears the result before refusing, so that a caller never reads an unset pointer. No
    // reference is added here.
    tresult queryInterface(const TUID&, void** obj) override {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return ++references; }
    // Reaching zero deletes nothing: the tests keep these objects on the stack and read the count
    // after the removal, where 0 shows that the wrapper gave its reference back.
    uint32 release() override { return --references; }
    const char8* getFactoryID() override { return id.c_str(); }
    tresult isDisposable(IWindow*, FUnknown*) override {
        calls.push_back(module + " isDisposable");
        return disposable;
    }
    // Labels the window with the module's name but gives it the ID as persistence name, which is
    // what the wrapper's isFactoryOf compares. A window made here can thus be told by its label
    // from one the test opened itself.
    FUnknown* createWindow(FUnknown*) override {
        calls.push_back(module + " createWindow");
        if (notAWindow) {
            auto* other = new FAttributes;
            made = other;
            return static_cast<FObject*>(other);
        }
        auto* window = new JournalWindow(module.c_str(), UWindow::kFloating);
        window->setPersistenceName(id.c_str());
        return static_cast<FObject*>(window);
    }

    std::string id;
    std::string module;
    uint32 references = 0;
    tresult disposable = kResultOk;
    bool notAWindow = false;
    FObject* made = nullptr;
    std::vector<std::string> calls;
};

// Creates a new instance on every call, and the caller releases it. The registered wrappers are
// shared between instances, as the first test checks with a second one.
IPlugWindowManager* createPlugWindowManager() {
    return static_cast<IPlugWindowManager*>(
        ClassFactory::instance()->createInstance(IPlugWindowManager::iid));
}

class PlugWindowFactoryTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        plugs = createPlugWindowManager();
        ASSERT_NE(plugs, nullptr) << "made by the class id of its interface";
        before = manager().countFactories();
    }
    void TearDown() override {
        plugs->release();
        EXPECT_EQ(manager().countFactories(), before);
        WindowTest::TearDown();
    }
    UWindowManager& manager() { return *UWindowManager::instance(); }
    // The module whose interface the registered wrapper of the ID holds.
    std::string moduleOf(const char* id) {
        // Gives "none" both when no factory has the ID and when the one found is no plug-in
        // wrapper. The static cast below relies on the tests registering no other implementation
        // than ModuleWindowFactory.
        auto* wrapper = dynamic_cast<UPlugWindowFactory*>(manager().findFactory(id));
        return wrapper ? static_cast<ModuleWindowFactory*>(wrapper->getPlugFactory())->module : "none";
    }
    int32 countLabelled(const char* label) {
        int32 count = 0;
        for (int32 i = 0; i < desktop->getWindowCount(); ++i)
            if (auto* window = dynamic_cast<JournalWindow*>(desktop->getWindowAt(i)))
                count += window->label == label ? 1 : 0;
        return count;
    }
    IPlugWindowManager* plugs = nullptr;
    int32 before = 0;
};

TEST_F(PlugWindowFactoryTest, eachModuleRemovesItsOwnFactoryOfASharedID) {
    ModuleWindowFactory first("Tape", "first");
    ModuleWindowFactory second("Tape", "second");
    ASSERT_EQ(plugs->addWindowFactory(&first), kResultOk);
    ASSERT_EQ(plugs->addWindowFactory(&second), kResultOk);
    // Equal IDs do not replace one another: both wrappers are registered, and a lookup by ID takes
    // the earlier one.
    EXPECT_EQ(manager().countFactories(), before + 2);
    EXPECT_EQ(first.references, 1u) << "the wrapper holds the module's factory";
    EXPECT_EQ(moduleOf("Tape"), "first") << "the first registered wins a lookup";

    // Removing the second module's factory must not leave a wrapper calling into it once it is
    // unloaded, nor take away the first module's.
    ASSERT_EQ(plugs->removeWindowFactory(&second), kResultOk);
    EXPECT_EQ(second.references, 0u);
    EXPECT_EQ(first.references, 1u);
    EXPECT_EQ(moduleOf("Tape"), "first");

    // Another instance works on the same wrappers.
    IPlugWindowManager* other = createPlugWindowManager();
    EXPECT_EQ(other->removeWindowFactory(&second), kResultFalse) << "gone already";
    EXPECT_EQ(other->removeWindowFactory(&first), kResultOk);
    EXPECT_EQ(first.references, 0u);
    EXPECT_EQ(moduleOf("Tape"), "none");
    other->release();

    ModuleWindowFactory unknown("Never", "unknown");
    EXPECT_EQ(plugs->removeWindowFactory(&unknown), kResultFalse);
    EXPECT_EQ(plugs->addWindowFactory(nullptr), kInvalidArgument);
}

TEST_F(PlugWindowFactoryTest, theModuleDecidesWhatIsStoredAndClosed) {
    ModuleWindowFactory module("Scope", "scope");
    ASSERT_EQ(plugs->addWindowFactory(&module), kResultOk);
    UWindowFactory* wrapper = manager().findFactory("Scope");
    ASSERT_NE(wrapper, nullptr);

    auto* window = new JournalWindow("scope window", UWindow::kFloating);
    window->setPersistenceName("Scope");
    ASSERT_TRUE(window->open());
    (void)window;
    auto* stranger = new JournalWindow("stranger", UWindow::kFloating);
    // "Scope2" begins with "Scope", so comparing prefixes would wrongly claim this window.
    stranger->setPersistenceName("Scope2");
    ASSERT_TRUE(stranger->open());
    EXPECT_TRUE(wrapper->isFactoryOf(window));
    EXPECT_FALSE(wrapper->isFactoryOf(stranger)) << "the persistence name must equal the ID";

    // A window the module does not call disposable is neither captured nor closed by a restore.
    module.disposable = kResultFalse;
    auto* layout = new UWindowLayout;
    layout->capture(nullptr);
    EXPECT_EQ(layout->countStates(), 0);
    EXPECT_TRUE(layout->restore(nullptr));
    EXPECT_EQ(countLabelled("scope window"), 1);

    module.disposable = kResultOk;
    layout->capture(nullptr);
    EXPECT_EQ(layout->countStates(), 1);

    // Restoring asks the module for a window; one that is no UWindow is no window, and the
    // disposable window the layout reopens nothing for is closed.
    module.calls.clear();
    module.notAWindow = true;
    EXPECT_TRUE(layout->restore(nullptr));
    EXPECT_EQ(module.calls, (std::vector<std::string>{"scope isDisposable", "scope createWindow"}));
    deliverPosted();
    EXPECT_EQ(countLabelled("scope window"), 0);
    // The layout still holds its state after the attempt that gave no window, so the same layout
    // can be restored again. The label counted next is "scope", from createWindow, not "scope
    // window".
    module.notAWindow = false;
    EXPECT_TRUE(layout->restore(nullptr));
    EXPECT_EQ(countLabelled("scope"), 1) << "the module's window came back";
    layout->release();

    ASSERT_EQ(plugs->removeWindowFactory(&module), kResultOk);
    EXPECT_EQ(module.references, 0u);
}

} // namespace
