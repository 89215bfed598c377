/*
 * Exercises the attribute list adapter with a list of its own and with an array pointer that
 * belongs to someone else. Values go in through typed setters and come out through getters that
 * convert between texts and numbers, as raw binary data, or by enumeration into a second adapter
 * that records the calls. The last test follows reference counts, because the adapter holds some
 * objects weakly and wraps others.
 */
#include "sequencer/base/containers/cmbuffer.h"
#include "sequencer/base/objects/cmdelegatingunknown.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/attributes/fattributelist.h"
#include "sequencer/foundation/attributes/fattributelistadapter.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/containers/cmstring.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Records what enumerate hands over; answers nothing else.
class Visitor : public FAttributeListAdapter {
public:
    bool setInt(const char8* name, int64 value) override {
        seen.push_back(std::string(name) + "=" + std::to_string(value));
        return true;
    }
    bool setFloat(const char8* name, double value) override {
        // std::to_string prints six decimals, so 1.5 is recorded as 1.500000.
        seen.push_back(std::string(name) + "=" + std::to_string(value));
        return true;
    }
    bool setString(const char8* name, const char16* text) override {
        seen.push_back(std::string(name) + "=" + String(text).text8());
        return true;
    }
    std::vector<std::string> seen;
};

// A component that is not a `CmObject`.
class PlainComponent : public FObject {};

} // namespace

TEST(FAttributeListAdapter, isMadeByTheFactoryUnderBothIdsWithAnEmptyListOfItsOwn) {
    for (const TUID* id : {&IAttributeListAccess::iid, &IAttributeListAccess::kAlternativeIid}) {
        FUnknown* made = ClassFactory::instance()->createInstance(*id);
        ASSERT_NE(made, nullptr);
        void* asked = nullptr;
        ASSERT_EQ(made->queryInterface(*id, &asked), kResultOk);
        auto* access = static_cast<IAttributeListAccess*>(asked);
        EXPECT_TRUE(access->isEmpty());
        EXPECT_TRUE(access->setInt("n", 3));
        EXPECT_EQ(access->getIntValue("n"), 3);
        // "CmObject" is the adapter's only class name.
        EXPECT_STREQ(castToCmObject(made)->getClassName(), "CmObject");
        // Creation and queryInterface each gave a reference, so both pointers are released.
        access->release();
        made->release();
    }
}

TEST(FAttributeListAdapter, worksOnAnotherObjectsMemberWithoutOwningIt) {
    // Starts null: the adapter creates the array on the first set and stores it here. It outlives
    // the adapter, and the test releases it at the end.
    CmOrderedArray* member = nullptr;
    {
        FAttributeListAdapter adapter(&member);
        EXPECT_TRUE(adapter.setString("title", u"Take \u00e9"));
        EXPECT_TRUE(adapter.setFloat("gain", 0.5));
        EXPECT_TRUE(adapter.setString("count", u"x42"));
    }
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(member->count(), 3);

    // A second adapter on the same pointer sees what the first one stored.
    FAttributeListAdapter adapter(&member);
    struct Case {
        const char8* name;
        bool found;
        int64 integer;
        double real;
    };
    // Getters convert: the text x42 reads as 42 through its first number, and 0.5 as an integer is
    // 0 but still counts as found. An absent name gives false, and 0 from the value getters.
    for (Case c : {Case{"count", true, 42, 42.0}, Case{"gain", true, 0, 0.5}, Case{"none", false, 0, 0.0}}) {
        int64 integer = -1;
        double real = -1;
        EXPECT_EQ(adapter.getInt(c.name, integer), c.found) << c.name;
        EXPECT_EQ(adapter.getFloat(c.name, real), c.found) << c.name;
        EXPECT_EQ(adapter.getIntValue(c.name), c.integer) << c.name;
        EXPECT_DOUBLE_EQ(adapter.getFloatValue(c.name), c.real) << c.name;
    }
    EXPECT_EQ(String(adapter.getString("title")), u"Take \u00e9");
    EXPECT_EQ(adapter.getString("none"), nullptr);
    EXPECT_TRUE(adapter.remove("gain"));
    EXPECT_FALSE(adapter.remove("gain"));
    EXPECT_FALSE(adapter.contains("gain"));
    member->release();
}

TEST(FAttributeListAdapter, enumeratesNumbersAndTextsInListOrder) {
    FAttributeListAdapter adapter;
    Visitor visitor;
    EXPECT_EQ(adapter.enumerate(&visitor), 0);
    adapter.setInt("b", 2);
    adapter.setString("a", u"text");
    adapter.setFloat("c", 1.5);
    adapter.setBinary("d", "xy", 2);
    EXPECT_EQ(adapter.enumerate(&visitor), 4);
    // Entries come sorted by name, not in the order they were set. The binary entry is counted in
    // the 4, but Visitor does not record it.
    EXPECT_EQ(visitor.seen, (std::vector<std::string>{"a=text", "b=2", "c=1.500000"}));
}

TEST(FAttributeListAdapter, keepsBinaryCopiesAndAnswersOnlyWhatIsThere) {
    FAttributeListAdapter adapter;
    const uint8 bytes[] = {1, 2, 3, 4};
    // Null data, a size of 0 and a null name are each refused.
    EXPECT_FALSE(adapter.setBinary("blob", nullptr, 4));
    EXPECT_FALSE(adapter.setBinary("blob", bytes, 0));
    EXPECT_FALSE(adapter.setBinary(nullptr, bytes, 4));
    ASSERT_TRUE(adapter.setBinary("blob", bytes, 4));

    const void* data = nullptr;
    uint32 size = 0;
    ASSERT_TRUE(adapter.getBinary("blob", data, size));
    EXPECT_EQ(size, 4u);
    // The list keeps its own copy, so the pointer differs while the bytes agree.
    EXPECT_NE(data, bytes);
    EXPECT_EQ(std::memcmp(data, bytes, 4), 0);
    EXPECT_EQ(adapter.getBinaryData("blob", 4), data);
    // Asking for more bytes than are stored gives null instead of a shorter block.
    EXPECT_EQ(adapter.getBinaryData("blob", 5), nullptr);
    adapter.setInt("n", 1);
    EXPECT_FALSE(adapter.getBinary("n", data, size));
}

TEST(FAttributeListAdapter, holdsDataObjectsWeakAndWrapsOtherComponents) {
    FAttributeListAdapter adapter;
    auto* text = new CmString("kept by the caller");
    ASSERT_TRUE(adapter.setObject("text", static_cast<FObject*>(text)));
    // The count stays at 1: the list adds no reference, so the caller must keep the object alive
    // while it is listed.
    EXPECT_EQ(text->getRefCount(), 1);
    EXPECT_EQ(adapter.getObject("text"), text);

    auto* component = new PlainComponent;
    component->addRef(); // one for this test, one handed over
    ASSERT_TRUE(adapter.setObject("component", component));
    // Still 2, because the list took over the extra reference instead of adding another.
    EXPECT_EQ(component->getRefCount(), 2);
    CmObject* wrapper = adapter.getObject("component");
    ASSERT_NE(wrapper, nullptr);
    ASSERT_TRUE(wrapper->isTypeOf("CmDelegatingUnknown"));
    EXPECT_EQ(static_cast<CmDelegatingUnknown*>(wrapper)->getOuter(), component);

    // Setting null removes the entry, and the wrapper's reference to the component goes with it.
    EXPECT_TRUE(adapter.setObject("component", nullptr));
    EXPECT_EQ(component->getRefCount(), 1);
    EXPECT_FALSE(adapter.contains("component"));
    component->release();
    // The weak entry is removed before the release, so the list is not left with a dangling
    // pointer.
    adapter.setObject("text", nullptr);
    text->release();
}
