// The skin's own values: made from "valuedefine" by type with their range and start, the first
// definition of a name and owner kept, "local" values found only for their controller, entries
// without a value leaving the lookup to the other sources; the skin manager defining them while
// it builds and asking them first.
#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/ui/skin/uiattributelist.h"
#include "sequencer/ui/skin/uisettingselements.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/skin/uskinvalueregistry.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/values/uvalue.h"
#include "tests/support/ui/skincontroller.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// A "valuedefine" element read from the attributes.
std::unique_ptr<UIValueDefineElement>
valueDefine(const std::vector<std::pair<const char8*, const char8*>>& attributes) {
    // The attributes pass through a list, as the element reads them from one. Those not named in
    // the call are absent, which is how the tests get a definition without a type or a scope. In a
    // call such as define(*valueDefine(...)) the element lives only to the end of the statement,
    // so the registry can't rely on it later.
    UIAttributeList list;
    for (const auto& [name, value] : attributes) list.setValue(name, value);
    auto element = std::make_unique<UIValueDefineElement>();
    element->readAttributes(list);
    return element;
}

TEST(SkinValueRegistryTest, eachTypeMakesItsValueWithItsRangeAndStart) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char8*, const char8*>> attributes;
        const char8* kind; // null: no value
        int32 min;
        int32 max;
        int32 value;
    };
    // A reversed range is not refused: minimum 5 and maximum 1 both stay, and the start of 3 ends
    // at 1. A missing "min" counts as 0, as the row with "lots" shows.
    const Case cases[] = {
        {"int", {{"type", "int"}, {"min", "2"}, {"max", "9"}, {"setting", "4"}}, "UIntValue", 2, 9, 4},
        {"the minimum raises the maximum first, which then comes down by the value's rules",
         {{"type", "int"}, {"min", "5"}, {"max", "1"}, {"setting", "3"}},
         "UIntValue",
         5,
         1,
         1},
        {"scroll",
         {{"type", "scroll"}, {"min", "0"}, {"max", "500"}, {"setting", "120"}},
         "UScrollValue",
         0,
         500,
         120},
        {"bool", {{"type", "bool"}, {"setting", "1"}}, "UValue", 0, 1, 1},
        {"a start that is no number: 0",
         {{"type", "int"}, {"max", "9"}, {"setting", "lots"}},
         "UIntValue",
         0,
         9,
         0},
        {"no type: no value", {{"min", "2"}}, nullptr, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<UIValueDefineElement> element = valueDefine(c.attributes);
        // The caller owns the value that comes back and has to release it; null means that the
        // definition names no type.
        UValue* value = SkinValueEntry::createValue(*element);
        if (!c.kind) {
            EXPECT_EQ(value, nullptr);
            continue;
        }
        ASSERT_NE(value, nullptr);
        EXPECT_STREQ(value->getClassName(), c.kind);
        // For a bool the min and max columns are not compared, only its class and its start.
        if (element->getType() != UIValueDefineElement::kBoolValue) {
            EXPECT_EQ(value->getMin(), c.min);
            EXPECT_EQ(value->getMax(), c.max);
        }
        EXPECT_EQ(value->getValue(), c.value);
        value->release();
    }
}

TEST(SkinValueRegistryTest, theFirstDefinitionOfANameAndOwnerWinsAndLocalValuesStayWithTheirController) {
    auto a = SharedPtr<SkinTestController>::adopt(new SkinTestController);
    auto b = SharedPtr<SkinTestController>::adopt(new SkinTestController);
    IController* ca = a->getController();
    IController* cb = b->getController();
    // A registry of the test's own starts empty, so the counts below are exact numbers.
    auto* registry = new SkinValueRegistry;
    registry->define(*valueDefine({{"type", "int"}, {"max", "9"}, {"setting", "4"}, {"scope", "local"}}),
                     "level", ca);
    registry->define(*valueDefine({{"type", "int"}, {"max", "3"}, {"setting", "1"}, {"scope", "local"}}),
                     "level", ca);
    // This definition has no "local" scope, so it becomes a global entry although a controller is
    // passed. It is found below with a null owner.
    registry->define(*valueDefine({{"type", "int"}, {"max", "7"}, {"setting", "7"}}), "level", ca);
    registry->define(*valueDefine({{"scope", "local"}}), "untyped", ca);
    // The three are the local "level", the global "level" and "untyped", as an entry counts even
    // when it has no value.
    EXPECT_EQ(registry->countEntries(), 3) << "the second local definition for A is ignored";

    UValue* local = registry->findValue("level", ca);
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(local->getMax(), 9) << "the first element's range";
    EXPECT_EQ(local->getValue(), 4);
    UValue* shared = registry->findValue("level", nullptr);
    ASSERT_NE(shared, nullptr);
    EXPECT_NE(shared, local) << "the global definition is an entry of its own";
    // B does not get the global "level" either: in the registry a lookup with a controller does
    // not fall back to the entry without an owner.
    EXPECT_EQ(registry->findValue("level", cb), nullptr) << "A's local value is not B's";
    EXPECT_EQ(registry->findValue("Level", ca), nullptr) << "names compare exactly";
    // Entry and value are looked up separately, so a caller can tell a name defined without a
    // value from one that was never defined.
    EXPECT_NE(registry->findEntry("untyped", ca), nullptr);
    EXPECT_EQ(registry->findValue("untyped", ca), nullptr) << "an entry without a value";

    // A local value announcing that it goes takes its entry with it.
    registry->update(static_cast<FObject*>(local), UValue::kDestroyed);
    EXPECT_EQ(registry->findEntry("level", ca), nullptr);
    EXPECT_EQ(registry->countEntries(), 2);
    registry->release();
}

TEST(SkinValueRegistryTest, theSkinManagerDefinesWhileItBuildsAndAsksTheSkinsValuesFirst) {
    auto controller = SharedPtr<SkinTestController>::adopt(new SkinTestController);
    auto* published = new UIntValue(0, 100);
    // The controller and the skin both offer this name, so the lookup has to choose between them.
    // The published value is not set to 1, the start in the skin.
    controller->publish("skinValuesPanelOpen", published);
    controller->publish("skinValuesOnlyPublished", new UIntValue(0, 100));
    auto wizard = SharedPtr<UIWizard>::adopt(new UIWizard);
    wizard->addDescription(
        "<skin><templates><template name=\"Page\" size=\"0,0,100,100\">"
        "<valuedefine name=\"skinValuesPanelOpen\" type=\"int\" min=\"0\" max=\"1\" setting=\"1\" "
        "scope=\"local\"/>"
        "<valuedefine name=\"skinValuesShared\" type=\"scroll\" max=\"50\" setting=\"20\" scope=\"global\"/>"
        "<valuedefine name=\"skinValuesOnlyPublished\"/>"
        "<view name=\"inner\" size=\"0,0,10,10\"/></template></templates></skin>");
    // The values are defined while this view is built, so the lookups have to come after it. The
    // page belongs to the caller and is adopted, not counted once more.
    SharedPtr<UView> page =
        SharedPtr<UView>::adopt(wizard->createView("Page", nullptr, controller->getController()));
    ASSERT_NE(page.get(), nullptr);
    // The three definitions stand beside one view in the template, and only that view becomes a
    // child.
    EXPECT_EQ(page->countSubViews(), 1) << "definitions make no views";

    struct Case {
        const char8* name;
        bool skinDefined;
        int32 value;
    };
    // The global "skinValuesShared" is found although a controller is passed, so the wizard also
    // looks among the values without an owner. In the last row the number is not compared, since
    // that value is the controller's.
    const Case cases[] = {
        {"skinValuesPanelOpen", true, 1} /* before the controller's value of that name */,
        {"skinValuesShared", true, 20},
        {"skinValuesOnlyPublished", false, 0} /* an entry without a value: the controller's */,
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FUnknown* found = wizard->getValue(c.name, controller->getController());
        ASSERT_NE(found, nullptr);
        UValue* value = UValue::cast(castToCmObject(found));
        ASSERT_NE(value, nullptr);
        // The same object as the controller's means that the skin did not supply it. Comparing
        // pointers works even where both sources have a value of that name.
        EXPECT_EQ(value == controller->findValue(c.name), !c.skinDefined);
        if (c.skinDefined) {
            EXPECT_EQ(value->getValue(), c.value);
        }
        // getValue hands out a reference that the caller has to give back; the cast to UValue
        // above adds none to release.
        found->release();
    }
    EXPECT_EQ(wizard->getValue("skinValuesPanelOpen", nullptr), nullptr)
        << "a local value needs its controller";
}

TEST(SkinValueRegistryTest, aControllersLocalValuesGoWithItAndNoLaterControllerAtItsAddressFindsThem) {
    // This registry is shared by the whole process and may hold entries of other tests, so the
    // counts are taken relative to "before".
    SkinValueRegistry* registry = SkinValueRegistry::instance();
    ASSERT_NE(registry, nullptr);
    // A is held by a plain pointer, so that the test decides at which point it goes. B is held to
    // the end for comparison.
    auto* a = new SkinTestController;
    auto b = SharedPtr<SkinTestController>::adopt(new SkinTestController);
    IController* ca = a->getController();
    IController* cb = b->getController();
    const int32 before = registry->countEntries();
    const auto local = valueDefine({{"type", "int"}, {"max", "9"}, {"setting", "4"}, {"scope", "local"}});
    // One element serves for both controllers, and each gets an entry of its own: the first
    // definition wins per name and owner, not per name alone.
    registry->define(*local, "goneLevel", ca);
    registry->define(*valueDefine({{"type", "bool"}, {"scope", "local"}}), "goneOpen", ca);
    registry->define(*local, "goneLevel", cb);
    registry->define(*valueDefine({{"type", "int"}, {"setting", "2"}}), "goneLevel", nullptr);
    UValue* kept = registry->findValue("goneLevel", ca);
    ASSERT_NE(kept, nullptr);
    // findValue lends the value without a reference. Without this one, the value could go together
    // with its entry, and reading it below would touch freed memory.
    kept->addRef(); // a view still bound to it
    // The last reference to A ends here. From now on ca is only an address to compare and must not
    // be called through.
    a->release();

    struct Case {
        const char8* name;
        IController* owner; // ca: the address of the controller that went
        bool found;
    };
    const Case cases[] = {
        {"goneLevel", ca, false},
        {"goneOpen", ca, false},
        {"goneLevel", cb, true},
        {"goneLevel", nullptr, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(registry->findEntry(c.name, c.owner) != nullptr, c.found)
            << c.name << (c.owner == ca ? " of the controller that went" : "");
    // Four entries were added and A took its two along, so B's "goneLevel" and the global one
    // remain.
    EXPECT_EQ(registry->countEntries(), before + 2);
    EXPECT_EQ(kept->getValue(), 4) << "a value still in use lives on without its entry";
    kept->release();

    // A controller made now (often at the freed address) starts without values.
    auto later = SharedPtr<SkinTestController>::adopt(new SkinTestController);
    // This holds whether or not the new controller gets A's old address, so the test does not
    // depend on the allocator.
    EXPECT_EQ(registry->findValue("goneLevel", later->getController()), nullptr);
    // B is still alive here, so forgetting an owner does not need its end. It removes B's
    // "goneLevel" and brings the count from before + 2 to before + 1.
    registry->forgetOwner(cb);
    // Global entries have no owner, but passing null does not mean "forget those": the call
    // changes nothing.
    registry->forgetOwner(nullptr);
    EXPECT_EQ(registry->findEntry("goneLevel", nullptr) != nullptr, true) << "no controller: kept";
    EXPECT_EQ(registry->countEntries(), before + 1);
}

} // namespace
