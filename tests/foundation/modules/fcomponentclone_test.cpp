#include "sequencer/foundation/modules/fcomponentdescription.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/foundation/modules/fmodulemanager.h"
#include "sequencer/foundation/modules/fplugincomponent.h"
#include "sequencer/foundation/modules/fpluginwrapper.h"
#include "sequencer/foundation/modules/fservicemanager.h"
#include "sequencer/foundation/modules/fviewcomponent.h"
#include "sequencer/foundation/modules/icomponentregistry.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

const FUID kCid(0x6A7B8C9D, 0x11223344, 0x55667788, 0x99AABBCC);

FUnknown* makeClonePlainObject(FObject*, FComponentDescription*) {
    return static_cast<FObject*>(new CmObject);
}

FUnknown* makeWithData(void* userData) {
    auto* object = new CmObject;
    *static_cast<int*>(userData) += 1;
    return static_cast<FObject*>(object);
}

FObject* makeView(FObject*, void*) {
    return new CmObject;
}

FUnknown* wrapNothing(CmDelegatingUnknown*, FComponentDescription*, FObject*) {
    return nullptr;
}

// Owns one reference of a clone; the clone's class is checked by the caller.
template <class T> std::unique_ptr<T, void (*)(T*)> cloneOf(const T& original) {
    return {static_cast<T*>(original.clone()), [](T* object) {
                if (object) object->release();
            }};
}

} // namespace

TEST(FComponentDescriptionSetName, replacesTheNameWithTheNarrowText) {
    struct Case {
        const char8* text;
        std::u16string name;
        std::string name8;
    };
    const Case cases[] = {
        {"Mixer", u"Mixer", "Mixer"},
        {"Caf\xE9 Bus", u"Caf\u00E9 Bus", "Caf\xE9 Bus"},
        {"", u"", ""},
        {nullptr, u"", ""},
    };
    FComponentDescription plain("Service", u"Old", 1, &makeClonePlainObject, &kCid);
    int calls = 0;
    FCompiledInComponentDescription compiledIn("Service", u"Old", 1, &kCid, &makeWithData, &calls);
    FPluginComponent plugin;
    FComponentDescription* descriptions[] = {&plain, &compiledIn, &plugin};
    for (FComponentDescription* description : descriptions) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(description->getClassName()) + ": " + (c.text ? c.text : "(null)"));
            description->setName(c.text);
            EXPECT_EQ(std::u16string(description->getName().text16()), c.name);
            EXPECT_EQ(std::string(description->getName8()), c.name8);
        }
    }
}

TEST(FComponentDescriptionSetName, aRenamedComponentIsFoundByItsNewName) {
    FComponentRegistry registry;
    ASSERT_TRUE(registry.registerCompiledIn("Service", u"Old", 1, &makeClonePlainObject, &kCid));
    registry.findComponent(kCid)->setName("New Name");
    EXPECT_EQ(registry.findComponent("Service", String(u"Old")), nullptr);
    EXPECT_EQ(registry.findComponent("Service", String(u"new name")), registry.findComponent(kCid));
    EXPECT_STREQ(registry.getComponentName(kCid), "New Name");
}

TEST(FComponentClone, descriptionsCopyEveryFieldIntoTheirOwnClass) {
    FComponentDescription plain("Service", u"Plain", FComponentDescription::kManyInstances,
                                &makeClonePlainObject, &kCid);
    plain.setSubCategories("Fx|Delay");
    plain.version = u"1.2";
    plain.subFolder = u"sub";
    plain.classFlags = 5;
    plain.setActive(false);
    const int32 number = plain.getNumber();
    int calls = 0;
    FCompiledInComponentDescription compiledIn("Tool", u"With Data", 1, &kCid, &makeWithData, &calls);
    FPluginComponent plugin;
    plugin.vendor = u"Vendor";
    plugin.url = u"http://example.com";
    plugin.email = u"a@example.com";

    struct Case {
        FComponentDescription* original;
    };
    const Case cases[] = {{&plain}, {&compiledIn}, {&plugin}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.original->getClassName());
        auto copy = cloneOf(*c.original);
        ASSERT_NE(copy.get(), nullptr);
        EXPECT_NE(copy.get(), c.original);
        EXPECT_TRUE(copy->isA(c.original->getClassName()));
        EXPECT_EQ(copy->getRefCount(), 1);
        EXPECT_EQ(utf8(copy->getName()), utf8(c.original->getName()));
        EXPECT_EQ(utf8(copy->getCategory()), utf8(c.original->getCategory()));
        EXPECT_EQ(copy->getClassID(), c.original->getClassID());
        EXPECT_EQ(copy->getCardinality(), c.original->getCardinality());
        EXPECT_EQ(copy->isActive(), c.original->isActive());
        EXPECT_EQ(copy->createFunction, c.original->createFunction);
        EXPECT_EQ(utf8(copy->subCategories), utf8(c.original->subCategories));
        EXPECT_EQ(utf8(copy->getVendor()), utf8(c.original->getVendor()));
        EXPECT_EQ(utf8(copy->getURL()), utf8(c.original->getURL()));
    }

    auto plainCopy = cloneOf(plain);
    EXPECT_EQ(plainCopy->getNumber(), number);
    EXPECT_EQ(plainCopy->classFlags, 5);
    EXPECT_EQ(utf8(plainCopy->version), "1.2");
    EXPECT_EQ(utf8(plainCopy->subFolder), "sub");

    // The copy creates through the same function with the same user data.
    auto compiledInCopy = cloneOf(compiledIn);
    EXPECT_EQ(compiledInCopy->createFunction2, &makeWithData);
    EXPECT_EQ(compiledInCopy->userData, &calls);
    FUnknown* made = compiledInCopy->createInstanceEx(false);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(calls, 1);
    made->release();

    // A plug-in component without module copies without one and has no module path.
    auto pluginCopy = cloneOf(plugin);
    EXPECT_EQ(pluginCopy->getModule(), nullptr);
    EXPECT_EQ(pluginCopy->getModulePath(), nullptr);
    EXPECT_EQ(utf8(pluginCopy->getEmail()), "a@example.com");
}

TEST(FComponentClone, recordsAndCategoriesKeepTheirClassAndFields) {
    FPluginWrapper wrapper;
    wrapper.category = "Effect";
    wrapper.interfaceID = kCid;
    wrapper.wrapFunction = &wrapNothing;
    auto wrapperCopy = cloneOf(wrapper);
    ASSERT_NE(wrapperCopy.get(), nullptr);
    EXPECT_TRUE(wrapperCopy->isA("FPluginWrapper"));
    EXPECT_EQ(utf8(wrapperCopy->category), "Effect");
    EXPECT_EQ(wrapperCopy->interfaceID, kCid);
    EXPECT_EQ(wrapperCopy->wrapFunction, &wrapNothing);

    FViewComponent view;
    view.className = "Mixer";
    view.viewName = "Strip";
    view.createFunction = &makeView;
    auto viewCopy = cloneOf(view);
    ASSERT_NE(viewCopy.get(), nullptr);
    EXPECT_TRUE(viewCopy->isA("FViewComponent"));
    EXPECT_EQ(utf8(viewCopy->className), "Mixer");
    EXPECT_EQ(utf8(viewCopy->viewName), "Strip");
    EXPECT_EQ(viewCopy->createFunction, &makeView);

    CmObject context;
    FServiceCategory category;
    category.name = "Service";
    category.context = static_cast<FObject*>(&context);
    auto categoryCopy = cloneOf(category);
    ASSERT_NE(categoryCopy.get(), nullptr);
    EXPECT_TRUE(categoryCopy->isA("FServiceCategory"));
    EXPECT_EQ(utf8(categoryCopy->name), "Service");
    EXPECT_EQ(categoryCopy->context, category.context);
    EXPECT_EQ(context.getRefCount(), 1) << "the context is not counted";

    FModuleManager manager(u"Extras");
    auto managerCopy = cloneOf(manager);
    ASSERT_NE(managerCopy.get(), nullptr);
    EXPECT_TRUE(managerCopy->isA("FModuleManager"));
    EXPECT_EQ(utf8(managerCopy->getFolderName()), "Extras");
    EXPECT_EQ(managerCopy->countModules(), 0);
}

TEST(FComponentClone, aRegistryCopyOwnsCopiesAndIsFreedByItsLastRelease) {
    FComponentRegistry registry;
    ASSERT_TRUE(registry.registerCompiledIn("Service", u"Plain", 1, &makeClonePlainObject, &kCid));
    registry.addViewComponent("Mixer", "Strip", &makeView);
    registry.addAcceptedCategory("Effect");

    auto* copy = static_cast<FComponentRegistry*>(registry.clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isA("FComponentRegistry"));
    ASSERT_EQ(copy->countAllComponents(), 1);
    EXPECT_NE(copy->getComponentAt(0), registry.getComponentAt(0));
    EXPECT_EQ(copy->findComponent(kCid)->getClassName(), registry.findComponent(kCid)->getClassName());
    EXPECT_TRUE(copy->hasViewComponent("Mixer", "Strip"));
    FUnknown* made = copy->createInstance(nullptr, kCid);
    ASSERT_NE(made, nullptr);
    made->release();

    // The copy counts; the interface part answers with a reference.
    EXPECT_EQ(copy->getRefCount(), 1);
    void* face = nullptr;
    ASSERT_EQ(copy->queryInterface(IComponentRegistry::iid, &face), kResultOk);
    EXPECT_EQ(face, static_cast<IComponentRegistry*>(copy));
    EXPECT_EQ(copy->getRefCount(), 2);
    EXPECT_EQ(static_cast<IComponentRegistry*>(face)->release(), 1u);

    // Changing the copy leaves the original alone.
    copy->removeComponent(kCid);
    EXPECT_EQ(copy->countAllComponents(), 0);
    EXPECT_EQ(registry.countAllComponents(), 1);
    copy->release(); // freed here; the sanitizer run shows neither a leak nor a double release

    EXPECT_NE(registry.findComponent(kCid), nullptr);
    FUnknown* fromOriginal = registry.createInstance(nullptr, kCid);
    ASSERT_NE(fromOriginal, nullptr);
    fromOriginal->release();
}

TEST(FComponentClone, theProcessRegistryCountsNothingAndItsCopyDoesNotReplaceIt) {
    FComponentRegistry& process = FComponentRegistry::instance();
    IComponentRegistry* face = &process;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(process.release(), 1u);
        EXPECT_EQ(face->release(), 1u);
        EXPECT_EQ(static_cast<FObject&>(process).release(), 1u);
    }
    EXPECT_EQ(process.addRef(), 1u);

    auto* copy = static_cast<FComponentRegistry*>(process.clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, &process);
    EXPECT_EQ(&FComponentRegistry::instance(), &process);
    EXPECT_EQ(copy->countAllComponents(), process.countAllComponents());
    EXPECT_EQ(copy->addRef(), 2u);
    EXPECT_EQ(copy->release(), 1u);
    copy->release();
    EXPECT_EQ(&FComponentRegistry::instance(), &process);
}
