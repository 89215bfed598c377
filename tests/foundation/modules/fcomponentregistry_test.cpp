#include "sequencer/foundation/modules/fcomponentdescription.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/foundation/modules/icomponentregistry.h"

#include "sequencer/base/objects/cmdelegatingunknown.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/foundation/settings/fdefaults.h"
#include "tests/support/tempfolder.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

namespace {

int created = 0;

FUnknown* makePath(FObject*, FComponentDescription*) {
    created++;
    return static_cast<FObject*>(new FNPath(u"\\made\\by\\registry.txt", FPath::kFile));
}

FUnknown* makeNothing(FObject*, FComponentDescription*) {
    return nullptr;
}

FUnknown* makeList(void* userData) {
    auto* list = new CmLinkedList;
    *static_cast<int*>(userData) += 1;
    return static_cast<FObject*>(list);
}

FObject* makeViewA(FObject*, void* userData) {
    *static_cast<char*>(userData) = 'A';
    return new CmLinkedList;
}

FObject* makeViewB(FObject*, void* userData) {
    *static_cast<char*>(userData) = 'B';
    return new CmLinkedList;
}

std::string nameOf(const FComponentDescription* description) {
    return description ? utf8(description->getName()) : std::string("(none)");
}

FUID registryCid(uint32 n) {
    return FUID(0x11111111, 0x22222222, 0x33333333, n);
}

} // namespace

TEST(FComponentRegistryTest, keepsEachCategoryInOneSortedRunWithEqualKeysInRegistrationOrder) {
    FComponentRegistry registry;
    FUID first = registryCid(1);
    FUID second = registryCid(2);
    ASSERT_TRUE(registry.registerCompiledIn("Beta", u"y", 1, &makePath));
    ASSERT_TRUE(registry.registerCompiledIn("Alpha", u"z", 1, &makePath));
    ASSERT_TRUE(registry.registerCompiledIn("Alpha", u"x", 1, &makePath, &first));
    ASSERT_TRUE(registry.registerCompiledIn("Alpha", u"x", 1, &makePath, &second));
    ASSERT_TRUE(registry.registerCompiledIn("alpha", u"w", 1, &makePath));

    struct Case {
        const char8* category;
        int32 index;
        const char* name;
    };
    const Case cases[] = {
        {"Alpha", 0, "x"}, {"Alpha", 1, "x"}, {"Alpha", 2, "z"},      {"Alpha", 3, "(none)"},
        {"Beta", 0, "y"},  {"alpha", 0, "w"}, {"Gamma", 0, "(none)"}, {"Alpha", -1, "(none)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nameOf(registry.getComponent(c.category, c.index)), c.name) << c.category << " " << c.index;
    EXPECT_EQ(registry.getComponent("Alpha", 1)->getClassID(), second);
    EXPECT_EQ(registry.countComponents("Alpha"), 3);
    EXPECT_EQ(registry.countComponents("Gamma"), 0);
    EXPECT_EQ(registry.getCardinality("Gamma", 0), 1);

    // Names ignore case, categories do not.
    EXPECT_EQ(nameOf(registry.findComponent("Alpha", String(u"Z"))), "z");
    EXPECT_EQ(registry.findComponent("ALPHA", String(u"z")), nullptr);
    EXPECT_EQ(registry.findComponent(second), registry.getComponent("Alpha", 1));
    EXPECT_STREQ(registry.getComponentName("Beta", 0), "y");
    EXPECT_STREQ(registry.getComponentName(first), "x");
    EXPECT_EQ(registry.getComponentName("Beta", 1), nullptr);

    registry.removeComponent(first);
    EXPECT_EQ(registry.countComponents("Alpha"), 2);
    EXPECT_EQ(registry.findComponent(first), nullptr);

    // The entries registered without an id share the empty one, which names none of them.
    registry.removeComponent(FUID());
    EXPECT_EQ(registry.countComponents("Alpha"), 2);
    EXPECT_EQ(registry.countComponents("Beta"), 1);
    EXPECT_EQ(registry.countComponents("alpha"), 1);
}

TEST(FComponentRegistryTest, takesTheActiveFlagFromTheDefaultsAndSavesIt) {
    FDefaultPool* pool = FDefaultPool::instance();
    ASSERT_NE(pool, nullptr);
    String group;
    FComponentRegistry::activeFlagsGroup(String("Flagged"), group);
    EXPECT_EQ(std::string(group.text8()), "Components\\Category Flagged\\Available");
    pool->getDefaults(group.text8(), 0, true)->setInt("Off", 0);

    FComponentRegistry registry;
    FUID off = registryCid(10);
    FUID on = registryCid(11);
    registry.registerCompiledIn("Flagged", u"Off", 1, &makeNothing, &off);
    registry.registerCompiledIn("Flagged", u"On", 1, &makePath, &on);
    EXPECT_FALSE(registry.isActive(off));
    EXPECT_TRUE(registry.isActive(on));
    EXPECT_FALSE(registry.isActive(registryCid(99)));

    // A create function that gives nothing leaves the flag; a created object sets it.
    EXPECT_EQ(registry.createInstance(nullptr, off), nullptr);
    EXPECT_FALSE(registry.isActive(off));
    registry.findComponent(on)->setActive(false);
    SharedPtr<FUnknown> made =
        SharedPtr<FUnknown>::adopt(registry.createInstance(nullptr, "Flagged", String(u"on")));
    ASSERT_NE(made.get(), nullptr);
    EXPECT_TRUE(registry.isActive(on));

    registry.saveActiveFlags("Flagged");
    FDefaults* saved = pool->getDefaults(group.text8(), 0, false);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->getInt("Off"), 0);
    EXPECT_EQ(saved->getInt("On"), 1);
    pool->removeDefaults(group.text8(), 0);
}

TEST(FComponentRegistryTest, createsByIndexNameClassIdAndCheckedClass) {
    FComponentRegistry registry;
    FUID pathId = registryCid(20);
    registry.registerCompiledIn("Maker", u"Path", FComponentDescription::kManyInstances, &makePath, &pathId);
    int before = created;
    struct Case {
        const char* what;
        FUnknown* object;
    };
    const Case cases[] = {
        {"index", registry.createInstance(nullptr, "Maker", 0)},
        {"name", registry.createInstance(nullptr, "Maker", String(u"PATH"))},
        {"class id", registry.createInstance(nullptr, pathId)},
        {"wrapped", registry.createInstanceEx(pathId, true)},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.object, nullptr) << c.what;
        EXPECT_NE(FPath::fromUnknown(c.object), nullptr) << c.what;
        c.object->release();
    }
    EXPECT_EQ(created, before + 4);
    EXPECT_EQ(registry.createInstance(nullptr, "Maker", 1), nullptr);

    FObject* path = registry.createInstanceOfClass("FPath", nullptr, "Maker", String(u"Path"));
    ASSERT_NE(path, nullptr);
    EXPECT_TRUE(path->isTypeOf("FNPath"));
    path->release();
    EXPECT_EQ(registry.createInstanceOfClass("CmContainer", nullptr, pathId), nullptr);

    // The module interface: "UID" takes a class id text, anything else a name.
    IComponentRegistry* face = &registry;
    char8 text[33];
    pathId.toString(text);
    FUnknown* byId = face->createInstance("UID", text);
    ASSERT_NE(byId, nullptr);
    byId->release();
    EXPECT_EQ(face->createInstance("UID", "1234"), nullptr);
    EXPECT_EQ(face->createInstance("UIDX", text), nullptr);
    EXPECT_EQ(face->countComponents("Maker"), 1);
    EXPECT_STREQ(face->getComponentName("Maker", 0), "Path");
}

TEST(FComponentRegistryTest, compiledInComponentsWithDataAreWrappedWithoutModule) {
    FComponentRegistry registry;
    int calls = 0;
    FUID listId = registryCid(30);
    registry.registerCompiledInWithData(1, "Lists", u"List", &listId, &makeList, &calls);
    FUnknown* holder = registry.createInstance(nullptr, listId);
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(calls, 1);
    CmObject* holderObject = static_cast<CmObject*>(static_cast<FObject*>(holder));
    ASSERT_TRUE(holderObject->isTypeOf("CmDelegatingUnknown"));
    EXPECT_TRUE(castToCmObject(holder)->isTypeOf("CmLinkedList"));
    holder->release();

    FUnknown* plain = registry.createInstanceEx(listId, false);
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(static_cast<CmObject*>(static_cast<FObject*>(plain))->isTypeOf("CmLinkedList"));
    plain->release();
    EXPECT_EQ(calls, 2);
}

TEST(FComponentRegistryTest, findsTheComponentForATargetsOwnClassBeforeItsBase) {
    FComponentRegistry registry;
    registry.registerCompiledIn("EventController", u"CmContainer", 1, &makePath);
    registry.registerCompiledIn("EventController", u"CmLinkedList", 1, &makePath);
    registry.registerCompiledIn("EventController", u"FPath", 1, &makePath);
    CmLinkedList list;
    CmQueue queue;
    FNPath path;
    FFileType type;
    EXPECT_EQ(nameOf(registry.findComponentFor(&list, "EventController")), "CmLinkedList");
    EXPECT_EQ(nameOf(registry.findComponentFor(&queue, "EventController")), "CmContainer");
    EXPECT_EQ(nameOf(registry.findComponentFor(&path, "EventController")), "FPath");
    EXPECT_EQ(registry.findComponentFor(&type, "EventController"), nullptr);
    FUnknown* made = registry.createComponentFor(&path, "EventController");
    ASSERT_NE(made, nullptr);
    made->release();
}

TEST(FComponentRegistryTest, createsViewsForTheExactClassThenForBases) {
    FComponentRegistry registry;
    registry.addViewComponent("CmContainer", "Editor", &makeViewA);
    CmLinkedList list;
    char which = 0;
    EXPECT_EQ(registry.countViews(&list, "Editor"), 1);
    FObject* view = registry.createView(&list, &which, "Editor", 0);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(which, 'A');
    view->release();

    registry.addViewComponent("CmLinkedList", "Editor", &makeViewB);
    EXPECT_TRUE(registry.hasViewComponent("CmLinkedList", "Editor"));
    view = registry.createView(&list, &which, "Editor", 0);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(which, 'B');
    view->release();
    EXPECT_EQ(registry.countViews(&list, "Editor"), 2);
    EXPECT_EQ(registry.createView(&list, &which, "Other", 0), nullptr);
    EXPECT_TRUE(registry.removeViewComponent("CmLinkedList", "Editor"));
    EXPECT_FALSE(registry.removeViewComponent("CmLinkedList", "Editor"));
}

TEST(FComponentRegistryTest, everyViewIndexGivesAnotherViewWhateverTheRegistrationOrder) {
    // The exact-class view comes first in the list: index 1 must reach the base-class view.
    struct Case {
        const char8* firstClass;
        ViewCreateFunction first;
        const char8* secondClass;
        ViewCreateFunction second;
        char expected[2];
    } cases[] = {
        {"CmLinkedList", &makeViewB, "CmContainer", &makeViewA, {'B', 'A'}},
        {"CmContainer", &makeViewA, "CmLinkedList", &makeViewB, {'B', 'A'}},
    };
    for (const Case& c : cases) {
        FComponentRegistry registry;
        registry.addViewComponent(c.firstClass, "Editor", c.first);
        registry.addViewComponent(c.secondClass, "Editor", c.second);
        CmLinkedList list;
        ASSERT_EQ(registry.countViews(&list, "Editor"), 2);
        for (int32 index = 0; index < 2; index++) {
            char which = 0;
            FObject* view = registry.createView(&list, &which, "Editor", index);
            ASSERT_NE(view, nullptr) << c.firstClass << " " << index;
            EXPECT_EQ(which, c.expected[index]) << c.firstClass << " " << index;
            view->release();
        }
        char which = 0;
        EXPECT_EQ(registry.createView(&list, &which, "Editor", 2), nullptr) << c.firstClass;
    }
}

TEST(FComponentRegistryTest, numbersAreGivenOnFirstRequest) {
    FComponentRegistry registry;
    registry.registerCompiledIn("Numbered", u"a", 1, &makePath);
    registry.registerCompiledIn("Numbered", u"b", 1, &makePath);
    FComponentDescription* b = registry.getComponent("Numbered", 1);
    int32 number = b->getNumber();
    EXPECT_GT(number, 0);
    EXPECT_EQ(b->getNumber(), number);
    EXPECT_GT(registry.getComponent("Numbered", 0)->getNumber(), number);
    EXPECT_EQ(registry.findComponentByNumber("Numbered", number), b);
    EXPECT_EQ(registry.findComponentByNumber("Other", number), nullptr);
}

TEST(FComponentRegistryTest, modulesReachTheProgramRegistryThroughTheClassFactory) {
    FUnknown* face = ClassFactory::instance()->createInstance(IComponentRegistry::iid);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face, static_cast<IComponentRegistry*>(&FComponentRegistry::instance()));
    void* answer = nullptr;
    ASSERT_EQ(FComponentRegistry::instance().queryInterface(IComponentRegistry::iid, &answer), kResultOk);
    EXPECT_EQ(answer, face);
    EXPECT_EQ(face->release(), 1u);
    EXPECT_EQ(utf8(FComponentRegistry::instance().getModuleFileType().getExtension()), "so");
}

namespace {

constexpr TUID kPlainIID = makeTUID(0x5AD0A001, 0x00000001, 0x00000000, 0x00000001);
constexpr TUID kFancyIID = makeTUID(0x5AD0A001, 0x00000001, 0x00000000, 0x00000002);
constexpr TUID kOtherIID = makeTUID(0x5AD0A001, 0x00000001, 0x00000000, 0x00000003);

// An object that answers the interfaces it is told to (itself, with a reference).
class Answering : public CmObject {
public:
    FOBJECT_TYPE(Answering, CmObject)
    explicit Answering(std::vector<FUID> answered) : answered(std::move(answered)) {}
    tresult queryInterface(const TUID& iid, void** obj) override {
        for (const FUID& id : answered)
            if (id == FUID(iid)) {
                addRef();
                *obj = static_cast<FUnknown*>(static_cast<FObject*>(this));
                return kResultOk;
            }
        return CmObject::queryInterface(iid, obj);
    }
    std::vector<FUID> answered;
};

// Each adapter records its letter and the object its holder stood for, and answers a new list.
std::string adaptedBy;
FUnknown* heldObject = nullptr;

FUnknown* adaptWith(char letter, CmDelegatingUnknown* holder) {
    adaptedBy += letter;
    heldObject = holder->getOuter();
    return static_cast<FObject*>(new CmLinkedList);
}
FUnknown* adaptA(CmDelegatingUnknown* holder) {
    return adaptWith('A', holder);
}
FUnknown* adaptB(CmDelegatingUnknown* holder) {
    return adaptWith('B', holder);
}
FUnknown* adaptToNothing(CmDelegatingUnknown*) {
    adaptedBy += '0';
    return nullptr;
}

} // namespace

TEST(FComponentRegistryTest,
     adaptObjectCallsTheFirstAdapterInRegistrationOrderWhoseInterfaceTheObjectAnswers) {
    struct Case {
        const char* name;
        std::vector<FUID> answered;
        const char* expectedAdapters;
        bool expectObject;
    };
    const Case cases[] = {
        {"answers none", {}, "", false},
        {"answers the second adapter's only", {FUID(kFancyIID)}, "B", true},
        {"answers both: the first registered wins", {FUID(kFancyIID), FUID(kPlainIID)}, "A", true},
        {"answers the null adapter's: its null is the answer",
         {FUID(kOtherIID), FUID(kFancyIID)},
         "0",
         false},
    };
    FComponentRegistry registry;
    registry.registerAdapter(kPlainIID, &adaptA);
    registry.registerAdapter(kOtherIID, &adaptToNothing);
    registry.registerAdapter(kFancyIID, &adaptB);
    registry.registerAdapter(kFancyIID, nullptr); // ignored
    for (const Case& c : cases) {
        adaptedBy.clear();
        heldObject = nullptr;
        auto* object = new Answering(c.answered);
        FUnknown* adapted = registry.adaptObject(static_cast<FObject*>(object));
        EXPECT_EQ(adaptedBy, c.expectedAdapters) << c.name;
        EXPECT_EQ(adapted != nullptr, c.expectObject) << c.name;
        if (!adaptedBy.empty() && adaptedBy != "0") {
            EXPECT_EQ(heldObject, static_cast<FObject*>(object)) << c.name;
        }
        // The queries' and the holder's references are given back: only ours is left.
        EXPECT_EQ(object->getRefCount(), 1) << c.name;
        if (adapted) {
            EXPECT_EQ(adapted->release(), 0u) << c.name;
        }
        object->release();
    }
    EXPECT_EQ(registry.adaptObject(nullptr), nullptr);
}

TEST(FComponentRegistryTest, aCopyKeepsTheAdaptersAndANewRegistryHasNone) {
    FComponentRegistry registry;
    registry.registerAdapter(kPlainIID, &adaptA);
    auto* copy = static_cast<FComponentRegistry*>(registry.clone());
    FComponentRegistry empty;
    auto* object = new Answering({FUID(kPlainIID)});
    adaptedBy.clear();
    FUnknown* adapted = copy->adaptObject(static_cast<FObject*>(object));
    EXPECT_NE(adapted, nullptr);
    if (adapted) adapted->release();
    EXPECT_EQ(empty.adaptObject(static_cast<FObject*>(object)), nullptr);
    EXPECT_EQ(adaptedBy, "A");
    object->release();
    copy->release();
}

namespace {

constexpr TUID kWrappedIID = makeTUID(0x5AD0A001, 0x00000002, 0x00000000, 0x00000001);
constexpr TUID kUnwrappedIID = makeTUID(0x5AD0A001, 0x00000002, 0x00000000, 0x00000002);

FUnknown* wrapWithList(CmDelegatingUnknown* holder, FComponentDescription*, FObject*) {
    adaptedBy += 'W';
    heldObject = holder->getOuter();
    return static_cast<FObject*>(new CmLinkedList);
}

} // namespace

TEST(FComponentRegistryTest, wrapObjectUsesTheInterfaceWrapperTheObjectAnswersAndGivesItsReferencesBack) {
    struct Case {
        const char* name;
        std::vector<FUID> answered;
        bool expectWrapped;
    };
    const Case cases[] = {
        {"answers no wrapper's interface", {FUID(kUnwrappedIID)}, false},
        {"answers the wrapper's interface", {FUID(kWrappedIID)}, true},
    };
    // The wrapper list is process-wide: these ids are answered by no other test's objects.
    FComponentRegistry::addInterfaceWrapper(kWrappedIID, &wrapWithList);
    FComponentRegistry registry;
    for (const Case& c : cases) {
        adaptedBy.clear();
        heldObject = nullptr;
        auto* object = new Answering(c.answered);
        FUnknown* wrapped = registry.wrapObject(static_cast<FObject*>(object));
        EXPECT_EQ(wrapped != nullptr, c.expectWrapped) << c.name;
        EXPECT_EQ(adaptedBy, c.expectWrapped ? "W" : "") << c.name;
        if (c.expectWrapped) {
            EXPECT_EQ(heldObject, static_cast<FObject*>(object)) << c.name;
        }
        EXPECT_EQ(object->getRefCount(), 1) << c.name;
        if (wrapped) {
            EXPECT_EQ(wrapped->release(), 0u) << c.name;
        }
        object->release();
    }
    EXPECT_EQ(registry.wrapObject(nullptr), nullptr);
}
